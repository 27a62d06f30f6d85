// The cell editor kinds with behaviour beyond "type and store": the colour
// and image pickers (their events and what they do to the cell besides its
// text), the button cell, the rich-text editor, custom edit links in place
// and as pop-ups, and the editors of CONTROL tags.

#include "controls/grid_edit/cell_editor_fixture.h"
#include "controls/grid_edit/unrtf.h"

#include "controls/cell_editors/cell_control_editors.h"
#include "controls/grid/core/cell_checker.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/edit/edit_link.h"
#include "controls/grid/edit/loom_rich_edit.h"
#include "controls/grid/files/formats/rtf/rtf_codec.h"
#include "controls/style/loom_draw.h"
#include "platform/ui/form.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QCalendarWidget>
#include <QTableView>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QBuffer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>

using namespace gridtest;

namespace {

class CellEditorKinds : public celleditortest::CellEditorFixture
{
protected:
    TWinControl *Editor() const { return CellEditorsOf(*Grid).Control(Kind); }
    void Enter() { Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); }
    void OpenAt(int c, int r)
    {
        ClickCell(*Grid, c == 1 ? 2 : 1, r);
        ClickCell(*Grid, c, r);
        Key(Qt::Key_F2);
    }
};

// ---- colour and image pickers ------------------------------------------------------------------

TEST_F(CellEditorKinds, TheColourPickerStoresItsCaptionAndColoursTheCellOrItsShape)
{
    Kind = edColorPickerDropDown;
    std::vector<QString> selected;
    Grid->OnColorSelected = [&selected](TObject *, int c, int r, TColor &color, QString &value) {
        selected.push_back(QStringLiteral("%1,%2,%3,%4").arg(c).arg(r).arg(value).arg(color, 6, 16, QChar(u'0')));
        if (value == QStringLiteral("Navy"))
            value = QStringLiteral("dark blue");
    };
    Grid->SetCells(1, 1, QStringLiteral("Red"));
    OpenAt(1, 1);
    auto *picker = CellEditorsOf(*Grid).ColorPickerDropDown();
    EXPECT_EQ(picker->SelectedColor(), TColor(0x0000FF)) << "the cell's colour name selects it";
    picker->SetItemIndex(12); // Blue
    Enter();
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("Blue"));
    EXPECT_EQ(Grid->Colors(1, 1), TColor(0xFF0000));
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], QStringLiteral("1,1,Blue,ff0000"));

    // A shape cell keeps its background: the shape takes the colour.
    Grid->AddShape(1, 2, TCellShape::csRectangle, clWhite, clBlack, haLeft, vaTop);
    Grid->SetCells(1, 2, QStringLiteral("White"));
    const TColor background = Grid->Colors(1, 2);
    OpenAt(1, 2);
    picker->SetItemIndex(4); // Navy, renamed by the event
    Enter();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("dark blue"));
    EXPECT_EQ(Grid->GetShapeColor(1, 2), TColor(0x800000));
    EXPECT_EQ(Grid->Colors(1, 2), background);
}

TEST_F(CellEditorKinds, AClosedColourListLeavesWithUpAndDownWithoutValidation)
{
    Kind = edColorPickerDropDown;
    Grid->SetCells(1, 3, QStringLiteral("Red"));
    OpenAt(1, 3);
    CellEditorsOf(*Grid).ColorPickerDropDown()->SetItemIndex(10); // Lime
    Log.clear();
    Key(Qt::Key_Up);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Row(), 2) << "Up moves on like the grid's own key";
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("Lime"));
    for (const QString &line : Log)
        EXPECT_FALSE(line.startsWith(QStringLiteral("validate"))) << line.toStdString();
}

TEST_F(CellEditorKinds, TheImagePickerStoresAnImageIndexOrItsText)
{
    Kind = edImagePickerDropDown;
    TImageList images;
    Grid->SetGridImages(&images);
    TLoomImagePickerDropDown *picker = CellEditorsOf(*Grid).ImagePickerDropDown();
    for (int i = 0; i < 4; ++i) {
        TImageItem *item = static_cast<TImageItem *>(picker->Items()->Add());
        item->SetImageIndex(i * 10);
        item->SetCaption(QStringLiteral("image %1").arg(i));
    }
    std::vector<int> told;
    Grid->OnImageSelected = [&told](TObject *, int, int, int &index) {
        told.push_back(index);
        if (index == 30)
            index = 31;
    };
    // An image-list cell: the index lives in its graphic.
    Grid->AddImageIdx(1, 1, 10, haLeft, vaTop);
    OpenAt(1, 1);
    EXPECT_EQ(picker->ImageIndex(), 10);
    picker->SetImageIndex(20);
    Enter();
    int idx = -1;
    ASSERT_TRUE(Grid->GetImageIdx(1, 1, idx));
    EXPECT_EQ(idx, 20);
    // A data cell: the index is the cell text; the event may change it.
    Grid->SetCells(1, 2, QStringLiteral("0"));
    OpenAt(1, 2);
    EXPECT_EQ(picker->ImageIndex(), 0);
    picker->SetImageIndex(30);
    Enter();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("31"));
    EXPECT_EQ(told, (std::vector<int>{20, 30}));
    Grid->SetGridImages(nullptr);
}

// A descendant that hears the pickers through the grid's own notice members.
class TPickerNoticeGrid : public TLoomStringGrid
{
public:
    using TLoomStringGrid::TLoomStringGrid;
    std::vector<QString> Heard;

protected:
    void NotifyColorSelect(int ACol, int ARow, TColor AColor, const QString &AValue) override
    {
        Heard.push_back(QStringLiteral("colour %1,%2,%3,%4").arg(ACol).arg(ARow).arg(AValue).arg(AColor, 6, 16, QChar(u'0')));
        TLoomStringGrid::NotifyColorSelect(ACol, ARow, AColor, AValue);
    }
    void NotifyImageSelect(int ACol, int ARow, int AIndex) override
    {
        Heard.push_back(QStringLiteral("image %1,%2,%3").arg(ACol).arg(ARow).arg(AIndex));
        TLoomStringGrid::NotifyImageSelect(ACol, ARow, AIndex);
    }
};

class PickerNotices : public CellEditorKinds
{
protected:
    TLoomStringGrid *MakeGrid() override { return new TPickerNoticeGrid(Form); }
};

TEST_F(PickerNotices, TheChoiceIsToldBeforeTheCellTakesItAlsoToADescendant)
{
    auto *grid = static_cast<TPickerNoticeGrid *>(Grid);
    std::vector<QString> order;
    Grid->OnColorSelect = [&order](TObject *, int, int, TColor, const QString &v) { order.push_back(QStringLiteral("select ") + v); };
    Grid->OnColorSelected = [&order](TObject *, int, int, TColor &color, QString &v) {
        order.push_back(QStringLiteral("selected ") + v);
        v = QStringLiteral("sky");
        color = TColor(0xF0CAA6);
    };
    Kind = edColorPickerDropDown;
    Grid->SetCells(1, 1, QStringLiteral("Red"));
    OpenAt(1, 1);
    CellEditorsOf(*Grid).ColorPickerDropDown()->SetItemIndex(12); // Blue
    Enter();
    EXPECT_EQ(grid->Heard, std::vector<QString>{QStringLiteral("colour 1,1,Blue,ff0000")});
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("select Blue"), QStringLiteral("selected Blue")}));
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("sky")) << "what OnColorSelected made of it goes into the cell";
    EXPECT_EQ(Grid->Colors(1, 1), TColor(0xF0CAA6));

    Kind = edImagePickerDropDown;
    TImageList images;
    Grid->SetGridImages(&images);
    TLoomImagePickerDropDown *picker = CellEditorsOf(*Grid).ImagePickerDropDown();
    for (int i = 0; i < 3; ++i) {
        auto *item = static_cast<TImageItem *>(picker->Items()->Add());
        item->SetImageIndex(i * 10);
    }
    std::vector<int> told;
    Grid->OnImageSelect = [&told](TObject *, int, int, int index) { told.push_back(index); };
    Grid->OnImageSelected = [](TObject *, int, int, int &index) { index += 1; };
    Grid->SetCells(1, 2, QStringLiteral("0"));
    grid->Heard.clear();
    OpenAt(1, 2);
    picker->SetImageIndex(20);
    Enter();
    EXPECT_EQ(grid->Heard, std::vector<QString>{QStringLiteral("image 1,2,20")});
    EXPECT_EQ(told, std::vector<int>{20});
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("21"));
    Grid->SetGridImages(nullptr);
}

