// Where the keyboard is when a step's dialog opens: a table dialog in its
// table, on the first cell the user can edit; Set Communication on its first
// field. Never on a button (Enter would press it), also when the last
// showing ended on one.

#include "launcher_fixture.h"

#include "app/converter_types.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/loom_string_grid.h"
#include "mbus/editor/template_form.h"
#include "params/pargen_form.h"
#include "platform/ui/stdctrls.h"

namespace {

// The first column of the first data row that takes typed text (an editable
// cell without a check box), as the grid itself answers for each cell; -1
// when none does.
int First_Text_Col(TLoomStringGrid *grid)
{
    const int row = grid->FixedRows();
    for (int c = grid->FixedCols(); c < grid->ColCount(); ++c)
        if (grid->ColWidths(c) > 0 && grid->IsEditable(c, row) && !grid->HasCheckBox(c, row))
            return c;
    return -1;
}

// Where the dialog's keyboard is, checked against the rule; then the showing
// ends with the keyboard on a button, as a click on Cancel leaves it.
void Expect_In_Its_Table(TCustomForm *form)
{
    TWinControl *active = form->ActiveControl();
    ASSERT_NE(active, nullptr);
    EXPECT_EQ(dynamic_cast<TPbButton *>(active), nullptr) << active->Name().toStdString();
    if (auto *grid = dynamic_cast<TLoomStringGrid *>(active); grid && grid->RowCount() <= grid->FixedRows()) {
        // A table that is its header alone (the offsets of a network without
        // slaves) has no cell to type into: the keyboard waits in it, on no
        // cell that takes text.
        EXPECT_FALSE(grid->IsEditable(grid->Col(), grid->Row()));
    } else if (grid) {
        EXPECT_EQ(grid->Row(), grid->FixedRows());
        EXPECT_EQ(grid->Col(), First_Text_Col(grid));
        EXPECT_TRUE(grid->IsEditable(grid->Col(), grid->Row()));
        EXPECT_FALSE(grid->HasCheckBox(grid->Col(), grid->Row()));
        EXPECT_EQ(grid->LeftCol(), grid->FixedCols());
        EXPECT_EQ(grid->TopRow(), grid->FixedRows());
    } else {
        // The byte map dialogs have no grid: the first byte's field, or the
        // frame list when there is no frame to type for.
        EXPECT_TRUE(dynamic_cast<TEdit *>(active) || dynamic_cast<TListBox *>(active))
            << active->Name().toStdString();
    }
    for (int i = 0; i < form->ComponentCount(); ++i)
        if (auto *button = dynamic_cast<TPbButton *>(form->Components(i)); button && button->CanFocus()) {
            form->SetActiveControl(button);
            break;
        }
}

} // namespace

class FirstFocus : public LauncherTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(FirstFocus, EveryTableDialogOpensInItsTableOnTheFirstEditableCell)
{
    Open_Project_Of(GetParam());
    for (int i = 0; i < Main->ComponentCount(); ++i) {
        auto *button = dynamic_cast<TPbButton *>(Main->Components(i));
        if (!button || !button->Visible() || !button->Enabled())
            continue;
        TForm *dialog = Main->Table_Dialog_Of(button);
        if (!dialog)
            continue;
        SCOPED_TRACE(button->Name().toStdString());
        for (int showing = 1; showing <= 2; ++showing) {
            SCOPED_TRACE(showing);
            Modal.Windows.clear();
            Modal.Scripts.push_back([dialog](QWidget *) { Expect_In_Its_Table(dialog); });
            Press(button);
            EXPECT_TRUE(Shown_Only(dialog));
        }
    }
    // The template editor of the template editions, opened from the M-Bus step.
    if (GetParam() >= converter::MBus_BACnet_IP && GetParam() <= converter::MBus_Modbus_TCP) {
        for (int showing = 1; showing <= 2; ++showing) {
            Modal.Scripts.push_back([](QWidget *) { Expect_In_Its_Table(FTemplate_Creation); });
            FTemplate_Creation->ShowModal();
        }
    }
    EXPECT_TRUE(Boxes.Calls.empty());
}

// Set Communication: the first field of the topmost section, not the
// section's fold button, which Enter would press and fold the section away.
TEST_P(FirstFocus, SetCommunicationOpensOnItsFirstField)
{
    Open_Project_Of(GetParam());
    // The topmost field of the topmost section by edition: the BACnet type
    // where it shows (fixed, so disabled, for 20: then the BACnet section's
    // first address octet), the BACnet section's first octet for 10 and 1001,
    // the first address octet of the PROFINET section for 1002 and of the
    // Modbus TCP slave section for 1003.
    QString expected = QStringLiteral("CB_BACnet_Type");
    switch (GetParam()) {
    case converter::MBus_RV:
    case converter::DeviceNet_Master:
    case converter::MBus_BACnet_IP: expected = QStringLiteral("E_IP1"); break;
    case converter::MBus_PROFINET: expected = QStringLiteral("E_PROFINET_IP1"); break;
    case converter::MBus_Modbus_TCP: expected = QStringLiteral("E_Modbus_TCP_Slave_IP1"); break;
    default: break;
    }
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        Modal.Scripts.push_back([&expected](QWidget *) {
            TWinControl *active = FParGen->ActiveControl();
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->Name(), expected);
            FParGen->SetActiveControl(FParGen->Btn_Cancel);
        });
        Press(Main->Btn_Prm_Gen);
    }
    // A folded topmost section: the keyboard starts in the next one.
    if (GetParam() == converter::Modbus_RTU_Master) {
        Modal.Scripts.push_back([](QWidget *) {
            FParGen->Btn_GB_Collapse(FParGen->Fold_Button(TParGen_Box::BACnet_Type));
            FParGen->SetModalResult(mrCancel);
        });
        Press(Main->Btn_Prm_Gen);
        Modal.Scripts.push_back([](QWidget *) {
            TWinControl *active = FParGen->ActiveControl();
            ASSERT_NE(active, nullptr);
            EXPECT_EQ(active->Parent(), FParGen->Box(TParGen_Box::BACnet));
            EXPECT_EQ(dynamic_cast<TPbButton *>(active), nullptr) << active->Name().toStdString();
        });
        Press(Main->Btn_Prm_Gen);
    }
}

INSTANTIATE_TEST_SUITE_P(Editions, FirstFocus,
                         ::testing::Values(0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                           1001, 1002, 1003, 2016));
