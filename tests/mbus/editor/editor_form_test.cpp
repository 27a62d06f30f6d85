// The network editor driven through its controls, with scripted message boxes
// and modal loops; the files it writes are checked.

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/texts/lang_table.h"
#include "controls/button/pbbutton.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "mbus/editor/mbus_network.h"
#include "mbus/editor/meter_bus_form.h"
#include "mbus/editor/new_id_node_form.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/menus.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"
#include "platform/ui/ui_test_util.h"
#include "platform/xml/xml_document.h"
#include "support/fake_services.h"
#include "support/program_folder.h"
#include "support/write_fault.h"

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

class MeterBusFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FSavedType = Converter_Type;
        FSavedFile = MBus_File;
        Set_Default_Texts();
        MBus_File = Folder.FilePath(QStringLiteral("M_Bus.xml"));
    }
    void TearDown() override
    {
        Application->Reset();
        Converter_Type = FSavedType;
        MBus_File = FSavedFile;
    }

    // The editor (and the address dialog) as the program creates them, for a converter type.
    TFMeter_Bus *Create(int type)
    {
        Converter_Type = type;
        FMeter_Bus.Create();
        FNewIDNode.Create();
        return FMeter_Bus;
    }

    // Shows the editor modally; `script` runs while it is open.
    TModalResult Show(const std::function<void(TFMeter_Bus *)> &script = {})
    {
        Modal.Scripts.push_back([script](QWidget *window) {
            QApplication::setActiveWindow(window);
            if (script)
                script(FMeter_Bus);
        });
        return FMeter_Bus->ShowModal();
    }

    static TTreeNode *Node_Item(TFMeter_Bus *f, int i) { return f->NODE_ORIG->Item(i); }
    static void Select(TFMeter_Bus *f, TTreeNode *item) { f->TW->SetSelected(item); }

    // Fills the Nodes page for a wired node with a primary address and adds it.
    static void Add_Wired(TFMeter_Bus *f, const QString &address, const QString &desc, bool secondary = false)
    {
        f->CB_Enable_Node->SetChecked(true);
        f->E_New_Node_Desc->SetText(desc);
        (secondary ? f->RB_ID_Secondary : f->RB_ID_Primary)->SetChecked(true);
        (secondary ? f->E_New_Node_ID_Sec : f->E_New_Node_ID_Pri)->SetText(address);
        (secondary ? f->E_New_Node_ID_Pri : f->E_New_Node_ID_Sec)->SetText(QStringLiteral("1"));
        f->btn_Add_NodeClick(f->btn_Add_Node);
    }

    std::vector<QString> Errors() const
    {
        std::vector<QString> texts;
        for (const auto &call : Boxes.Calls)
            if (call.Icon == TMsgIcon::Error)
                texts.push_back(call.Text);
        return texts;
    }

    TTempProgramFolder Folder;
    TScopedMessageBoxes Boxes;
    TScopedModalRunner Modal;
    TScopedFileDialogs Dialogs;

private:
    int FSavedType = 0;
    QString FSavedFile;
};

} // namespace

