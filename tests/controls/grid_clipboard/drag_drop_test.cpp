// Drag and drop data of the grid: offered formats, what a target accepts,
// the copy/move rule, drops of cells, text, files and columns at a cell, and
// drop payloads that lie.

#include "platform/grid/grid_test_util.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"

#include "controls/grid/core/grid_aux_settings.h"
#include "controls/grid/files/grid_bin_stream.h"
#include "controls/grid/exchange/grid_drag.h"
#include "controls/grid/paint/grid_overlay_windows.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/streams.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

namespace {

using namespace gridtest;
using namespace griddrag;

TEST(DragData, FormatsAcceptanceAndEffects)
{
    std::unique_ptr<QMimeData> col(MakeDragData(QString(), QString(), QByteArray(), 3, true));
    EXPECT_EQ(OfferedFormats(*col), dfCol);
    EXPECT_EQ(DecodeColumn(col->data(QString::fromLatin1(ColumnMimeType))), 3);
    EXPECT_EQ(DecodeColumn(QByteArray("\x01\x02", 2)), -1);

    std::unique_ptr<QMimeData> cells(MakeDragData("a\tb", "{\\rtf1 x}", QByteArray("s"), -1, false));
    EXPECT_EQ(OfferedFormats(*cells), dfText | dfGridCells); // no RTF while the switch is off

    struct Case
    {
        TDropFormats Offered;
        TAcceptFlags Flags;
        bool Accepted;
    };
    const Case cases[] = {
        {dfText, {}, true},
        {dfText, {false, true, false, true, false}, false},
        {dfCol, {}, false},
        {dfCol, {true, true, true, true, false}, true},
        {dfRTF, {}, false},
        {dfRTF, {true, true, false, true, true}, true},
        {dfGridCells, {false, false, false, false, false}, true},
        {dfFile | dfURL, {true, false, false, false, false}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Accepts(c.Offered, c.Flags), c.Accepted) << int(c.Offered);

    EXPECT_EQ(EffectFor(true, true), TDropEffect::Copy);
    EXPECT_EQ(EffectFor(false, true), TDropEffect::Move);
    EXPECT_EQ(EffectFor(false, false), TDropEffect::Copy);
}

TEST(DragData, LyingPayloads)
{
    // A real stream wrapped, then twisted.
    QByteArray stream;
    {
        gridbin::TGridHeader h;
        h.ColCount = 1;
        h.RowCount = 1;
        stream = gridbin::EncodeHeader(h) + gridbin::EncodeCell(0, 0, QStringLiteral("v"), false);
    }
    const QByteArray good = EncodeDropCells(stream);
    ASSERT_TRUE(DecodeDropCells(good));
    QByteArray countTooLarge = good;
    countTooLarge[0] = char(countTooLarge[0] + 1);
    QByteArray twoGB = good;
    twoGB.replace(0, 4, QByteArray("\xff\xff\xff\x7f", 4));
    QByteArray reserved = good;
    reserved[5] = 1;
    const QByteArray bad[] = {countTooLarge, twoGB, reserved, good.left(7), QByteArray(), EncodeDropCells("junk")};
    for (const QByteArray &b : bad)
        EXPECT_FALSE(DecodeDropCells(b)) << b.toHex().toStdString();

    // 100,000 file names: cut at the limit.
    QMimeData many;
    QList<QUrl> urls;
    for (int i = 0; i < 100000; ++i)
        urls << QUrl::fromLocalFile(QStringLiteral("/tmp/f%1").arg(i));
    many.setUrls(urls);
    const QStringList files = DroppedFiles(many);
    EXPECT_EQ(files.size(), MaxDropFiles);
    EXPECT_EQ(files.front(), QStringLiteral("/tmp/f0"));
}

class GridDrop : public UiTest
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Grid = new TLoomStringGrid(Form);
        Grid->SetParent(Form);
        Grid->SetFixedRows(1);
        Grid->SetFixedCols(1);
        Grid->SetColCount(5);
        Grid->SetRowCount(6);
        Grid->SetOptions(Grid->Options() + goEditing);
        Grid->DragDropSettings()->SetOleDropTarget(true);
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    TForm *Form = nullptr;
    TLoomStringGrid *Grid = nullptr;
};

TEST_F(GridDrop, CellsTextFilesAndColumnsDropAtTheCell)
{
    // Cells of another grid, stream and text both offered: the stream wins.
    TLoomStringGrid *other = new TLoomStringGrid(Form);
    other->SetCells(1, 1, QStringLiteral("s1"));
    other->SetCells(2, 1, QStringLiteral("s2"));
    TMemoryStream ms;
    other->SaveRectToBinStream({1, 1, 2, 1}, ms);
    std::unique_ptr<QMimeData> cells(MakeDragData("t1\tt2", QString(), ms.Data(), -1, false));
    EXPECT_TRUE(Grid->DragOverAllowed(cells.get(), 2, 3));
    EXPECT_TRUE(Grid->DragOverAllowed(cells.get(), 0, 3)) << "cells may drop anywhere";
    EXPECT_FALSE(Grid->DragOverAllowed(std::unique_ptr<QMimeData>(MakeDragData("t", QString(), QByteArray(), -1, false)).get(), 2, 0))
        << "text not on the header";
    ASSERT_TRUE(Grid->DropMimeDataAt(cells.get(), 2, 3));
    EXPECT_EQ(Grid->Cells(2, 3), QStringLiteral("s1"));
    EXPECT_EQ(Grid->Cells(3, 3), QStringLiteral("s2"));

    QMimeData text;
    text.setText(QStringLiteral("x\ty\nz"));
    ASSERT_TRUE(Grid->DropMimeDataAt(&text, 1, 1));
    EXPECT_EQ(Grid->Cells(2, 1), QStringLiteral("y"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("z"));

    // Files: exactly one is taken; two are left alone.
    QStringList got;
    Grid->OnOleDropFile = [&](TObject *, int, int, const QString &file, bool &allow) {
        got << file;
        allow = false;
    };
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))});
    Grid->DropMimeDataAt(&one, 1, 1);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt")), QUrl::fromLocalFile(QStringLiteral("/tmp/b"))});
    EXPECT_FALSE(Grid->DropMimeDataAt(&two, 1, 1));
    EXPECT_EQ(got, QStringList{QStringLiteral("/tmp/a.txt")});

    // A URL goes into the cell unless refused.
    QMimeData url;
    url.setUrls({QUrl(QStringLiteral("https://example.invalid/x"))});
    ASSERT_TRUE(Grid->DropMimeDataAt(&url, 4, 4));
    EXPECT_EQ(Grid->Cells(4, 4), QStringLiteral("https://example.invalid/x"));
    Grid->OnOleDropURL = [](TObject *, int, int, const QString &, bool &allow) { allow = false; };
    Grid->SetCells(4, 4, QString());
    EXPECT_FALSE(Grid->DropMimeDataAt(&url, 4, 4));
    EXPECT_EQ(Grid->Cells(4, 4), QString());

    // Columns are taken only by a grid that handles them.
    std::unique_ptr<QMimeData> col(MakeDragData(QString(), QString(), QByteArray(), 2, false));
    EXPECT_FALSE(Grid->DropMimeDataAt(col.get(), 3, 1));
    int dropped = -1;
    Grid->OnOleDropCol = [&](TObject *, int, int, int c) { dropped = c; };
    EXPECT_TRUE(Grid->DropMimeDataAt(col.get(), 3, 1));
    EXPECT_EQ(dropped, 2);

    // Off as a target: nothing is taken.
    Grid->DragDropSettings()->SetOleDropTarget(false);
    EXPECT_FALSE(Grid->DragOverAllowed(&text, 1, 1));
}