// The arrow drawn in an always-visible spin cell steps a date or a time as
// the spin editor's arrow would with the caret at the start: a date's first
// field (the month here, the fixture's dates are month first), a time's
// hours; down through midnight wraps.
TEST_F(CellEditorKinds, TheDrawnSpinArrowStepsDateAndTimeCells)
{
    Grid->ControlLook()->SetSpinButtonsAlwaysVisible(true);
    std::vector<QString> told;
    auto tell = [&told](const char *what) {
        return [&told, what](TObject *, int c, int r, double v, bool up) {
            told.push_back(QStringLiteral("%1 %2,%3 %4%5").arg(QLatin1String(what)).arg(c).arg(r).arg(v, 0, 'f', 4).arg(QChar(up ? u'+' : u'-')));
        };
    };
    Grid->OnDateSpinClick = tell("date");
    Grid->OnTimeSpinClick = tell("time");
    auto press = [&](int row, bool up) {
        const TRect r = Grid->CellRect(1, row);
        ClickAt(*Grid, QPoint(r.Right - 5, up ? r.Top + 3 : r.Bottom - 3));
    };

    Kind = edDateSpinEdit;
    const struct {
        int Row;
        const char *Before;
        bool Up;
        const char *After;
        int Y, M, D;
    } dates[] = {
        {1, "1/31/2025", true, "2/28/2025", 2025, 2, 28},  // the day clips to February's end
        {2, "12/15/2024", true, "1/15/2025", 2025, 1, 15}, // the year carries
        {3, "3/31/2024", false, "2/29/2024", 2024, 2, 29},
    };
    for (const auto &d : dates) {
        Grid->SetCells(1, d.Row, QString::fromLatin1(d.Before));
        told.clear();
        press(d.Row, d.Up);
        EXPECT_EQ(Grid->Cells(1, d.Row), QString::fromLatin1(d.After)) << d.Before;
        ASSERT_EQ(told.size(), 1u) << d.Before;
        EXPECT_EQ(told[0], QStringLiteral("date 1,%1 %2%3")
                               .arg(d.Row)
                               .arg(EncodeDate(d.Y, d.M, d.D), 0, 'f', 4)
                               .arg(QChar(d.Up ? u'+' : u'-')));
    }
    // Each press left the earlier cells as it stepped them.
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("2/28/2025"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("1/15/2025"));

    Kind = edTimeSpinEdit;
    Grid->SetCells(1, 4, QStringLiteral("9:05"));
    Grid->SetCells(1, 5, QStringLiteral("0:15"));
    told.clear();
    press(4, true);
    EXPECT_TRUE(Grid->Cells(1, 4).startsWith(QStringLiteral("10:05"))) << Grid->Cells(1, 4).toStdString();
    press(5, false);
    EXPECT_TRUE(Grid->Cells(1, 5).startsWith(QStringLiteral("23:15"))) << Grid->Cells(1, 5).toStdString();
    EXPECT_TRUE(Grid->Cells(1, 4).startsWith(QStringLiteral("10:05"))) << Grid->Cells(1, 4).toStdString();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], QStringLiteral("time 1,4 %1+").arg(EncodeTime(10, 5, 0, 0), 0, 'f', 4));
    EXPECT_EQ(told[1], QStringLiteral("time 1,5 %1-").arg(EncodeTime(23, 15, 0, 0), 0, 'f', 4));

    // A read-only cell is not stepped.
    Grid->OnCanEditCell = [](TObject *, int, int, bool &can) { can = false; };
    Grid->SetCells(1, 4, QStringLiteral("9:05"));
    press(4, true);
    EXPECT_EQ(Grid->Cells(1, 4), QStringLiteral("9:05"));
}

// ---- spin steps ----------------------------------------------------------------------------------

TEST_F(CellEditorKinds, SpinPageKeysStayInTheRangeAndTellTheGrid)
{
    Kind = edSpinEdit;
    std::vector<QString> told;
    Grid->OnSpinClick = [&told](TObject *, int c, int r, int v, bool up) {
        told.push_back(QStringLiteral("%1,%2:%3%4").arg(c).arg(r).arg(v).arg(QChar(up ? u'+' : u'-')));
    };
    struct TStep {
        Qt::Key Key;
        int Value;
        const char *Told;
    };
    // From 100, the maximum: Page Up stays and still tells "up".
    const TStep steps[] = {
        {Qt::Key_PageUp, 100, "1,1:100+"}, {Qt::Key_End, 0, "1,1:0-"},    {Qt::Key_PageDown, 0, "1,1:0-"},
        {Qt::Key_PageUp, 1, "1,1:1+"},     {Qt::Key_Home, 100, "1,1:100+"}, {Qt::Key_PageDown, 99, "1,1:99-"},
    };
    Grid->SetCells(1, 1, QStringLiteral("100"));
    OpenAt(1, 1);
    TGridSpin *spin = CellEditorsOf(*Grid).SpinEdit();
    for (const TStep &s : steps) {
        told.clear();
        Key(s.Key);
        EXPECT_EQ(spin->Value(), s.Value) << s.Told;
        EXPECT_EQ(told, std::vector<QString>{QString::fromLatin1(s.Told)});
        EXPECT_TRUE(Shown()) << "the page keys step, they do not leave";
    }
    Enter();
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("99"));
}

