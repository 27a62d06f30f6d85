// Special cell editors used with the real mouse and keys through the X
// server: a date chosen in the calendar a date cell drops down, with the
// mouse or with the keys (and what the grid hears meanwhile), a spin cell
// stepped with its up button, lines typed in a memo cell's pop-up, and a
// character typed into an editor that a click on the current cell opened;
// Enter stores each value in the cell.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/core/grid_text.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using namespace display;

namespace {

class DisplayCellEditors : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// A dialog with a table whose column 1 edits dates and column 2 numbers.
display::TGridDialog MakeDialog() { return display::Make_Grid_Dialog(edDateEdit, edSpinEdit); }

QPoint ScreenCentre(TLoomStringGrid *grid, int c, int r)
{
    const TRect rc = grid->CellRect(c, r);
    const TPoint p = grid->ClientToScreen(TPoint((rc.Left + rc.Right) / 2, (rc.Top + rc.Bottom) / 2));
    return QPoint(p.X, p.Y);
}

// The first steps of a road to a cell's editor: the dialog on screen, a
// click on the cell's right neighbour and then on cell (1, row), so that the
// editor's cell is chosen afresh, and F2 to open the editor.
TRoad &OpenCellEditor(TRoad &road, const display::TGridDialog &d, int row)
{
    return road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
        .Do([=] { Click_At(ScreenCentre(d.Grid, 2, row)); })
        .When(QStringLiteral("cell (2,%1) current").arg(row), [=] { return d.Grid->Col() == 2 && d.Grid->Row() == row; })
        .Do([=] { Click_At(ScreenCentre(d.Grid, 1, row)); })
        .When(QStringLiteral("cell (1,%1) current").arg(row), [=] { return d.Grid->Col() == 1 && d.Grid->Row() == row; })
        .Do([] { Key(QStringLiteral("F2")); });
}

// Dates written month/day/year while a test runs.
struct TMonthFirstDates
{
    const TFormatSettings Keep = FormatSettings();
    TMonthFirstDates()
    {
        FormatSettings().ShortDateFormat = QStringLiteral("m/d/yyyy");
        FormatSettings().DateSeparator = u'/';
    }
    ~TMonthFirstDates() { FormatSettings() = Keep; }
};

// Runs the road over the dialog shown modally; the dialog's result (mrOk
// when the road reached its end, mrAbort after 20 s).
TModalResult RunRoad(TForm *form, TRoad &road)
{
    road.Start();
    QTimer::singleShot(20000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    return form->ShowModal();
}

// The screen point of a day of the calendar's shown month.
QPoint DayOnCalendar(QCalendarWidget *calendar, int day)
{
    auto *view = calendar->findChild<QTableView *>();
    if (!view || !view->model())
        return QPoint(-1, -1);
    const QAbstractItemModel *m = view->model();
    // Row 0 names the days; days of the neighbour months stand in the first
    // and last rows.
    for (int r = 1; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c) {
            const QModelIndex i = m->index(r, c);
            if (m->data(i).toInt() == day && (day > 7 || r < 3) && (day < 22 || r > 3))
                return view->viewport()->mapToGlobal(view->visualRect(i).center());
        }
    return QPoint(-1, -1);
}

TEST_F(DisplayCellEditors, ADateChosenInTheCalendarIsStoredInTheCell)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    display::TGridDialog d = MakeDialog();
    d.Grid->SetCells(1, 1, DateToStr(EncodeDate(2024, 5, 3)));
    TGridDatePicker *picker = CellEditorsOf(*d.Grid).DatePicker();
    auto calendar = [picker] { return picker->Widget()->calendarWidget(); };
    const QString chosen = DateToStr(EncodeDate(2024, 5, 17));

    TRoad road;
    OpenCellEditor(road, d, 1)
        .When(QStringLiteral("the date picker open on the cell"), [=] { return picker->Visible() && picker->Focused(); })
        .Do([=] {
            // The drop-down button at the picker's right edge.
            QWidget *w = picker->Widget();
            Click_At(w->mapToGlobal(QPoint(w->width() - 6, w->height() / 2)));
        })
        .When(QStringLiteral("the calendar dropped down"),
              [=] { return calendar()->isVisible() && DayOnCalendar(calendar(), 17).x() >= 0; })
        .Do([=] { Click_At(DayOnCalendar(calendar(), 17)); })
        .When(QStringLiteral("the calendar closed on the 17th"), [=] {
            return !calendar()->isVisible() && picker->Widget()->date() == QDate(2024, 5, 17) && picker->Focused();
        })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the date stored"), [=] { return d.Grid->Cells(1, 1) == chosen && !picker->Visible(); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(1, 1).toStdString();
    EXPECT_EQ(d.Grid->Cells(1, 1), chosen);
    delete d.Form;
}

TEST_F(DisplayCellEditors, ADateChosenInTheCalendarWithTheKeysIsStoredInTheCell)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    display::TGridDialog d = MakeDialog();
    d.Grid->SetCells(1, 1, DateToStr(EncodeDate(2024, 5, 3)));
    TGridDatePicker *picker = CellEditorsOf(*d.Grid).DatePicker();
    auto calendar = [picker] { return picker->Widget()->calendarWidget(); };
    const QString chosen = DateToStr(EncodeDate(2024, 5, 5));