TEST_F(GridDrop, TextDropInsertsRowsAndSelectsTheBlock)
{
    Grid->SetCells(2, 2, QStringLiteral("old"));
    Grid->DragDropSettings()->SetOleInsertRows(true);
    TGridRect dropped{};
    Grid->OnOleDropped = [&](TObject *, const TGridRect &r) { dropped = r; };
    QMimeData text;
    text.setText(QStringLiteral("a\tb\tc\nd\te\tf\ng\th\ti"));
    ASSERT_TRUE(Grid->DropMimeDataAt(&text, 1, 2));
    EXPECT_EQ(Grid->RowCount(), 9);
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("a"));
    EXPECT_EQ(Grid->Cells(3, 4), QStringLiteral("i"));
    EXPECT_EQ(Grid->Cells(2, 5), QStringLiteral("old")); // moved down by the inserted rows
    const TGridRect want{1, 2, 3, 4};
    EXPECT_EQ(dropped.Left, want.Left);
    EXPECT_EQ(dropped.Top, want.Top);
    EXPECT_EQ(dropped.Right, want.Right);
    EXPECT_EQ(dropped.Bottom, want.Bottom);

    // A refused drop changes nothing.
    Grid->OnOleDrop = [](TObject *, int, int, const QString &, bool &allow) { allow = false; };
    EXPECT_FALSE(Grid->DropMimeDataAt(&text, 1, 1));
    EXPECT_EQ(Grid->RowCount(), 9);
}