TEST_F(CellEditorKinds, SpinButtonsTellTheGridTheValueOfTheirType)
{
    std::vector<QString> told;
    auto record = [&told](const QString &what, bool up) { told.push_back(what + QChar(up ? u'+' : u'-')); };
    Grid->OnSpinClick = [&](TObject *, int, int, int v, bool up) { record(QStringLiteral("int %1").arg(v), up); };
    Grid->OnFloatSpinClick = [&](TObject *, int, int, double v, bool up) {
        record(QStringLiteral("float %1").arg(v), up);
    };
    Grid->OnDateSpinClick = [&](TObject *, int, int, TDateTime v, bool up) {
        record(QStringLiteral("date %1").arg(DateToStr(v)), up);
    };
    struct TCase {
        TEditorType Kind;
        QString Cell;
        QString Up;
        QString Down;
    };
    const TCase cases[] = {
        {edSpinEdit, QStringLiteral("5"), QStringLiteral("int 6+"), QStringLiteral("int 5-")},
        {edFloatSpinEdit, QStringLiteral("1.5"), QStringLiteral("float 1.6+"), QStringLiteral("float 1.5-")},
        // The date steps by the part the caret is in: the event carries the
        // spin's date, whatever part moved.
        {edDateSpinEdit, DateToStr(EncodeDate(2024, 2, 28)), QString(), QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(int(c.Kind));
        Kind = c.Kind;
        Grid->SetCells(1, 2, c.Cell);
        OpenAt(1, 2);
        TGridSpin *spin = CellEditorsOf(*Grid).SpinEdit();
        told.clear();
        uitest::Click(spin->Button()->UpButton()->Handle());
        const QString up = c.Up.isEmpty() ? QStringLiteral("date %1+").arg(DateToStr(spin->DateValue())) : c.Up;
        uitest::Click(spin->Button()->DownButton()->Handle());
        QApplication::processEvents();
        const QString down = c.Down.isEmpty() ? QStringLiteral("date %1-").arg(DateToStr(spin->DateValue())) : c.Down;
        EXPECT_EQ(told, (std::vector<QString>{up, down}));
        if (c.Up.isEmpty()) {
            EXPECT_NE(up, QStringLiteral("date %1+").arg(c.Cell)) << "the up button moved the date";
        }
        Key(Qt::Key_Escape);
    }
}

// ---- the date picker's calendar -------------------------------------------------------------------

TEST_F(CellEditorKinds, TheDropDownCalendarKeepsTheEditAndItsDayIsStored)
{
    Kind = edDateEdit;
    Grid->SetCells(1, 1, DateToStr(EncodeDate(2024, 5, 3)));
    OpenAt(1, 1);
    QDateTimeEdit *w = CellEditorsOf(*Grid).DatePicker()->Widget();
    // The button at the right edge drops the calendar down; it takes the
    // keyboard, which is no end of the edit.
    uitest::Click(w, QPoint(w->width() - 6, w->height() / 2));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(CellEditorsOf(*Grid).DatePicker()->CalendarOpen());
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(Grid->EditModeActive());
    // A day of the month clicked in the calendar.
    auto *view = w->calendarWidget()->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    QModelIndex day17;
    for (int r = 1; r < view->model()->rowCount() && !day17.isValid(); ++r)
        for (int c = 0; c < view->model()->columnCount(); ++c)
            if (view->model()->data(view->model()->index(r, c)).toInt() == 17) {
                day17 = view->model()->index(r, c);
                break;
            }
    ASSERT_TRUE(day17.isValid());
    const QPoint at = view->visualRect(day17).center();
    uitest::Mouse(view->viewport(), QEvent::MouseButtonPress, at);
    uitest::Mouse(view->viewport(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(w->date(), QDate(2024, 5, 17));
    // The window system gives the form back its activation.
    QApplication::setActiveWindow(Form->Handle());
    CellEditorsOf(*Grid).DatePicker()->SetFocus();
    QApplication::processEvents();
    Enter();
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 1), DateToStr(EncodeDate(2024, 5, 17)));
}

// The calendar drops down without week numbers, with the line of today and
// a red ring around today's day; each can be switched. Today is the clock's
// (14 March 2025).
TEST_F(CellEditorKinds, TheCalendarDrawsWeekNumbersTodaysLineAndItsRing)
{
    Kind = edDateEdit;
    Grid->SetCells(1, 1, DateToStr(EncodeDate(2025, 3, 10)));
    OpenAt(1, 1);
    TGridDatePicker *picker = CellEditorsOf(*Grid).DatePicker();
    EXPECT_FALSE(picker->WeekNumbers());
    EXPECT_TRUE(picker->ShowToday());
    EXPECT_TRUE(picker->ShowTodayCircle());
    QDateTimeEdit *w = picker->Widget();
    uitest::Click(w, QPoint(w->width() - 6, w->height() / 2));
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QCalendarWidget *calendar = w->calendarWidget();
    auto *view = calendar->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    // The cell of a day of the shown month, in the calendar's coordinates.
    auto dayCell = [&](int day, int &row) {
        for (int r = 1; r < view->model()->rowCount(); ++r)
            for (int c = view->model()->columnCount() - 7; c < view->model()->columnCount(); ++c)
                if (view->model()->data(view->model()->index(r, c)).toInt() == day && (r > 1 || day < 8)) {
                    row = r;
                    const QRect v = view->visualRect(view->model()->index(r, c));
                    return QRect(view->viewport()->mapTo(calendar, v.topLeft()), v.size());
                }
        return QRect();
    };
    auto redBox = [](const QImage &image) {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if ((image.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    auto hasInk = [](const QImage &image, const QRect &r) {
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(image.pixel(x, y)) < 110)
                    return true;
        return false;
    };

    // No week numbers: seven columns; the ring sits inside today's cell.
    EXPECT_EQ(view->model()->columnCount(), 7);
    int row = 0;
    const QRect today = dayCell(14, row);
    ASSERT_TRUE(today.isValid());
    QImage image = calendar->grab().toImage();
    const QRect ring = redBox(image);
    ASSERT_TRUE(ring.isValid()) << "a ring around today";
    EXPECT_TRUE(today.contains(ring)) << "inside the cell of the 14th";
    EXPECT_GE(ring.width(), today.width() / 2);

    // Week numbers: an eighth column before Monday with the ISO week of
    // each row, drawn.
    picker->SetWeekNumbers(true);
    EXPECT_TRUE(picker->WeekNumbers());
    ASSERT_EQ(view->model()->columnCount(), 8);
    const QRect shifted = dayCell(14, row);
    EXPECT_GT(shifted.left(), today.left()) << "the days move right of the week numbers";
    EXPECT_EQ(view->model()->data(view->model()->index(row, 0)).toInt(), 11);
    const QRect weekVisual = view->visualRect(view->model()->index(row, 0));
    const QRect weekCell(view->viewport()->mapTo(calendar, weekVisual.topLeft()), weekVisual.size());
    image = calendar->grab().toImage();
    EXPECT_TRUE(hasInk(image, weekCell)) << "the week number is drawn";
    EXPECT_LT(weekCell.right(), shifted.left());

    // Today's line shows the date in the short format; a click picks today.
    auto *line = calendar->findChild<QPushButton *>(QStringLiteral("TodayLine"));
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Today: 3/14/2025"));
    picker->SetShowToday(false);
    EXPECT_FALSE(line->isVisible());
    picker->SetShowToday(true);
    picker->SetShowTodayCircle(false);
    EXPECT_FALSE(redBox(calendar->grab().toImage()).isValid()) << "no ring";
    line->click();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w->date(), QDate(2025, 3, 14));
    picker->SetWeekNumbers(false);
    picker->SetShowTodayCircle(true);
}

// The date a cell opens on: the program's OnCustomStrToDate when set, else
// the text read as a date, moved inside the picker's range (a date after
// MaxDate to the day before it, one on or before MinDate to the day after
// it); an empty or unreadable text opens on now.
TEST_F(CellEditorKinds, TheDatePickerOpensOnTheCellsDateInsideItsRange)
{
    Kind = edDateEdit;
    TGridDatePicker *picker = CellEditorsOf(*Grid).DatePicker();
    picker->SetMinDate(EncodeDate(2024, 1, 1));
    picker->SetMaxDate(EncodeDate(2024, 12, 31));
    struct TCase
    {
        TDateTime Cell;
        QDate Opens;
    };
    const TCase cases[] = {
        {EncodeDate(2024, 6, 1), QDate(2024, 6, 1)},
        {EncodeDate(2025, 3, 1), QDate(2024, 12, 30)},
        {EncodeDate(2024, 12, 31), QDate(2024, 12, 31)},
        {EncodeDate(2024, 1, 1), QDate(2024, 1, 2)},
        {EncodeDate(2023, 5, 5), QDate(2024, 1, 2)},
    };
    for (const TCase &c : cases) {
        Grid->SetCells(1, 1, DateToStr(c.Cell));
        OpenAt(1, 1);
        EXPECT_EQ(picker->Widget()->date(), c.Opens) << DateToStr(c.Cell).toStdString();
        Key(Qt::Key_Escape);
    }
    picker->SetMinDate(0);
    picker->SetMaxDate(0);
    for (const QString &text : {QString(), QStringLiteral("no date")}) {
        Grid->SetCells(1, 1, text);
        OpenAt(1, 1);
        EXPECT_EQ(picker->Widget()->date(), QDate(2025, 3, 14)) << text.toStdString();
        Key(Qt::Key_Escape);
    }
    std::vector<QString> asked;
    Grid->OnCustomStrToDate = [&asked](TObject *, const QString &text, TDateTime &date) {
        asked.push_back(text);
        date = EncodeDate(2001, 2, 3);
    };
    Grid->SetCells(1, 1, QStringLiteral("week 12"));
    OpenAt(1, 1);
    EXPECT_EQ(asked, std::vector<QString>{QStringLiteral("week 12")});
    EXPECT_EQ(picker->Widget()->date(), QDate(2001, 2, 3));
    Key(Qt::Key_Escape);
    Grid->OnCustomStrToDate = nullptr;
}

// MaxComboLength limits what is typed into the free-text combo; a cell text
// already longer is kept whole.
TEST_F(CellEditorKinds, TheFreeTextComboTakesNoMoreThanMaxComboLength)
{
    Kind = edComboEdit;
    Grid->AddComboString(QStringLiteral("one"));
    Grid->SetMaxComboLength(5);
    Grid->SetCells(1, 1, QStringLiteral("ab"));
    OpenAt(1, 1);
    TComboBox *combo = CellEditorsOf(*Grid).Combo();
    ASSERT_TRUE(combo->Visible());
    combo->Widget()->lineEdit()->setCursorPosition(2);
    combo->Widget()->lineEdit()->deselect();
    TypeText(QStringLiteral("cdefg"));
    EXPECT_EQ(combo->Text(), QStringLiteral("abcde"));
    Enter();
    EXPECT_EQ(Grid->Cells(1, 1), QStringLiteral("abcde"));

    Grid->SetCells(1, 2, QStringLiteral("a longer text"));
    OpenAt(1, 2);
    EXPECT_EQ(combo->Text(), QStringLiteral("a longer text"));
    Enter();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("a longer text"));

    Grid->SetMaxComboLength(0);
    Grid->SetCells(1, 3, QString());
    OpenAt(1, 3);
    TypeText(QString(40, QLatin1Char('x')));
    EXPECT_EQ(combo->Text().size(), 40);
    Enter();
}

// ---- button cells ---------------------------------------------------------------------------------

TEST_F(CellEditorKinds, AButtonCellStoresItsClickAndHandsArrowsAndEscapeBack)
{
    Kind = edButton;
    Grid->OnEllipsClick = [this](TObject *, int c, int r, QString &s) {
        Log.push_back(QStringLiteral("ellips %1,%2,%3").arg(c).arg(r).arg(s));
        s = s + u'+';
    };
    Grid->SetCells(1, 2, QStringLiteral("go"));
    OpenAt(1, 2);
    ASSERT_TRUE(Shown());
    TGridButton *button = CellEditorsOf(*Grid).GridButton();
    EXPECT_EQ(button->Text(), QStringLiteral("go"));
    Log.clear();
    uitest::Click(button->Handle(), QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(button->Text(), QStringLiteral("go+"));
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("go+")) << "the click stores";
    EXPECT_TRUE(Shown()) << "the button stays until a key leaves it";
    Key(Qt::Key_Down);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Row(), 3) << "the arrow reaches the grid";
    EXPECT_TRUE(Grid->Focused());

    // Escape puts back the text from before the edit, after a click changed it.
    OpenAt(1, 2);
    uitest::Click(button->Handle(), QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("go++"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("go+"));
}

// ---- rich text ----------------------------------------------------------------------------------

TEST_F(CellEditorKinds, RichCellsConvertThroughTheHiddenRichEdit)
{
    TLoomRichEdit *rich = Grid->RichEdit();
    Grid->SetCells(1, 1, QString());
    rich->LoadRtf(QByteArray("{\\rtf1 old}"));
    Grid->CellToRich(1, 1, rich);
    EXPECT_TRUE(rich->IsEmpty()) << "an empty cell clears the rich edit";

    Grid->SetCells(1, 1, QStringLiteral("{\\rtf1 x\\par}"));
    Grid->CellToRich(1, 1, rich);
    EXPECT_EQ(rich->Document()->toPlainText(), QStringLiteral("x\n"));
    Grid->RichToCell(2, 1, rich);
    EXPECT_TRUE(Grid->Cells(2, 1).startsWith(QStringLiteral("{\\"))) << Grid->Cells(2, 1).toStdString();
    Grid->CellToRich(2, 1, rich);
    EXPECT_EQ(rich->Document()->toPlainText(), QStringLiteral("x\n")) << "the round trip keeps the text";

    // A character no byte holds survives the one-byte-per-character form.
    Grid->SetCells(1, 1, QStringLiteral("{\\rtf1 a") + QChar(0x20AC) + QStringLiteral("b}"));
    Grid->CellToRich(1, 1, rich);
    EXPECT_EQ(rich->Document()->toPlainText(), QStringLiteral("a") + QChar(0x20AC) + QStringLiteral("b"));
}

TEST_F(CellEditorKinds, TheRaisedAndLoweredSelectionIsFortyTwips)
{
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    rich->LoadRtf(QByteArray("{\\rtf1 abc}"));
    rich->SelectAll();
    EXPECT_TRUE(rich->IsSelNormal());
    rich->SelSuperscript();
    EXPECT_TRUE(rich->IsSelSuperscript());
    EXPECT_FALSE(rich->IsSelSubscript());
    EXPECT_FALSE(rich->IsSelNormal());
    rich->SelSubscript();
    EXPECT_TRUE(rich->IsSelSubscript());
    EXPECT_FALSE(rich->IsSelSuperscript());
    rich->SelNormal();
    EXPECT_TRUE(rich->IsSelNormal());
    // Raised text goes out as RTF and comes back raised.
    rich->SelSuperscript();
    const QByteArray saved = rich->SaveRtf();
    EXPECT_TRUE(saved.contains("\\up4")) << saved.toStdString();
    rich->LoadRtf(saved);
    rich->SelectAll();
    EXPECT_TRUE(rich->IsSelSuperscript());
}

TEST_F(CellEditorKinds, ARichCellEditsItsTextAndStoresRtf)
{
    Kind = edRichEdit;
    Grid->SetWordWrap(false);
    const QString original = QStringLiteral("{\\rtf1 {\\b bold} plain}");
    Grid->SetCells(1, 1, original);
    OpenAt(1, 1);
    ASSERT_TRUE(Shown());
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    EXPECT_EQ(rich->Document()->toPlainText(), QStringLiteral("bold plain"));
    // Leaving without a change keeps the cell's text as it was.
    Key(Qt::Key_Down);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(Grid->Cells(1, 1), original);
    EXPECT_EQ(Grid->Row(), 2) << "Down hands the key to the grid";

    // A typed character opens the editor over the cell's text.
    ClickCell(*Grid, 1, 1);
    TypeText(QStringLiteral("new"));
    ASSERT_TRUE(Shown());
    Key(Qt::Key_Up);
    EXPECT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("{\\rtf1"))) << stored.toStdString();
    Grid->CellToRich(1, 1, Grid->RichEdit());
    EXPECT_EQ(Grid->RichEdit()->Document()->toPlainText(), QStringLiteral("new"));
}

