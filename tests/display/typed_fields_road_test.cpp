// Roads where keys could land in the wrong field, by real keys and clicks on
// the X server: a click on the frame already selected in the CAN byte maps,
// the wireless fields of a new M-Bus node reached by Tab once the node turns
// wireless, and the M-Bus editor's tree walked with the arrow keys. Each road
// ends with OK, and the test reads what the window wrote to the project.

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "mbus/editor/mbus_network.h"
#include "mbus/editor/meter_bus_form.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_byte_maps.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>
#include <gtest/gtest.h>

// One namespace for the whole file: the display suite is built in unity
// batches, where other files' helpers of the same names stand beside these.
namespace typed_fields_roads {

using namespace display;

class DisplayTypedFields : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

std::string Keyboard_Name()
{
    const TWinControl *c = Keyboard_Control();
    return c ? c->Name().toStdString() : std::string("(none)");
}

bool Write_File(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Tab pressed until the keyboard is on `target`, one Tab at a time (each
// waits until the one before has moved the keyboard), at most `maxTabs`.
void Tab_Until(TRoad &road, const QString &what, TWinControl *target, int maxTabs)
{
    auto last = std::make_shared<TWinControl *>(nullptr);
    for (int i = 0; i < maxTabs; ++i)
        road.When(what + QStringLiteral(": Tab %1").arg(i),
                  [last, target] { return Keyboard_Control() == target || Keyboard_Control() != *last; })
            .Do([last, target] {
                if (Keyboard_Control() == target)
                    return;
                *last = Keyboard_Control();
                Key(QStringLiteral("Tab"));
            });
    road.When(what, [target] { return Keyboard_Control() == target; });
}

bool Walk_Road(TRoad &road, int timeoutMs)
{
    road.Start();
    return road.Run_To_End(timeoutMs);
}

// ---- CAN byte maps: a click on the frame already selected -----------------------------------

// Edition 7. The frame clicked is the one already selected: the only frame
// of a one-frame list, or the first frame right after the window opens. Or
// the click lands in the list below its frames (the list is far taller than
// a few frames), which picks the last frame, as a list box does. The click
// gives the keyboard to that frame's first byte, so 20, Tab, 21, Tab, 22,
// Tab, 23 fill bytes 1 to 4 and OK writes them there.
struct TSelectedFrameCase
{
    const char *Name;
    can_byte_maps::TDirection Direction;
    int Frames;
    bool Below_The_Frames = false;
};

class DisplaySelectedFrameClick : public ::testing::TestWithParam<TSelectedFrameCase>
{
};

TEST_P(DisplaySelectedFrameClick, TypedBytesLandWhereTheyWereTyped)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    const TSelectedFrameCase &c = GetParam();
    const bool receive = c.Direction == can_byte_maps::TDirection::Receive;
    TDisplayWorld world(converter::CAN);
    QByteArray frames = receive ? "<PROFINET_to_Receive_CAN><Receive_Frames>" : "<PROFINET_to_Send_CAN><Send_Frames>";
    for (int i = 0; i < c.Frames; ++i)
        frames += receive ? QByteArray("<row Cob_Id=\"0x10") + QByteArray::number(i) +
                                "\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                          : QByteArray("<row Cob_Id=\"0x10") + QByteArray::number(i) +
                                "\" Type=\"2.0A (11 bits)\" Dimension=\"8\" Send_Type=\"\" Timer_Send=\"0\" "
                                "Mnemonic=\"\"/>";
    frames += receive ? "</Receive_Frames></PROFINET_to_Receive_CAN>" : "</Send_Frames></PROFINET_to_Send_CAN>";
    const QString framesFile = receive ? CAN_Rec_Frames_File : CAN_Send_Frames_File;
    const QString infoFile = receive ? CAN_Rec_Info_File : CAN_Send_Info_File;
    ASSERT_TRUE(Write_File(framesFile, frames));

    std::unique_ptr<TCAN_Byte_Map_Form> owned;
    if (receive)
        owned.reset(F_Rec_Info = Make_Form<TF_Rec_Info>());
    else
        owned.reset(F_Sen_Info = Make_Form<TF_Sen_Info>());
    TCAN_Byte_Map_Form *form = owned.get();
    QListWidget *list = form->ListBox1->Widget();
    int clicks = 0;
    QObject::connect(list, &QListWidget::itemClicked, list, [&clicks](QListWidgetItem *) { ++clicks; });
    TWinControl *afterClick = nullptr;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the byte maps with the keyboard in them"),
              [form] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Keyboard_Control(); })
        .Do([list, below = c.Below_The_Frames] {
            if (below) {
                const QRect last = list->visualItemRect(list->item(list->count() - 1));
                Click_At(list->viewport()->mapToGlobal(QPoint(last.center().x(), last.bottom() + 3 * last.height())));
            } else {
                Click_At(list->viewport()->mapToGlobal(list->visualItemRect(list->item(0)).center()));
            }
        })
        .When(QStringLiteral("the selected frame clicked"), [&clicks] { return clicks > 0; })
        .Do([&] {
            afterClick = Keyboard_Control();
            Type_Text(QStringLiteral("20"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("21"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("22"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("23"));
        })
        // The last value typed reached a field (one byte early when the
        // click left the keyboard in the list).
        .When(QStringLiteral("four values typed"), [form] {
            return std::any_of(std::begin(form->Edit), std::end(form->Edit),
                               [](const TEdit *e) { return e->Text() == QLatin1String("23"); });
        });
    Tab_Until(road, QStringLiteral("Tabs to OK"), form->Btn_OK, 12);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on "
                                        << Keyboard_Name() << "; bytes " << form->Edit[0]->Text().toStdString() << " "
                                        << form->Edit[1]->Text().toStdString() << " "
                                        << form->Edit[2]->Text().toStdString() << " "
                                        << form->Edit[3]->Text().toStdString() << "; boxes "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(afterClick, form->Edit[0]) << "the click left the keyboard on "
                                         << (afterClick ? afterClick->Name().toStdString() : std::string("nothing"));
    const int frame = c.Below_The_Frames ? c.Frames - 1 : 0;
    EXPECT_EQ(form->ListBox1->ItemIndex(), frame);
    EXPECT_TRUE(list->item(frame)->isSelected()) << "the frame typed for does not show selected";
    EXPECT_EQ(form->ModalResult(), mrOk);
    const can_byte_maps::TByte_Maps written = can_byte_maps::Load(c.Direction, framesFile, infoFile);
    ASSERT_EQ(written.Data.size(), size_t(c.Frames)) << written.Error.toStdString();
    const std::array<uint16_t, 8> expected = {20, 21, 22, 23, can_byte_maps::None, can_byte_maps::None,
                                              can_byte_maps::None, can_byte_maps::None};
    for (size_t k = 0; k < 8; ++k)
        EXPECT_EQ(written.Data[size_t(frame)].Pos[k], expected[k]) << "byte " << k + 1;
    for (int other = 0; other < c.Frames; ++other) {
        if (other != frame) {
            EXPECT_EQ(written.Data[size_t(other)].Pos[0], can_byte_maps::None) << "frame " << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, DisplaySelectedFrameClick,
                         ::testing::Values(TSelectedFrameCase{"ReceiveOnlyFrame", can_byte_maps::TDirection::Receive, 1},
                                           TSelectedFrameCase{"ReceiveFirstOfTwo", can_byte_maps::TDirection::Receive, 2},
                                           TSelectedFrameCase{"SendFirstOfTwo", can_byte_maps::TDirection::Send, 2},
                                           TSelectedFrameCase{"ReceiveBelowTheFrames", can_byte_maps::TDirection::Receive, 2, true},
                                           TSelectedFrameCase{"SendBelowTheOnlyFrame", can_byte_maps::TDirection::Send, 1, true}),
                         [](const ::testing::TestParamInfo<TSelectedFrameCase> &info) {
                             return std::string(info.param.Name);
                         });

// ---- M-Bus editor: a new wireless node ----------------------------------------------------------

// Edition 21, a new node typed with the keys only: its description, Tab, Up
// for wM-Bus on M-Bus Type (the wireless fields come up below it), then a
// Tab before each of Manufacturer ID, Address, Version and Device Type. ADD
// NODE and OK, reached by Tab, write each value under its own name.
TEST_F(DisplayTypedFields, WirelessNodeFieldsFollowMBusTypeByTab)
{
    TDisplayWorld world(converter::Wireless_MBus);
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    TWinControl *afterType = nullptr;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard on its tree"),
              [form] {
                  const TWinControl *keys = Keyboard_Control();
                  return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && keys &&
                         qobject_cast<const QTreeWidget *>(keys->Handle());
              });
    Tab_Until(road, QStringLiteral("Tabs to the description"), form->E_New_Node_Desc, 8);
    road.Do([] {
        Type_Text(QStringLiteral("Heat"));
        Key(QStringLiteral("Tab"));
    })
        .When(QStringLiteral("Tab to M-Bus Type"), [form] { return Keyboard_Control() == form->CB_MBus_Type; })
        .Do([] { Key(QStringLiteral("Up")); })
        .When(QStringLiteral("wM-Bus chosen, its fields shown"),
              [form] { return form->CB_MBus_Type->ItemIndex() == 0 && form->E_wMBus_ManID->Visible(); })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("Tab from M-Bus Type"), [form] { return Keyboard_Control() != form->CB_MBus_Type; })
        .Do([&] {
            afterType = Keyboard_Control();
            Type_Text(QStringLiteral("0x2C2D"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("12345678"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("1"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("7"));
        })
        // The last value typed reached a field (one field early when the
        // Tab from M-Bus Type went past the wireless fields).
        .When(QStringLiteral("the four values typed"), [form] {
            return form->E_wMBus_DevType->Text() == QLatin1String("7") || form->E_wMBus_Ver->Text() == QLatin1String("7");
        });
    Tab_Until(road, QStringLiteral("Tabs to ADD NODE"), form->btn_Add_Node, 40);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the node added"), [form, &world] { return form->Nodi_List.size() == 1 || !world.Box_Texts().isEmpty(); });
    Tab_Until(road, QStringLiteral("Tabs to OK"), form->PbButton2, 12);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 90000))
        << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on " << Keyboard_Name() << "; fields "
        << form->E_wMBus_ManID->Text().toStdString() << " | " << form->E_wMBus_Add->Text().toStdString() << " | "
        << form->E_wMBus_Ver->Text().toStdString() << " | " << form->E_wMBus_DevType->Text().toStdString() << "; boxes "
        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(afterType, form->E_wMBus_ManID) << "Tab from M-Bus Type went to "
                                             << (afterType ? afterType->Name().toStdString() : std::string("nothing"));
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(form->ModalResult(), mrOk);
    const TMBus_Load_Result written = Read_MBus_Network(MBus_File, converter::Wireless_MBus);
    ASSERT_EQ(written.Nodes.size(), 1u) << written.Error.toStdString();
    const TNodo &node = written.Nodes[0];
    EXPECT_EQ(node.Description, QStringLiteral("Heat"));
    EXPECT_EQ(node.MBus_Type, 0);
    EXPECT_EQ(node.wMBus_ManID, QStringLiteral("0x2C2D"));
    EXPECT_EQ(node.wMBus_Add, QStringLiteral("12345678"));
    EXPECT_EQ(node.wMBus_Ver, QStringLiteral("1"));
    EXPECT_EQ(node.wMBus_DevType, QStringLiteral("7"));
}

// ---- M-Bus editor: the tree walked with the arrows ---------------------------------------------

// Edition 21, a network of node Alpha (two variables) and node Beta. The
// arrows walk the tree as in every tree, each step selecting the item and
// showing its fields as a click does, and the keyboard stays in the tree:
// End, Home, Down, Right (expands), Right (first variable, its page comes
// up), Down, Left (back to the node), Left (collapses), Down, Up, Down. Beta,
// reached so, gets a new description typed after Tabs; MODIFY NODE and OK
// write it to Beta alone.
TEST_F(DisplayTypedFields, ArrowKeysWalkTheMBusTree)
{
    TDisplayWorld world(converter::Wireless_MBus);
    ASSERT_TRUE(Write_File(
        MBus_File,
        "<M-Bus_Network>"
        "<Nodo Enable_Node=\"1\" Descrizione=\"Alpha\" ID_Primary=\"5\" Node_ID_Type=\"0\" MBus_Type=\"1\">"
        "<Variabile Enable=\"1\" Desc=\"Flow\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/>"
        "<Variabile Enable=\"1\" Desc=\"Energy\" Type=\"0\" Fun_Field=\"0\" Dim=\"0\"/>"
        "</Nodo>"
        "<Nodo Enable_Node=\"1\" Descrizione=\"Beta\" ID_Primary=\"6\" Node_ID_Type=\"0\" MBus_Type=\"1\"/>"
        "</M-Bus_Network>"));
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    // The tree as the keys see it: its Qt widget and the control it is.
    auto *tree = form->Handle()->findChild<QTreeWidget *>();
    ASSERT_NE(tree, nullptr);
    auto *treeControl = dynamic_cast<TWinControl *>(FindControl(tree));
    // Where each key must leave the selection: node index, variable index
    // (-1 for none), the description the page shows, and whether Alpha is
    // expanded.
    struct TStep
    {
        const char *Key;
        int Node;
        int Var;
        const char *Shown;
        bool Alpha_Open;
    };
    const std::vector<TStep> steps = {
        {"End", 1, -1, "Beta", false},       {"Home", -1, -1, nullptr, false}, {"Down", 0, -1, "Alpha", false},
        {"Right", 0, -1, "Alpha", true},     {"Right", 0, 0, "Flow", true},    {"Down", 0, 1, "Energy", true},
        {"Left", 0, -1, "Alpha", true},      {"Left", 0, -1, "Alpha", false},  {"Down", 1, -1, "Beta", false},
        {"Up", 0, -1, "Alpha", false},       {"Down", 1, -1, "Beta", false},
    };
    auto alphaOpen = [tree] {
        const QTreeWidgetItem *root = tree->topLevelItem(0);
        return root && root->childCount() > 0 && root->child(0)->isExpanded();
    };
    auto reached = [form, tree, treeControl, alphaOpen](const TStep &s) {
        if (form->IND_NODO != s.Node || form->IND_VAR != s.Var || alphaOpen() != s.Alpha_Open ||
            Keyboard_Control() != treeControl)
            return false;
        if (s.Node < 0)
            return tree->currentItem() == tree->topLevelItem(0) && tree->currentItem()->isSelected();
        const bool variable = s.Var >= 0;
        TLoomTabSheet *page = variable ? form->TS_Variables : form->TS_Nodes;
        const TEdit *shown = variable ? form->E_New_Var_Desc : form->E_New_Node_Desc;
        return form->PageControl1->ActivePage() == page && shown->Text() == QLatin1String(s.Shown);
    };
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard on its tree"), [form, treeControl] {
        return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Keyboard_Control() == treeControl;
    });
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep &s = steps[i];
        road.Do([s] { Key(QLatin1String(s.Key)); })
            .When(QStringLiteral("%1 (key %2)").arg(QLatin1String(s.Key)).arg(i + 1), [reached, s] { return reached(s); });
    }
    Tab_Until(road, QStringLiteral("Tabs to Beta's description"), form->E_New_Node_Desc, 8);
    road.Do([] {
        Key(QStringLiteral("ctrl+a"));
        Type_Text(QStringLiteral("Gamma"));
    })
        .When(QStringLiteral("the new description typed"),
              [form] { return form->E_New_Node_Desc->Text() == QLatin1String("Gamma"); });
    Tab_Until(road, QStringLiteral("Tabs to MODIFY NODE"), form->btn_Add_Node, 20);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("Beta changed"),
              [form] { return form->Nodi_List.size() == 2 && form->Nodi_List[1].Description == QLatin1String("Gamma"); });
    Tab_Until(road, QStringLiteral("Tabs to OK"), form->PbButton2, 12);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 90000))
        << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on " << Keyboard_Name() << "; node "
        << form->IND_NODO << ", variable " << form->IND_VAR << ", Alpha expanded " << alphaOpen() << "; boxes "
        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(form->ModalResult(), mrOk);
    const TMBus_Load_Result written = Read_MBus_Network(MBus_File, converter::Wireless_MBus);
    ASSERT_EQ(written.Nodes.size(), 2u) << written.Error.toStdString();
    EXPECT_EQ(written.Nodes[0].Description, QStringLiteral("Alpha"));
    EXPECT_EQ(written.Nodes[0].Var_List.size(), 2u);
    EXPECT_EQ(written.Nodes[1].Description, QStringLiteral("Gamma"));
    EXPECT_EQ(written.Nodes[1].Node_ID_Primary, 6);
}

} // namespace typed_fields_roads