TEST_F(GridDrop, ArrowsMarkWhereTheDragWouldDrop)
{
    QMimeData text;
    text.setText(QStringLiteral("t"));
    auto at = [&](TArrowWindow *a) { return a ? TPoint(a->Left(), a->Top()) : TPoint(-1, -1); };
    ASSERT_TRUE(Grid->DragOverAllowed(&text, 2, 3));
    ASSERT_NE(Grid->DropArrowLeft(), nullptr);
    EXPECT_TRUE(Grid->DropArrowLeft()->Visible());
    const TRect cell = Grid->CellRect(2, 3);
    EXPECT_EQ(at(Grid->DropArrowLeft()), Grid->ClientToScreen(TPoint(cell.Left - 10, cell.Top)));
    // With whole rows the arrow points at the row's first normal cell.
    Grid->DragDropSettings()->SetOleEntireRows(true);
    Grid->DragOverAllowed(&text, 3, 4);
    EXPECT_EQ(at(Grid->DropArrowLeft()), Grid->ClientToScreen(TPoint(Grid->CellRect(1, 4).Left - 10, Grid->CellRect(1, 4).Top)));
    // Refused over the header: no arrow.
    EXPECT_FALSE(Grid->DragOverAllowed(&text, 2, 0));
    EXPECT_FALSE(Grid->DropArrowLeft()->Visible());

    // A column over the header: one arrow above, one below.
    Grid->OnOleDropCol = [](TObject *, int, int, int) {};
    std::unique_ptr<QMimeData> col(MakeDragData(QString(), QString(), QByteArray(), 2, false));
    ASSERT_TRUE(Grid->DragOverAllowed(col.get(), 3, 0));
    const TRect head = Grid->CellRect(3, 0);
    ASSERT_NE(Grid->DropArrowDown(), nullptr);
    EXPECT_EQ(at(Grid->DropArrowDown()), Grid->ClientToScreen(TPoint(head.Left, head.Top - 8)));
    EXPECT_EQ(at(Grid->DropArrowUp()), Grid->ClientToScreen(TPoint(head.Left, head.Bottom)));
    Grid->HideDropArrows();
    EXPECT_FALSE(Grid->DropArrowDown()->Visible());
    EXPECT_FALSE(Grid->DropArrowUp()->Visible());
}

TEST_F(GridDrop, DroppedWorkbooksLoadAndErrorsAreReportedAfterTheDrop)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TLoomStringGrid *other = new TLoomStringGrid(Form);
    other->SetColCount(2);
    other->SetRowCount(2);
    other->SetCells(1, 1, QStringLiteral("from the book"));
    const QString book = dir.filePath(QStringLiteral("data.xlsx"));
    other->SaveToXLS(book);
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(book)});
    ASSERT_TRUE(Grid->DropMimeDataAt(&one, 1, 1));
    bool found = false;
    for (int c = 0; c < Grid->ColCount(); ++c)
        for (int r = 0; r < Grid->RowCount(); ++r)
            found = found || Grid->Cells(c, r) == QStringLiteral("from the book");
    EXPECT_TRUE(found) << "the workbook was loaded";

    // A handler that raises: the drop is refused and the error shown once
    // the drop event is over, never thrown into the drag loop.
    QStringList errors;
    Application->OnException = [&](TObject *, const std::exception &e) { errors << QString::fromUtf8(e.what()); };
    Grid->SetCells(2, 2, QStringLiteral("keep"));
    Grid->OnOleDropFile = [](TObject *, int, int, const QString &, bool &) {
        throw Exception(QStringLiteral("not this file"));
    };
    QMimeData file;
    file.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("other.csv")))});
    const QPoint at(Grid->CellRect(2, 2).Left + 3, Grid->CellRect(2, 2).Top + 3);
    EXPECT_FALSE(Grid->DropAtPoint(&file, at));
    EXPECT_TRUE(errors.isEmpty());
    QApplication::processEvents();
    Application->OnException = nullptr;
    EXPECT_EQ(errors, QStringList{QStringLiteral("not this file")});
    EXPECT_EQ(Grid->Cells(2, 2), QStringLiteral("keep"));
}