// Each change of the selection in an open rich cell reaches the grid once,
// the caret's moves included, with the grid as sender; loading the cell's
// text into the editor is none.
TEST_F(CellEditorKinds, TheRichEditorsSelectionChangesReachTheGridOnce)
{
    Kind = edRichEdit;
    Grid->SetWordWrap(false);
    Grid->SetCells(1, 1, QStringLiteral("{\\rtf1 abcdef}"));
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    QStringList log;
    Grid->OnRichEditSelectionChange = [&log, rich, this](TObject *Sender) {
        log << QStringLiteral("%1 %2+%3").arg(Sender == Grid ? "grid" : "other").arg(rich->SelStart()).arg(rich->SelLength());
    };
    OpenAt(1, 1);
    ASSERT_TRUE(Shown());
    const int opened = rich->SelStart();
    EXPECT_TRUE(log.isEmpty()) << log.join(u'|').toStdString();
    Key(Qt::Key_Home);
    const QStringList home = opened == 0 ? QStringList() : QStringList{QStringLiteral("grid 0+0")};
    EXPECT_EQ(log.join(u'|').toStdString(), home.join(u'|').toStdString());
    log.clear();
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right, Qt::ShiftModifier);
    Key(Qt::Key_Right);
    TypeText(QStringLiteral("x"));
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(log.join(u'|').toStdString(), "grid 0+1|grid 0+2|grid 2+0|grid 3+0|grid 7+0");
    // Up hands the key to the grid, which stores the cell.
    Key(Qt::Key_Up);
    EXPECT_FALSE(Shown());
    Grid->CellToRich(1, 1, Grid->RichEdit());
    EXPECT_EQ(Grid->RichEdit()->Document()->toPlainText(), QStringLiteral("abxcdef"));
}

// A rich cell's paragraphs keep their alignment: painted at their side of
// the cell, and still there after the cell was edited in place.
TEST_F(CellEditorKinds, RichParagraphsKeepTheirAlignment)
{
    // The first and last columns of a rendering of the cell that hold ink.
    struct TSpan { int first, last; };
    auto inkSpan = [this](const QString &text) {
        Grid->SetCells(1, 1, text);
        QImage img(200, 24, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            TCanvas canvas(&p);
            Grid->PaintRichCell(1, 1, TRect(0, 0, 200, 24), canvas);
        }
        int first = -1, last = -1;
        for (int x = 0; x < img.width(); ++x)
            for (int y = 0; y < img.height(); ++y)
                if (qGray(img.pixel(x, y)) < 128) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return TSpan{first, last};
    };
    const auto left = inkSpan(QStringLiteral("{\\rtf1 word}"));
    const auto right = inkSpan(QStringLiteral("{\\rtf1\\qr word}"));
    const auto centre = inkSpan(QStringLiteral("{\\rtf1\\qc word}"));
    ASSERT_GE(left.first, 0);
    EXPECT_LT(left.first, 10);
    EXPECT_GT(right.last, 185);
    EXPECT_GT(right.first, 100);
    EXPECT_NEAR((centre.first + centre.last) / 2, 100, 10);

    Kind = edRichEdit;
    Grid->SetCells(1, 2, QStringLiteral("{\\rtf1\\qr\\li360 right}"));
    OpenAt(1, 2);
    ASSERT_TRUE(Shown());
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    rich->TypeText(QStringLiteral("x"));
    Enter();
    const QString stored = Grid->Cells(1, 2);
    EXPECT_TRUE(stored.contains(QStringLiteral("\\qr\\li360 "))) << stored.toStdString();
}