    TRoad road;
    OpenCellEditor(road, d, 1)
        .When(QStringLiteral("the date picker open on the cell"), [=] { return picker->Visible() && picker->Focused(); })
        .Do([=] {
            QWidget *w = picker->Widget();
            Click_At(w->mapToGlobal(QPoint(w->width() - 6, w->height() / 2)));
        })
        .When(QStringLiteral("the calendar dropped down"), [=] { return calendar()->isVisible(); })
        .Do([] { Key(QStringLiteral("Right")); Key(QStringLiteral("Right")); Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the calendar closed on the 5th"), [=] {
            return !calendar()->isVisible() && picker->Widget()->date() == QDate(2024, 5, 5);
        })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the date stored"), [=] { return d.Grid->Cells(1, 1) == chosen && !picker->Visible(); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(1, 1).toStdString() << " picker "
                                         << picker->Widget()->date().toString().toStdString();
    EXPECT_EQ(d.Grid->Cells(1, 1), chosen);
    delete d.Form;
}

// What the grid tells while a date cell is edited, as "event col row value".
struct TDateEventLog {
    QStringList Lines;
    void Watch(TLoomStringGrid *grid)
    {
        grid->OnDateTimeChange = [this](TObject *, int c, int r, double v) {
            Lines << QStringLiteral("DateTimeChange %1 %2 %3").arg(c).arg(r).arg(DateTimeToQt(v).date().toString(Qt::ISODate));
        };
        grid->OnEditChange = [this](TObject *, int c, int r, const QString &v) {
            Lines << QStringLiteral("EditChange %1 %2 %3").arg(c).arg(r).arg(v);
        };
        // The close-up and drop-down events name the row first.
        grid->OnDatePickerDropDown = [this](TObject *, int r, int c) {
            Lines << QStringLiteral("DropDown %1 %2").arg(c).arg(r);
        };
        grid->OnDatePickerCloseUp = [this](TObject *, int r, int c) {
            Lines << QStringLiteral("CloseUp %1 %2").arg(c).arg(r);
        };
    }
};

