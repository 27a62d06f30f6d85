// The text template window: its design, its grid resize, its import and its buttons.

#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "mbus/editor/mbus_custom_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "support/program_folder.h"

#include <gtest/gtest.h>

namespace {

// Gives each test a newly created form and its own temporary folder. The form's import finds its
// text file through the shared path MBus_Custom_RV_File, so the fixture saves that path first and
// puts it back at the end; a test may then point it anywhere without affecting the next one.
class MBusCustomFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the assertion below can fail: GoogleTest still runs TearDown after a fatal
        // failure in SetUp, and TearDown writes this value back.
        FSaved = MBus_Custom_RV_File;
        // A main window first, as in the program: closing the main window would end the run.
        TForm *main = nullptr;
        Application->CreateForm(main);
        FMBus_Custom.Create();
        Form = FMBus_Custom;
        ASSERT_NE(Form, nullptr);
    }
    void TearDown() override
    {
        Application->Reset();
        MBus_Custom_RV_File = FSaved;
    }

    // Being a member, the folder object exists before SetUp and outlasts TearDown, so the shared
    // path is restored before the folder object is destroyed.
    TTempProgramFolder Folder;
    // Borrowed from FMBus_Custom; the fixture does not delete it.
    TFMBus_Custom *Form = nullptr;

private:
    QString FSaved;
};

// Three templates that should give two devices: "Empty" has only a ";;;" row, so nothing is kept
// for it. The "; v2" after the first name must not reach the description. In the HEADER row, 4
// becomes the dimension and 12 the data position, while fPosition stays 0 in spite of the 9.
const char Two_Templates[] = "Header text\n"
                             "NOME TEMPLATE = Heat Meter ; v2\n"
                             ";HEADER;9;4;12\n"
                             ";;;\n"
                             "nome template = Empty\n"
                             ";;;\n"
                             "NOME TEMPLATE = Water\n"
                             ";2;5;4;0;0;1;0A 0B;2;1;2;3;Volume;Total volume;4;1\n";

// What a click on the button runs.
void Press(TPbButton *button)
{
    // A button without a handler is a valid case, so pressing it does nothing instead of calling
    // an empty function.
    if (button->OnClick)
        button->OnClick(button);
}

} // namespace

TEST_F(MBusCustomFormTest, IsCreatedHiddenWithItsDesignTexts)
{
    EXPECT_FALSE(Form->Visible());
    EXPECT_TRUE(Form->AvailableDevices.empty());
    EXPECT_TRUE(Form->Devices_List.empty());
    const std::pair<TControl *, const char *> captions[] = {
        {Form->L_Title_Add_Template, "Add Template"}, {Form->Btn_Add_Template, "Add"},
        {Form->L_Title_List_Devices, "List of Devices"}, {Form->PbButton2, "OK"},
        {Form->PbButton3, "Cancel"},                 {Form->PbButton4, "Import Network"},
        {Form->Label2, "M-Bus Network"},             {Form->L_MBus_NumByte, "Bytes Used : 0"}};
    for (const auto &[control, text] : captions)
        EXPECT_EQ(control->Caption(), QLatin1String(text)) << control->Name().toStdString();
    // The byte counter has its caption from the design but stays hidden, so caption and visibility
    // are checked separately.
    EXPECT_FALSE(Form->L_MBus_NumByte->Visible());
    EXPECT_TRUE(Form->Label2->Visible());
    EXPECT_EQ(Form->LB->Count(), 0);
    EXPECT_EQ(Form->CB_Add_Template->Items()->Count(), 0);
}

TEST_F(MBusCustomFormTest, GridHasFiveTitledColumnsThatCannotBeEdited)
{
    TLoomColumnGrid *g = Form->ACG;
    // These three widths add up to 240, the fixed share that the resize test subtracts.
    const std::pair<const char *, int> columns[] = {{"N", 40}, {"Frame", 100}, {"Position", 100}};
    ASSERT_EQ(g->ColCount(), 5);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(g->Cells(c, 0), QLatin1String(columns[c].first));
        EXPECT_EQ(g->ColWidths(c), columns[c].second);
    }
    EXPECT_EQ(g->Cells(3, 0), QStringLiteral("Object Name"));
    EXPECT_EQ(g->Cells(4, 0), QStringLiteral("Description"));
    EXPECT_FALSE(g->Options().Contains(goEditing));
    for (int c = 0; c < 5; ++c) {
        // Starts as true so that only the grid's query can turn it false; a query that left it
        // untouched would fail the test.
        bool canEdit = true;
        g->CanEditCellQuery(c, 1, canEdit);
        EXPECT_FALSE(canEdit) << c;
    }
}