TEST_F(MeterBusFormTest, NoFileGivesOnlyTheRootAndOkWritesRootAndComment)
{
    TFMeter_Bus *f = Create(converter::MBus);
    const TModalResult result = Show([](TFMeter_Bus *f) {
        EXPECT_EQ(f->TW->Items()->Count(), 1);
        EXPECT_EQ(f->NODE_ORIG->Text(), QStringLiteral("M-Bus Network"));
        EXPECT_EQ(f->btn_Add_Node->Caption(), QStringLiteral("ADD NODE"));
        EXPECT_EQ(f->btn_Add_Var->Caption(), QStringLiteral("ADD VARIABLE"));
        EXPECT_EQ(f->PageControl1->Tabs(), QStringList({QStringLiteral("Nodes   "), QStringLiteral("Variables   ")}));
        f->PbButton2Click(f->PbButton2);
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(Folder.ReadText(QStringLiteral("M_Bus.xml")),
              QStringLiteral("<M-Bus_Network />\n<!--SW_VERSION = 1.608-->\n"));
    EXPECT_TRUE(Boxes.Calls.empty());
    (void)f;
}

TEST_F(MeterBusFormTest, AddNodesAndVariablesThenSave)
{
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("5"), QStringLiteral("Boiler"));
        Add_Wired(f, QStringLiteral("12345678"), QStringLiteral("Meter"), true);
        ASSERT_EQ(f->Nodi_List.size(), 2u);
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("ID 5 - Boiler"));
        EXPECT_EQ(Node_Item(f, 1)->Text(), QStringLiteral("ID 12345678 - Meter"));
        // A wired node with primary 5 while another node has secondary 5 is refused with 340.
        Add_Wired(f, QStringLiteral("9"), QStringLiteral("X"), true);
        Add_Wired(f, QStringLiteral("9"), QStringLiteral("Y"));
        EXPECT_EQ(f->Nodi_List.size(), 3u);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], Lang_Text(340));

        // A variable under the first node.
        Select(f, Node_Item(f, 0));
        EXPECT_EQ(f->IND_NODO, 0);
        EXPECT_EQ(f->btn_Add_Node->Caption(), QStringLiteral("MODIFY NODE"));
        EXPECT_EQ(f->E_Position->Text(), QStringLiteral("1"));
        EXPECT_EQ(f->E_BACnet_EngUnit->Text(), QStringLiteral("95"));
        f->E_New_Var_Desc->SetText(QStringLiteral("Energy"));
        f->E_Sto_Num->SetText(QStringLiteral("4294967296"));
        f->btn_Add_VarClick(f->btn_Add_Var);
        EXPECT_EQ(Errors().back(), Lang_Text(327));
        f->E_Sto_Num->SetText(QStringLiteral("4294967295"));
        f->btn_Add_VarClick(f->btn_Add_Var);
        ASSERT_EQ(Node_Item(f, 0)->Count(), 1);
        EXPECT_EQ(Node_Item(f, 0)->Item(0)->Text(), QStringLiteral("VAR - Energy"));

        // Selecting the variable shows it and brings its page to the front.
        Select(f, Node_Item(f, 0)->Item(0));
        EXPECT_EQ(f->IND_VAR, 0);
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TS_Variables);
        EXPECT_EQ(f->btn_Add_Var->Caption(), QStringLiteral("MODIFY VARIABLE"));
        EXPECT_EQ(f->E_Sto_Num->Text(), QStringLiteral("4294967295"));
        // Changing the node's description keeps its address.
        Select(f, Node_Item(f, 0));
        EXPECT_EQ(f->PageControl1->ActivePage(), f->TS_Nodes);
        f->E_New_Node_Desc->SetText(QStringLiteral("Boiler 2"));
        f->btn_Add_NodeClick(f->btn_Add_Node);
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("ID 5 - Boiler 2"));
        EXPECT_EQ(f->Nodi_List[0].Var_List.size(), 1u);
        // The root resets the buttons.
        Select(f, f->NODE_ORIG);
        EXPECT_EQ(f->btn_Add_Node->Caption(), QStringLiteral("ADD NODE"));
        f->PbButton2Click(f->PbButton2);
    });
    const TMBus_Load_Result saved = Read_MBus_Network(MBus_File, converter::MBus);
    ASSERT_TRUE(saved.Complete());
    ASSERT_EQ(saved.Nodes.size(), 3u);
    EXPECT_EQ(saved.Nodes[0].Description, QStringLiteral("Boiler 2"));
    EXPECT_EQ(saved.Nodes[0].Var_List.at(0).Storage_Number, 4294967295u);
    EXPECT_EQ(saved.Nodes[1].Node_ID_Type, 1);
}

// A save whose write fails (a full disk) keeps M_Bus.xml byte for byte, says
// why and keeps the editor open with its network; OK once the disk has room
// saves it.
TEST_F(MeterBusFormTest, AFailingWriteKeepsTheOldNetworkFileAndSaysWhy)
{
    Create(converter::MBus);
    ASSERT_EQ(Show([](TFMeter_Bus *f) { f->PbButton2Click(f->PbButton2); }), mrOk);
    const QByteArray old = Folder.ReadFile(QStringLiteral("M_Bus.xml"));
    ASSERT_FALSE(old.isEmpty());
    const TModalResult result = Show([this, &old](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("5"), QStringLiteral("Boiler"));
        Add_Wired(f, QStringLiteral("6"), QStringLiteral("Heat meter"));
        QString reason;
        {
            TWriteFault fault(Folder.Path());
            reason = fault.Reason();
            f->PbButton2Click(f->PbButton2);
        }
        EXPECT_EQ(f->ModalResult(), mrNone);
        EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), old);
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(Errors()[0].contains(MBus_File) && Errors()[0].contains(reason)) << Errors()[0].toStdString();
        EXPECT_EQ(f->Nodi_List.size(), 2u);
        f->PbButton2Click(f->PbButton2);
    });
    EXPECT_EQ(result, mrOk);
    const TMBus_Load_Result saved = Read_MBus_Network(MBus_File, converter::MBus);
    ASSERT_TRUE(saved.Complete());
    EXPECT_EQ(saved.Nodes.size(), 2u);
}