// A rich cell with a table and a picture: painted in the cell, shown in the
// in-place editor, and still in the cell's RTF after an edit.
TEST_F(CellEditorKinds, RichTablesAndPicturesArePaintedEditedAndKept)
{
    QImage red(6, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        red.save(&buffer, "PNG");
    }
    const QString cell = QStringLiteral("{\\rtf1 {\\pict\\pngblip\\picwgoal180\\pichgoal180 ") + QString::fromLatin1(png.toHex())
                         + QStringLiteral("}\\par\\trowd\\cellx900\\cellx1800\\intbl a\\cell b\\cell\\row\\pard}");
    Grid->SetCells(1, 1, cell);
    QImage img(200, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TCanvas canvas(&p);
        Grid->PaintRichCell(1, 1, TRect(0, 0, 200, 60), canvas);
    }
    int reds = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            reds += img.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_EQ(reds, 12 * 12) << "the picture at its 180 twips";

    Kind = edRichEdit;
    Grid->SetWordWrap(false);
    OpenAt(1, 1);
    ASSERT_TRUE(Shown());
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    QTextDocument *doc = rich->Document();
    int tables = 0;
    for (auto it = doc->rootFrame()->begin(); !it.atEnd(); ++it)
        tables += qobject_cast<QTextTable *>(it.currentFrame()) != nullptr;
    EXPECT_EQ(tables, 1);
    EXPECT_EQ(doc->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("rtfpict:1"))).value<QImage>().size(),
              QSize(6, 6));
    QTextCursor end(doc);
    end.movePosition(QTextCursor::End);
    rich->SetSelStart(end.position());
    rich->TypeText(QStringLiteral("after"));
    Key(Qt::Key_Down);   // hands the edit back to the grid, which stores it
    ASSERT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    EXPECT_TRUE(stored.contains(QString::fromLatin1(png.toHex().left(64)))) << "the picture's own bytes";
    EXPECT_TRUE(stored.contains(QStringLiteral("\\trowd\\cellx900\\cellx1800"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("after")));
    QTextDocument back;
    ASSERT_TRUE(rtf::ReadRtf(rtf::CellBytes(stored), back));
    EXPECT_EQ(back.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
}

// The stored cell's RTF converted to HTML by unrtf in `dir`. False when
// unrtf is not installed.
bool UnrtfHtml(const QString &stored, const QTemporaryDir &dir, QString &html)
{
    return unrtftest::UnrtfHtml(rtf::CellBytes(stored), dir, html);
}

// A rich cell holding a metafile picture and a table with merged, shaded and
// bordered cells, edited in place and stored: the picture's words and bytes,
// the merges, the shading and the borders are still there, read back into
// the table's spans and cell formats; another program (unrtf, when
// installed) reads the stored RTF's table and gets the metafile's bytes.
TEST_F(CellEditorKinds, RichCellsKeepOtherPicturesAndTableLooksThroughAnEdit)
{
    const QByteArray wmf = QByteArray::fromHex("0100090000035a00000000001000000000000500000009020000000004000000");
    const QString cell = QStringLiteral(
                             "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}"
                             "a{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal900\\pichgoal450 %1}b\\par"
                             "\\trowd\\trrh360\\clmgf\\clcbpat1\\cellx1000\\clmrg\\clcbpat1\\cellx2000"
                             "\\clbrdrt\\brdrs\\brdrw30\\brdrcf2\\clbrdrl\\brdrdot\\brdrw15\\cellx3000"
                             "\\pard\\intbl across\\cell\\cell bordered\\cell\\row\\pard}")
                             .arg(QString::fromLatin1(wmf.toHex()));
    Grid->SetCells(1, 1, cell);
    Kind = edRichEdit;
    Grid->SetWordWrap(false);
    OpenAt(1, 1);
    ASSERT_TRUE(Shown());
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    QTextCursor end(rich->Document());
    end.movePosition(QTextCursor::End);
    rich->SetSelStart(end.position());
    rich->TypeText(QStringLiteral("typed"));
    Key(Qt::Key_Down); // hands the edit back to the grid, which stores it
    ASSERT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    ASSERT_TRUE(stored.contains(QStringLiteral("typed"))) << stored.toStdString();
    // The picture's group as the cell held it.
    EXPECT_TRUE(stored.contains(QStringLiteral("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal900\\pichgoal450 ")
                                + QString::fromLatin1(wmf.toHex()) + u'}'))
        << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("\\trowd\\trrh360\\clmgf\\clcbpat1\\cellx1000\\clmrg\\clcbpat1\\cellx2000"
                                               "\\clbrdrt\\brdrs\\brdrw30\\brdrcf2\\clbrdrl\\brdrdot\\brdrw15\\cellx3000")))
        << stored.toStdString();

    // Read back as the grid reads a cell.
    Grid->CellToRich(1, 1, Grid->RichEdit());
    const QTextDocument *back = Grid->RichEdit()->Document();
    const QTextTable *table = nullptr;
    for (auto it = back->rootFrame()->begin(); !it.atEnd() && !table; ++it)
        table = qobject_cast<QTextTable *>(it.currentFrame());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 0).format().background().color(), QColor(Qt::red));
    const QTextTableCellFormat bordered = table->cellAt(0, 2).format().toTableCellFormat();
    EXPECT_DOUBLE_EQ(bordered.topBorder(), 2.0);
    EXPECT_EQ(bordered.topBorderBrush().color(), QColor(Qt::blue));
    EXPECT_EQ(bordered.leftBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    int metafiles = 0;
    for (QTextBlock b = back->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (const QTextCharFormat f = it.fragment().charFormat(); f.isImageFormat())
                metafiles += f.property(rtf::PictureDataProperty).toByteArray() == wmf;
    EXPECT_EQ(metafiles, 1);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString html;
    if (!UnrtfHtml(stored, dir, html))
        GTEST_SKIP() << "unrtf is not installed";
    EXPECT_TRUE(html.contains(QStringLiteral("<table"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">across<"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral(">bordered<"))) << html.toStdString();
    QFile picture(dir.filePath(QStringLiteral("pict001.wmf")));
    ASSERT_TRUE(picture.open(QIODevice::ReadOnly)) << html.toStdString();
    EXPECT_EQ(picture.readAll(), wmf);
}

// A rich cell holding a table nested in a table's cell (as word processors
// write it), edited in place and stored: the stored RTF still nests the
// table (\itap2, \nestcell, the nested row's definition after its cells),
// the grid reads it back into a table inside the outer cell, and another
// program (unrtf, when installed, which knows no nested tables) reads the
// outer table with the nested texts in its cell and no definition as text.
TEST_F(CellEditorKinds, RichCellsKeepNestedTablesThroughAnEdit)
{
    const QString cell = QStringLiteral(
        "{\\rtf1\\trowd\\cellx3000\\cellx6000\\pard\\intbl outer\\cell\\pard\\intbl before\\par"
        "\\pard\\intbl\\itap2 n11\\nestcell n12\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl\\itap2 n21\\nestcell n22\\nestcell"
        "{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par}"
        "\\pard\\intbl after\\cell\\row\\pard}");
    const auto nestedTexts = [](const QTextDocument &doc) {
        QStringList out;
        for (auto it = doc.rootFrame()->begin(); !it.atEnd(); ++it)
            if (auto *outer = qobject_cast<QTextTable *>(it.currentFrame()))
                for (auto in = outer->cellAt(0, 1).begin(); !in.atEnd(); ++in)
                    if (auto *inner = qobject_cast<QTextTable *>(in.currentFrame()))
                        for (int r = 0; r < inner->rows(); ++r)
                            for (int c = 0; c < inner->columns(); ++c)
                                out << inner->cellAt(r, c).firstCursorPosition().block().text();
        return out;
    };
    const QStringList expected{QStringLiteral("n11"), QStringLiteral("n12"), QStringLiteral("n21"), QStringLiteral("n22")};
    Grid->SetCells(1, 1, cell);
    Kind = edRichEdit;
    Grid->SetWordWrap(false);
    OpenAt(1, 1);
    ASSERT_TRUE(Shown());
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    EXPECT_EQ(nestedTexts(*rich->Document()), expected) << "the editor shows the nested table";
    QTextCursor end(rich->Document());
    end.movePosition(QTextCursor::End);
    rich->SetSelStart(end.position());
    rich->TypeText(QStringLiteral("typed"));
    Key(Qt::Key_Down); // hands the edit back to the grid, which stores it
    ASSERT_FALSE(Shown());
    const QString stored = Grid->Cells(1, 1);
    ASSERT_TRUE(stored.contains(QStringLiteral("typed"))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("\\pard\\intbl\\itap2 {\\fs24 n21}\\nestcell "))) << stored.toStdString();
    EXPECT_EQ(stored.count(QStringLiteral("{\\*\\nesttableprops\\trowd\\cellx1000\\cellx2500\\nestrow}{\\nonesttables\\par}")),
              2)
        << stored.toStdString();

    // Read back as the grid reads a cell, and stored into another cell and read again.
    Grid->CellToRich(1, 1, Grid->RichEdit());
    EXPECT_EQ(nestedTexts(*Grid->RichEdit()->Document()), expected);
    Grid->RichToCell(2, 1, Grid->RichEdit());
    EXPECT_EQ(Grid->Cells(2, 1), stored);
    Grid->CellToRich(2, 1, Grid->RichEdit());
    EXPECT_EQ(nestedTexts(*Grid->RichEdit()->Document()), expected);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString html;
    if (!UnrtfHtml(stored, dir, html))
        GTEST_SKIP() << "unrtf is not installed";
    EXPECT_EQ(html.count(QStringLiteral("<table")), 1) << html.toStdString();
    EXPECT_EQ(html.count(QStringLiteral("<td")), 2) << html.toStdString();
    for (const char *text : {"before", "n11", "n12", "n21", "n22", "after"})
        EXPECT_TRUE(html.contains(QString::fromLatin1(text))) << text << html.toStdString();
    EXPECT_LT(html.indexOf(QStringLiteral("n12")), html.indexOf(QStringLiteral("n21")));
    EXPECT_FALSE(html.contains(QStringLiteral("cellx"))) << html.toStdString();
}

TEST_F(CellEditorKinds, ARichEditorGrowsItsRowWhileTypingWhenAsked)
{
    Kind = edRichEdit;
    std::vector<int> sized;
    Grid->OnEndRowSize = [&sized](TObject *, int r) { sized.push_back(r); };
    Grid->SetCells(1, 2, QString());
    const int before = Grid->RowHeights(2);
    OpenAt(1, 2);
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    rich->TypeText(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(Grid->RowHeights(2), before) << "the row keeps its height unless SizeWhileTyping.Height";
    Grid->SizeWhileTyping()->SetHeight(true);
    rich->TypeText(QStringLiteral("\nfour"));
    EXPECT_GT(Grid->RowHeights(2), before);
    EXPECT_EQ(Grid->RowHeights(2), rich->Height() + 1);
    ASSERT_FALSE(sized.empty());
    EXPECT_EQ(sized.back(), 2);
    // Locked, the editor ignores what the content asks for.
    const int grown = Grid->RowHeights(2);
    rich->Lock();
    rich->TypeText(QStringLiteral("\nfive\nsix"));
    EXPECT_EQ(Grid->RowHeights(2), grown);
    rich->Unlock();
    Key(Qt::Key_Escape);
}

TEST_F(CellEditorKinds, HostileRichCellsPaintAsCutText)
{
    const QString big = QStringLiteral("{\\rtf1 ") + QString(10 * 1024 * 1024, u'a') + u'}';
    const QString deep = QString(5000, u'{') + QStringLiteral("\\rtf1 x");
    const QString unbalanced = QStringLiteral("{\\rtf1 {\\b open");
    int row = 1;
    for (const QString &text : {big, deep, unbalanced}) {
        Grid->SetCells(3, row, text);
        QImage image(600, 300, QImage::Format_RGB32);
        QPainter p(&image);
        TCanvas canvas(&p);
        Grid->PaintRichCell(3, row, TRect(0, 0, 200, 40), canvas);
        const QTextDocument *shown = Grid->RichCellDocument(3, row); // the one the paint read
        if (text == big)
            EXPECT_TRUE(shown->toPlainText().startsWith(QStringLiteral("aaaa"))) << "a long text shows its start";
        else
            EXPECT_TRUE(shown->toPlainText().startsWith(text.left(8))) << "refused RTF shows as its own text";
        // The work of a paint is bounded by what a cell shows, not by what it
        // holds: the text laid out is cut (plus the document's closing
        // paragraph mark), to two characters a pixel on each pixel row of the
        // cell's room (its size rounded up to 64 pixels).
        EXPECT_LE(shown->characterCount(), 2 * 256 * 64 + 1) << "row " << row;
        ++row;
    }
    Grid->Repaint();
    QApplication::processEvents();
}

// A painted rich cell reads only as many characters as its room can show
// (two a pixel on each pixel row): a text of 200,000 characters is read
// to its start, which still fills the cell and paints as the whole text
// does; a larger room reads further.
TEST_F(CellEditorKinds, APaintedRichCellReadsOnlyWhatItsRoomCanShow)
{
    Grid->SetColWidths(3, 120);
    Grid->SetRowHeights(1, 30);
    Grid->SetRowHeights(2, 30);
    // Words of eight characters, each numbered, so that any cut shows.
    const auto words = [](int characters) {
        QString text;
        for (int i = 0; text.size() < characters; ++i)
            text += QStringLiteral("w%1 ").arg(i, 6, 10, QChar(u'0'));
        return text.left(characters);
    };
    const QString many = words(200'000);
    Grid->SetCells(3, 1, QStringLiteral("{\\rtf1 ") + many + u'}');
    const QTextDocument *doc = Grid->RichCellDocument(3, 1);
    const int room = 2 * 128 * 64; // 120 x 30 rounded up to 64 pixels a side
    ASSERT_LE(doc->characterCount() - 1, room) << "no more than the room can show";
    EXPECT_TRUE(many.startsWith(doc->toPlainText())) << "the text's start";
    {
        std::unique_ptr<QTextDocument> copy(doc->clone());
        copy->setTextWidth(120 - 2 * Grid->XYOffset().X);
        EXPECT_GE(copy->size().height(), 30) << "what was read still fills the cell";
    }

    // Painted, the cut text shows as the whole text would: a text just past
    // the bound, painted, against the same text read whole.
    const QString past = words(room + 500);
    Grid->SetCells(3, 2, QStringLiteral("{\\rtf1 ") + past + u'}');
    const TRect cell(0, 0, 120, 30);
    QImage painted(120, 30, QImage::Format_RGB32);
    painted.fill(Qt::white);
    {
        QPainter p(&painted);
        TCanvas canvas(&p);
        Grid->PaintRichCell(3, 2, cell, canvas);
    }
    const int cutAt = Grid->RichCellDocument(3, 2)->characterCount() - 1; // the one the paint read
    EXPECT_LE(cutAt, room) << "read cut";
    EXPECT_LT(cutAt, past.size()) << "read cut";
    QTextDocument whole;
    ASSERT_TRUE(rtf::ReadRtf(QByteArray("{\\rtf1 ") + past.toLatin1() + '}', whole));
    whole.setDocumentMargin(0);
    whole.setDefaultFont(Grid->RichEdit()->Document()->defaultFont());
    const int m = Grid->XYOffset().X;
    whole.setTextWidth(120 - 2 * m);
    QImage expected(120, 30, QImage::Format_RGB32);
    expected.fill(Qt::white);
    {
        QPainter p(&expected);
        p.translate(m, m);
        const QRectF clip(0, 0, 120 - 2 * m, 30 - 2 * m);
        p.setClipRect(clip);
        whole.drawContents(&p, clip);
    }
    EXPECT_EQ(painted, expected);

    // A taller room reads further (the text is read again for it).
    QImage taller(120, 100, QImage::Format_RGB32);
    {
        QPainter p(&taller);
        TCanvas canvas(&p);
        Grid->PaintRichCell(3, 1, TRect(0, 0, 120, 100), canvas);
    }
    EXPECT_GT(Grid->RichCellDocument(3, 1)->characterCount() - 1, cutAt);
    EXPECT_LE(Grid->RichCellDocument(3, 1)->characterCount() - 1, 2 * room);
}

// A rich cell of more pieces (or characters) than a document to edit may
// have (megabytes of a hostile or broken paste) is read no further than that bound: it opens
// as its RTF text, to be seen, and is saved as it stands; one of fewer
// opens and saves as its text.
TEST_F(CellEditorKinds, RichCellsPastTheEditBoundOpenAndSaveAsTheyStand)
{
    const auto paragraphs = [](int n) {
        QByteArray rtf = "{\\rtf1 ";
        for (int i = 0; i < n; ++i)
            rtf += "p\\par ";
        return rtf::BytesToCell(rtf + "}");
    };
    // Each paragraph is two pieces: its run of text and its mark.
    const QString within = paragraphs(rtf::MaxEditPieces / 2 - 8);
    const QString past = paragraphs(rtf::MaxEditPieces / 2 + 8);
    TLoomRichEdit *rich = Grid->InplaceRichEdit();
    rich->LoadCellText(within);
    EXPECT_TRUE(rich->Document()->toPlainText().startsWith(QStringLiteral("p\np\n")));
    rich->LoadCellText(past);
    EXPECT_TRUE(rich->Document()->toPlainText().startsWith(QStringLiteral("{\\rtf1 p\\par")));
    EXPECT_EQ(rich->CellText(), past) << "unchanged, the cell keeps its text";

    Grid->SetCells(2, 1, within);
    Grid->SetCells(2, 2, past);
    EXPECT_TRUE(Grid->GetSaveCellText(2, 1).startsWith(QStringLiteral("p\r\np\r\n")));
    EXPECT_EQ(Grid->GetSaveCellText(2, 2), past);

    // So is a text of more characters than the editor lays out.
    const QString longText = QStringLiteral("{\\rtf1 ") + QString(rtf::MaxEditCharacters + 1, u'x') + u'}';
    rich->LoadCellText(longText);
    EXPECT_TRUE(rich->Document()->toPlainText().startsWith(QStringLiteral("{\\rtf1 xxx")));
    Grid->SetCells(2, 3, longText);
    EXPECT_EQ(Grid->GetSaveCellText(2, 3), longText);
}

// Rich cells written by programs of other languages (Japanese by WordPad,
// Cyrillic): painted with their characters, and edited and stored as RTF
// another program reads the same characters from.
TEST_F(CellEditorKinds, RichCellsOfOtherCodePagesShowAndKeepTheirCharacters)
{
    const struct {
        QByteArray Rtf;
        QString Text;
    } cases[] = {
        {QByteArray("{\\rtf1\\ansi\\ansicpg932\\deff0\\deflang1033\\deflangfe1041{\\fonttbl{\\f0\\froman\\fprq1"
                    "\\fcharset128 \\'82\\'6c\\'82\\'72 \\'82\\'6f\\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}{\\f1\\fnil"
                    "\\fprq2\\fcharset128 Tahoma;}}\r\n{\\*\\generator Riched20 5.50.99.2014;}\\viewkind4\\uc1\\pard"
                    "\\f0\\fs18\\lang1041\\'82\\'a8\\'8c\\'b3\\'8b\\'43\\'82\\'c5\\'82\\'b7\\'82\\'a9\\'81\\'48\\f1\\par\r\n}\r\n"),
         QStringLiteral("お元気ですか？")},
        {QByteArray("{\\rtf1\\ansi\\ansicpg1251\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset204 Arial;}}\\f0 "
                    "\\'cf\\'f0\\'e8\\'e2\\'e5\\'f2\\par}"),
         QStringLiteral("Привет")},
    };
    int row = 1;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        Grid->SetCells(1, row, rtf::BytesToCell(c.Rtf));
        EXPECT_EQ(Grid->RichCellDocument(1, row)->toPlainText().trimmed(), c.Text) << "as painted";
        TLoomRichEdit *rich = Grid->RichEdit();
        Grid->CellToRich(1, row, rich);
        Grid->RichToCell(2, row, rich);
        const QString stored = Grid->Cells(2, row);
        for (QChar ch : stored)
            ASSERT_LT(ch.unicode(), 0x80) << "stored RTF is 7-bit";
        QTextDocument back;
        ASSERT_TRUE(rtf::ReadRtf(rtf::CellBytes(stored), back));
        EXPECT_EQ(back.toPlainText().trimmed(), c.Text);
        QTemporaryDir dir;
        QString html;
        if (UnrtfHtml(stored, dir, html)) {
            QTextDocument theirs;
            theirs.setHtml(html);
            EXPECT_EQ(theirs.toPlainText().trimmed(), c.Text) << "as unrtf reads the stored cell";
        }
        ++row;
    }
}

// A pasted screenshot makes a rich cell of megabytes at once (its picture in
// hex): the cell still paints its text and picture, not its RTF source.
TEST_F(CellEditorKinds, ARichCellHoldingAScreenshotPaintsItsPicture)
{
    // Noise does not compress: 1024 x 768 pixels of it are megabytes of PNG.
    QImage shot(1024, 768, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < shot.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(shot.scanLine(y));
        for (int x = 0; x < shot.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        shot.save(&buffer, "PNG");
    }
    const QByteArray rtfBytes = "{\\rtf1 {\\pict\\pngblip " + png.toHex() + "}\\par shot}";
    ASSERT_GT(rtfBytes.size(), 4 << 20) << "well past the bound of a megabyte that was";
    Grid->SetCells(1, 1, rtf::BytesToCell(rtfBytes));
    const QTextDocument *doc = Grid->RichCellDocument(1, 1);
    EXPECT_EQ(doc->toPlainText(), QStringLiteral("\ufffc\nshot"));

    QImage img(300, 120, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        TCanvas canvas(&p);
        Grid->PaintRichCell(1, 1, TRect(0, 0, 300, 120), canvas);
    }
    // The picture's noise shows: far more colours than any text has.
    QSet<QRgb> colours;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            colours.insert(img.pixel(x, y));
    EXPECT_GT(colours.size(), 10000);

    // The whole document (the editor's read) keeps the picture at its size.
    QTextDocument whole;
    ASSERT_TRUE(rtf::ReadRtf(rtfBytes, whole));
    bool found = false;
    for (auto it = whole.begin().begin(); !it.atEnd(); ++it)
        if (it.fragment().charFormat().isImageFormat()) {
            found = true;
            EXPECT_EQ(it.fragment().charFormat().property(rtf::PictureDataProperty).toByteArray(), png);
        }
    EXPECT_TRUE(found);
}

// ---- custom edit links -------------------------------------------------------------------------

// A link whose editor is a plain edit, as an application would write one.
class TTestLink : public TEditLink
{
public:
    using TEditLink::TEditLink;
    ~TTestLink() override { DestroyEditor(); }
    TWinControl *GetEditControl() override { return FEdit; }
    void CreateEditor(TWinControl *AParent) override
    {
        if (!FEdit) {
            FEdit = new TEdit(nullptr);
            FEdit->OnKeyDown = [this](TObject *Sender, WORD &Key, TShiftState Shift) { EditKeyDown(Sender, Key, Shift); };
            FEdit->OnExit = [this](TObject *Sender) { EditExit(Sender); };
        }
        FEdit->SetParent(AParent);
        ++Created;
    }
    void DestroyEditor() override
    {
        delete FEdit;
        FEdit = nullptr;
    }
    QString GetEditorValue() override { return FEdit ? FEdit->Text() : QString(); }
    void SetEditorValue(const QString &Value) override
    {
        if (FEdit)
            FEdit->SetText(Value);
    }
    TEdit *Edit() const { return FEdit; }
    int Created = 0;

private:
    TEdit *FEdit = nullptr;
};

class EditLinks : public CellEditorKinds
{
protected:
    // A pop-up form is a window of its own: the tests make it the active one,
    // as the window system does when it appears.
    void ActivatePopup()
    {
        ASSERT_NE(Link->PopupForm(), nullptr);
        QApplication::setActiveWindow(Link->PopupForm()->Handle());
        Link->Edit()->SetFocus();
        QApplication::processEvents();
    }
    void SetUp() override
    {
        CellEditorKinds::SetUp();
        Kind = edCustom;
        Link = new TTestLink(Form);
        Grid->SetEditLink(Link);
        for (int r = 1; r < 6; ++r)
            Grid->SetCells(1, r, QStringLiteral("cell %1").arg(r));
    }
    bool LinkShown() const { return Link && Link->Edit() && Link->Edit()->Visible(); }
    TTestLink *Link = nullptr;
};

TEST_F(EditLinks, AnInPlaceLinkTakesTheCellAndStoresOnEnter)
{
    Grid->Navigation()->SetAdvanceOnEnter(true);
    Grid->Navigation()->SetAdvanceDirection(TAdvanceDirection::adTopBottom);
    OpenAt(1, 2);
    ASSERT_TRUE(LinkShown());
    EXPECT_EQ(Link->Grid(), Grid);
    EXPECT_EQ(Link->EditCell, TPoint(1, 2));
    EXPECT_EQ(Link->Edit()->Text(), QStringLiteral("cell 2"));
    EXPECT_EQ(Link->Edit()->Left(), Grid->CellRect(1, 2).Left);
    EXPECT_TRUE(Link->Edit()->Focused());
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("typed"));
    Enter();
    EXPECT_FALSE(LinkShown());
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("typed"));
    EXPECT_EQ(Grid->Row(), 3) << "Enter advances with AdvanceOnEnter";
    EXPECT_TRUE(Grid->Focused());
    EXPECT_FALSE(Link->SubClassed) << "the control has its own window procedure back";
}

TEST_F(EditLinks, EscapePutsThePreEditTextBackAndWantedKeysStayInTheEditor)
{
    OpenAt(1, 2);
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("zzz"));
    Key(Qt::Key_Escape);
    EXPECT_FALSE(LinkShown());
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("cell 2"));

    // Up and Down are grid keys unless the link wants them.
    Link->WantKeyUpDown = true;
    OpenAt(1, 2);
    Key(Qt::Key_Down);
    EXPECT_TRUE(LinkShown());
    EXPECT_EQ(Grid->Row(), 2);
    Link->WantKeyUpDown = false;
    Key(Qt::Key_Down);
    EXPECT_FALSE(LinkShown());
    EXPECT_EQ(Grid->Row(), 3);
    // Home is never a grid key; End is unless WantKeyHomeEnd.
    OpenAt(1, 3);
    Key(Qt::Key_Home);
    EXPECT_TRUE(LinkShown());
    Key(Qt::Key_End);
    EXPECT_FALSE(LinkShown());
}