TEST_F(MBusCustomFormTest, ResizeSharesTheRoomLeftBetweenNameAndDescription)
{
    TLoomColumnGrid *g = Form->ACG;
    // The design widths 80 and 80 hold until the grid is wide enough.
    struct Case
    {
        int Width;
        bool Shares;
    };
    // The widths go up and then down again, so the last case also shows that a narrow grid after a
    // wide one does not share.
    const Case cases[] = {{300, false}, {700, true}, {450, true}, {380, false}};
    for (const Case &c : cases) {
        // Undoes the widths left by the previous case; otherwise a resize that did nothing could
        // pass or fail on old values.
        g->SetColWidths(3, 80);
        g->SetColWidths(4, 80);
        g->SetWidth(c.Width);
        const int client = g->ClientWidth();
        // The client width can be smaller than the width set, so this confirms that the case
        // really lies on the intended side of the limit: 240 fixed, plus 80 + 80 + 4, is 404.
        ASSERT_EQ(240 + 164 < client, c.Shares) << c.Width << " gives client " << client;
        // With a client width of 444, each column gets (444 - 240 - 4) / 2 = 100. At exactly 404
        // the formula gives 80, so the widths do not jump at the limit.
        const int expected = c.Shares ? (client - 240 - 4) / 2 : 80;
        EXPECT_EQ(g->ColWidths(3), expected) << c.Width;
        EXPECT_EQ(g->ColWidths(4), expected) << c.Width;
        EXPECT_EQ(g->ColWidths(0) + g->ColWidths(1) + g->ColWidths(2), 240);
    }
}

TEST_F(MBusCustomFormTest, ImportAppendsTheTemplatesOfTheTextFile)
{
    MBus_Custom_RV_File = Folder.WriteFile(QStringLiteral("M_Bus_Custom_RV.txt"), Two_Templates);
    Form->Import_Devices_Template();
    ASSERT_EQ(Form->AvailableDevices.size(), 2u);
    EXPECT_EQ(Form->AvailableDevices[0].fDescription, QStringLiteral("Heat Meter"));
    ASSERT_EQ(Form->AvailableDevices[0].MBusVars.size(), 1u);
    const TMBusVariable &head = Form->AvailableDevices[0].MBusVars[0];
    EXPECT_TRUE(head.fHeader_Frame);
    EXPECT_EQ(head.fPosition, 0);
    EXPECT_EQ(head.fDimension, 4);
    EXPECT_EQ(head.fPosition_Data, 12);
    EXPECT_EQ(Form->AvailableDevices[1].fDescription, QStringLiteral("Water"));
    ASSERT_EQ(Form->AvailableDevices[1].MBusVars.size(), 1u);   // the final line break adds none
    const TMBusVariable &water = Form->AvailableDevices[1].MBusVars[0];
    EXPECT_EQ(water.fFrame, 2);
    EXPECT_EQ(water.fFrame_Write, QStringLiteral("0A 0B"));
    EXPECT_EQ(water.fObject_Name, QStringLiteral("Volume"));
    EXPECT_EQ(water.fPost_Ope, 1);

    // A second import appends; a missing or unset file adds nothing.
    Form->Import_Devices_Template();
    // Two plus two: the list is neither cleared nor checked for names it already holds.
    EXPECT_EQ(Form->AvailableDevices.size(), 4u);
    for (const QString &path : {Folder.FilePath(QStringLiteral("none.txt")), QString()}) {
        MBus_Custom_RV_File = path;
        Form->Import_Devices_Template();
        EXPECT_EQ(Form->AvailableDevices.size(), 4u);
    }
    // Importing fills only the list of available templates; the network's own device list is left
    // alone.
    EXPECT_TRUE(Form->Devices_List.empty());
}

TEST_F(MBusCustomFormTest, OnlyCancelActsAndItClosesTheWindow)
{
    MBus_Custom_RV_File = Folder.WriteFile(QStringLiteral("M_Bus_Custom_RV.txt"), Two_Templates);
    // Templates are loaded first so that the Add button has something it could add; with empty
    // lists, its doing nothing would prove little.
    Form->Import_Devices_Template();
    Form->Show();
    ASSERT_TRUE(Form->Visible());
    for (TPbButton *inert : {Form->Btn_Add_Template, Form->PbButton2, Form->PbButton4}) {
        Press(inert);
        EXPECT_TRUE(Form->Visible()) << inert->Name().toStdString();
        EXPECT_EQ(Form->AvailableDevices.size(), 2u);
        EXPECT_TRUE(Form->Devices_List.empty());
        EXPECT_EQ(Form->LB->Count(), 0);
    }
    Press(Form->PbButton3);
    EXPECT_FALSE(Form->Visible());
    // The fixture's main window is still there, so closing this one must not end the application.
    EXPECT_FALSE(Application->Terminated());
}