TEST_F(MeterBusFormTest, UnitFieldFollowsTheChoicesAndPostOperationIsRefused)
{
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
        Select(f, Node_Item(f, 0));
        f->CB_Var_ToD->SetItemIndex(19);
        f->CB_Var_ToDSelect(f->CB_Var_ToD);
        EXPECT_EQ(f->E_BACnet_EngUnit->Text(), QStringLiteral("95"));
        f->CB_VIFE->SetItemIndex(70);
        f->CB_VIFESelect(f->CB_VIFE);
        EXPECT_EQ(f->E_BACnet_EngUnit->Text(), QStringLiteral("101"));
        f->CB_PostOpe->SetItemIndex(1);
        f->btn_Add_VarClick(f->btn_Add_Var);
        EXPECT_EQ(Errors().back(), Lang_Text(335));
        EXPECT_EQ(Node_Item(f, 0)->Count(), 0);
        // A BACnet data type choice with another type of data leaves the field alone.
        f->CB_Var_ToD->SetItemIndex(2);
        f->E_BACnet_EngUnit->SetText(QStringLiteral("7"));
        f->CB_VIFESelect(f->CB_BACnet_DataType);
        EXPECT_EQ(f->E_BACnet_EngUnit->Text(), QStringLiteral("7"));
        f->PbButton2Click(f->PbButton2);
    });
}

TEST_F(MeterBusFormTest, CopyAndPasteOfNodesAndVariables)
{
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("5"), QStringLiteral("Boiler"));
        Select(f, Node_Item(f, 0));
        f->E_New_Var_Desc->SetText(QStringLiteral("V1"));
        f->btn_Add_VarClick(f->btn_Add_Var);

        // Paste Variable with nothing copied / nothing selected.
        f->PasteVariable1Click(f->PasteVariable1);
        EXPECT_EQ(Errors().back(), Lang_Text(348));
        Select(f, Node_Item(f, 0)->Item(0));
        f->CopyVariable1Click(f->CopyVariable1);
        EXPECT_TRUE(f->PasteVariable1->Enabled());
        Select(f, nullptr);
        f->PasteVariable1Click(f->PasteVariable1);
        EXPECT_EQ(Errors().back(), Lang_Text(349));
        Select(f, Node_Item(f, 0)->Item(0));
        f->PasteVariable1Click(f->PasteVariable1);
        EXPECT_EQ(f->Nodi_List[0].Var_List.size(), 2u);
        EXPECT_EQ(Node_Item(f, 0)->Count(), 2);

        // Copy the node, then change it: the paste gives the state at the copy.
        Select(f, Node_Item(f, 0));
        f->CopyNode1Click(f->CopyNode1);
        f->E_New_Node_Desc->SetText(QStringLiteral("Changed"));
        f->btn_Add_NodeClick(f->btn_Add_Node);

        // Pasting unchanged is refused with 338: the dialog stays open; Cancel pastes nothing.
        Modal.Scripts.push_back([this](QWidget *) {
            EXPECT_EQ(FNewIDNode->Form_Type, 1);
            EXPECT_TRUE(FNewIDNode->RB_ID_Primary->Checked());
            EXPECT_EQ(FNewIDNode->E_New_Node_ID_Pri->Text(), QStringLiteral("5"));
            FNewIDNode->PbButton2Click(FNewIDNode->Btn_OK);
            EXPECT_EQ(FNewIDNode->ModalResult(), mrNone);
            EXPECT_EQ(Errors().back(), Lang_Text(338));
            // Secondary 5 is another kind: accepted.
            FNewIDNode->RB_ID_Secondary->SetChecked(true);
            FNewIDNode->E_New_Node_ID_Sec->SetText(QStringLiteral("5"));
            FNewIDNode->PbButton2Click(FNewIDNode->Btn_OK);
        });
        f->PasteNode1Click(f->PasteNode1);
        ASSERT_EQ(f->Nodi_List.size(), 2u);
        EXPECT_EQ(f->Nodi_List[1].Description, QStringLiteral("Boiler"));
        EXPECT_EQ(f->Nodi_List[1].Node_ID_Type, 1);
        EXPECT_EQ(f->Nodi_List[1].Node_ID_Secondary, 5);
        EXPECT_EQ(f->Nodi_List[1].Var_List.size(), 2u);
        EXPECT_EQ(Node_Item(f, 1)->Text(), QStringLiteral("ID 5 - Boiler"));
        EXPECT_EQ(Node_Item(f, 1)->Count(), 2);
        EXPECT_TRUE(f->Is_Change);
        f->PbButton2Click(f->PbButton2);
    });
}

