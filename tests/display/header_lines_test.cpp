// Column headers that wrap onto two lines, on a real X display: each line
// that the cell's text routine lays a header out in must show on the screen,
// its ink as wide as the line. A line the paint leaves out (its rectangle a
// pixel short of it) leaves its part of the header empty. A table's pick
// list shows its longest item whole in the cell's combo editor. A header word
// wider than its column shows whole on one line; the columns of a table that
// fits its window show whole, without a horizontal scroll bar; a number too
// wide for its cell never looks like a shorter one, nor several words too
// wide for theirs like a shorter run of them.

#include "app/header_fit.h"
#include "support/program_windows.h"
#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/editors/lists/flat_combo.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/drawn_text.h"
#include "platform/grid/custom_grid.h"
#include "platform/grid/grid_types.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLineEdit>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

using namespace display;

namespace {

struct THeaderWindow
{
    int Edition;
    const char *Window;
    // Headers that must be among those seen on two lines.
    std::vector<const char *> Two_Line_Headers;
};

const THeaderWindow Header_Windows[] = {
    {17, "SNMP_Trap_Access", {"On CMD"}},
    {1001, "Template_Editor", {"Frame Num", "Object Type", "Object Name", "Use in More Vars", "Post Operation"}},
    {1003, "Template_Editor", {"Frame Num", "Object Type", "Object Name", "Use in More Vars", "Post Operation"}},
    {1003, "MBus_Device_Configuration", {"Frame Num", "Object Type", "Object Name"}},
};

void PrintTo(const THeaderWindow &w, std::ostream *os)
{
    *os << w.Window << " in edition " << w.Edition;
}

void Collect_Grids(TWinControl *parent, std::vector<TLoomStringGrid *> &grids)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl *c = parent->Controls(i);
        if (auto *grid = dynamic_cast<TLoomStringGrid *>(c))
            grids.push_back(grid);
        else if (auto *w = dynamic_cast<TWinControl *>(c))
            Collect_Grids(w, grids);
    }
}

// Brings the page a control stands on to the front.
void Bring_Up(TControl *control)
{
    for (TControl *c = control; c; c = c->Parent())
        if (auto *sheet = dynamic_cast<TTabSheet *>(c); sheet && sheet->PageControl())
            sheet->PageControl()->SetActivePage(sheet);
}

bool Ink(QRgb p)
{
    return qGray(p) < 110;
}

class DisplayHeaders : public ::testing::TestWithParam<THeaderWindow>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_P(DisplayHeaders, EveryLineOfATwoLineHeaderShowsOnTheScreen)
{
    const THeaderWindow &w = GetParam();
    TDisplayWorld world(w.Edition);
    TCustomForm *form = nullptr;
    for (const program_windows::TProgramWindow &p : program_windows::All())
        if (QLatin1String(p.Name) == QLatin1String(w.Window))
            form = p.Make();
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    form->Show();
    TRoad road;
    road.When(QStringLiteral("the window on screen"), [form] { return Exposed(form->Handle()); }).Do([] {});
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString();

    std::vector<TLoomStringGrid *> grids;
    Collect_Grids(form, grids);
    QSet<QString> seen;
    for (TLoomStringGrid *grid : grids) {
        if (!grid->Handle()->isVisibleTo(form->Handle()) && !dynamic_cast<TTabSheet *>(grid->Parent()))
            continue;
        Bring_Up(grid);
        const QPoint origin = grid->Handle()->mapToGlobal(QPoint(0, 0));
        const QImage screen = Grab_Screen(QRect(origin, grid->Handle()->size()));
        // Kept where the suite keeps its grabs, to be looked at.
        if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty())
            screen.save(QDir(keep).filePath(QStringLiteral("headers-%1-%2.png").arg(w.Edition).arg(grid->Name())));
        for (int r = 0; r < grid->FixedRows(); ++r)
            for (int d = 0; d < grid->ColCount(); ++d) {
                const QString text = grid->Cells(grid->RealColIndex(d), r);
                const TRect cell = grid->CellRect(d, r);
                if (text.isEmpty() || cell.Width() <= 0 || cell.Right > grid->ClientWidth())
                    continue;
                // The lines the text routine lays the header out in.
                const std::vector<TDrawnText> drawn = grid->PaintedCellText(d, r, cell.Width(), cell.Height());
                const TDrawnText *own = nullptr;
                for (const TDrawnText &t : drawn)
                    if (t.Text == text)
                        own = &t;
                if (!own || own->Lines.size() < 2)
                    continue;
                seen.insert(text);
                SCOPED_TRACE(QStringLiteral("%1 in edition %2, %3 header \"%4\"")
                                 .arg(QLatin1String(w.Window))
                                 .arg(w.Edition)
                                 .arg(grid->Name(), text)
                                 .toStdString());
                const int top = cell.Top + own->Rect.Top;
                for (size_t i = 0; i < own->Lines.size(); ++i) {
                    const TDrawnLine &line = own->Lines[i];
                    const int y0 = top + int(i) * own->LineHeight;
                    int left = screen.width(), right = -1;
                    // Inside the text's rectangle: the cell's edges and lines are no ink of it.
                    const int x0 = cell.Left + own->Rect.Left, x1 = cell.Left + own->Rect.Right;
                    for (int y = std::max(0, y0); y < std::min(y0 + own->LineHeight, cell.Top + own->Rect.Bottom); ++y)
                        for (int x = std::max(0, x0); x < std::min(x1, screen.width()); ++x)
                            if (Ink(screen.pixel(x, y))) {
                                left = std::min(left, x);
                                right = std::max(right, x);
                            }
                    const int inkWidth = right < 0 ? 0 : right - left + 1;
                    // A glyph's side bearings leave a few pixels of its advance blank.
                    EXPECT_GE(inkWidth, line.Width - 4)
                        << "line " << i + 1 << " \"" << line.Text.toStdString() << "\" (" << line.Width
                        << " pixels) shows " << inkWidth << " pixels of ink";
                }
            }
    }
    for (const char *header : w.Two_Line_Headers)
        EXPECT_TRUE(seen.contains(QLatin1String(header))) << header << " was not seen on two lines";
    form->Hide();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(NamedHeaders, DisplayHeaders, ::testing::ValuesIn(Header_Windows),
                         [](const ::testing::TestParamInfo<THeaderWindow> &info) {
                             return std::string(info.param.Window) + "_" + std::to_string(info.param.Edition);
                         });