TEST_F(EditLinks, TabAtTheEndMovesOnAndOpensTheLinkThere)
{
    Grid->SetOptions(Grid->Options() + goTabs);
    Grid->Navigation()->SetTabToNextAtEnd(true);
    Kind = edCustom;
    Grid->OnGetEditorType = [](TObject *, int c, int, TEditorType &kind) {
        if (c == 1 || c == 2)
            kind = edCustom;
    };
    Grid->SetCells(2, 2, QStringLiteral("next"));
    OpenAt(1, 2);
    Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    QApplication::processEvents();
    EXPECT_EQ(Grid->Col(), 2);
    ASSERT_TRUE(LinkShown()) << "F2 posted to the grid opens the link on the new cell";
    EXPECT_EQ(Link->Edit()->Text(), QStringLiteral("next"));
}

TEST_F(EditLinks, ARefusedValueReopensTheLinkOnTheCell)
{
    OpenAt(1, 2);
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("bad"));
    Refuse = true;
    Key(Qt::Key_Down);
    EXPECT_TRUE(LinkShown());
    EXPECT_EQ(Grid->Row(), 2) << "the refused value keeps the cell";
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("cell 2"));
    Refuse = false;
    Key(Qt::Key_Escape);
    EXPECT_FALSE(LinkShown());
}