TEST_F(MeterBusFormTest, DeleteKeepsTreeAndListTogether)
{
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
        Add_Wired(f, QStringLiteral("2"), QStringLiteral("B"));
        Select(f, Node_Item(f, 0));
        f->btn_Add_VarClick(f->btn_Add_Var);
        f->btn_Add_VarClick(f->btn_Add_Var);

        Boxes.Answers = {mrNo};
        Select(f, Node_Item(f, 0)->Item(1));
        f->btn_Delete_ItemClick(nullptr);
        EXPECT_EQ(f->Nodi_List[0].Var_List.size(), 2u);
        Boxes.Answers = {mrYes};
        f->btn_Delete_ItemClick(nullptr);
        EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(343));
        EXPECT_EQ(f->Nodi_List[0].Var_List.size(), 1u);
        EXPECT_EQ(Node_Item(f, 0)->Count(), 1);

        Select(f, Node_Item(f, 0));
        Boxes.Answers = {mrYes};
        f->btn_Delete_ItemClick(nullptr);
        EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(342));
        ASSERT_EQ(f->Nodi_List.size(), 1u);
        ASSERT_EQ(f->NODE_ORIG->Count(), 1);
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("ID 2 - B"));
        // The selection is read again against the list.
        EXPECT_LT(f->IND_NODO, int(f->Nodi_List.size()));

        Select(f, f->NODE_ORIG);
        Boxes.Answers = {mrYes};
        f->btn_Delete_ItemClick(nullptr);
        EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(341));
        EXPECT_TRUE(f->Nodi_List.empty());
        EXPECT_EQ(f->TW->Items()->Count(), 1);
        f->PbButton2Click(f->PbButton2);
    });
}

TEST_F(MeterBusFormTest, CancelAfterAChangeAsksAndNoKeepsTheEdit)
{
    Create(converter::MBus);
    int shown = 0;
    const TModalResult result = Show([&](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
        Boxes.Answers = {mrNo};
        f->PbButton4Click(f->PbButton4);
        EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(350));
        EXPECT_EQ(f->ModalResult(), mrNone);
        EXPECT_EQ(f->Nodi_List.size(), 1u);
        Boxes.Answers = {mrYes};
        f->PbButton4Click(f->PbButton4);
        ++shown;
    });
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(Folder.Exists(QStringLiteral("M_Bus.xml")));
}

// Escape and the window's close box leave the editor as Cancel does: after a
// change they ask first, No keeps the editor and its nodes, Yes leaves
// without writing; with nothing changed they leave at once.
TEST_F(MeterBusFormTest, EscapeAndTheCloseBoxAskBeforeDroppingChanges)
{
    enum class TWay { Escape, CloseBox };
    for (TWay way : {TWay::Escape, TWay::CloseBox}) {
        SCOPED_TRACE(way == TWay::Escape ? "Escape" : "close box");
        Create(converter::MBus);
        auto leave = [way](TFMeter_Bus *f) {
            if (way == TWay::CloseBox) {
                f->Handle()->close();
            } else {
                QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : f->Handle();
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(target, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(target, &release);
            }
            QApplication::processEvents();
        };
        const TModalResult result = Show([&](TFMeter_Bus *f) {
            Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
            Boxes.Calls.clear();
            Boxes.Answers = {mrNo};
            leave(f);
            // What the modal loop does on its next turn when a close was asked for.
            if (f->ModalResult() == mrCancel && !f->CloseQuery())
                f->SetModalResult(mrNone);
            ASSERT_EQ(Boxes.Calls.size(), 1u);
            EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(350));
            EXPECT_EQ(f->ModalResult(), mrNone) << "No keeps the editor open";
            EXPECT_EQ(f->Nodi_List.size(), 1u);
            Boxes.Answers = {mrYes};
            leave(f);
        });
        EXPECT_EQ(result, mrCancel);
        EXPECT_EQ(Boxes.Calls.size(), 2u) << "asked once more, then closed";
        EXPECT_FALSE(Folder.Exists(QStringLiteral("M_Bus.xml")));

        // Nothing changed: no question.
        Boxes.Calls.clear();
        EXPECT_EQ(Show([&](TFMeter_Bus *f) { leave(f); }), mrCancel);
        EXPECT_TRUE(Boxes.Calls.empty());
        Application->Reset();
    }
    // Cancel's own question is not asked twice on the way out.
    Create(converter::MBus);
    Show([&](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
        Boxes.Calls.clear();
        Boxes.Answers = {mrYes};
        f->PbButton4Click(f->PbButton4);
    });
    EXPECT_EQ(Boxes.Calls.size(), 1u);
}