TEST_F(GridDrop, LyingCellsAreNotTaken)
{
    QMimeData lie;
    QByteArray b("\xff\xff\xff\x7f\0\0\0\0abc", 11);
    lie.setData(QString::fromLatin1(DropCellsMimeType), b);
    EXPECT_FALSE(Grid->DropMimeDataAt(&lie, 1, 1));
    QMimeData outside;
    outside.setText(QStringLiteral("q"));
    EXPECT_FALSE(Grid->DropMimeDataAt(&outside, 9, 1));
    EXPECT_FALSE(Grid->DropMimeDataAt(&outside, -1, 1));
}

// A drag over the grid's window runs the drag scrolling as the drag moves:
// its timer runs only while the pointer is in a margin, and stops when the
// drag leaves the grid, is dropped or comes back inside the margins. A drag
// the grid does not take (data it refuses, or a grid that takes no drops at
// all) scrolls it the same, and each of its moves and its drop is refused.
TEST_F(GridDrop, DragsOverTheWindowRunTheDragScrollTimerInTheMarginsOnly)
{
    Grid->SetBounds(0, 0, 400, 300);
    Grid->SetRowCount(40);
    Grid->DragScrollOptions()->SetActive(true); // margins of 50 on every side
    QMimeData text;
    text.setText(QStringLiteral("t"));
    // A column is taken only by a grid that handles columns.
    std::unique_ptr<QMimeData> col(MakeDragData(QString(), QString(), QByteArray(), 2, false));
    enum Kind { Enter, Move, Leave, Drop };
    struct Step
    {
        Kind What;
        QPoint At;
        bool Running;
    };
    struct Case
    {
        const char *Name;
        const QMimeData *Data;
        bool DropTarget;
        bool Refused; // every move and the drop refused
        std::vector<Step> Steps;
    };
    const QPoint middle(200, 150), bottom(200, 290), top(200, 10), left(10, 150), right(390, 150);
    const Case cases[] = {
        {"inside the margins", &text, true, false,
         {{Enter, middle, false}, {Move, QPoint(60, 60), false}, {Move, QPoint(340, 240), false}}},
        {"into the bottom margin, then out of the grid", &text, true, false,
         {{Enter, middle, false}, {Move, bottom, true}, {Leave, {}, false}}},
        {"entering in a margin", &text, true, false, {{Enter, top, true}, {Leave, {}, false}}},
        {"the left margin, then back inside", &text, true, false,
         {{Enter, middle, false}, {Move, left, true}, {Move, middle, false}}},
        {"the right margin, then dropped", &text, true, false,
         {{Enter, middle, false}, {Move, right, true}, {Drop, right, false}}},
        {"a drag the grid refuses", col.get(), true, true,
         {{Enter, bottom, true}, {Move, middle, false}, {Move, bottom, true}, {Leave, {}, false}}},
        {"a drag the grid refuses, dropped", col.get(), true, true,
         {{Enter, middle, false}, {Move, top, true}, {Drop, top, false}}},
        {"a grid that takes no drops", &text, false, true,
         {{Enter, middle, false},
          {Move, bottom, true},
          {Move, middle, false},
          {Move, left, true},
          {Drop, left, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->DragDropSettings()->SetOleDropTarget(c.DropTarget);
        const QString before = Grid->Cells(1, 1);
        for (const Step &s : c.Steps) {
            QWidget *w = Grid->Handle();
            switch (s.What) {
            case Enter: {
                QDragEnterEvent e(s.At, Qt::CopyAction, c.Data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &e);
                // Let in: the moves and the leave must come to stop the scrolling.
                EXPECT_TRUE(e.isAccepted());
                break;
            }
            case Move: {
                QDragMoveEvent e(s.At, Qt::CopyAction, c.Data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &e);
                if (c.Refused) {
                    EXPECT_FALSE(e.isAccepted());
                }
                break;
            }
            case Leave: {
                QDragLeaveEvent e;
                QCoreApplication::sendEvent(w, &e);
                break;
            }
            case Drop: {
                QDropEvent e(QPointF(s.At), Qt::CopyAction, c.Data, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(w, &e);
                if (c.Refused) {
                    EXPECT_FALSE(e.isAccepted());
                }
                break;
            }
            }
            EXPECT_EQ(Grid->DragScrollTimerRunning(), s.Running) << "after step at " << s.At.x() << "," << s.At.y();
        }
        EXPECT_EQ(Grid->Cells(1, 1), before);
        QDragLeaveEvent end;
        QCoreApplication::sendEvent(Grid->Handle(), &end);
    }

    // The refused drag scrolls: in the bottom margin each tick moves the view a row.
    Grid->DragDropSettings()->SetOleDropTarget(false);
    Grid->SetTopRow(Grid->FixedRows());
    QDragEnterEvent enter(bottom, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Grid->Handle(), &enter);
    ASSERT_TRUE(Grid->DragScrollTimerRunning());
    Grid->DragScrollTick();
    Grid->DragScrollTick();
    EXPECT_EQ(Grid->TopRow(), Grid->FixedRows() + 2);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(Grid->Handle(), &leave);

    // Without the scrolling and without drops, the window hears of no drag.
    Grid->DragScrollOptions()->SetActive(false);
    EXPECT_FALSE(Grid->Handle()->acceptDrops());
    Grid->DragScrollOptions()->SetActive(true);
    EXPECT_TRUE(Grid->Handle()->acceptDrops());
}

} // namespace

namespace {

TEST(Balloon, TextAndTitleCuts)
{
    struct Case
    {
        QString In, Out;
    };
    const Case texts[] = {
        {"\t\r\nab\tc", "ab c"},
        {QString(2049, u'x'), QString(2045, u'x') + "..."},
        {QString(2048, u'y'), QString(2048, u'y')},
    };
    for (const Case &c : texts)
        EXPECT_EQ(BalloonText(c.In), c.Out);
    EXPECT_EQ(BalloonTitle(QString()), " ");
    EXPECT_EQ(BalloonTitle(QString(101, u't')), QString(97, u't') + "...");
    EXPECT_EQ(BalloonTitle(QString(100, u'u')), QString(100, u'u'));
}

// Copying balloon settings takes the colours, the delays and the switch, but
// the see-through level stays the target's own.
TEST(Balloon, CopiedSettingsKeepTheirOwnTransparency)
{
    TBalloonSettings from;
    from.SetTextColor(0x0000FF);
    from.SetBackgroundColor(0x00FF00);
    from.SetInitialDelay(100);
    from.SetAutoHideDelay(2000);
    from.SetReshowDelay(50);
    from.SetTransparency(128);
    from.SetEnable(true);
    TBalloonSettings to;
    to.SetTransparency(30);
    int told = 0;
    to.OnEnableChange = [&told](TObject *) { ++told; };
    to.Assign(&from);
    struct Field
    {
        const char *Name;
        int Got, Want;
    };
    const Field fields[] = {
        {"TextColor", int(to.TextColor()), 0x0000FF},     {"BackgroundColor", int(to.BackgroundColor()), 0x00FF00},
        {"InitialDelay", to.InitialDelay(), 100},         {"AutoHideDelay", to.AutoHideDelay(), 2000},
        {"ReshowDelay", to.ReshowDelay(), 50},            {"Enable", int(to.Enable()), 1},
        {"Transparency", to.Transparency(), 30},
    };
    for (const Field &f : fields)
        EXPECT_EQ(f.Got, f.Want) << f.Name;
    EXPECT_EQ(told, 1);
}

TEST_F(GridDrop, BalloonWindowFollowsEnableOnceAtMost)
{
    TBalloonSettings *b = Grid->BalloonSettings();
    EXPECT_FALSE(Grid->BalloonActive());
    b->SetEnable(true);
    ASSERT_TRUE(Grid->BalloonActive());
    QWidget *first = Grid->BalloonWindow();
    Grid->BalloonInit(); // a second init makes no second window
    EXPECT_EQ(Grid->BalloonWindow(), first);
    b->SetEnable(false);
    EXPECT_FALSE(Grid->BalloonActive());
    b->SetEnable(true);
    EXPECT_TRUE(Grid->BalloonActive());

    Grid->SetCells(2, 2, QStringLiteral("<b>bold</b>\tcell"));
    QString seenText;
    Grid->OnCellBalloon = [&](TObject *, int, int, QString &title, QString &text, int &) {
        seenText = text;
        title = QStringLiteral("T");
    };
    Grid->ShowCellBalloon(2, 2, TPoint(10, 10));
    EXPECT_EQ(seenText, QStringLiteral("bold cell"));
    EXPECT_TRUE(Grid->BalloonWindow()->isVisible());
    Grid->ShowCellBalloon(99, 2, TPoint(10, 10)); // no such cell: nothing new

    // The text as each kind of cell shows it: only an HTML cell loses what
    // reads like tags, a rich cell shows its plain text.
    const struct
    {
        const char *cell, *shown;
    } kinds[] = {
        {"x <5 and y> 3", "x <5 and y> 3"},
        {"a <b>b</b>", "a b"},
        {"{\\rtf1\\ansi {\\b rich} text\\par}", "rich text"},
    };
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.cell);
        Grid->SetCells(2, 2, QString::fromUtf8(k.cell));
        Grid->ShowCellBalloon(2, 2, TPoint(10, 10));
        EXPECT_EQ(seenText.trimmed(), QString::fromUtf8(k.shown));
    }
}

// A balloon without a title of its own is its body alone: no empty bold line
// above the text, one line tall (as tall as its icon), whether the title was
// never given, given empty or given blank.
TEST_F(GridDrop, ABalloonWithoutATitleIsItsBodyAlone)
{
    Grid->BalloonSettings()->SetEnable(true);
    auto *tip = qobject_cast<QLabel *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);
    Grid->SetCells(2, 2, QStringLiteral("short"));
    Grid->SetCells(3, 2, QStringLiteral("own"));
    QString eventTitle;
    bool setTitle = false;
    Grid->OnCellBalloon = [&](TObject *, int, int, QString &title, QString &, int &) {
        if (setTitle)
            title = eventTitle;
    };
    // The same balloon with a title: the title's line on top of the text's.
    setTitle = true;
    eventTitle = QStringLiteral("T");
    Grid->ShowCellBalloon(2, 2, TPoint(10, 10));
    ASSERT_TRUE(tip->isVisible());
    ASSERT_TRUE(tip->text().contains(QStringLiteral("<b>T</b>")));
    const int titled = tip->height();
    const int line = tip->fontMetrics().lineSpacing();

    struct Case
    {
        const char *What;
        bool Set;
        QString Title;
        int Col;
    };
    const Case cases[] = {
        {"no title from anywhere", false, QString(), 2},
        {"an empty title from the event", true, QString(), 2},
        {"a blank title from the event", true, QStringLiteral("   "), 2},
        {"a cell's own balloon with a blank title", false, QString(), 3},
    };
    Grid->AddBalloon(3, 2, QStringLiteral(" "), QStringLiteral("own text"), biInfo);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        tip->hide();
        setTitle = c.Set;
        eventTitle = c.Title;
        Grid->ShowCellBalloon(c.Col, 2, TPoint(10, 10));
        ASSERT_TRUE(tip->isVisible());
        EXPECT_FALSE(tip->text().contains(QStringLiteral("<b>"))) << tip->text().toStdString();
        EXPECT_FALSE(tip->text().contains(QStringLiteral("<br>"))) << tip->text().toStdString();
        EXPECT_LE(tip->height() + line / 2, titled) << "one line less than the titled balloon";
        EXPECT_LT(tip->height(), 2 * line) << "one line tall";
    }
}

