// No text of a window is cut short by its room at the default font: every
// window of every edition is laid out as the program shows it and each text
// is measured with the font its control paints with. The checker itself is
// seen to find each kind of cut on a small window first.

#include "support/cut_texts.h"
#include "support/program_windows.h"
#include "support/real_display.h"

#include "app/editions.h"
#include "app/project/pargen_values.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "platform/gfx/canvas.h"
#include "platform/gfx/drawn_text.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

void Settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// ---- the checker on a small window ---------------------------------------------------------

struct TPlanted
{
    const char *What;
    void (*Plant)(TForm *form);
    const char *Control; // the control named as cut; nullptr: nothing is cut
    const char *Also = nullptr; // a second part of it named as cut
};

TLabel *Label(TForm *form, const char *name, int left, int top, const char *text)
{
    auto *label = new TLabel(form);
    label->SetName(QLatin1String(name));
    label->SetParent(form);
    label->SetLeft(left);
    label->SetTop(top);
    label->SetCaption(QLatin1String(text));
    return label;
}

// A wrapping grid whose header "Object Type" stands on two lines in its
// column, the header row `spare` pixels taller than the two lines and the
// cell's own margins need (the text routine leaves out a last line that is
// only partly inside the text's rectangle).
void Two_Line_Header(TForm *f, int spare)
{
    auto *g = new TLoomStringGrid(f);
    g->SetName(QStringLiteral("SG_Objects"));
    g->SetParent(f);
    g->SetBounds(16, 90, 250, 100);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetWordWrap(true);
    g->SetCells(1, 0, QStringLiteral("Object Type"));
    const QFontMetrics fm(g->FixedFont()->ToQFont());
    g->SetColWidths(1, fm.horizontalAdvance(QStringLiteral("Object")) + 12);
    // The cell's margins: what a tall cell keeps around its text's rectangle.
    const int tall = 200;
    const std::vector<TDrawnText> drawn = g->PaintedCellText(1, 0, g->ColWidths(1), tall);
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].Lines.size(), 2u) << drawn[0].DrawnText().toStdString();
    g->SetRowHeights(0, 2 * drawn[0].LineHeight + tall - drawn[0].Rect.Height() + spare);
}

// An editable table whose column 1 picks from a list in a combo editor.
TLoomColumnGrid *Pick_List_Column(TForm *f, int width, bool listToWidestItem)
{
    auto *g = new TLoomColumnGrid(f);
    g->SetName(QStringLiteral("SG_Picks"));
    g->SetParent(f);
    g->SetBounds(16, 90, 284, 100);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetOptions(g->Options() + goEditing);
    TGridColumnItem *item = g->Columns()->Items(1);
    item->SetEditor(edComboList);
    item->ComboItems()->Add(QStringLiteral("On Data Change"));
    item->ComboItems()->Add(QStringLiteral("On Timer"));
    g->SetColWidths(1, width);
    g->Navigation()->SetAutoComboDropSize(listToWidestItem);
    return g;
}

// A table whose cells are painted by a text routine that breaks a word too
// wide for its line where it stops fitting, and leaves out a last line the
// cell has no full room for: "Description" shows as "Descripti" over "on",
// and the widest Poll Time as "1000000" alone.
class TWord_Breaking_Grid : public TLoomColumnGrid
{
public:
    using TLoomColumnGrid::TLoomColumnGrid;
    void PaintCellContent(TCanvas *ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState) override
    {
        const TRect text(ARect.Left + 2, ARect.Top + 2, ARect.Right - 2, ARect.Bottom - 2);
        ACanvas->DrawText(Cells(RealColIndex(ACol), ARow), text, DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX);
    }
};

void Word_Breaking_Table(TForm *f)
{
    auto *g = new TWord_Breaking_Grid(f);
    g->SetName(QStringLiteral("SG_Broken"));
    g->SetParent(f);
    g->SetBounds(16, 90, 250, 100);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->Columns()->Items(1)->SetName(QStringLiteral("PollTime"));
    g->SetCells(1, 0, QStringLiteral("Description"));
    const QFontMetrics fm(g->Font()->ToQFont());
    g->SetColWidths(1, fm.horizontalAdvance(QStringLiteral("10000")) + 4);
    g->SetRowHeights(0, 3 * fm.height());
}