// The program keeps one editor and shows it again at every opening: a
// Cancel confirmed in one showing must not let the next showing's close box
// drop fresh changes unasked.
TEST_F(MeterBusFormTest, EachShowingAsksAgainBeforeItsChangesAreDropped)
{
    Create(converter::MBus);
    Show([&](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("A"));
        Boxes.Answers = {mrYes};
        f->PbButton4Click(f->PbButton4);
    });
    ASSERT_EQ(FMeter_Bus->ModalResult(), mrCancel);

    Boxes.Calls.clear();
    Boxes.Answers = {mrNo, mrYes};
    size_t asked = 0;
    const TModalResult result = Show([&](TFMeter_Bus *f) {
        Add_Wired(f, QStringLiteral("2"), QStringLiteral("B"));
        f->Handle()->close();
        QApplication::processEvents();
        if (f->ModalResult() == mrCancel && !f->CloseQuery())
            f->SetModalResult(mrNone);
        asked = Boxes.Calls.size();
        EXPECT_EQ(f->ModalResult(), mrNone) << "No keeps the editor open";
        EXPECT_FALSE(f->Nodi_List.empty());
        f->Handle()->close();
        QApplication::processEvents();
    });
    ASSERT_EQ(asked, 1u) << "the close box asked before dropping the new node";
    EXPECT_EQ(Boxes.Calls.front().Text, Lang_Text(350));
    EXPECT_EQ(result, mrCancel);
    EXPECT_FALSE(Folder.Exists(QStringLiteral("M_Bus.xml")));
}

TEST_F(MeterBusFormTest, ImportReplacesTheFileEvenWhenLeftWithCancel)
{
    const QByteArray other = "<M-Bus_Network><Nodo ID_Primary=\"9\" Descrizione=\"Imported\"/></M-Bus_Network>";
    Folder.WriteFile(QStringLiteral("other.xml"), other);
    Folder.WriteFile(QStringLiteral("M_Bus.xml"), "<M-Bus_Network/>");
    Folder.WriteFile(QStringLiteral("broken.xml"), "<M-Bus_Network><Nodo>");
    Folder.WriteFile(QStringLiteral("unreadable.xml"),
                     "<M-Bus_Network><Nodo ID_Primary=\"3\"><Variabile Fun_Field=\"0\" Dim=\"0\"/></Nodo></M-Bus_Network>");
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        // A file that is no XML document is refused and the project's network stays.
        Dialogs.Choose(Folder.FilePath(QStringLiteral("broken.xml")));
        Boxes.Answers = {mrYes};
        f->Btn_ImportNet_Click(f->Btn_ImportNet);
        EXPECT_TRUE(Errors().back().contains(QStringLiteral("broken.xml")));
        EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), QByteArray("<M-Bus_Network/>"));

        // Nor is an XML document the editor cannot read whole (a variable
        // without its type): the editor's own message names the file.
        Dialogs.Choose(Folder.FilePath(QStringLiteral("unreadable.xml")));
        Boxes.Answers = {mrYes};
        f->Btn_ImportNet_Click(f->Btn_ImportNet);
        EXPECT_EQ(Errors().back(), Read_MBus_Network(Folder.FilePath(QStringLiteral("unreadable.xml")), converter::MBus).Error);
        EXPECT_TRUE(Errors().back().contains(QStringLiteral("unreadable.xml")));
        EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), QByteArray("<M-Bus_Network/>"));

        Dialogs.Choose(Folder.FilePath(QStringLiteral("other.xml")));
        Boxes.Answers = {mrYes};
        f->Btn_ImportNet_Click(f->Btn_ImportNet);
        EXPECT_EQ(Boxes.Calls.back().Text, Lang_Text(326));
        ASSERT_EQ(f->Nodi_List.size(), 1u);
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("ID 9 - Imported"));
        f->PbButton4Click(f->PbButton4);
    });
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), other);
}

TEST_F(MeterBusFormTest, ADamagedFileIsReportedAndNotOverwrittenWithoutConsent)
{
    const QByteArray damaged = "<M-Bus_Network><Nodo ID_Primary=\"3\"><Variabile Type=\"1\" Dim=\"0\"/></Nodo>"
                               "<Nodo ID_Primary=\"4\"/></M-Bus_Network>";
    Folder.WriteFile(QStringLiteral("M_Bus.xml"), damaged);
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_TRUE(Errors()[0].contains(QStringLiteral("M_Bus.xml")));
        EXPECT_EQ(f->Nodi_List.size(), 1u);   // the nodes read before the fault
        EXPECT_EQ(f->IND_NODO, -1);
        Boxes.Answers = {mrNo};
        f->PbButton2Click(f->PbButton2);
        EXPECT_EQ(f->ModalResult(), mrNone);
        f->PbButton4Click(f->PbButton4);
    });
    EXPECT_EQ(Folder.ReadFile(QStringLiteral("M_Bus.xml")), damaged);
}