// What a balloon shows of a long cell and a long title: the text keeps 2045
// characters (after the line breaks it starts with) and the title 97, each
// followed by "...", so that either fits the tip's buffer with its dots.
TEST_F(GridDrop, ALongBalloonShowsItsCutTextAndTitle)
{
    Grid->BalloonSettings()->SetEnable(true);
    auto *tip = qobject_cast<QLabel *>(Grid->BalloonWindow());
    ASSERT_NE(tip, nullptr);
    struct Case
    {
        const char *What;
        QString Cell, Title, ShownText, ShownTitle;
    };
    const Case cases[] = {
        {"3000 characters", QString(3000, u'a'), QStringLiteral("T"), QString(2045, u'a') + "...", QStringLiteral("T")},
        {"3000 after a line break", "\r\n" + QString(2999, u'b'), QStringLiteral("T"), QString(2045, u'b') + "...",
         QStringLiteral("T")},
        {"2048 characters", QString(2048, u'c'), QStringLiteral("T"), QString(2048, u'c'), QStringLiteral("T")},
        {"a title of 120", QStringLiteral("short"), QString(120, u't'), QStringLiteral("short"),
         QString(97, u't') + "..."},
    };
    QString title;
    Grid->OnCellBalloon = [&](TObject *, int, int, QString &ATitle, QString &, int &) { ATitle = title; };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        Grid->SetCells(2, 2, c.Cell);
        title = c.Title;
        tip->hide();
        Grid->ShowCellBalloon(2, 2, TPoint(10, 10));
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->text(), QStringLiteral("<b>%1</b><br>%2").arg(c.ShownTitle, c.ShownText));
    }
}

} // namespace