// The calendar dropped down by its button, the day moved with Right and
// taken with Enter: the grid hears the drop-down, each change (date and time,
// then the text) and the close-up, for the cell being edited, in that order;
// the editor stays until Enter stores.
TEST_F(DisplayCellEditors, TheDateEditorTellsItsDropDownChangesAndCloseUpInOrder)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    display::TGridDialog d = MakeDialog();
    d.Grid->SetCells(1, 2, DateToStr(EncodeDate(2024, 5, 3)));
    TGridDatePicker *picker = CellEditorsOf(*d.Grid).DatePicker();
    auto calendar = [picker] { return picker->Widget()->calendarWidget(); };
    auto log = std::make_shared<TDateEventLog>();
    log->Watch(d.Grid);

    TRoad road;
    OpenCellEditor(road, d, 2)
        .When(QStringLiteral("the date picker open on the cell"), [=] { return picker->Visible() && picker->Focused(); })
        .Do([=] {
            log->Lines << QStringLiteral("opened");
            QWidget *w = picker->Widget();
            Click_At(w->mapToGlobal(QPoint(w->width() - 6, w->height() / 2)));
        })
        .When(QStringLiteral("the calendar dropped down"), [=] { return calendar()->isVisible(); })
        .Do([] { Key(QStringLiteral("Right")); })
        .When(QStringLiteral("the 4th chosen"), [=] { return picker->Widget()->date() == QDate(2024, 5, 4); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the calendar closed, the editor still open"),
              [=] { return !calendar()->isVisible() && picker->Visible(); })
        .Do([=] {
            log->Lines << QStringLiteral("closed");
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the date stored"), [=] { return !picker->Visible(); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    const QStringList expected{QStringLiteral("opened"), QStringLiteral("DropDown 1 2"),
                               QStringLiteral("DateTimeChange 1 2 2024-05-04"), QStringLiteral("EditChange 1 2 5/4/2024"),
                               QStringLiteral("CloseUp 1 2"), QStringLiteral("closed")};
    EXPECT_EQ(log->Lines.join(u'|').toStdString(), expected.join(u'|').toStdString());
    EXPECT_EQ(d.Grid->Cells(1, 2), QStringLiteral("5/4/2024"));
    delete d.Form;
}

// With DirectDateDrop the calendar is open as soon as F2 opens the editor;
// with DirectDateClose, the Enter that takes the day in the calendar also
// ends the edit and stores the day.
TEST_F(DisplayCellEditors, DirectDateDropOpensTheCalendarWithTheEditorAndDirectDateCloseStores)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    display::TGridDialog d = MakeDialog();
    d.Grid->MouseActions()->SetDirectDateDrop(true);
    d.Grid->MouseActions()->SetDirectDateClose(true);
    d.Grid->SetCells(1, 1, DateToStr(EncodeDate(2024, 5, 3)));
    TGridDatePicker *picker = CellEditorsOf(*d.Grid).DatePicker();
    auto calendar = [picker] { return picker->Widget()->calendarWidget(); };
    auto log = std::make_shared<TDateEventLog>();
    log->Watch(d.Grid);
    bool openWithEditor = false;

    TRoad road;
    OpenCellEditor(road, d, 1)
        .When(QStringLiteral("the date picker open"), [=] { return picker->Visible(); })
        .Do([&] { openWithEditor = calendar()->isVisible(); })
        .When(QStringLiteral("the calendar on screen"), [=] { return calendar()->isVisible() && Exposed(calendar()->window()); })
        .Do([] {
            Key(QStringLiteral("Right"));
            Key(QStringLiteral("Right"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the day stored and the editor closed by the calendar"),
              [=] { return !picker->Visible() && d.Grid->Cells(1, 1) == QLatin1String("5/5/2024"); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(1, 1).toStdString();
    EXPECT_TRUE(openWithEditor) << "the calendar opens with the editor";
    ASSERT_FALSE(log->Lines.isEmpty());
    EXPECT_EQ(log->Lines.first(), QStringLiteral("DropDown 1 1"));
    EXPECT_EQ(log->Lines.last(), QStringLiteral("CloseUp 1 1"));
    EXPECT_EQ(d.Grid->Cells(1, 1), QStringLiteral("5/5/2024"));
    delete d.Form;
}

// F2 on a date cell and Up straight after it, as a user types them (with
// the keys sent at once, and with Up once the picker shows): the date moves
// on by a day wherever the caret stands, and the grid hears that change once
// (OnDateTimeChange and OnEditChange in a date cell, OnDateTimeChange in a
// date and time cell); Enter stores it. The picker is made by the F2.
TEST_F(DisplayCellEditors, UpRightAfterF2StepsTheDateAndTellsTheGridOnce)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Told;
        QString Stored; // the start of the stored text
    } const cases[] = {
        {edDateEdit, QStringLiteral("5/3/2024"), QStringLiteral("DateTimeChange 1 2 2024-05-04|EditChange 1 2 5/4/2024"),
         QStringLiteral("5/4/2024")},
        {edDateTimeEdit, QStringLiteral("5/3/2024 10:15"), QStringLiteral("DateTimeChange 1 2 2024-05-04"),
         QStringLiteral("5/4/2024 10:15")},
    };
    for (const TCase &k : cases) {
        for (bool atOnce : {true, false}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " at once " << atOnce);
            display::TGridDialog d = display::Make_Grid_Dialog(k.Kind, edSpinEdit);
            d.Grid->SetColWidths(1, 200);
            d.Grid->SetCells(1, 2, k.Cell);
            TGridDialog *dialog = &d;
            auto picker = [dialog, kind = k.Kind] {
                return static_cast<TLsgDateTimePicker *>(CellEditorsOf(*dialog->Grid).Control(kind));
            };
            auto shown = [picker] { return picker() && picker()->Visible(); };
            auto log = std::make_shared<TDateEventLog>();
            log->Watch(d.Grid);
            TRoad road;
            road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
                .Do([=] { Click_At(ScreenCentre(d.Grid, 2, 2)); })
                .When(QStringLiteral("cell (2,2) current"), [=] { return d.Grid->Col() == 2 && d.Grid->Row() == 2; })
                .Do([=] { Click_At(ScreenCentre(d.Grid, 1, 2)); })
                .When(QStringLiteral("cell (1,2) current"), [=] { return d.Grid->Col() == 1 && d.Grid->Row() == 2; })
                .Do([atOnce] {
                    Key(QStringLiteral("F2"));
                    // Up does not wait for the editor to show.
                    if (atOnce)
                        Key(QStringLiteral("Up"));
                })
                .When(QStringLiteral("the picker open"), [=] { return shown() && picker()->Focused(); })
                .Do([atOnce] {
                    if (!atOnce)
                        Key(QStringLiteral("Up"));
                })
                .When(QStringLiteral("the next day shown"),
                      [=] { return picker()->Widget()->date() == QDate(2024, 5, 4); })
                .Do([=] {
                    log->Lines << QStringLiteral("stored");
                    Key(QStringLiteral("Return"));
                })
                .When(QStringLiteral("the date stored"), [=] { return !shown(); })
                .Do([=] { d.Form->SetModalResult(mrOk); });
            EXPECT_EQ(RunRoad(d.Form, road), mrOk)
                << "stopped at: " << road.Waiting_For().toStdString() << " cell " << d.Grid->Cells(1, 2).toStdString()
                << " picker " << (picker() ? picker()->Widget()->text().toStdString() : std::string("none"));
            EXPECT_EQ(log->Lines.join(u'|').toStdString(), (k.Told + QStringLiteral("|stored")).toStdString());
            EXPECT_TRUE(d.Grid->Cells(1, 2).startsWith(k.Stored)) << d.Grid->Cells(1, 2).toStdString();
            delete d.Form;
        }
    }
}

TEST_F(DisplayCellEditors, ASpinCellSteppedWithTheMouseStoresItsValue)
{
    TDisplayWorld world;
    display::TGridDialog d = MakeDialog();
    d.Grid->SetCells(2, 2, QStringLiteral("41"));
    TGridSpin *spin = CellEditorsOf(*d.Grid).SpinEdit();

    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
        .Do([=] { Click_At(ScreenCentre(d.Grid, 2, 2)); })
        .When(QStringLiteral("cell (2,2) current"), [=] { return d.Grid->Col() == 2 && d.Grid->Row() == 2; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the spin editor open at 41"),
              [=] { return spin->Visible() && spin->Focused() && spin->Value() == 41; })
        .Do([=] { Click(spin->Button()->UpButton()); })
        .When(QStringLiteral("one step up"), [=] { return spin->Value() == 42; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the value stored"), [=] { return d.Grid->Cells(2, 2) == QLatin1String("42"); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(2, 2).toStdString() << " spin " << spin->Value();
    EXPECT_EQ(d.Grid->Cells(2, 2), QStringLiteral("42"));
    delete d.Form;
}

// The lines of the memo in the pop-up, joined by "|".
QString MemoLines(TGridMemoDropDown *memo)
{
    if (!memo->Memo())
        return QString();
    QString text = memo->Memo()->Text();
    text.remove(QLatin1Char('\r'));
    return text.replace(QLatin1Char('\n'), QLatin1Char('|'));
}

// The memo keeps Enter for its lines when typed on the real keyboard: F2 and
// F4 open the memo over the cell, Enter starts a second line, F4 closes the
// memo and the next Enter stores both lines.
TEST_F(DisplayCellEditors, EnterInAnOpenMemoStartsALineAndTheCellKeepsEveryLine)
{
    TDisplayWorld world;
    display::TGridDialog d = display::Make_Grid_Dialog(edMemoDropDown, edNormal);
    TGridMemoDropDown *memo = CellEditorsOf(*d.Grid).MemoDropDown();

    TRoad road;
    OpenCellEditor(road, d, 1)
        .When(QStringLiteral("the memo editor on the cell"), [=] { return memo->Visible() && memo->Focused(); })
        .Do([] { Key(QStringLiteral("F4")); })
        .When(QStringLiteral("the memo dropped down with the keyboard"),
              [=] { return memo->DroppedDown() && memo->Memo() && memo->Memo()->Focused(); })
        .Do([] {
            Type_Text(QStringLiteral("ab"));
            Key(QStringLiteral("Return"));
            Type_Text(QStringLiteral("cd"));
        })
        .When(QStringLiteral("two lines in the open memo"),
              [=] { return memo->DroppedDown() && MemoLines(memo) == QLatin1String("ab|cd"); })
        .Do([] { Key(QStringLiteral("F4")); })
        .When(QStringLiteral("the memo closed, the editor still on the cell"),
              [=] { return !memo->DroppedDown() && memo->Visible() && memo->Focused(); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the lines stored"), [=] { return !memo->Visible() && !d.Grid->Cells(1, 1).isEmpty(); })
        .Do([=] { d.Form->SetModalResult(mrOk); });
    EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                         << d.Grid->Cells(1, 1).toStdString() << " memo "
                                         << MemoLines(memo).toStdString();
    EXPECT_EQ(d.Grid->Cells(1, 1), QStringLiteral("ab\r\ncd"));
    delete d.Form;
}

// A click on the current cell opens the editor of these kinds while the
// button is still down on the grid (the cell was made current by a click
// from its neighbour, and the second click came after the double-click
// time). The character typed next replaces the cell's text, as on every
// other road to these kinds, with EditSelectAll on or off: a caret is placed
// only with caret positioning.
TEST_F(DisplayCellEditors, ACharacterTypedAfterAClickOnTheCurrentCellReplacesItsText)
{
    TDisplayWorld world;
    const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    for (TEditorType kind : {edEditBtn, edNumericEditBtn, edUnitEditBtn, edSpinEdit}) {
        for (bool selectAll : {true, false}) {
            SCOPED_TRACE(testing::Message() << "kind " << int(kind) << " EditSelectAll " << selectAll);
            display::TGridDialog d = display::Make_Grid_Dialog(kind, edNormal);
            d.Grid->Navigation()->SetEditSelectAll(selectAll);
            d.Grid->SetCells(1, 2, QStringLiteral("12"));
            TLoomStringGrid *grid = d.Grid;
            auto editor = [grid, kind] { return CellEditorsOf(*grid).Control(kind); };
            auto open = [editor] { return editor() && editor()->Visible() && editor()->Focused(); };
            auto value = [grid, kind] { return CellEditorsOf(*grid).Value(kind); };
            auto sinceClick = std::make_shared<QElapsedTimer>();
            QString typed;
            TRoad road;
            road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
                .Do([=] { Click_At(ScreenCentre(grid, 2, 2)); })
                .When(QStringLiteral("cell (2,2) current"), [=] { return grid->Col() == 2 && grid->Row() == 2; })
                .Do([=] {
                    Click_At(ScreenCentre(grid, 1, 2));
                    sinceClick->start();
                })
                .When(QStringLiteral("cell (1,2) current, its editor closed, the double-click time past"),
                      [=] {
                          return grid->Col() == 1 && grid->Row() == 2 && !open()
                                 && sinceClick->elapsed() > doubleClickMs + 200;
                      })
                .Do([=] { Click_At(ScreenCentre(grid, 1, 2)); })
                .When(QStringLiteral("the editor opened by the click"), open)
                .Do([] { Type_Text(QStringLiteral("7")); })
                .When(QStringLiteral("the 7 typed"), [=] { return value().contains(u'7'); })
                .Do([&, value] {
                    typed = value();
                    Key(QStringLiteral("Return"));
                })
                .When(QStringLiteral("the value stored"), [=] { return !open() && grid->Cells(1, 2) != QLatin1String("12"); })
                .Do([=] { d.Form->SetModalResult(mrOk); });
            EXPECT_EQ(RunRoad(d.Form, road), mrOk)
                << "stopped at: " << road.Waiting_For().toStdString() << " cell " << grid->Cells(1, 2).toStdString();
            EXPECT_EQ(typed.toStdString(), "7") << "the editor's text after the 7";
            EXPECT_EQ(grid->Cells(1, 2).toStdString(), "7");
            delete d.Form;
        }
    }
}

// The roads to a cell's editor that open it without a character, coming to
// cell (1,2) from its right neighbour.
enum class TRoadTo { F2, ClickOnCurrent, DirectClick, LeftAlwaysEdit, BackTabAlwaysEdit };

QString RoadName(TRoadTo r)
{
    switch (r) {
    case TRoadTo::F2: return QStringLiteral("F2");
    case TRoadTo::ClickOnCurrent: return QStringLiteral("a click on the current cell");
    case TRoadTo::DirectClick: return QStringLiteral("a click from the neighbour with DirectEdit");
    case TRoadTo::LeftAlwaysEdit: return QStringLiteral("Left with AlwaysEdit");
    case TRoadTo::BackTabAlwaysEdit: return QStringLiteral("Shift+Tab with AlwaysEdit");
    }
    return QString();
}

// The drop-downs that take no typing unless asked to are asked to here, so
// that what typing does shows.
void LetTypeInto(TLoomStringGrid *grid, TEditorType kind)
{
    TGridCellEditors &eds = CellEditorsOf(*grid);
    switch (kind) {
    case edTrackbarDropDown: eds.TrackbarDropDown()->SetEditorEnabled(true); break;
    case edTimePickerDropDown: eds.TimePickerDropDown()->SetEditorEnabled(true); break;
    case edColorPickerDropDown: eds.ColorPickerDropDown()->SetEditorEnabled(true); break;
    default: break;
    }
}

class DisplayEditorRoads : public DisplayCellEditors
{
};

// Whatever road opened the editor of a kind (F2, a click on the current cell
// after the double-click time, a click from the neighbour with DirectEdit,
// Left or Shift+Tab with AlwaysEdit), the characters typed next do the same:
// the editor takes the focus as its control takes it from the keyboard (the
// press was the grid's, not the editor's), so a character replaces the text
// its control selects then (the memo's goes before its text, a date
// picker's into its current field). Only caret positioning places a caret.
TEST_F(DisplayEditorRoads, TheFirstCharacterTypedDoesTheSameOnEveryRoadToAnEditor)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Typed;
        QString Edited; // the editor's text once typed into
        QString Stored;
    } const cases[] = {
        {edSpinEdit, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edFloatSpinEdit, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7.00")},
        {edTimeSpinEdit, QStringLiteral("10:15"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edDateSpinEdit, QStringLiteral("5/3/2024"), QStringLiteral("7/4/2024"), QStringLiteral("7/4/2024"),
         QStringLiteral("7/4/2024")},
        {edEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edNumericEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edFloatEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edMaskEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edUnitEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edNumericUnitEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edFloatUnitEditBtn, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        // The pickers open on the day field.
        {edDateEdit, QStringLiteral("5/3/2024"), QStringLiteral("7"), QStringLiteral("5/7/2024"), QStringLiteral("5/7/2024")},
        {edDateEditUpDown, QStringLiteral("5/3/2024"), QStringLiteral("7"), QStringLiteral("5/7/2024"),
         QStringLiteral("5/7/2024")},
        {edTimeEdit, QStringLiteral("10:15:00"), QStringLiteral("7"), QStringLiteral("07:15:00"), QStringLiteral("07:15:00")},
        {edDateTimeEdit, QStringLiteral("5/3/2024 10:15"), QStringLiteral("7"), QStringLiteral("5/7/2024 10:15:00"),
         QStringLiteral("5/7/2024 10:15:00")},
        {edTrackbarDropDown, QStringLiteral("3"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edMemoDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("712"), QStringLiteral("712")},
        {edCalculatorDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        // The time's mask blanks the selected places and types over the first.
        {edTimePickerDropDown, QStringLiteral("10:15:30"), QStringLiteral("074512"), QStringLiteral("07:45:12"),
         QStringLiteral("07:45:12")},
        {edDetailDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edGridDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edLoomGridDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
        {edColorPickerDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7"), QStringLiteral("7")},
    };
    struct TWay
    {
        TRoadTo Road;
        bool EditSelectAll;
    } const ways[] = {
        {TRoadTo::F2, true},
        {TRoadTo::ClickOnCurrent, true},
        {TRoadTo::ClickOnCurrent, false},
        {TRoadTo::DirectClick, false},
        {TRoadTo::LeftAlwaysEdit, true},
        {TRoadTo::BackTabAlwaysEdit, false},
    };
    for (const TCase &k : cases) {
        for (const TWay &way : ways) {
            SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << " opened by " << RoadName(way.Road).toStdString()
                                            << " EditSelectAll " << way.EditSelectAll);
            display::TGridDialog d = display::Make_Grid_Dialog(k.Kind, edNormal);
            TLoomStringGrid *grid = d.Grid;
            grid->Navigation()->SetEditSelectAll(way.EditSelectAll);
            grid->SetCells(1, 2, k.Cell);
            LetTypeInto(grid, k.Kind);
            const TEditorType kind = k.Kind;
            const QString cell = k.Cell;
            const QString edited = k.Edited;
            auto editor = [grid, kind] { return CellEditorsOf(*grid).Control(kind); };
            auto open = [editor] { return editor() && editor()->Visible() && editor()->Focused(); };
            auto value = [grid, kind] { return CellEditorsOf(*grid).Value(kind); };
            auto sinceClick = std::make_shared<QElapsedTimer>();
            TRoad road;
            road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
                .Do([=] { Click_At(ScreenCentre(grid, 2, 2)); })
                .When(QStringLiteral("cell (2,2) current"), [=] { return grid->Col() == 2 && grid->Row() == 2; });
            switch (way.Road) {
            case TRoadTo::F2:
                road.Do([=] { Click_At(ScreenCentre(grid, 1, 2)); })
                    .When(QStringLiteral("cell (1,2) current"), [=] { return grid->Col() == 1 && !open(); })
                    .Do([] { Key(QStringLiteral("F2")); });
                break;
            case TRoadTo::ClickOnCurrent:
                road.Do([=] {
                        Click_At(ScreenCentre(grid, 1, 2));
                        sinceClick->start();
                    })
                    .When(QStringLiteral("cell (1,2) current, its editor closed, the double-click time past"),
                          [=] { return grid->Col() == 1 && !open() && sinceClick->elapsed() > doubleClickMs + 200; })
                    .Do([=] { Click_At(ScreenCentre(grid, 1, 2)); });
                break;
            case TRoadTo::DirectClick:
                road.Do([=] {
                    grid->MouseActions()->SetDirectEdit(true);
                    Click_At(ScreenCentre(grid, 1, 2));
                });
                break;
            case TRoadTo::LeftAlwaysEdit:
                road.Do([=] {
                    grid->Navigation()->SetAlwaysEdit(true);
                    Key(QStringLiteral("Left"));
                });
                break;
            case TRoadTo::BackTabAlwaysEdit:
                road.Do([=] {
                    grid->SetOptions(grid->Options() + goTabs);
                    grid->Navigation()->SetAlwaysEdit(true);
                    Key(QStringLiteral("F2"));
                    Key(QStringLiteral("shift+Tab"));
                });
                break;
            }
            const QString typed = k.Typed;
            road.When(QStringLiteral("the editor open on the cell"), [=] { return open() && grid->Col() == 1; })
                .Do([typed] { Type_Text(typed); })
                .When(QStringLiteral("the editor showing ") + edited, [=] { return value() == edited; })
                .Do([] { Key(QStringLiteral("Return")); })
                // With AlwaysEdit the editor opens again on the cell.
                .When(QStringLiteral("the value stored"), [=] { return grid->Cells(1, 2) != cell; })
                .Do([=] { d.Form->SetModalResult(mrOk); });
            EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << ", the editor shows "
                                                 << value().toStdString() << ", the cell holds "
                                                 << grid->Cells(1, 2).toStdString();
            EXPECT_EQ(grid->Cells(1, 2).toStdString(), k.Stored.toStdString());
            delete d.Form;
        }
    }
}

// With caret positioning a click on the current cell opens the drop-downs
// that place no caret as every other road opens them: their whole text taken
// for the next character, though the button is still down as they take the
// focus (their control would otherwise keep the text with the caret in it).
TEST_F(DisplayEditorRoads, ACaretPositioningClickOnADropDownThatPlacesNoCaretTakesItsTextWhole)
{
    TDisplayWorld world;
    const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    struct TCase
    {
        TEditorType Kind;
        QString Cell;
        QString Typed;
        QString Edited; // the editor's text once typed into
    } const cases[] = {
        {edDetailDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7")},
        {edGridDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7")},
        {edLoomGridDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7")},
        {edColorPickerDropDown, QStringLiteral("12"), QStringLiteral("7"), QStringLiteral("7")},
        // The time's mask blanks the selected places and types over the first.
        {edTimePickerDropDown, QStringLiteral("10:15:30"), QStringLiteral("0745"), QStringLiteral("07:45:  ")},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind));
        display::TGridDialog d = display::Make_Grid_Dialog(k.Kind, edNormal);
        TLoomStringGrid *grid = d.Grid;
        grid->MouseActions()->SetCaretPositioning(true);
        grid->Navigation()->SetEditSelectAll(true);
        grid->SetCells(1, 2, k.Cell);
        LetTypeInto(grid, k.Kind);
        const TEditorType kind = k.Kind;
        const QString edited = k.Edited;
        const QString typed = k.Typed;
        auto editor = [grid, kind] { return CellEditorsOf(*grid).Control(kind); };
        auto open = [editor] { return editor() && editor()->Visible() && editor()->Focused(); };
        auto value = [grid, kind] { return CellEditorsOf(*grid).Value(kind); };
        auto sinceClick = std::make_shared<QElapsedTimer>();
        TRoad road;
        road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
            .Do([=] { Click_At(ScreenCentre(grid, 2, 2)); })
            .When(QStringLiteral("cell (2,2) current"), [=] { return grid->Col() == 2 && grid->Row() == 2; })
            .Do([=] {
                Click_At(ScreenCentre(grid, 1, 2));
                sinceClick->start();
            })
            .When(QStringLiteral("cell (1,2) current, its editor closed, the double-click time past"),
                  [=] { return grid->Col() == 1 && !open() && sinceClick->elapsed() > doubleClickMs + 200; })
            .Do([=] { Click_At(ScreenCentre(grid, 1, 2)); })
            .When(QStringLiteral("the editor open on the cell"), [=] { return open() && grid->Col() == 1; })
            .Do([typed] { Type_Text(typed); })
            .When(QStringLiteral("the editor showing ") + edited, [=] { return value() == edited; })
            .Do([=] { d.Form->SetModalResult(mrOk); });
        EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString() << ", the editor shows "
                                             << value().toStdString();
        delete d.Form;
    }
}


// A cell in the wide form (set so through the wide accessors) edited in a
// special editor and left by a click on another cell, with the real mouse
// and keys: the wide validation asks about the characters the editor holds,
// once, the plain one is not asked, and the cell keeps the wide form with
// the new characters. Every special editor kind that shows a text, the cell
// reached by the arrow keys or by clicks.
TEST_F(DisplayCellEditors, AWideCellLeftByAClickIsValidatedAsItsCharacters)
{
    TDisplayWorld world;
    const TMonthFirstDates dates;
    const QString omegaZhe = QStringLiteral("\u03A9\u0416");
    struct TCase
    {
        TEditorType Kind;
        bool ByKeys;   // the cell reached by the arrow keys, else by clicks
        QString Chars; // the cell's characters
        QString Keys;  // xdotool keys after F2
        QString Typed; // typed after the keys
        QString Edited;
    } const cases[] = {
        {edComboEdit, true, omegaZhe, QStringLiteral("End"), QStringLiteral("x"), omegaZhe + u'x'},
        {edComboEdit, false, omegaZhe, QStringLiteral("End"), QStringLiteral("x"), omegaZhe + u'x'},
        {edEditBtn, true, omegaZhe, QStringLiteral("End"), QStringLiteral("x"), omegaZhe + u'x'},
        {edEditBtn, false, omegaZhe, QStringLiteral("End"), QStringLiteral("x"), omegaZhe + u'x'},
        // (F2 selects the spin editor's whole text)
        {edSpinEdit, true, QStringLiteral("12"), QString(), QStringLiteral("34"), QStringLiteral("34")},
        {edMemoDropDown, true, omegaZhe, QStringLiteral("End"), QStringLiteral("x"), omegaZhe + u'x'},
        {edDateEdit, true, QStringLiteral("5/3/2024"), QStringLiteral("Up"), QString(), QStringLiteral("5/4/2024")},
        {edTimeEdit, true, QStringLiteral("10:15:00"), QStringLiteral("Up"), QString(), QStringLiteral("11:15:00")},
    };
    for (const TCase &k : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << int(k.Kind) << (k.ByKeys ? " by keys" : " by clicks"));
        display::TGridDialog d = display::Make_Grid_Dialog(k.Kind, edNormal);
        TLoomStringGrid *grid = d.Grid;
        grid->SetWideCells(1, 2, gridtext::EncodeWideText(k.Chars));
        ASSERT_TRUE(grid->IsWideCell(1, 2));
        auto log = std::make_shared<QStringList>();
        grid->OnCellValidate = [log](TObject *, int c, int r, QString &v, bool &) {
            *log << QStringLiteral("plain %1,%2 %3").arg(c).arg(r).arg(v);
        };
        grid->OnCellValidateWide = [log](TObject *, int c, int r, QString &v, bool &) {
            *log << QStringLiteral("wide %1,%2 %3").arg(c).arg(r).arg(v);
        };
        const TEditorType kind = k.Kind;
        auto value = [grid, kind] {
            return kind == edComboEdit ? CellEditorsOf(*grid).ComboValue() : CellEditorsOf(*grid).Value(kind);
        };
        auto open = [grid, kind] {
            TWinControl *c = kind == edComboEdit ? CellEditorsOf(*grid).ComboIfMade() : CellEditorsOf(*grid).Control(kind);
            return c && c->Visible();
        };
        const QString keys = k.Keys, typed = k.Typed, edited = k.Edited;
        TRoad road;
        if (k.ByKeys)
            road.When(QStringLiteral("the dialog on screen"), [=] { return Exposed(d.Form->Handle()); })
                .Do([=] { Click_At(ScreenCentre(grid, 2, 1)); })
                .When(QStringLiteral("cell (2,1) current"), [=] { return grid->Col() == 2 && grid->Row() == 1; })
                .Do([] {
                    Key(QStringLiteral("Left"));
                    Key(QStringLiteral("Down"));
                })
                .When(QStringLiteral("cell (1,2) current"), [=] { return grid->Col() == 1 && grid->Row() == 2; })
                .Do([] { Key(QStringLiteral("F2")); });
        else
            OpenCellEditor(road, d, 2);
        road.When(QStringLiteral("the editor open on the cell"), [=] { return open() && !value().isEmpty(); })
            .Do([=] {
                log->clear();
                if (!keys.isEmpty())
                    Key(keys);
                if (!typed.isEmpty())
                    Type_Text(typed);
            })
            .When(QStringLiteral("the editor showing ") + edited, [=] { return value().startsWith(edited); })
            .Do([=] { Click_At(ScreenCentre(grid, 2, 3)); })
            .When(QStringLiteral("cell (2,3) current, the editor closed"),
                  [=] { return grid->Col() == 2 && grid->Row() == 3 && !open(); })
            .Do([=] { d.Form->SetModalResult(mrOk); });
        EXPECT_EQ(RunRoad(d.Form, road), mrOk) << "stopped at: " << road.Waiting_For().toStdString()
                                             << ", the editor shows " << value().toStdString();
        ASSERT_EQ(log->size(), 1) << log->join(u'|').toStdString();
        EXPECT_TRUE(log->front().startsWith(QStringLiteral("wide 1,2 ") + edited)) << log->front().toStdString();
        EXPECT_TRUE(grid->IsWideCell(1, 2));
        EXPECT_TRUE(gridtext::DecodeWideText(grid->Cells(1, 2)).startsWith(edited))
            << grid->Cells(1, 2).toStdString();
        delete d.Form;
    }
}

} // namespace