TEST_F(MeterBusFormTest, LayoutsOfTheEditions)
{
    // RV edition: Select Device above Enable Node, no rows overlapping.
    TFMeter_Bus *f = Create(converter::MBus_RV);
    Show([](TFMeter_Bus *f) {
        EXPECT_TRUE(f->CB_SelDev->Visible());
        EXPECT_LT(f->CB_SelDev->Top(), f->CB_Enable_Node->Top());
        std::vector<int> tops;
        for (TControl *c : std::initializer_list<TControl *>{f->CB_SelDev, f->CB_Enable_Node, f->E_New_Node_Desc,
                                                             f->E_New_Node_ID_Pri, f->E_New_Node_ID_Sec, f->CB_Node_State,
                                                             f->CB_Ident_Num, f->CB_Swap_IN, f->CB_BCDtoINT_IN,
                                                             f->CB_SND_NKE, f->CB_Reset_App, f->CB_Var_Type,
                                                             f->CB_Cut_After})
            tops.push_back(c->Top());
        for (size_t i = 1; i < tops.size(); ++i)
            EXPECT_GE(tops[i] - tops[i - 1], 24);
        EXPECT_GT(f->btn_Add_Node->Top(), tops.back());
        EXPECT_FALSE(f->CB_MBus_Type->Visible());
        // A device name fills the description; Standard empties it.
        f->CB_SelDev->SetItemIndex(6);
        f->CB_SelDevChange(f->CB_SelDev);
        EXPECT_EQ(f->E_New_Node_Desc->Text(), QStringLiteral("UH50 FULL MWh"));
        f->CB_SelDev->SetItemIndex(0);
        f->CB_SelDevChange(f->CB_SelDev);
        EXPECT_TRUE(f->E_New_Node_Desc->Text().isEmpty());
        f->PbButton4Click(f->PbButton4);
    });
    (void)f;
}