// A link hands the grid its value in the cell's form. For a cell in the wide
// form, an encoding or the empty value is validated as the grid's own
// editors validate a wide cell: the wide handler and the cell checker read
// the characters, their answer is stored encoded, and an emptied cell holds
// no text; the plain handler is not asked. Any other value, and every value
// of a plain cell (one that reads like an encoding too), takes the plain
// validation as it stands. Enter, the focus leaving the
// link, a click on another cell and the current cell moved (the link's
// value, not the cell's text, is what leaving validates and stores) store
// alike; a refused value leaves the cell as it was.
TEST_F(EditLinks, AWideCellsValueIsValidatedAsItsCharacters)
{
    class TUpperCheck : public TLoomStringGridCheck
    {
    public:
        using TLoomStringGridCheck::TLoomStringGridCheck;
        QString Correct(int, int, const QString &s) override { return s.toUpper(); }
    };
    auto *checker = new TUpperCheck(Form);
    checker->SetAutoCorrect(true);
    Grid->OnCellValidateWide = [this](TObject *, int c, int r, QString &v, bool &valid) {
        Log.push_back(QStringLiteral("wide %1,%2,%3").arg(c).arg(r).arg(v));
        if (!v.isEmpty())
            v += u'!';
        valid = !Refuse;
    };
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 320, 100, 21);
    const auto wide = [](const char16_t *chars) { return gridtext::EncodeWideText(QString::fromUtf16(chars)); };
    const QString cell = wide(u"\u03A9\u0436");
    const struct
    {
        QString Cell;
        QString Value; // the link's
        bool Checker;
        QString Asked;
        QString Kept;
    } cases[] = {
        {cell, wide(u"\u03C9x"), false, QStringLiteral("wide 1,2,\u03C9x"), wide(u"\u03C9x!")},
        {cell, wide(u"\u0161a"), true, QStringLiteral("wide 1,2,\u0160A"), wide(u"\u0160A!")},
        {cell, QString(), false, QStringLiteral("wide 1,2,"), QString()},
        {cell, cell, false, QString(), cell},
        {cell, QStringLiteral("typed"), false, QStringLiteral("validate 1,2,typed"), QStringLiteral("typed")},
        {QStringLiteral("cell 2"), wide(u"\u03C9"), false, QStringLiteral("validate 1,2,") + wide(u"\u03C9"),
         wide(u"\u03C9")},
        {QStringLiteral("cell 2"), QStringLiteral("typed"), true, QStringLiteral("validate 1,2,TYPED"),
         QStringLiteral("TYPED")},
        {QStringLiteral("cell 2"), QStringLiteral("|\\abc"), false, QStringLiteral("validate 1,2,|\\abc"),
         QStringLiteral("|\\abc")},
        {QStringLiteral("cell 2"), QString(), false, QStringLiteral("validate 1,2,"), QString()},
    };
    enum class TLeave { Enter, Focus, Click, Move };
    for (TLeave leave : {TLeave::Enter, TLeave::Focus, TLeave::Click, TLeave::Move}) {
        for (bool refused : {false, true}) {
            for (const auto &k : cases) {
                SCOPED_TRACE(testing::Message() << gridtext::DecodeWideText(k.Cell).toStdString() << " given "
                                                << gridtext::DecodeWideText(k.Value).toStdString() << " left by "
                                                << int(leave) << " refused " << refused);
                Grid->SetCellChecker(k.Checker ? checker : nullptr);
                Grid->SetWideCells(1, 2, k.Cell);
                OpenAt(1, 2);
                ASSERT_TRUE(LinkShown());
                EXPECT_EQ(Link->Edit()->Text(), k.Cell) << "the link takes the cell's text";
                Link->Edit()->SetText(k.Value);
                Log.clear();
                Refuse = refused;
                switch (leave) {
                case TLeave::Enter: Enter(); break;
                case TLeave::Focus: other->SetFocus(); break;
                case TLeave::Click: ClickCell(*Grid, 2, 3); break;
                case TLeave::Move: Grid->SetRow(3); break;
                }
                QApplication::processEvents();
                Refuse = false;
                QStringList asked;
                for (const QString &l : Log)
                    if (!l.startsWith(QStringLiteral("done")))
                        asked << l;
                // A refused value leaving with the focus is asked again as
                // the grid closes the link.
                asked.removeDuplicates();
                EXPECT_EQ(asked.join(u'|').toStdString(), k.Asked.toStdString());
                if (!k.Asked.isEmpty()) {
                    EXPECT_EQ(Grid->NewCellText(), k.Kept) << "the validation's answer, in the cell's form";
                }
                EXPECT_EQ(Grid->Cells(1, 2), refused && !k.Asked.isEmpty() ? k.Cell : k.Kept)
                    << "kept: " << gridtext::DecodeWideText(Grid->Cells(1, 2)).toStdString();
                if (LinkShown())
                    Key(Qt::Key_Escape);
                Grid->SetFocus();
                QApplication::processEvents();
            }
        }
    }
    Grid->SetCellChecker(nullptr);
}

TEST_F(EditLinks, APopupLinkOpensAtTheCellUnlessPlaced)
{
    Link->EditStyle = esPopup;
    Link->PopupWidth = 150;
    Link->PopupHeight = 80;
    OpenAt(1, 2);
    ActivatePopup();
    const TRect cell = Grid->CellRect(1, 2);
    EXPECT_EQ(TPoint(Link->PopupForm()->Left(), Link->PopupForm()->Top()),
              Grid->ClientToScreen(TPoint(cell.Left, cell.Top)));
    EXPECT_EQ(Link->PopupForm()->Width(), 150);
    EXPECT_EQ(Link->Edit()->Parent(), Link->PopupForm());
    EXPECT_EQ(Link->Edit()->Text(), QStringLiteral("cell 2"));
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("popped"));
    Enter();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("popped"));
    EXPECT_FALSE(Link->PopupForm()->Visible());
    ShowActive(Form);

    // One placed corner is not enough: both must be set.
    Link->PopupLeft = 7;
    OpenAt(1, 3);
    ActivatePopup();
    EXPECT_EQ(Link->PopupForm()->Left(), Grid->ClientToScreen(TPoint(Grid->CellRect(1, 3).Left, 0)).X);
    Key(Qt::Key_Escape);
    ShowActive(Form);
    Link->PopupTop = 9;
    Link->AutoPopupWidth = true;
    OpenAt(1, 3);
    ActivatePopup();
    EXPECT_EQ(TPoint(Link->PopupForm()->Left(), Link->PopupForm()->Top()), TPoint(7, 9));
    EXPECT_EQ(Link->PopupForm()->Width(), Grid->CellRect(1, 3).Width());
    Key(Qt::Key_Escape);
    EXPECT_EQ(Grid->Cells(1, 3), QStringLiteral("cell 3"));
}