// A grid whose three columns together are wider than it.
void Too_Wide_Columns(TForm *f)
{
    auto *g = new TLoomStringGrid(f);
    g->SetName(QStringLiteral("SG_Wide"));
    g->SetParent(f);
    g->SetBounds(16, 90, 250, 100);
    g->SetColCount(3);
    g->SetRowCount(3);
    g->SetColWidths(2, 150);
}

const TPlanted Planted[] = {
    {"a label with room and an edit beside it",
     [](TForm *f) {
         Label(f, "L_Name", 16, 19, "Name");
         auto *e = new TEdit(f);
         e->SetName(QStringLiteral("E_Name"));
         e->SetParent(f);
         e->SetBounds(120, 16, 100, 21);
     },
     nullptr},
    {"a label the edit beside it covers",
     [](TForm *f) {
         Label(f, "L_Level", 16, 19, "Security Level");
         auto *e = new TEdit(f);
         e->SetName(QStringLiteral("E_Level"));
         e->SetParent(f);
         e->SetBounds(50, 16, 100, 21);
     },
     "L_Level"},
    {"a label of fixed size narrower than its text",
     [](TForm *f) {
         TLabel *l = Label(f, "L_Fixed", 16, 19, "Description");
         l->SetAutoSize(false);
         l->SetWidth(30);
     },
     "L_Fixed"},
    {"a label past the window's right edge",
     [](TForm *f) { Label(f, "L_Edge", 280, 19, "Authority Mode"); }, "L_Edge"},
    {"a check box narrower than its text",
     [](TForm *f) {
         auto *b = new TCheckBox(f);
         b->SetName(QStringLiteral("CB_OnChange"));
         b->SetParent(f);
         b->SetBounds(16, 40, 40, 17);
         b->SetCaption(QStringLiteral("OnChange"));
     },
     "CB_OnChange"},
    {"a button narrower than its caption",
     [](TForm *f) {
         auto *b = new TPbButton(f);
         b->SetName(QStringLiteral("Btn_Apply"));
         b->SetParent(f);
         b->SetBounds(16, 60, 30, 25);
         b->SetCaption(QStringLiteral("Apply"));
     },
     "Btn_Apply"},
    {"a column header wider than its column",
     [](TForm *f) {
         auto *g = new TLoomStringGrid(f);
         g->SetName(QStringLiteral("SG_Objects"));
         g->SetParent(f);
         g->SetBounds(16, 90, 250, 80);
         g->SetColCount(3);
         g->SetRowCount(3);
         g->SetColWidths(1, 40);
         g->SetCells(1, 0, QStringLiteral("Object Type"));
     },
     "SG_Objects column 1 row 0"},
    {"a header on two lines whose row holds both",
     [](TForm *f) { Two_Line_Header(f, 0); }, nullptr},
    {"a header on two lines whose row is a pixel short of the second",
     [](TForm *f) { Two_Line_Header(f, -1); }, "SG_Objects column 1 row 0"},
    {"a pick list whose longest item the cell's combo editor shows whole",
     [](TForm *f) { Pick_List_Column(f, 150, false); }, nullptr},
    {"a pick list whose longest item the cell's combo editor cuts in its field, its list sized to it",
     [](TForm *f) { Pick_List_Column(f, 80, true); }, "SG_Picks column 1 field"},
    {"a pick list whose longest item the cell's combo editor cuts in its field and its list",
     [](TForm *f) { Pick_List_Column(f, 80, false); }, "SG_Picks column 1 field", "SG_Picks column 1 list"},
    {"a pick list cut in its field with no room beside the columns to grow into, its list sized to it",
     [](TForm *f) {
         TLoomColumnGrid *g = Pick_List_Column(f, 80, true);
         g->SetColWidths(2, g->ClientWidth() - g->ColWidths(0) - g->ColWidths(1));
     },
     nullptr},
    {"a grid whose columns are wider than the grid", Too_Wide_Columns, "SG_Wide columns"},
    {"a header word and the widest number broken across lines by the cells' paint", Word_Breaking_Table,
     "SG_Broken column 1 row 0", "SG_Broken column 1 row 1"},
};