TEST_F(MeterBusFormTest, WirelessNodeShowsItsKeysAndPanel)
{
    Folder.WriteFile(QStringLiteral("M_Bus.xml"),
                     "<M-Bus_Network><Nodo MBus_Type=\"0\" wMBus_Add=\"-5\" wMBus_En_Key=\"1\" wMBus_Key_1=\"1\" "
                     "wMBus_Key_16=\"255\" Descrizione=\"KAM\"><Variabile Enable=\"1\" Type=\"0\" Fun_Field=\"0\" "
                     "Dim=\"0\"/></Nodo></M-Bus_Network>");
    Create(converter::Wireless_MBus);
    Show([this](TFMeter_Bus *f) {
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("wM-Bus Node - Address -5 - KAM"));
        Select(f, Node_Item(f, 0)->Item(0));
        EXPECT_EQ(f->E_wMBus_K[0]->Text(), QStringLiteral("1"));
        EXPECT_EQ(f->E_wMBus_K[15]->Text(), QStringLiteral("255"));
        EXPECT_TRUE(f->P_wMBus->Visible());
        EXPECT_FALSE(f->E_New_Node_ID_Pri->Visible());
        EXPECT_GT(f->btn_Add_Node->Top(), f->P_wMBus->Top());
        // A wireless paste takes the prefilled address unchanged, negative or not.
        Select(f, Node_Item(f, 0));
        f->CopyNode1Click(f->CopyNode1);
        Modal.Scripts.push_back([](QWidget *) {
            EXPECT_EQ(FNewIDNode->Form_Type, 2);
            EXPECT_EQ(FNewIDNode->E_wMBus_Add->Text(), QStringLiteral("-5"));
            FNewIDNode->PbButton2Click(FNewIDNode->Btn_OK);
        });
        f->PasteNode1Click(f->PasteNode1);
        ASSERT_EQ(f->Nodi_List.size(), 2u);
        EXPECT_EQ(f->Nodi_List[1].wMBus_Add, QStringLiteral("-5"));
        // A wired node may share the address of a wireless one (primary 1 from the scan).
        f->CB_MBus_Type->SetItemIndex(1);
        f->CB_MBus_TypeChange(f->CB_MBus_Type);
        Select(f, nullptr);
        f->CB_MBus_Type->SetItemIndex(1);
        f->CB_MBus_TypeChange(f->CB_MBus_Type);
        Add_Wired(f, QStringLiteral("1"), QStringLiteral("W"));
        EXPECT_EQ(f->Nodi_List.size(), 3u);
        f->PbButton2Click(f->PbButton2);
    });
    const QString text = Folder.ReadText(QStringLiteral("M_Bus.xml"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<!--SW_VERSION = 1.005-->\n")));
}

// Both address fields are read for every wired node, the one of the kind not
// chosen too, so that a node is stored with no address the user did not type:
// a field left empty (or holding no number) shows the conversion error, which
// names the field, and the node is neither added nor changed; a disabled node,
// which passes unchecked, too. The press on the button goes to the error box
// as on screen. "x1" is a number: by the program's one integer rule "$", "x"
// and "0x" start hexadecimal digits, so it is 1 and saved so.
TEST_F(MeterBusFormTest, BothAddressFieldsAreReadForEveryWiredNode)
{
    Create(converter::MBus);
    Show([this](TFMeter_Bus *f) {
        auto press = [f]() {
            QWidget *button = f->btn_Add_Node->Handle();
            uitest::Click(button, QPoint(button->width() / 2, button->height() / 2));
        };
        auto fill = [f](bool enable, bool secondary, const char *primary, const char *secondaryText) {
            f->CB_Enable_Node->SetChecked(enable);
            f->E_New_Node_Desc->SetText(QStringLiteral("Node"));
            (secondary ? f->RB_ID_Secondary : f->RB_ID_Primary)->SetChecked(true);
            f->E_New_Node_ID_Pri->SetText(QLatin1String(primary));
            f->E_New_Node_ID_Sec->SetText(QLatin1String(secondaryText));
        };
        struct TCase
        {
            const char *What;
            bool Enable, Secondary;
            const char *Primary, *Secondary_Text, *Error;
        } const refused[] = {
            {"primary chosen, secondary empty", true, false, "5", "",
             "Secondary ID Node: '' is not a valid integer value"},
            {"primary chosen, secondary no number", true, false, "5", "abc",
             "Secondary ID Node: 'abc' is not a valid integer value"},
            {"secondary chosen, primary empty", true, true, "", "12345678",
             "Primary ID Node: '' is not a valid integer value"},
            {"a disabled node", false, false, "300", "", "Secondary ID Node: '' is not a valid integer value"},
        };
        for (const TCase &c : refused) {
            SCOPED_TRACE(c.What);
            Select(f, f->NODE_ORIG);
            fill(c.Enable, c.Secondary, c.Primary, c.Secondary_Text);
            Boxes.Calls.clear();
            press();
            ASSERT_EQ(Errors().size(), 1u);
            EXPECT_EQ(Errors()[0], QLatin1String(c.Error));
            EXPECT_TRUE(f->Nodi_List.empty());
            EXPECT_EQ(f->NODE_ORIG->Count(), 0);
        }

        // Both fields numbers: the node is added with what was typed.
        Select(f, f->NODE_ORIG);
        fill(true, false, "5", "x1");
        Boxes.Calls.clear();
        press();
        EXPECT_TRUE(Errors().empty());
        ASSERT_EQ(f->Nodi_List.size(), 1u);
        EXPECT_EQ(f->Nodi_List[0].Node_ID_Primary, 5);
        EXPECT_EQ(f->Nodi_List[0].Node_ID_Secondary, 1);

        // Changing the node with its secondary field emptied changes nothing.
        Select(f, Node_Item(f, 0));
        f->E_New_Node_Desc->SetText(QStringLiteral("Changed"));
        f->E_New_Node_ID_Sec->SetText(QString());
        press();
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], QStringLiteral("Secondary ID Node: '' is not a valid integer value"));
        EXPECT_EQ(f->Nodi_List[0].Description, QStringLiteral("Node"));
        EXPECT_EQ(f->Nodi_List[0].Node_ID_Secondary, 1);
        EXPECT_EQ(Node_Item(f, 0)->Text(), QStringLiteral("ID 5 - Node"));

        // A pasted node: the address dialog's field not chosen, emptied, pastes nothing.
        f->CopyNode1Click(f->CopyNode1);
        Modal.Scripts.push_back([](QWidget *) {
            FNewIDNode->RB_ID_Secondary->SetChecked(true);
            FNewIDNode->E_New_Node_ID_Sec->SetText(QStringLiteral("777"));
            FNewIDNode->E_New_Node_ID_Pri->SetText(QString());
            FNewIDNode->PbButton2Click(FNewIDNode->Btn_OK);
        });
        Boxes.Calls.clear();
        GuardedCall(f->PasteNode1, [f] { f->PasteNode1->Click(); });
        ASSERT_EQ(Errors().size(), 1u);
        EXPECT_EQ(Errors()[0], QStringLiteral("Primary ID Node: '' is not a valid integer value"));
        EXPECT_EQ(f->Nodi_List.size(), 1u);
        EXPECT_EQ(f->NODE_ORIG->Count(), 1);
        f->PbButton2Click(f->PbButton2);
    });
    const QString text = Folder.ReadText(QStringLiteral("M_Bus.xml"));
    EXPECT_TRUE(text.contains(QStringLiteral("ID_Primary=\"5\" ID_Secondary=\"1\""))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("<Nodo ")), 1) << text.toStdString();
}