// The longest item of a table's pick list, picked in the cell's combo editor:
// its text ends before the editor's button, with the field's background
// between them (a text the button covers runs on to the button's edge).
TEST(DisplayPickList, TheComboEditorShowsTheLongestItemBeforeItsButton)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world(13);
    TCustomForm *form = nullptr;
    for (const program_windows::TProgramWindow &p : program_windows::All())
        if (QLatin1String(p.Name) == QLatin1String("NMEA_Transmit"))
            form = p.Make();
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    std::vector<TLoomStringGrid *> grids;
    Collect_Grids(form, grids);
    ASSERT_EQ(grids.size(), 1u);
    TLoomStringGrid *grid = grids[0];
    int col = -1;
    for (int d = 0; d < grid->ColCount(); ++d)
        if (grid->Cells(grid->RealColIndex(d), 0) == QLatin1String("Transmition Type"))
            col = d;
    ASSERT_GE(col, 0);
    grid->SetCells(grid->RealColIndex(col), 1, QStringLiteral("On Data Change"));
    form->Show();
    QImage field;
    int buttonLeft = 0, advance = 0;
    TRoad road;
    road.When(QStringLiteral("the window on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(Cell_Centre_On_Screen(grid, col, 1)); })
        .When(QStringLiteral("the cell current"), [&] { return grid->Col() == col && grid->Row() == 1; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the combo editor with the keyboard"),
              [] { return qobject_cast<QComboBox *>(QApplication::focusWidget()) != nullptr; })
        .Do([&] {
            auto *combo = dynamic_cast<TLsgComboBox *>(grid->Combobox());
            ASSERT_NE(combo, nullptr);
            QWidget *w = combo->Handle();
            field = Grab_Screen(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
            buttonLeft = combo->Width() - combo->ButtonWidth() - 1;
            advance = QFontMetrics(combo->Widget()->font()).horizontalAdvance(QStringLiteral("On Data Change"));
            Key(QStringLiteral("Escape"));
        });
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString();
    ASSERT_FALSE(field.isNull());
    int inkLeft = field.width(), inkRight = -1;
    for (int y = 2; y < field.height() - 2; ++y)
        for (int x = 2; x < buttonLeft; ++x)
            if (Ink(field.pixel(x, y))) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    const int inkWidth = inkRight < 0 ? 0 : inkRight - inkLeft + 1;
    // A glyph's side bearings leave a few pixels of its advance blank.
    EXPECT_GE(inkWidth, advance - 4) << "\"On Data Change\" (" << advance << " pixels) shows " << inkWidth
                                     << " pixels of ink";
    EXPECT_LT(inkRight, buttonLeft - 1) << "the text runs on under the button at " << buttonLeft;
    form->Hide();
    QCoreApplication::processEvents();
}

// A free-text pick list (an editable combo editor) in a table fitted as the
// table dialogs fit theirs: its longest item, picked, shows whole in the
// editor's field (an editable combo keeps wider margins than a list's).
TEST(DisplayPickList, AnEditableComboEditorShowsTheLongestItemWhole)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world;
    TForm *form = nullptr;
    auto *grid = Make_Grid_Form<TLoomColumnGrid>(form, 460, 160, 4, 5);
    std::unique_ptr<TForm> owned(form);
    grid->SetOptions(grid->Options() + goEditing);
    const QString longest = QStringLiteral("On Data Change Every Time");
    TGridColumnItem *item = grid->Columns()->Items(2);
    item->SetEditor(edComboEdit);
    item->ComboItems()->Add(QStringLiteral("On Timer"));
    item->ComboItems()->Add(longest);
    grid->SetColWidths(2, 60);
    grid->SetCells(2, 0, QStringLiteral("Send"));
    Fit_Column_Headers(grid);
    grid->SetCells(2, 1, longest);
    form->Show();
    QImage field;
    int buttonLeft = 0;
    TRoad road;
    road.When(QStringLiteral("the window on screen"), [form] { return Exposed(form->Handle()); })
        .Do([&] { Click_At(Cell_Centre_On_Screen(grid, 2, 1)); })
        .When(QStringLiteral("the cell current"), [&] { return grid->Col() == 2 && grid->Row() == 1; })
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the editable combo editor with the keyboard"),
              [grid] {
                  const QWidget *focus = QApplication::focusWidget();
                  return grid->Combobox() && focus && grid->Combobox()->Handle()->isAncestorOf(focus);
              })
        .Do([&] {
            auto *combo = dynamic_cast<TLsgComboBox *>(grid->Combobox());
            ASSERT_NE(combo, nullptr);
            ASSERT_TRUE(combo->Widget()->isEditable());
            // The field as typed into: the caret at the start, no selection.
            Key(QStringLiteral("Home"));
        })
        .When(QStringLiteral("the caret at the start"),
              [grid] {
                  const QComboBox *box = grid->Combobox()->Widget();
                  return box->lineEdit() && box->lineEdit()->cursorPosition() == 0 && !box->lineEdit()->hasSelectedText();
              })
        .Do([&] {
            auto *combo = dynamic_cast<TLsgComboBox *>(grid->Combobox());
            QWidget *w = combo->Handle();
            field = Grab_Screen(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
            buttonLeft = combo->Width() - combo->ButtonWidth() - 1;
            Key(QStringLiteral("Escape"));
        });
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString();
    ASSERT_FALSE(field.isNull());
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty())
        field.save(QDir(keep).filePath(QStringLiteral("editable-combo.png")));
    int inkLeft = field.width(), inkRight = -1;
    for (int y = 2; y < field.height() - 2; ++y)
        for (int x = 2; x < buttonLeft; ++x)
            if (Ink(field.pixel(x, y))) {
                inkLeft = std::min(inkLeft, x);
                inkRight = std::max(inkRight, x);
            }
    const int inkWidth = inkRight < 0 ? 0 : inkRight - inkLeft + 1;
    // The item's own ink, as the font draws it.
    const int ink = QFontMetrics(grid->Combobox()->Widget()->font()).tightBoundingRect(longest).width();
    EXPECT_GE(inkWidth, ink - 1) << "\"" << longest.toStdString() << "\" (" << ink << " pixels of ink) shows " << inkWidth;
    EXPECT_LT(inkRight, buttonLeft - 1) << "the text runs on under the button at " << buttonLeft;
    form->Hide();
    QCoreApplication::processEvents();
}

// ---- words, columns and numbers whole or visibly cut ------------------------------------------

TCustomForm *Make_Program_Window(const char *name)
{
    for (const program_windows::TProgramWindow &p : program_windows::All())
        if (QLatin1String(p.Name) == QLatin1String(name))
            return p.Make();
    return nullptr;
}

TLoomStringGrid *Grid_Named(TCustomForm *form, const char *name)
{
    std::vector<TLoomStringGrid *> grids;
    Collect_Grids(form, grids);
    for (TLoomStringGrid *grid : grids)
        if (grid->Name() == QLatin1String(name))
            return grid;
    return nullptr;
}

// Shows the window and brings up the page of `grid`; false when it never
// comes to the screen.
bool Show_With_Grid(TCustomForm *form, TLoomStringGrid *grid)
{
    form->Show();
    Bring_Up(grid);
    TRoad road;
    road.When(QStringLiteral("the table on screen"), [form, grid] {
            return Exposed(form->Handle()) && grid->Handle()->isVisible();
        }).Do([] {});
    road.Start();
    if (!road.Run_To_End())
        return false;
    QCoreApplication::processEvents();
    return true;
}

QPoint Client_On_Screen(const TCustomGrid *grid, int x, int y)
{
    const TPoint p = grid->ClientToScreen(TPoint(x, y));
    return QPoint(p.X, p.Y);
}

struct THeaderWord
{
    int Edition;
    const char *Window;
    const char *Word;
};

void PrintTo(const THeaderWord &w, std::ostream *os)
{
    *os << "\"" << w.Word << "\" in " << w.Window << " of edition " << w.Edition;
}

const THeaderWord Header_Words[] = {
    {1001, "Template_Editor", "Dimension"},
    {1001, "Template_Editor", "Description"},
    {1003, "Template_Editor", "Dimension"},
    {1003, "MBus_Device_Configuration", "Description"},
};

class DisplayHeaderWords : public ::testing::TestWithParam<THeaderWord>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// The word's ink on the screen, in its header cell: one line high, as wide
// as the word, inside its column. Broken, "Dimensio" stands over "n".
TEST_P(DisplayHeaderWords, AHeaderWordShowsWholeOnOneLine)
{
    const THeaderWord &w = GetParam();
    TDisplayWorld world(w.Edition);
    TCustomForm *form = Make_Program_Window(w.Window);
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    std::vector<TLoomStringGrid *> grids;
    Collect_Grids(form, grids);
    TLoomStringGrid *grid = nullptr;
    int col = -1;
    for (TLoomStringGrid *g : grids)
        for (int d = 0; d < g->ColCount() && !grid; ++d)
            if (g->ColWidths(d) > 0 && g->Cells(g->RealColIndex(d), 0) == QLatin1String(w.Word)) {
                grid = g;
                col = d;
            }
    ASSERT_NE(grid, nullptr) << "no header reads " << w.Word;
    ASSERT_TRUE(Show_With_Grid(form, grid));
    const TRect cell = grid->CellRect(col, 0);
    ASSERT_GT(cell.Width(), 0);
    const std::vector<TDrawnText> drawn = grid->PaintedCellText(col, 0, cell.Width(), cell.Height());
    ASSERT_FALSE(drawn.empty());
    const TDrawnText &own = drawn.back();
    // The text's own rectangle in the cell: its edges and lines are no ink of it.
    const QRect text(Client_On_Screen(grid, cell.Left + own.Rect.Left, cell.Top + own.Rect.Top),
                     QSize(own.Rect.Width(), own.Rect.Height()));
    const QImage screen = Grab_Screen(text);
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty())
        screen.save(QDir(keep).filePath(QStringLiteral("word-%1-%2.png").arg(w.Edition).arg(QLatin1String(w.Word))));
    int left = screen.width(), right = -1, top = screen.height(), bottom = -1;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (Ink(screen.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "no ink in the header";
    const int advance = QFontMetrics(grid->FixedFont()->ToQFont()).horizontalAdvance(QLatin1String(w.Word));
    EXPECT_LE(bottom - top + 1, own.LineHeight) << "the word's ink stands on more than one line";
    // A glyph's side bearings leave a few pixels of its advance blank.
    EXPECT_GE(right - left + 1, advance - 4) << "shows " << right - left + 1 << " of the word's " << advance << " pixels";
    EXPECT_LT(right, screen.width()) << "the word runs past its column";
    form->Hide();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(NamedWords, DisplayHeaderWords, ::testing::ValuesIn(Header_Words),
                         [](const ::testing::TestParamInfo<THeaderWord> &info) {
                             return std::string(info.param.Window) + "_" + info.param.Word + "_"
                                    + std::to_string(info.param.Edition);
                         });

struct TRoomTable
{
    int Edition;
    const char *Window;
    const char *Grid;
};

void PrintTo(const TRoomTable &t, std::ostream *os)
{
    *os << t.Grid << " of " << t.Window << " in edition " << t.Edition;
}

const TRoomTable Room_Tables[] = {
    {7, "CAN_Receive_Frames", "sga"},
    {7, "CAN_Send_Frames", "sga"},
    {3, "Modbus_TCP_Requests", "ACG_Modbus_Write"},
};

class DisplayColumnRoom : public ::testing::TestWithParam<TRoomTable>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// On the screen: the line at the right of every column stands inside the
// table, down to its bottom (a horizontal bar would cover the rows there),
// and the last column's header shows its whole ink.
TEST_P(DisplayColumnRoom, EveryColumnShowsWholeWithoutAHorizontalBar)
{
    const TRoomTable &t = GetParam();
    TDisplayWorld world(t.Edition);
    TCustomForm *form = Make_Program_Window(t.Window);
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    TLoomStringGrid *grid = Grid_Named(form, t.Grid);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(Show_With_Grid(form, grid));
    const QRect area(grid->Handle()->mapToGlobal(QPoint(0, 0)), grid->Handle()->size());
    const QImage screen = Grab_Screen(area);
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty())
        screen.save(QDir(keep).filePath(QStringLiteral("columns-%1-%2.png").arg(t.Edition).arg(QLatin1String(t.Window))));
    const auto at = [&](QPoint global) -> QRgb {
        const QPoint p = global - area.topLeft();
        return QRect(QPoint(0, 0), screen.size()).contains(p) ? screen.pixel(p) : qRgb(1, 2, 3);
    };
    const int firstRow = grid->FixedRows();
    const TRect first = grid->CellRect(grid->FixedCols(), firstRow);
    ASSERT_GT(first.Width(), 0);
    // The line right of a cell: on the cell's last pixel where the grid
    // keeps no room for lines between its cells (the table draws its own).
    const auto line_x = [grid](const TRect &cell) {
        return static_cast<const TCustomGrid *>(grid)->GridLineWidth() > 0 ? cell.Right : cell.Right - 1;
    };
    // The grid line's colour, right of the first column of cells.
    const QRgb line = at(Client_On_Screen(grid, line_x(first), (first.Top + first.Bottom) / 2));
    // The lowest pixel row inside the frame: cells there, not a scroll bar.
    const int bottom = area.height() - 3;
    for (int d = grid->FixedCols(); d < grid->ColCount(); ++d) {
        if (grid->ColWidths(d) <= 0)
            continue;
        SCOPED_TRACE(QStringLiteral("column %1 \"%2\"").arg(d).arg(grid->Cells(grid->RealColIndex(d), 0)).toStdString());
        const TRect cell = grid->CellRect(d, firstRow);
        ASSERT_GT(cell.Width(), 0) << "the column is out of sight";
        int onLine = 0, rows = 0;
        const QPoint top = Client_On_Screen(grid, line_x(cell), cell.Top);
        for (int y = top.y() - area.top(); y <= bottom; ++y, ++rows)
            onLine += at(QPoint(top.x(), area.top() + y)) == line ? 1 : 0;
        EXPECT_GE(onLine, rows - rows / 10) << "the line right of the column (at " << top.x() - area.left()
                                            << " in the table) shows in " << onLine << " of " << rows
                                            << " pixels down to the table's bottom";
        EXPECT_EQ(at(QPoint(top.x(), area.top() + bottom)), line)
            << "no line of the column at the table's bottom: a horizontal scroll bar covers the rows";
    }
    // The last column's header, whole.
    const int last = grid->ColCount() - 1;
    const TRect head = grid->CellRect(last, 0);
    const std::vector<TDrawnText> drawn = grid->PaintedCellText(last, 0, head.Width(), head.Height());
    ASSERT_FALSE(drawn.empty());
    const TDrawnText &own = drawn.back();
    int left = area.width(), right = -1;
    const QPoint origin = Client_On_Screen(grid, head.Left + own.Rect.Left, head.Top + own.Rect.Top) - area.topLeft();
    for (int y = std::max(0, origin.y()); y < std::min(screen.height(), origin.y() + own.Rect.Height()); ++y)
        for (int x = std::max(0, origin.x()); x < std::min(screen.width(), origin.x() + own.Rect.Width()); ++x)
            if (Ink(screen.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    int widest = 0;
    for (const TDrawnLine &l : own.Lines)
        widest = std::max(widest, l.Width);
    EXPECT_GE(right < 0 ? 0 : right - left + 1, widest - 4) << "the last header \"" << own.Text.toStdString()
                                                             << "\" shows in part";
    form->Hide();
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(TablesThatFit, DisplayColumnRoom, ::testing::ValuesIn(Room_Tables),
                         [](const ::testing::TestParamInfo<TRoomTable> &info) {
                             return std::string(info.param.Window) + "_" + info.param.Grid + "_"
                                    + std::to_string(info.param.Edition);
                         });

// A real click on a cell, the text typed and Return to take it.
void Type_Into_Cell(TLoomStringGrid *grid, int col, int row, const QString &text)
{
    Click_At(Cell_Centre_On_Screen(grid, col, row));
    Type_Text(text);
    Key(QStringLiteral("Return"));
}

// Poll Time 1000000 typed in one row and 100000000 in the next (both in
// range): the cell too narrow for nine digits shows the cut, and looks like
// no whole shorter number drawn in the same column.
TEST(DisplayWidestValue, ANumberTooWideForItsCellNeverLooksLikeAShorterOne)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world(3);
    TCustomForm *form = Make_Program_Window("Modbus_TCP_Requests");
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    auto *grid = dynamic_cast<TLoomColumnGrid *>(Grid_Named(form, "ACG_Modbus_Read"));
    ASSERT_NE(grid, nullptr);
    int col = -1;
    for (int d = 0; d < grid->ColCount(); ++d)
        if (const TGridColumnItem *item = grid->ItemOf(grid->RealColIndex(d)); item && item->Name() == QLatin1String("PollTime"))
            col = d;
    ASSERT_GE(col, 0);
    const int real = grid->RealColIndex(col);
    const QString seven = QStringLiteral("1000000"), nine = QStringLiteral("100000000");
    ASSERT_GT(QFontMetrics(grid->Font()->ToQFont()).horizontalAdvance(nine), grid->ColWidths(col))
        << "the column shows nine digits whole: nothing to see here";
    ASSERT_TRUE(Show_With_Grid(form, grid));
    TRoad road;
    road.When(QStringLiteral("the table with the keyboard"), [grid] { return grid->Handle()->isVisible(); })
        .Do([&] { Type_Into_Cell(grid, col, 3, seven); })
        .When(QStringLiteral("row 3 typed"), [&] { return grid->AllCells(real, 3) == seven; })
        .Do([&] { Type_Into_Cell(grid, col, 4, nine); })
        .When(QStringLiteral("row 4 typed"), [&] { return grid->AllCells(real, 4) == nine; })
        // Away from the column: no current cell's look on the cells compared.
        .Do([&] { Click_At(Cell_Centre_On_Screen(grid, 1, 1)); })
        .When(QStringLiteral("the first cell current"), [grid] { return grid->Col() == 1 && grid->Row() == 1; })
        .Do([] {});
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString();
    // A cell's inside on the screen, its lines left out.
    const auto cell_on_screen = [&](int row) {
        grid->Repaint();
        QCoreApplication::processEvents();
        const TRect r = grid->CellRect(col, row);
        return Grab_Screen(QRect(Client_On_Screen(grid, r.Left + 1, r.Top + 1), QSize(r.Width() - 2, r.Height() - 2)));
    };
    const QImage typedSeven = cell_on_screen(3);
    const QImage typedNine = cell_on_screen(4);
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty()) {
        typedSeven.save(QDir(keep).filePath(QStringLiteral("poll-time-7.png")));
        typedNine.save(QDir(keep).filePath(QStringLiteral("poll-time-9.png")));
    }
    // Every shorter number of ones and zeros that the cell shows whole,
    // drawn in row 5.
    const QString keep5 = grid->AllCells(real, 5);
    int compared = 0;
    for (int digits = 1; digits < nine.size(); ++digits) {
        const QString shorter = nine.left(digits);
        grid->SetAllCells(real, 5, shorter);
        const TRect r = grid->CellRect(col, 5);
        const std::vector<TDrawnText> painted = grid->PaintedCellText(col, 5, r.Width(), r.Height());
        if (painted.empty() || !painted.back().Whole())
            continue;
        ++compared;
        const QImage drawn = cell_on_screen(5);
        if (shorter == seven) {
            // The comparison sees alike what is alike.
            EXPECT_EQ(Differing_Pixels(typedSeven, drawn), 0) << "1000000 typed and drawn differ";
        }
        EXPECT_GT(Differing_Pixels(typedNine, drawn), 0) << nine.toStdString() << " looks like " << shorter.toStdString();
    }
    EXPECT_GE(compared, 7) << "the cell shows too few shorter numbers whole to judge";
    grid->SetAllCells(real, 5, keep5);
    form->Hide();
    QCoreApplication::processEvents();
}


// Several words too wide for their cell, typed into edition 19's SNMP
// Manager Access as a user types them: wrapped after "Drucker Ost", the
// cell showed exactly what the next row's "Drucker Ost" shows (typed
// without umlauts: the X server's key map of the test has none). On the
// screen the cell shows the cut at the end of its line, and looks like no
// shorter run of its words drawn whole in the same column.
TEST(DisplayCutText, SeveralWordsTooWideForTheirCellShowTheCut)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world(19);
    TCustomForm *form = Make_Program_Window("SNMP_Manager_Access");
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    auto *grid = dynamic_cast<TLoomColumnGrid *>(Grid_Named(form, "ACG_SNMP"));
    ASSERT_NE(grid, nullptr);
    int col = -1;
    for (int d = 0; d < grid->ColCount(); ++d)
        if (const TGridColumnItem *item = grid->ItemOf(grid->RealColIndex(d)); item && item->Name() == QLatin1String("Mnemonic"))
            col = d;
    ASSERT_GE(col, 0);
    const int real = grid->RealColIndex(col);
    const QString longer = QStringLiteral("Drucker Ost Etage 3"), shorter = QStringLiteral("Drucker Ost");
    const QFontMetrics fm(grid->Font()->ToQFont());
    ASSERT_GT(fm.horizontalAdvance(longer), grid->ColWidths(col)) << "the column shows the text whole";
    ASSERT_LT(fm.horizontalAdvance(shorter), grid->ColWidths(col) - 8) << "the column is too narrow for the test";
    ASSERT_TRUE(Show_With_Grid(form, grid));
    // The table is wider than its window: scrolled to its last columns.
    grid->SetLeftCol(grid->ColCount() - 1);
    QCoreApplication::processEvents();
    ASSERT_LE(grid->CellRect(col, 1).Right, grid->ClientWidth()) << "the column is out of sight";
    ASSERT_GT(grid->CellRect(col, 1).Width(), 0) << "the column is out of sight";
    TRoad road;
    road.When(QStringLiteral("the table with the keyboard"), [grid] { return grid->Handle()->isVisible(); })
        .Do([&] { Type_Into_Cell(grid, col, 1, longer); })
        .When(QStringLiteral("row 1 typed"), [&] { return grid->AllCells(real, 1) == longer; })
        .Do([&] { Type_Into_Cell(grid, col, 2, shorter); })
        .When(QStringLiteral("row 2 typed"), [&] { return grid->AllCells(real, 2) == shorter; })
        // Away from the rows compared: no current cell's look on them.
        .Do([&] { Click_At(Cell_Centre_On_Screen(grid, col, 5)); })
        .When(QStringLiteral("another row current"), [grid] { return grid->Row() == 5; })
        .Do([] {});
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString() << ", row 1 holds \""
                                   << grid->AllCells(real, 1).toStdString() << "\"";
    const auto cell_on_screen = [&](int row) {
        grid->Repaint();
        QCoreApplication::processEvents();
        const TRect r = grid->CellRect(col, row);
        return Grab_Screen(QRect(Client_On_Screen(grid, r.Left, r.Top), QSize(r.Width(), r.Height())));
    };
    const QImage typedLonger = cell_on_screen(1);
    const QImage typedShorter = cell_on_screen(2);
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty()) {
        typedLonger.save(QDir(keep).filePath(QStringLiteral("cut-longer.png")));
        typedShorter.save(QDir(keep).filePath(QStringLiteral("cut-shorter.png")));
    }
    // The cut at the end of the line that shows, an ellipsis after the
    // start of what follows that fits: the cell is the shorter text's but
    // from where the two part.
    const TRect r1 = grid->CellRect(col, 1);
    const std::vector<TDrawnText> painted = grid->PaintedCellText(col, 1, r1.Width(), r1.Height());
    ASSERT_FALSE(painted.empty());
    const TDrawnText &own = painted.back();
    ASSERT_EQ(own.Text, longer);
    ASSERT_FALSE(own.Whole());
    const QString drawnLine = own.DrawnText();
    ASSERT_TRUE(drawnLine.endsWith(QStringLiteral("..."))) << "the line that shows: " << drawnLine.toStdString();
    const QString start = drawnLine.chopped(3);
    ASSERT_TRUE(longer.startsWith(start) && start.size() + 1 >= shorter.size()) << drawnLine.toStdString();
    const TDrawnLine &line = own.Lines.front();
    const int glyph = line.Box.left() + fm.horizontalAdvance(shorter.left(std::min(start.size(), shorter.size())));
    int atEnd = 0, elsewhere = 0;
    for (int y = 0; y < typedLonger.height(); ++y)
        for (int x = 0; x < typedLonger.width(); ++x)
            if (std::abs(qGray(typedLonger.pixel(x, y)) - qGray(typedShorter.pixel(x, y))) > 24)
                ++(x >= glyph - 1 ? atEnd : elsewhere);
    EXPECT_GT(atEnd, 0) << "no cut shows at the end of \"" << shorter.toStdString() << "\"";
    EXPECT_EQ(elsewhere, 0) << "pixels before the end of the line differ";
    // Every shorter run of its words that the cell shows whole, drawn in row 3.
    const QString keep3 = grid->AllCells(real, 3);
    const QStringList words = longer.split(u' ');
    int compared = 0;
    for (qsizetype from = 0; from < words.size(); ++from)
        for (qsizetype n = 1; from + n <= words.size(); ++n) {
            const QString run = words.mid(from, n).join(u' ');
            if (run == longer)
                continue;
            grid->SetAllCells(real, 3, run);
            const TRect r = grid->CellRect(col, 3);
            const std::vector<TDrawnText> drawn = grid->PaintedCellText(col, 3, r.Width(), r.Height());
            if (drawn.empty() || !drawn.back().Whole())
                continue;
            ++compared;
            const QImage image = cell_on_screen(3);
            if (run == shorter) {
                // The comparison sees alike what is alike.
                EXPECT_EQ(Differing_Pixels(typedShorter, image), 0) << "Drucker Ost typed and drawn differ";
            }
            EXPECT_GT(Differing_Pixels(typedLonger, image), 0) << longer.toStdString() << " looks like " << run.toStdString();
        }
    EXPECT_GE(compared, 4);
    grid->SetAllCells(real, 3, keep3);
    form->Hide();
    QCoreApplication::processEvents();
}

// A glyph cut at the cell's edge can leave another glyph: typed into
// edition 1003's template editor, "Durchfluss m3/h Vorlauf Sued" showed in
// its Description column exactly as the next row's "Durchfluss n" (the cut
// left an "n" of the "m"). On the screen the cell shows an ellipsis at its
// end, and looks like none of its starts whose last letter is turned into
// the glyph a cut leaves of it (m: n, w: v, E: F, z: :), drawn whole in the
// same column.
TEST(DisplayCutText, ACutGlyphNeverReadsAsAnotherOnTheScreen)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    TDisplayWorld world(1003);
    TCustomForm *form = Make_Program_Window("Template_Editor");
    ASSERT_NE(form, nullptr);
    std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
    std::vector<TLoomStringGrid *> grids;
    Collect_Grids(form, grids);
    TLoomStringGrid *grid = nullptr;
    int col = -1;
    for (TLoomStringGrid *g : grids)
        for (int d = 0; d < g->ColCount() && !grid; ++d)
            if (g->Cells(g->RealColIndex(d), 0) == QLatin1String("Description")) {
                grid = g;
                col = d;
            }
    ASSERT_NE(grid, nullptr) << "no Description column";
    const int real = grid->RealColIndex(col);
    const QString typed = QStringLiteral("Durchfluss m3/h Vorlauf Sued"), other = QStringLiteral("Durchfluss n");
    ASSERT_TRUE(Show_With_Grid(form, grid));
    grid->SetLeftCol(std::max(grid->FixedCols(), std::min(col, grid->ColCount() - 1)));
    QCoreApplication::processEvents();
    ASSERT_LE(grid->CellRect(col, 1).Right, grid->ClientWidth()) << "the column is out of sight";
    ASSERT_GT(grid->CellRect(col, 1).Width(), 0) << "the column is out of sight";
    TRoad road;
    road.When(QStringLiteral("the table with the keyboard"), [grid] { return grid->Handle()->isVisible(); })
        .Do([&] { Type_Into_Cell(grid, col, 1, typed); })
        .When(QStringLiteral("row 1 typed"), [&] { return grid->AllCells(real, 1) == typed; })
        .Do([&] { Type_Into_Cell(grid, col, 2, other); })
        .When(QStringLiteral("row 2 typed"), [&] { return grid->AllCells(real, 2) == other; })
        .Do([&] { Click_At(Cell_Centre_On_Screen(grid, col, 5)); })
        .When(QStringLiteral("another row current"), [grid] { return grid->Row() == 5; })
        .Do([] {});
    road.Start();
    ASSERT_TRUE(road.Run_To_End()) << "stopped at: " << road.Waiting_For().toStdString() << ", row 1 holds \""
                                   << grid->AllCells(real, 1).toStdString() << "\"";
    const auto cell_on_screen = [&](int row) {
        grid->Repaint();
        QCoreApplication::processEvents();
        const TRect r = grid->CellRect(col, row);
        return Grab_Screen(QRect(Client_On_Screen(grid, r.Left, r.Top), QSize(r.Width(), r.Height())));
    };
    const QImage typedCell = cell_on_screen(1);
    const QImage otherCell = cell_on_screen(2);
    if (const QString keep = qEnvironmentVariable("LW_DISPLAY_SAVE"); !keep.isEmpty()) {
        typedCell.save(QDir(keep).filePath(QStringLiteral("cut-glyph-typed.png")));
        otherCell.save(QDir(keep).filePath(QStringLiteral("cut-glyph-other.png")));
    }
    const TRect r1 = grid->CellRect(col, 1);
    const std::vector<TDrawnText> painted = grid->PaintedCellText(col, 1, r1.Width(), r1.Height());
    ASSERT_FALSE(painted.empty());
    ASSERT_EQ(painted.back().Text, typed);
    ASSERT_FALSE(painted.back().Whole()) << "the column shows the text whole: nothing to see here";
    EXPECT_TRUE(painted.back().DrawnText().endsWith(QStringLiteral("..."))) << painted.back().DrawnText().toStdString();
    EXPECT_GT(Differing_Pixels(typedCell, otherCell), 0) << typed.toStdString() << " looks like " << other.toStdString();
    // Every start of it with its last letter turned, drawn whole in row 3.
    const std::pair<QChar, QChar> leftOf[] = {{u'm', u'n'}, {u'w', u'v'}, {u'E', u'F'}, {u'z', u':'}, {u'W', u'V'}};
    const QString keep3 = grid->AllCells(real, 3);
    int compared = 0;
    for (qsizetype k = 1; k <= typed.size(); ++k)
        for (const auto &[glyph, left] : leftOf) {
            if (typed.at(k - 1) != glyph)
                continue;
            const QString lookalike = typed.left(k - 1) + left;
            grid->SetAllCells(real, 3, lookalike);
            const TRect r = grid->CellRect(col, 3);
            const std::vector<TDrawnText> drawn = grid->PaintedCellText(col, 3, r.Width(), r.Height());
            if (drawn.empty() || !drawn.back().Whole())
                continue;
            ++compared;
            EXPECT_GT(Differing_Pixels(typedCell, cell_on_screen(3)), 0)
                << typed.toStdString() << " looks like " << lookalike.toStdString();
        }
    EXPECT_GE(compared, 1);
    grid->SetAllCells(real, 3, keep3);
    form->Hide();
    QCoreApplication::processEvents();
}

} // namespace