TEST(CutTextCheck, FindsEachKindOfCutAndPassesARoomyLayout)
{
    for (const TPlanted &p : Planted) {
        SCOPED_TRACE(p.What);
        auto form = std::unique_ptr<TForm>(CreateNewForm<TForm>(nullptr));
        form->SetClientWidth(300);
        form->SetClientHeight(200);
        p.Plant(form.get());
        form->Show();
        Settle();
        const std::vector<TCutText> cuts = Cut_Texts(form.get());
        if (!p.Control) {
            EXPECT_TRUE(cuts.empty()) << Describe(cuts).toStdString();
            continue;
        }
        ASSERT_EQ(cuts.size(), p.Also ? 2u : 1u) << Describe(cuts).toStdString();
        EXPECT_EQ(cuts[0].Control, QLatin1String(p.Control)) << Describe(cuts).toStdString();
        if (p.Also) {
            EXPECT_EQ(cuts[1].Control, QLatin1String(p.Also)) << Describe(cuts).toStdString();
        }
    }
}

// ---- every window of every edition ----------------------------------------------------------

// The choices of Set Communication that open further rows: SNMP version 3
// with authentication and privacy, the wired M-Bus line beside the wireless
// one, and BACnet MS/TP.
void Write_ParGen(int type, bool v3, int bacnetType)
{
    TParGen_Values v;
    v.CB_BACnet_Type = bacnetType;
    if (v3) {
        v.CB_PROFI_SNMP_Ver3 = true;
        v.CB_PROFI_SNMP_Secure_Lev = 2;
        v.CB_SD_Wire_Present_MBus = 1;
    }
    v.Save_ParGen(ParGen_File, type);
}

struct TWindowState
{
    const char *Name;
    bool V3;
    int BACnet_Type;
};

std::vector<TWindowState> States_Of(const QString &window)
{
    if (window == QLatin1String("Set_Communication"))
        return {{"as made", false, 0}, {"every row open", true, 0}, {"BACnet MS/TP", true, 1}};
    return {{"as made", false, -1}};
}

// Grids whose columns, at the widths the window makes them with, are already
// wider than the width they show them in (with the vertical bar their rows
// bring): they scroll sideways as made, by the pixels noted (the column fit
// only grows columns). Their pick lists then grow as they need (1268 and 1675
// pixels shown), since the grid scrolls anyway; scrolled to its end, the last
// column shows whole. No column fit may push any other grid past its width.
struct TMade_Wide
{
    const char *Window;
    const char *Grid;
};

const TMade_Wide Made_Wide[] = {
    {"KNX_Access", "ACG_KNX_in_Write"},  // 1249 of 1232 pixels
    {"SNMP_Manager_Access", "ACG_SNMP"}, // 1666 of 1212
};

QStringList Made_Wide_In(const char *window)
{
    QStringList grids;
    for (const TMade_Wide &m : Made_Wide)
        if (QLatin1String(m.Window) == QLatin1String(window))
            grids << QLatin1String(m.Grid);
    return grids;
}

class CutTexts : public ::testing::TestWithParam<int>
{
};

TEST_P(CutTexts, EveryWindowShowsItsTextsWhole)
{
    const int type = GetParam();
    for (const program_windows::TProgramWindow &w : program_windows::All()) {
        for (const TWindowState &state : States_Of(QLatin1String(w.Name))) {
            SCOPED_TRACE(std::string(w.Name) + ", " + state.Name);
            display::TDisplayWorld world(type);
            if (state.BACnet_Type >= 0)
                Write_ParGen(type, state.V3, state.BACnet_Type);
            TCustomForm *form = w.Make();
            ASSERT_NE(form, nullptr);
            std::unique_ptr<TCustomForm> owned(form->Owner() ? nullptr : form);
            form->Show();
            Settle();
            const std::vector<TCutText> cuts = Cut_Texts(form, Made_Wide_In(w.Name));
            EXPECT_TRUE(cuts.empty()) << w.Name << " (" << state.Name << ") in edition " << type << ":\n"
                                      << Describe(cuts).toStdString();
            form->Hide();
            Settle();
        }
    }
}

std::vector<int> Every_Edition()
{
    std::vector<int> types;
    for (const TEdition &e : All_Editions())
        types.push_back(e.Type);
    return types;
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, CutTexts, ::testing::ValuesIn(Every_Edition()),
                         [](const ::testing::TestParamInfo<int> &info) { return "Type" + std::to_string(info.param); });

} // namespace