namespace {

// The controls of `page` that Tab reaches, in the order it reaches them,
// each with where it stands on the page.
std::vector<std::pair<TWinControl *, QRect>> Tab_Walk(TFMeter_Bus *f, TWinControl *page)
{
    std::vector<std::pair<TWinControl *, QRect>> walk;
    std::vector<TWinControl *> seen;
    TWinControl *c = nullptr;
    for (int i = 0; i < 200; ++i) {
        c = f->FindNextControl(c, true, true, false);
        if (!c || std::find(seen.begin(), seen.end(), c) != seen.end())
            break;
        seen.push_back(c);
        QRect r(c->Left(), c->Top(), c->Width(), c->Height());
        bool onPage = false;
        for (TWinControl *p = c->Parent(); p; p = p->Parent()) {
            if (p == page) {
                onPage = true;
                break;
            }
            r.translate(p->Left(), p->Top());
        }
        if (onPage)
            walk.emplace_back(c, r);
    }
    return walk;
}

// Whether the eye reads `b` after `a`: in a lower row, or further right in the same row.
bool Reads_After(const QRect &a, const QRect &b)
{
    const bool sameRow = b.top() < a.top() + a.height() / 2 && a.top() < b.top() + b.height() / 2;
    return sameRow ? b.left() > a.left() : b.top() > a.top();
}

} // namespace

// Tab walks each page as it stands after every change of its layout: a
// node turned wireless goes from M-Bus Type into the wireless fields (not
// past them to the node button), turned wired again through the address
// rows; a variable list by position through the fields it shows.
TEST_F(MeterBusFormTest, TabFollowsEachLayoutOfThePages)
{
    Create(converter::Wireless_MBus);
    Show([](TFMeter_Bus *f) {
        auto expectReadingOrder = [f](TWinControl *page, TWinControl *last) {
            const auto walk = Tab_Walk(f, page);
            ASSERT_GE(walk.size(), 2u);
            QStringList names;
            for (const auto &[c, r] : walk)
                names << c->Name();
            SCOPED_TRACE(names.join(QStringLiteral(" > ")).toStdString());
            for (size_t i = 1; i < walk.size(); ++i)
                EXPECT_TRUE(Reads_After(walk[i - 1].second, walk[i].second))
                    << walk[i - 1].first->Name().toStdString() << " then " << walk[i].first->Name().toStdString();
            EXPECT_EQ(walk.back().first, last);
        };
        auto next = [f](TWinControl *c) { return f->FindNextControl(c, true, true, false); };
        f->CB_MBus_Type->SetItemIndex(0);
        f->CB_MBus_TypeChange(f->CB_MBus_Type);
        expectReadingOrder(f->TS_Nodes, f->btn_Add_Node);
        EXPECT_EQ(next(f->CB_MBus_Type), f->E_wMBus_ManID);
        EXPECT_EQ(next(f->E_wMBus_ManID), f->E_wMBus_Add);
        EXPECT_EQ(next(f->E_wMBus_DevType), f->CB_wMBus_EnKey);
        EXPECT_EQ(next(f->E_wMBus_K[3]), f->E_wMBus_K[4]);
        EXPECT_EQ(next(f->CB_wMBus_VarList), f->btn_Add_Node);
        f->CB_MBus_Type->SetItemIndex(1);
        f->CB_MBus_TypeChange(f->CB_MBus_Type);
        expectReadingOrder(f->TS_Nodes, f->btn_Add_Node);
        EXPECT_NE(next(f->CB_MBus_Type), f->btn_Add_Node);
        EXPECT_EQ(next(f->CB_Cut_After), f->btn_Add_Node);
        f->PageControl1->SetActivePage(f->TS_Variables);
        for (int layout : {1, 0}) {
            f->Sposta_Oggetti_Var(layout);
            expectReadingOrder(f->TS_Variables, f->btn_Add_Var);
        }
        f->PbButton4Click(f->PbButton4);
    });
}