// A pop-up link's form losing the activation ends the edit and stores; the
// focus that comes back to the grid then is the link's doing, and opens no
// editor again even with AlwaysEdit. The next focus the grid gets is its own.
TEST_F(EditLinks, APopupFormClosingReopensNoEditorOnTheFocusItGivesBack)
{
    auto *other = new TEdit(Form);
    other->SetParent(Form);
    other->SetBounds(10, 320, 100, 21);
    Grid->Navigation()->SetAlwaysEdit(true);
    Link->EditStyle = esPopup;
    Link->PopupWidth = 150;
    Link->PopupHeight = 80;
    OpenAt(1, 2);
    ActivatePopup();
    ASSERT_TRUE(LinkShown());
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("popped"));
    const int created = Link->Created;
    // Another window of the program becomes the active one: the grid's form.
    QApplication::setActiveWindow(Form->Handle());
    Grid->SetFocus();
    QApplication::processEvents();
    EXPECT_EQ(Grid->Cells(1, 2), QStringLiteral("popped")) << "the form's exit stored the edit";
    EXPECT_FALSE(Link->PopupForm()->Visible());
    EXPECT_TRUE(Grid->Focused());
    EXPECT_FALSE(Grid->EditModeActive()) << "no editor opened again";
    EXPECT_EQ(Link->Created, created);
    EXPECT_FALSE(Grid->InvokedFocusChange()) << "the change it covered is over";

    // The focus leaving and coming back is the grid's own again: AlwaysEdit
    // opens the link.
    other->SetFocus();
    QApplication::processEvents();
    Grid->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(Grid->EditModeActive());
    EXPECT_EQ(Link->Created, created + 1);
    Key(Qt::Key_Escape);
}

TEST_F(EditLinks, AnOpenLinkOutlivesItsGridAndTheGridOutlivesItsLink)
{
    OpenAt(1, 2);
    ASSERT_TRUE(LinkShown());
    Grid->RemoveRows(2, 1);
    Grid->SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(LinkShown());

    OpenAt(1, 2);
    ASSERT_TRUE(LinkShown());
    Grid->SortByColumn(1);
    QApplication::processEvents();
    EXPECT_FALSE(LinkShown());

    // The link goes first: the grid forgets it.
    OpenAt(1, 2);
    delete Link;
    Link = nullptr;
    EXPECT_EQ(Grid->EditLink(), nullptr);
    EXPECT_FALSE(Grid->EditModeActive()) << "the edit ends with its link";
    Grid->SetFocus();
    Key(Qt::Key_Down);
    ClickCell(*Grid, 1, 3);
    Key(Qt::Key_F2);

    // The grid goes with a link open.
    Link = new TTestLink(nullptr);
    Grid->SetEditLink(Link);
    OpenAt(1, 2);
    ASSERT_TRUE(LinkShown());
    delete Form;
    Form = nullptr;
    EXPECT_EQ(Link->Grid(), nullptr);
    EXPECT_EQ(Link->Edit(), nullptr);
    delete Link;
    Link = nullptr;
}

// ---- fixed-cell editors --------------------------------------------------------------------------

TEST_F(CellEditorKinds, ARefusedHeaderEditKeepsTheEditorAndTheHeader)
{
    Grid->SetCells(2, 0, QStringLiteral("Head"));
    int done = 0;
    Grid->OnEditingDone = [&done](TObject *) { ++done; };
    Grid->ShowFixedCellEditor(2, 0);
    auto *edit = dynamic_cast<TEdit *>(Grid->FixedCellEditor());
    ASSERT_NE(edit, nullptr);
    edit->SetText(QStringLiteral("New head"));
    Refuse = true;
    EXPECT_FALSE(Grid->EndFixedCellEdit(true));
    EXPECT_EQ(Grid->Cells(2, 0), QStringLiteral("Head"));
    EXPECT_EQ(Grid->FixedCellEditor(), edit) << "the editor stays open";
    EXPECT_TRUE(edit->Focused());
    EXPECT_EQ(done, 0);
    // A new header edit waits for the refused one.
    Grid->ShowFixedCellEditor(3, 0);
    EXPECT_EQ(Grid->FixedCellEditor(), edit);
    Refuse = false;
    EXPECT_TRUE(Grid->EndFixedCellEdit(true));
    EXPECT_EQ(Grid->Cells(2, 0), QStringLiteral("New head"));
    EXPECT_EQ(done, 1);
}

// ---- CONTROL tag editors -------------------------------------------------------------------------

class ControlEditors : public CellEditorKinds
{
protected:
    // Presses the control of the cell (column 2) at its middle.
    void PressControl(int row, const QString &text)
    {
        Grid->SetColWidths(2, 300);
        Grid->SetCells(2, row, text);
        const TRect r = Grid->CellRect(2, row);
        ClickAt(*Grid, QPoint(r.Left + 12, r.Top + 10));
    }
};

TEST_F(ControlEditors, EachKindEditsWithItsOwnLook)
{
    struct TCase {
        const char *Tag;
        QChar Password;
        QString InputMask;
    };
    const TCase cases[] = {
        {"<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"abc\" WIDTH=\"60\">", QChar(), QString()},
        {"<CONTROL TYPE=\"PASSWORD\" ID=\"e\" VALUE=\"abc\" WIDTH=\"60\">", QChar(u'*'), QString()},
        {"<CONTROL TYPE=\"MASK\" ID=\"e\" VALUE=\"12-34\" WIDTH=\"60\" PROP=\"99-99;1;_\">", QChar(),
         QStringLiteral("99-99;_")},
    };
    int row = 1;
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Tag);
        PressControl(row, QString::fromLatin1(c.Tag));
        auto *edit = dynamic_cast<TControlEdit *>(Grid->CellControlEditor());
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->PasswordChar(), c.Password);
        EXPECT_EQ(edit->Widget()->inputMask(), c.InputMask);
        Grid->EndCellControlEdit();
        ++row;
    }
}

TEST_F(ControlEditors, EnterStoresTheValueOnceAndTabOpensTheNextControl)
{
    std::vector<QString> done;
    Grid->OnControlEditDone = [&done](TObject *, int, int, const QString &id, const QString &, const QString &v) {
        done.push_back(id + u'=' + v);
    };
    PressControl(1, QStringLiteral("<CONTROL TYPE=\"EDIT\" ID=\"a\" VALUE=\"x\" WIDTH=\"40\">"
                                   "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"TRUE\">"
                                   "<CONTROL TYPE=\"EDIT\" ID=\"b\" VALUE=\"y\" WIDTH=\"40\">"));
    auto *edit = dynamic_cast<TControlEdit *>(Grid->CellControlEditor());
    ASSERT_NE(edit, nullptr);
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("one"));
    Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Grid->ControlValues(2, 1, QStringLiteral("a")), QStringLiteral("one"));
    ASSERT_EQ(Grid->CellControlEditor(), edit) << "Tab skips the check box and opens the next edit";
    EXPECT_EQ(Grid->ControlEditID(), QStringLiteral("b"));
    EXPECT_EQ(edit->Text(), QStringLiteral("y"));
    Key(Qt::Key_A, Qt::ControlModifier);
    TypeText(QStringLiteral("two"));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(Grid->ControlValues(2, 1, QStringLiteral("b")), QStringLiteral("two"));
    EXPECT_EQ(Grid->CellControlEditor(), nullptr);
    EXPECT_TRUE(Grid->Focused());
    EXPECT_EQ(done, (std::vector<QString>{QStringLiteral("a=one"), QStringLiteral("b=two")}));
    // Tab after the cell's last control gives the focus back to the grid.
    PressControl(2, QStringLiteral("<CONTROL TYPE=\"EDIT\" ID=\"z\" VALUE=\"q\" WIDTH=\"40\">"));
    Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_EQ(Grid->CellControlEditor(), nullptr);
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(ControlEditors, EnterOrF2OnACellWithControlsOpensItsFirstEdit)
{
    Grid->SetColWidths(2, 300);
    // The first control with an editor comes after a button and a check box.
    Grid->SetCells(2, 1, QStringLiteral("<CONTROL TYPE=\"BUTTON\" ID=\"go\" VALUE=\"Go\" WIDTH=\"30\">"
                                        "<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"FALSE\">"
                                        "<CONTROL TYPE=\"EDIT\" ID=\"e\" VALUE=\"v\" WIDTH=\"40\">"));
    Grid->SetCells(2, 2, QStringLiteral("<CONTROL TYPE=\"CHECK\" ID=\"c\" VALUE=\"FALSE\">"));
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_Return}) {
        Grid->FocusCell(2, 1);
        Key(key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : QString());
        ASSERT_NE(Grid->CellControlEditor(), nullptr) << int(key);
        EXPECT_EQ(Grid->ControlEditID(), QStringLiteral("e"));
        EXPECT_EQ(Grid->InplaceEditor() ? Grid->InplaceEditor()->Visible() : false, false) << "no cell editor";
        Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        EXPECT_EQ(Grid->CellControlEditor(), nullptr);
    }
    // A cell whose controls have no editor: the grid keeps the focus.
    Grid->FocusCell(2, 2);
    Key(Qt::Key_F2);
    EXPECT_EQ(Grid->CellControlEditor(), nullptr);
    EXPECT_TRUE(Grid->Focused());
}

TEST_F(ControlEditors, AComboListIsAsHighAsItsItemsAndPlusTwo)
{
    Grid->OnControlComboList = [](TObject *, int, int, const QString &, const QString &, const QString &,
                                  TStrings *values, bool &edit, int &dropCount) {
        values->Add(QStringLiteral("one"));
        values->Add(QStringLiteral("two"));
        edit = false;
        dropCount = 4;
    };
    PressControl(1, QStringLiteral("<CONTROL TYPE=\"COMBO\" ID=\"k\" VALUE=\"two\" WIDTH=\"60\">"));
    auto *combo = dynamic_cast<TControlCombo *>(Grid->CellControlEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->Style(), csDropDownList);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(combo->Height(), combo->Widget()->fontMetrics().height() * 6);
    combo->SetDroppedDown(false);
    combo->SetItemIndex(0);
    Grid->EndCellControlEdit();
    EXPECT_EQ(Grid->ControlValues(2, 1, QStringLiteral("k")), QStringLiteral("one"));
}

TEST(ControlEditInputMask, MaskedEditMasksBecomeLineEditMasks)
{
    const std::pair<const char *, const char *> cases[] = {
        {"", ""},
        {"99-99;1;_", "99-99;_"},
        {"!99/99/0000;1;_", "99/99/0000;_"},
        {"CCC;0", "XXX; "},
        {"\\(999\\)", "\\(999\\); "},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(ControlEditInputMask(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

} // namespace