namespace {

TEST(DragOver, WhereADragMayDrop)
{
    // 5 columns x 6 rows, one fixed column and row.
    auto in = [](int c, int r, TDropFormats f) {
        TDragOverInput i;
        i.Col = c;
        i.Row = r;
        i.Formats = f;
        i.ColCount = 5;
        i.RowCount = 6;
        i.FixedCols = 1;
        i.FixedRows = 1;
        return i;
    };
    struct Case
    {
        const char *What;
        TDragOverInput In;
        int Col, Row;
        bool Allow, Append;
    };
    TDragOverInput appendBelow = in(-1, -1, dfText);
    appendBelow.BelowLastRow = appendBelow.EntireRows = appendBelow.AppendRows = true;
    TDragOverInput appendOff = appendBelow;
    appendOff.AppendRows = false;
    TDragOverInput oneRowAlways = in(2, 0, dfText);
    oneRowAlways.RowCount = 1;
    oneRowAlways.FixedRowAlways = true;
    const Case cases[] = {
        {"text on a cell", in(2, 3, dfText), 2, 3, true, false},
        {"text on the header", in(2, 0, dfText), 2, 0, false, false},
        {"text on a fixed column", in(0, 3, dfText), 0, 3, true, false},
        {"text outside", in(-1, 3, dfText), -1, 3, false, false},
        {"text on the one row of FixedRowAlways", oneRowAlways, 2, 0, true, false},
        {"rows below the last one append", appendBelow, 1, 5, true, true},
        {"no append without AppendRows", appendOff, -1, -1, false, false},
        {"column on the header", in(3, 0, dfCol), 3, 0, true, false},
        {"column on a normal row", in(3, 2, dfCol), 3, 2, false, false},
        {"column on the fixed corner", in(0, 0, dfCol), 0, 0, false, false},
        {"column right of the last", in(-1, 0, dfCol), 5, 0, true, false},
        {"cells on the header", in(2, 0, dfGridCells | dfText), 2, 0, true, false},
        {"files outside the cells", in(-1, -1, dfFile), -1, -1, true, false},
    };
    for (const Case &c : cases) {
        const TDragOverTarget t = DragOverRule(c.In);
        EXPECT_EQ(t.Col, c.Col) << c.What;
        EXPECT_EQ(t.Row, c.Row) << c.What;
        EXPECT_EQ(t.Allow, c.Allow) << c.What;
        EXPECT_EQ(t.Append, c.Append) << c.What;
    }
    // The application's answer counts only for a real cell, or for files.
    EXPECT_FALSE(DragOverFinal({-1, -1, true, false}, dfGridCells, true));
    EXPECT_TRUE(DragOverFinal({-1, -1, true, false}, dfFile, true));
    EXPECT_FALSE(DragOverFinal({2, 2, true, false}, dfText, false));
}

// Presses and moves of the grid's own mouse over a grid that starts drags.
class GridDragSource : public GridFixture<TLoomStringGrid>
{
protected:
    void SetUp() override
    {
        GridFixture::SetUp();
        Grid->SetColCount(6);
        Grid->SetRowCount(8);
        for (int c = 0; c < 6; ++c)
            for (int r = 0; r < 8; ++r)
                Grid->SetCells(c, r, QStringLiteral("%1/%2").arg(c).arg(r));
        Grid->DragDropSettings()->SetOleDropSource(true);
        // No drag loop runs here: every drag that would start is refused
        // and logged instead.
        Grid->OnOleDrag = [this](TObject *, int r, int c, const QString &text, bool &allow) {
            Asked << QStringLiteral("%1,%2 %3").arg(c).arg(r).arg(text);
            allow = false;
        };
        Grid->OnMouseDown = [this](TObject *, TMouseButton, TShiftState, int, int) { ++Downs; };
        ShowFocused();
        Grid->SetSelection({1, 1, 3, 3});
    }
    QPoint At(int c, int r) const { return Middle(Grid->CellRect(c, r)); }
    void Press(QPoint p) { MouseAt(*Grid, QEvent::MouseButtonPress, p, Qt::LeftButton); }
    void Move(QPoint p) { MouseAt(*Grid, QEvent::MouseMove, p, Qt::LeftButton); }
    void Release(QPoint p)
    {
        MouseAt(*Grid, QEvent::MouseButtonRelease, p, Qt::NoButton);
        QApplication::processEvents();
    }
    static bool Same(const TGridRect &a, const TGridRect &b)
    {
        return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
    }
    QStringList Asked;
    int Downs = 0;
};

TEST_F(GridDragSource, APressOnTheSelectionArmsAndAClickSelectsTheCell)
{
    const QPoint p = At(2, 2);
    Press(p);
    EXPECT_TRUE(Same(Grid->Selection(), {1, 1, 3, 3})) << "the press keeps the selection to drag";
    EXPECT_EQ(Downs, 1);
    Move(p + QPoint(3, -3)); // 3 pixels are not enough
    EXPECT_TRUE(Asked.isEmpty());
    Release(p + QPoint(3, -3));
    EXPECT_TRUE(Same(Grid->Selection(), {2, 2, 2, 2}));
    EXPECT_TRUE(Asked.isEmpty());

    // Outside the selection a press selects as always.
    Grid->SetSelection({1, 1, 3, 3});
    Press(At(4, 5));
    Release(At(4, 5));
    EXPECT_TRUE(Same(Grid->Selection(), {4, 5, 4, 5}));
}

TEST_F(GridDragSource, FourPixelsStartADragAndARefusalSelectsARange)
{
    const QPoint p = At(2, 2);
    Press(p);
    Move(p + QPoint(4, 0));
    ASSERT_EQ(Asked, QStringList{QStringLiteral("2,2 2/2")});
    // Refused: the move goes on as a range selection from the pressed cell.
    Move(At(3, 4));
    Release(At(3, 4));
    EXPECT_TRUE(Same(Grid->Selection(), {2, 2, 3, 4}));
    EXPECT_EQ(Grid->GridState(), gsNormal);

    // Only columns may be dragged: a drag from a normal row is refused unasked.
    Asked.clear();
    Grid->DragDropSettings()->SetOleColumnsOnly(true);
    Grid->SetSelection({1, 1, 3, 3});
    Press(p);
    Move(p + QPoint(0, 10));
    Release(p + QPoint(0, 10));
    EXPECT_TRUE(Asked.isEmpty());

    // Without the setting the press does what a press does.
    Grid->DragDropSettings()->SetOleColumnsOnly(false);
    Grid->DragDropSettings()->SetOleDropSource(false);
    Grid->SetSelection({1, 1, 3, 3});
    Press(p);
    Move(At(3, 3));
    Release(At(3, 3));
    EXPECT_TRUE(Same(Grid->Selection(), {2, 2, 3, 3}));
    EXPECT_TRUE(Asked.isEmpty());
}

} // namespace
