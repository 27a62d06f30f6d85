// Free-text combo cells typed into with real keys and clicks through the X
// server, in grids whose cell editors are the program's own (the test
// program registers them with the program's start routine): in the table
// dialogs of three editions, a character typed on the selected cell replaces
// its text and OK saves only what was typed; in a plain table, without
// EditSelectAll the character is added at the end; a click on another cell
// asks the validation once, and a refused value keeps the cell and its
// editor.

#include "support/real_display.h"
#include "display/grid_dialog.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/cell_editors/grid_cell_editors.h"
#include "controls/grid/core/column_grid.h"
#include "controls/grid/loom_string_grid.h"
#include "tables/points/table_editor_form.h"
#include "tables/points/knx_access_form.h"
#include "tables/points/snmp_manager_form.h"
#include "tables/points/snmp_trap_form.h"

#include <QFile>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFileInfo>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace display;

namespace {

QPoint Cell_Centre(TCustomGrid *grid, int col, int row) { return Cell_Centre_On_Screen(grid, col, row); }

QByteArray Read_File(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A table file as the dialog saved it (the table tests' golden files).
QByteArray Saved_Table(const char *name)
{
    return Read_File(QFileInfo(QStringLiteral(__FILE__)).absolutePath() + QStringLiteral("/../tables/points/golden/")
                     + QLatin1String(name));
}

// One edition's table dialog with a free-text combo column.
struct TEditionTable
{
    int Edition;
    const char *Golden;                        // the file the dialog opens on
    std::function<QString()> File;             // where it saves
    std::function<TTable_Editor_Form *()> Make; // the dialog, made as the program makes it
    int Col;                                   // the combo column (display index) of row 1
    const char *Before;                        // its text in the file
    const char *Typed;
    const char *Attribute;
};

class DisplayComboCells : public ::testing::TestWithParam<TEditionTable>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

// Select the combo cell with a click, type, Enter, OK: the file holds what
// was typed, not the old text with it.
TEST_P(DisplayComboCells, TypingOnASelectedComboCellSavesOnlyWhatWasTyped)
{
    const TEditionTable &e = GetParam();
    TDisplayWorld world(e.Edition);
    {
        QFile f(e.File());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QByteArray table = Saved_Table(e.Golden);
        ASSERT_FALSE(table.isEmpty());
        f.write(table);
    }
    TTable_Editor_Form *form = e.Make();
    TLoomColumnGrid *grid = form->Grid(0);
    ASSERT_NE(grid, nullptr);
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    const QString typed = QLatin1String(e.Typed);
    auto comboOpen = [grid] {
        TComboBox *c = CellEditorsOf(*grid).ComboIfMade();
        return c && c->Visible();
    };
    TRoad road;
    road.When(QStringLiteral("the dialog on screen"), [form] { return Exposed(form->Handle()); })
        .When(QStringLiteral("the cell loaded"), [grid, e] { return grid->Cells(e.Col, 1) == QLatin1String(e.Before); })
        // The neighbour first: a click on the current cell would open its editor.
        .Do([grid, e] { Click_At(Cell_Centre(grid, e.Col + 1, 1)); })
        .When(QStringLiteral("the neighbour current"), [grid, e] { return grid->Col() == e.Col + 1 && grid->Row() == 1; })
        .Do([grid, e] { Click_At(Cell_Centre(grid, e.Col, 1)); })
        .When(QStringLiteral("the combo cell selected"),
              [grid, e, comboOpen] { return grid->Col() == e.Col && grid->Row() == 1 && !comboOpen(); })
        .Do([typed] { Type_Text(typed); })
        .When(QStringLiteral("the typed text in the combo"),
              [grid, typed, comboOpen] { return comboOpen() && CellEditorsOf(*grid).Combo()->Text().endsWith(typed); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the combo closed"), [comboOpen] { return !comboOpen(); })
        .Do([form] { Click(form->Btn_OK); })
        .When(QStringLiteral("the dialog closed by OK"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                        << grid->Cells(e.Col, 1).toStdString() << " boxes "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    const QByteArray saved = Read_File(e.File());
    const QByteArray wanted = QByteArray(e.Attribute) + "=\"" + e.Typed + "\"";
    EXPECT_TRUE(saved.contains(wanted)) << saved.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Editions, DisplayComboCells,
    ::testing::Values(
        TEditionTable{converter::KNX, "KNX_SetAccess.xml", [] { return KNX_SetAccess_File; },
                      [] {
                          FKNXAccess.Create();
                          return static_cast<TTable_Editor_Form *>(FKNXAccess);
                      }, 4, "Write", "64",
                      "APCI"},
        TEditionTable{converter::SNMP_Agent, "SNMP_Trap.xml", [] { return SNMP_Trap_File; },
                      [] {
                          FSNMP_Trap_Access.Create();
                          return static_cast<TTable_Editor_Form *>(FSNMP_Trap_Access);
                      }, 2, "Ravine",
                      "ab", "Community_Name"},
        TEditionTable{converter::SNMP_Manager, "SNMP_Manager.xml", [] { return SNMP_Manager_File; },
                      [] {
                          FSNMPManagerAccess.Create();
                          return static_cast<TTable_Editor_Form *>(FSNMPManagerAccess);
                      }, 4, "Ravine",
                      "xy", "Community_String"}),
    [](const ::testing::TestParamInfo<TEditionTable> &info) { return "Edition" + std::to_string(info.param.Edition); });

class DisplayComboGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
        D = Make_Grid_Dialog(edComboEdit, edNormal);
        D.Grid->AddComboString(QStringLiteral("Read"));
        D.Grid->AddComboString(QStringLiteral("Write"));
        D.Grid->SetCells(1, 1, QStringLiteral("public"));
        D.Grid->OnCellValidate = [this](TObject *, int c, int r, QString &v, bool &valid) {
            Validations.push_back(QStringLiteral("%1,%2,%3").arg(c).arg(r).arg(v));
            valid = !Refuse;
        };
    }
    void TearDown() override { delete D.Form; }
    bool ComboOpen() const
    {
        TComboBox *c = CellEditorsOf(*D.Grid).ComboIfMade();
        return c && c->Visible();
    }
    // The road shown in the dialog's modal loop; false when it stopped short.
    bool Run(TRoad &road)
    {
        const TModalResult r = Run_Modal(road, D.Form, 30000);
        EXPECT_TRUE(road.Done()) << "stopped at: " << road.Waiting_For().toStdString() << " cell "
                                 << D.Grid->Cells(1, 1).toStdString();
        return r == mrOk;
    }
    // The combo cell (1,1) chosen with a click, coming from its neighbour.
    TRoad &Select_Combo_Cell(TRoad &road)
    {
        return road.When(QStringLiteral("the dialog on screen"), [this] { return Exposed(D.Form->Handle()); })
            .Do([this] { Click_At(Cell_Centre(D.Grid, 2, 1)); })
            .When(QStringLiteral("the neighbour current"), [this] { return D.Grid->Col() == 2 && D.Grid->Row() == 1; })
            .Do([this] { Click_At(Cell_Centre(D.Grid, 1, 1)); })
            .When(QStringLiteral("the combo cell current"),
                  [this] { return D.Grid->Col() == 1 && D.Grid->Row() == 1 && !ComboOpen(); });
    }

    TDisplayWorld World;
    TGridDialog D;
    std::vector<QString> Validations;
    bool Refuse = false;
};

// Without EditSelectAll the typed characters go after the cell's text.
TEST_F(DisplayComboGrid, WithoutEditSelectAllTypedTextIsAddedToTheCell)
{
    D.Grid->Navigation()->SetEditSelectAll(false);
    TRoad road;
    Select_Combo_Cell(road)
        .Do([] { Type_Text(QStringLiteral("ab")); })
        .When(QStringLiteral("the typed text in the combo"),
              [this] { return ComboOpen() && CellEditorsOf(*D.Grid).Combo()->Text() == QLatin1String("publicab"); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the combo closed"), [this] { return !ComboOpen(); })
        .Do([this] { D.Form->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(D.Grid->Cells(1, 1), QStringLiteral("publicab"));
}

// Alt+Down, Down, Enter: the item below is stored and the edit ends.
TEST_F(DisplayComboGrid, EnterInTheOpenListStoresThePickAndEndsTheEdit)
{
    D.Grid->SetCells(1, 1, QStringLiteral("Read"));
    TRoad road;
    Select_Combo_Cell(road)
        .Do([] { Key(QStringLiteral("F2")); })
        .When(QStringLiteral("the combo open"), [this] { return ComboOpen(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the list dropped down"),
              [this] { return CellEditorsOf(*D.Grid).Combo()->DroppedDown() && Exposed(CellEditorsOf(*D.Grid).Combo()->Widget()->view()->window()); })
        .Do([] { Key(QStringLiteral("Down")); })
        .When(QStringLiteral("the next item current in the list"),
              [this] { return CellEditorsOf(*D.Grid).Combo()->Widget()->view()->currentIndex().row() == 1; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the edit ended"), [this] { return !ComboOpen(); })
        .Do([this] { D.Form->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(D.Grid->Cells(1, 1), QStringLiteral("Write"));
    EXPECT_EQ(Validations, (std::vector<QString>{QStringLiteral("1,1,Write")}));
}

// A click on another cell asks the validation once: refused, the cell and
// its open combo stay; accepted, the value is stored and the click moves on.
TEST_F(DisplayComboGrid, AComboLeftByAClickIsValidatedOnce)
{
    Refuse = true;
    size_t asked = 0;
    TRoad road;
    Select_Combo_Cell(road)
        .Do([] { Type_Text(QStringLiteral("ab")); })
        .When(QStringLiteral("the typed text in the combo"),
              [this] { return ComboOpen() && CellEditorsOf(*D.Grid).Combo()->Text() == QLatin1String("ab"); })
        .Do([this] { Click_At(Cell_Centre(D.Grid, 2, 3)); })
        .When(QStringLiteral("the refusal"), [this] { return !Validations.empty(); })
        .Do([this, &asked] {
            asked = Validations.size();
            EXPECT_EQ(D.Grid->Col(), 1);
            EXPECT_EQ(D.Grid->Row(), 1);
            EXPECT_TRUE(ComboOpen());
            EXPECT_TRUE(CellEditorsOf(*D.Grid).Combo()->Focused()) << "the combo keeps the keyboard";
            EXPECT_EQ(D.Grid->Cells(1, 1), QStringLiteral("public"));
            Refuse = false;
            Validations.clear();
            // Another cell than the first click's, which a second click
            // there so soon would make a double click.
            Click_At(Cell_Centre(D.Grid, 2, 4));
        })
        .When(QStringLiteral("the click moved on"), [this] { return D.Grid->Col() == 2 && D.Grid->Row() == 4; })
        .Do([this] { D.Form->SetModalResult(mrOk); });
    Run(road);
    EXPECT_EQ(asked, 1u);
    EXPECT_EQ(Validations, (std::vector<QString>{QStringLiteral("1,1,ab")}));
    EXPECT_EQ(D.Grid->Cells(1, 1), QStringLiteral("ab"));
    EXPECT_FALSE(ComboOpen());
}

} // namespace
