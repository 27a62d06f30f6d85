// Column headers that wrap onto two lines, on a real X display: each line
// that the cell's text routine lays a header out in must show on the screen,
// its ink as wide as the line. A line the paint leaves out (its rectangle a
// pixel short of it) leaves its part of the header empty. A table's pick
// list shows its longest item whole in the cell's combo editor.

#include "support/program_windows.h"
#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "controls/editors/lists/flat_combo.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/drawn_text.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/form.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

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

} // namespace
