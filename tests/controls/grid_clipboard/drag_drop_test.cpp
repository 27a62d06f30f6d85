// Drag and drop data of the grid: offered formats, what a target accepts,
// the copy/move rule, drops of cells, text, files and columns at a cell, and
// drop payloads that lie.

#include "platform/grid/grid_test_util.h"

#include "controls/grid/grid_bin_stream.h"
#include "controls/grid/grid_drag.h"
#include "controls/grid/loom_string_grid.h"

#include "platform/rtl/streams.h"

#include <QMimeData>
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
    EXPECT_FALSE(Grid->DragOverAllowed(cells.get(), 0, 3)) << "fixed cell";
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
        {QString(2049, u'x'), QString(2048, u'x') + "..."},
        {QString(2048, u'y'), QString(2048, u'y')},
    };
    for (const Case &c : texts)
        EXPECT_EQ(BalloonText(c.In), c.Out);
    EXPECT_EQ(BalloonTitle(QString()), " ");
    EXPECT_EQ(BalloonTitle(QString(101, u't')), QString(100, u't') + "...");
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
}

} // namespace
