// A keyboard user's roads through the program's windows, by real keys on the
// X server: Tab walks what the eye sees in reading order, the keyboard is
// always on a control that shows, typed text lands where the focus is and is
// what OK writes, a page brought up takes typed keys at once, and Escape never
// takes a table dialog's typed rows away.

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/project/pargen_layout.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "mbus/editor/meter_bus_form.h"
#include "mbus/scan/scan_decode_form.h"
#include "params/pargen_form.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/extctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/open_conf_form.h"
#include "tables/frames/can_byte_map_forms.h"
#include "tables/frames/can_byte_maps.h"
#include "tables/points/modbus_request_forms.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QScreen>
#include <QTimer>

#include <memory>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayKeyboardWalk : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

QString Name_Of(const TControl *control)
{
    if (control)
        return control->Name();
    const QWidget *focus = QApplication::focusWidget();
    return QStringLiteral("(no control: focus on %1, active window %2)")
        .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("nothing"),
             QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle() : QStringLiteral("none"));
}

// Where a control stands in its form's own coordinates (not scrolled).
QRect Form_Rect(const TControl *control)
{
    QRect r(control->Left(), control->Top(), control->Width(), control->Height());
    for (const TControl *p = control->Parent(); p && p->Parent(); p = p->Parent())
        r.translate(p->Left(), p->Top());
    return r;
}

// Whether the eye reads `b` after `a`: `b` in a lower row, or in the same row
// further right (one row: `b` starts above `a`'s middle, and `a` above `b`'s).
bool Reads_After(const QRect &a, const QRect &b)
{
    const bool sameRow = b.top() < a.top() + a.height() / 2 && a.top() < b.top() + b.height() / 2;
    return sameRow ? b.left() > a.left() : b.top() > a.top();
}

// The keyboard is on a control that shows: mapped, and wholly inside the
// visible part of its window.
bool Shows_Whole(const TWinControl *control)
{
    const QWidget *w = control ? control->Handle() : nullptr;
    if (!w || !w->isVisible())
        return false;
    const QWidget *window = w->window();
    const QRect inWindow(w->mapTo(window, QPoint(0, 0)), w->size());
    return QRect(QPoint(0, 0), window->size()).contains(inWindow);
}

// Tab pressed again and again from where the keyboard is, until it comes
// back there: each control the keyboard reached, and whether it showed whole.
struct TTabWalk
{
    std::vector<TWinControl *> Seen;
    std::vector<bool> Showing;
    TWinControl *Last = nullptr;
    bool Finished = false;

    void Add_To(TRoad &road, const QString &what, int maxSteps)
    {
        for (int i = 0; i < maxSteps; ++i)
            road.When(what + QStringLiteral(": Tab %1 reached a control").arg(i),
                      [this] {
                          if (Finished)
                              return true;
                          TWinControl *c = Keyboard_Control();
                          return c && c != Last;
                      })
                .Do([this] {
                    if (Finished)
                        return;
                    TWinControl *c = Keyboard_Control();
                    if (!Seen.empty() && c == Seen.front()) {
                        Finished = true;
                        return;
                    }
                    Seen.push_back(c);
                    Showing.push_back(Shows_Whole(c));
                    Last = c;
                    Key(QStringLiteral("Tab"));
                });
        road.When(what + QStringLiteral(": Tab back at the start"), [this] { return Finished; });
    }

    int Index_Of(const QString &name) const
    {
        for (size_t i = 0; i < Seen.size(); ++i)
            if (Name_Of(Seen[i]) == name)
                return int(i);
        return -1;
    }

    QString Names() const
    {
        QStringList names;
        for (const TWinControl *c : Seen)
            names << Name_Of(c);
        return names.join(QStringLiteral(" > "));
    }
};

// Every control of `form` that Tab may reach now.
std::vector<TWinControl *> Tab_Stops(TCustomForm *form)
{
    std::vector<TWinControl *> all, stops;
    form->GetTabOrderList(all);
    for (TWinControl *c : all)
        if (c->TabStop() && c->CanFocus())
            stops.push_back(c);
    return stops;
}

// The walk visits every tab stop once, in reading order from the top of the
// window (it may have started further down and come round once), each one
// showing. Answers the last control before the walk comes round.
TWinControl *Expect_Walk_As_Shown(TCustomForm *form, const TTabWalk &walk)
{
    SCOPED_TRACE(walk.Names().toStdString());
    EXPECT_TRUE(walk.Finished);
    if (walk.Seen.empty())
        return nullptr;
    const size_t n = walk.Seen.size();
    size_t top = 0;
    int turns = 0;
    for (size_t i = 1; i < n; ++i)
        if (!Reads_After(Form_Rect(walk.Seen[i - 1]), Form_Rect(walk.Seen[i]))) {
            top = i;
            ++turns;
        }
    EXPECT_LE(turns, 1) << "Tab went back up the window more than once";
    for (size_t k = 0; k < n; ++k) {
        const size_t i = (top + k) % n;
        EXPECT_TRUE(walk.Showing[i]) << "the keyboard on a control out of sight: " << Name_Of(walk.Seen[i]).toStdString();
        if (k > 0) {
            const size_t before = (i + n - 1) % n;
            EXPECT_TRUE(Reads_After(Form_Rect(walk.Seen[before]), Form_Rect(walk.Seen[i])))
                << Name_Of(walk.Seen[before]).toStdString() << " then " << Name_Of(walk.Seen[i]).toStdString();
        }
    }
    for (TWinControl *stop : Tab_Stops(form))
        EXPECT_NE(std::find(walk.Seen.begin(), walk.Seen.end(), stop), walk.Seen.end())
            << "never reached by Tab: " << Name_Of(stop).toStdString();
    return walk.Seen[(top + n - 1) % n];
}

QString File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Starts the road; true once every step ran within `timeoutMs`.
bool Walk_Road(TRoad &road, int timeoutMs)
{
    road.Start();
    return road.Run_To_End(timeoutMs);
}

// The start of a failure message: the step the road stopped at and the
// control the keyboard is on.
std::string Walk_Stopped_At(const TRoad &road)
{
    return "stopped at: " + road.Waiting_For().toStdString() + "; keyboard on " +
           Name_Of(Keyboard_Control()).toStdString();
}

// The closing steps of a dialog walked to its OK: the keyboard reaches OK,
// Enter there closes the dialog.
void Enter_On_Ok(TRoad &road, TCustomForm *form, TWinControl *ok)
{
    road.When(QStringLiteral("Tabs to OK"), [ok] { return Keyboard_Control() == ok; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [form] { return !form->Handle()->isVisible(); });
}

// The closing steps of a dialog left without saving.
void Cancel_And_Close(TRoad &road, TCustomForm *form)
{
    road.Do([form] { form->SetModalResult(mrCancel); })
        .When(QStringLiteral("closed"), [form] { return !form->Handle()->isVisible(); });
}

} // namespace

// ---- Set Communication ---------------------------------------------------------------------

// Both layouts of edition 0: BACnet/IP (type box, BACnet box, Modbus master
// box) and MS/TP, chosen with Down on the first field, taller than the
// screen. Tab walks the boxes down the window, each field in sight (the
// window scrolls); the port or network typed after Tabs is what OK writes.
class DisplaySetCommunicationKeys : public ::testing::TestWithParam<bool>
{
};

TEST_P(DisplaySetCommunicationKeys, TabWalksTheBoxesAsShownAndOkWritesWhatWasTyped)
{
    if (!Available())
        GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    const bool msTp = GetParam();
    TDisplayWorld world(converter::Modbus_RTU_Master);
    const std::unique_ptr<TFParGen> owned(Make_Form<TFParGen>());
    TFParGen *form = FParGen = owned.get();
    auto *type = static_cast<TComboBox *>(form->Find_Control(QStringLiteral("CB_BACnet_Type")));
    const QString target = msTp ? QStringLiteral("E_BACnet_Ser_Network") : QStringLiteral("E_PORT");
    auto *field = static_cast<TEdit *>(form->Find_Control(target));
    const QString typed = msTp ? QStringLiteral("77") : QStringLiteral("47809");
    TTabWalk walk;
    bool fits = false, typeFocusMarked = false;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("Set Communication with the keyboard on the BACnet type"),
              [form, type] { return Exposed(form->Handle()) && Keyboard_Control() == type; })
        .Do([msTp, form, &typeFocusMarked] {
            // The focus is drawn on the combo box from the start.
            typeFocusMarked = form->Handle()->testAttribute(Qt::WA_KeyboardFocusChange);
            if (msTp)
                Key(QStringLiteral("Down"));
        })
        .When(QStringLiteral("the layout of the BACnet type"),
              [form, msTp] { return form->Box(TParGen_Box::BACnet_Serial)->Visible() == msTp; });
    walk.Add_To(road, QStringLiteral("walk"), 90);
    road.Do([&] {
        const QRect screen = form->Handle()->screen()->availableGeometry();
        fits = screen.contains(form->Handle()->frameGeometry());
        for (int i = 0; i < walk.Index_Of(target); ++i)
            Key(QStringLiteral("Tab"));
    })
        .When(QStringLiteral("Tabs to the field"), [field] { return Keyboard_Control() == field; })
        .Do([&] { Type_Text(typed); })
        .When(QStringLiteral("the field typed"), [field, &typed] { return field->Text() == typed; })
        .Do([&] {
            for (int i = walk.Index_Of(target); i < walk.Index_Of(QStringLiteral("Btn_OK")); ++i)
                Key(QStringLiteral("Tab"));
        });
    Enter_On_Ok(road, form, form->Btn_OK);
    ASSERT_TRUE(Walk_Road(road, 90000)) << Walk_Stopped_At(road) << "; walk " << walk.Names().toStdString()
                                        << "; boxes " << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(typeFocusMarked);
    // Through the boxes as stacked, from the top one's fold button, to OK and Cancel last.
    EXPECT_EQ(Name_Of(Expect_Walk_As_Shown(form, walk)), QStringLiteral("Btn_Cancel"));
    EXPECT_TRUE(fits) << "the dialog reaches past the screen's work area";
    EXPECT_EQ(form->ModalResult(), mrOk);
    const QString written = File_Text(ParGen_File);
    EXPECT_TRUE(written.contains(QLatin1Char('>') + typed + QStringLiteral("</"))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<BACnet_Type>%1</BACnet_Type>").arg(msTp ? 1 : 0)))
        << written.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Layouts, DisplaySetCommunicationKeys, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "MSTP" : "IP");
                         });

// ---- a two-page table dialog -----------------------------------------------------------

// Set Modbus Access: "7", Enter, Tab leaves the table for OK (in sight, the
// keyboard on it); Escape keeps the dialog and its row; Shift+Tab goes back
// to the table and Ctrl+Tab brings up the write page, whose table takes the
// next typed keys at once. Cancel, reached by keys, writes nothing.
TEST_F(DisplayKeyboardWalk, TwoPageTableDialogKeepsTheKeyboardInSight)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    FSetAccess.Create();
    TFSetAccess *form = FSetAccess;
    TLoomColumnGrid *read = form->ACG_Modbus_Read();
    TLoomColumnGrid *write = form->ACG_Modbus_Write();
    TWinControl *afterTable = nullptr;
    bool okShowing = false, openAfterEscape = false, openAfterSecondEscape = false;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the dialog with the keyboard in its read table"),
              [form, read] { return Exposed(form->Handle()) && Keyboard_Control() == read; })
        .Do([] {
            Type_Text(QStringLiteral("7"));
            Key(QStringLiteral("Return"));
            Key(QStringLiteral("Tab"));
        })
        .When(QStringLiteral("Tab out of the table"),
              [read] { return read->AllCells(1, 1) == QLatin1String("7") && Keyboard_Control() != read; })
        .Do([&] {
            afterTable = Keyboard_Control();
            okShowing = Shows_Whole(afterTable);
            Key(QStringLiteral("Escape"));
            Key(QStringLiteral("shift+Tab"));
        })
        .When(QStringLiteral("Escape, then Shift+Tab back into the table"),
              [read] { return Keyboard_Control() == read; })
        .Do([&] {
            openAfterEscape = form->InModal();
            Key(QStringLiteral("ctrl+Tab"));
        })
        .When(QStringLiteral("the write page up with the keyboard in its table"),
              [form, write] {
                  return form->PageControl1->ActivePageIndex() == 1 && Keyboard_Control() == write;
              })
        .Do([] { Type_Text(QStringLiteral("9")); })
        .When(QStringLiteral("the typed key in the write table's open cell"),
              [write] {
                  return write->EditorMode() && write->InplaceEditor() &&
                         write->InplaceEditor()->Text() == QLatin1String("9");
              })
        .Do([] { Key(QStringLiteral("Escape")); })
        .When(QStringLiteral("the cell's edit cancelled by Escape"), [write] { return !write->EditorMode(); })
        .Do([&] {
            openAfterSecondEscape = form->InModal();
            Type_Text(QStringLiteral("9"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the write row typed"), [write] { return write->AllCells(1, 1) == QLatin1String("9"); })
        .Do([] {
            // Escape with no open edit, then Tab: the dialog stays, and the
            // Tab leaves the table for OK.
            Key(QStringLiteral("Escape"));
            Key(QStringLiteral("Tab"));
        })
        .When(QStringLiteral("Tab to OK"), [form] { return Keyboard_Control() == form->Btn_OK; })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("Tab to Cancel"), [form] { return Keyboard_Control() == form->Btn_Cancel; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by Cancel"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 90000)) << Walk_Stopped_At(road) << "; page " << form->PageControl1->ActivePageIndex();
    EXPECT_EQ(afterTable, form->Btn_OK) << Name_Of(afterTable).toStdString();
    EXPECT_TRUE(okShowing);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterSecondEscape);
    EXPECT_EQ(write->AllCells(1, 1), QStringLiteral("9"));
    EXPECT_EQ(read->AllCells(1, 1), QStringLiteral("7"));
    EXPECT_EQ(form->ModalResult(), mrCancel);
    EXPECT_FALSE(QFile::exists(ModbusM_SetAccess_File));
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

// ---- the M-Bus network editor ---------------------------------------------------------------

// Edition 21: the editor opens with the keyboard on the tree, which shows;
// every Tab from there lands on a control in sight.
TEST_F(DisplayKeyboardWalk, MBusEditorOpensOnItsTree)
{
    TDisplayWorld world(converter::Wireless_MBus);
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    TWinControl *first = nullptr;
    TTabWalk walk;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard in it"),
              [form] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Keyboard_Control(); })
        .Do([&] { first = Keyboard_Control(); });
    walk.Add_To(road, QStringLiteral("walk"), 120);
    Cancel_And_Close(road, form);
    ASSERT_TRUE(Walk_Road(road, 90000)) << Walk_Stopped_At(road) << "; walk " << walk.Names().toStdString();
    EXPECT_EQ(Name_Of(first), QStringLiteral("TW")) << "the keyboard does not start on the tree";
    for (size_t i = 0; i < walk.Seen.size(); ++i)
        EXPECT_TRUE(walk.Showing[i]) << Name_Of(walk.Seen[i]).toStdString();
}

// ---- Scan & Decode ----------------------------------------------------------------------------

// The window opens on its first setting (not on Start Scan: Enter there
// would scan at once), and Tab walks the settings down the window before the
// button. Enter on the first setting starts nothing. The address is loopback
// all the same, in case a scan did start.
TEST_F(DisplayKeyboardWalk, ScanDecodeOpensOnItsFirstSetting)
{
    TDisplayWorld world(converter::Wireless_MBus);
    const std::unique_ptr<TFScanDecode> owned(Make_Form<TFScanDecode>());
    TFScanDecode *form = FScanDecode = owned.get();
    TWinControl *first = nullptr;
    TTabWalk walk;
    bool startShown = false;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("Scan & Decode with the keyboard in it"),
              [form] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Keyboard_Control(); })
        .Do([&] {
            first = Keyboard_Control();
            const char *loopback[] = {"127", "0", "0", "1"};
            TEdit *ips[] = {form->E_IP1, form->E_IP2, form->E_IP3, form->E_IP4};
            for (int i = 0; i < 4; ++i)
                ips[i]->SetText(QLatin1String(loopback[i]));
            form->E_Port->SetText(QStringLiteral("9"));
            // Enter only where it cannot start a scan.
            if (!dynamic_cast<TPbButton *>(first))
                Key(QStringLiteral("Return"));
        });
    walk.Add_To(road, QStringLiteral("walk"), 60);
    road.Do([&] {
        startShown = form->Btn_StartScan->Visible();
        form->SetModalResult(mrCancel);
    })
        .When(QStringLiteral("closed"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 90000)) << Walk_Stopped_At(road) << " first on " << Name_Of(first).toStdString()
                                        << "; walk " << walk.Names().toStdString();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Parent(), form->P_Main) << Name_Of(first).toStdString() << "; boxes "
                                             << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(dynamic_cast<TPbButton *>(first), nullptr) << Name_Of(first).toStdString();
    EXPECT_TRUE(startShown) << "Enter on the first setting started a scan";
    EXPECT_EQ(Expect_Walk_As_Shown(form, walk), form->Btn_StartScan) << walk.Names().toStdString();
    EXPECT_EQ(walk.Seen.front(), first);
}

// ---- Open Configuration -------------------------------------------------------------------

// The list has the keyboard on the open project; Down and Enter open the next.
TEST_F(DisplayKeyboardWalk, EnterInTheProjectListOpensTheChosenProject)
{
    TDisplayWorld world;
    for (const char *name : {"Alpha", "Zulu"})
        ASSERT_TRUE(QDir(Projects_Folder).mkpath(QLatin1String(name)));
    const std::unique_ptr<TFOpenConf> owned(Make_Form<TFOpenConf>());
    TFOpenConf *form = FOpenConf = owned.get();
    TModalResult result = mrNone;
    QTimer::singleShot(0, form->Handle(), [form, &result] { result = form->ShowModal(); });
    QTimer::singleShot(60000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    TRoad road;
    road.When(QStringLiteral("the list with the keyboard on the open project"),
              [form] {
                  return Exposed(form->Handle()) && Keyboard_Control() == form->ListBox1 &&
                         form->ListBox1->ItemIndex() == 1;
              })
        .Do([] { Key(QStringLiteral("Down")); })
        .When(QStringLiteral("the next project chosen"), [form] { return form->ListBox1->ItemIndex() == 2; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by Enter"), [form] { return !form->Handle()->isVisible(); });
    ASSERT_TRUE(Walk_Road(road, 60000)) << Walk_Stopped_At(road) << "; item " << form->ListBox1->ItemIndex();
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(form->Name_Conf, QStringLiteral("Zulu"));
}

// ---- CAN byte maps ------------------------------------------------------------------------------

// Edition 7, two frames: a click on the second frame, then digits and Tab
// fill that frame's first two bytes (the digits do not search the list), and
// Tabs down to OK write them.
TEST_F(DisplayKeyboardWalk, ByteMapDigitsAfterAFrameClickGoToItsFirstByte)
{
    TDisplayWorld world(converter::CAN);
    {
        QFile frames(CAN_Rec_Frames_File);
        ASSERT_TRUE(frames.open(QIODevice::WriteOnly));
        frames.write("<PROFINET_to_Receive_CAN><Receive_Frames>"
                     "<row Cob_Id=\"0x100\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                     "<row Cob_Id=\"0x200\" Type=\"2.0A (11 bits)\" Dimension=\"8\" TimeOut=\"0\" Mnemonic=\"\"/>"
                     "</Receive_Frames></PROFINET_to_Receive_CAN>");
    }
    const std::unique_ptr<TF_Rec_Info> owned(Make_Form<TF_Rec_Info>());
    TF_Rec_Info *form = F_Rec_Info = owned.get();
    Show_Walked_Dialog(form);
    auto itemCentre = [form](int row) {
        QListWidget *list = form->ListBox1->Widget();
        const QRect r = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->mapToGlobal(r.center());
    };
    TRoad road;
    road.When(QStringLiteral("the byte maps"), [form] { return Exposed(form->Handle()) && Keyboard_Control(); })
        .Do([&] { Click_At(itemCentre(1)); })
        .When(QStringLiteral("the second frame clicked, the keyboard on its first byte"),
              [form] { return form->ListBox1->ItemIndex() == 1 && Keyboard_Control() == form->Edit[0]; })
        .Do([] {
            Type_Text(QStringLiteral("5"));
            Key(QStringLiteral("Tab"));
            Type_Text(QStringLiteral("6"));
        })
        .When(QStringLiteral("both bytes typed"), [form] { return form->Edit[1]->Text() == QLatin1String("6"); })
        .Do([] {
            for (int i = 0; i < 7; ++i)
                Key(QStringLiteral("Tab"));
        });
    Enter_On_Ok(road, form, form->Btn_OK);
    ASSERT_TRUE(Walk_Road(road, 90000)) << Walk_Stopped_At(road) << "; frame " << form->ListBox1->ItemIndex()
                                        << "; byte 1 \"" << form->Edit[0]->Text().toStdString() << "\"; boxes "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(form->ListBox1->ItemIndex(), 1) << "typed digits picked another frame";
    EXPECT_EQ(form->ModalResult(), mrOk);
    const can_byte_maps::TByte_Maps written =
        can_byte_maps::Load(can_byte_maps::TDirection::Receive, CAN_Rec_Frames_File, CAN_Rec_Info_File);
    ASSERT_EQ(written.Data.size(), 2u) << written.Error.toStdString();
    EXPECT_EQ(written.Data[1].Pos[0], 5);
    EXPECT_EQ(written.Data[1].Pos[1], 6);
    EXPECT_EQ(written.Data[0].Pos[0], can_byte_maps::None);
}

// ---- a hidden first column ----------------------------------------------------------------

// A table whose first editable columns are hidden (width 0) opens with the
// keyboard in the first cell that shows and takes text: typed digits land
// there, never in a hidden cell the user cannot see.
TEST_F(DisplayKeyboardWalk, TableWithHiddenFirstColumnsOpensOnTheFirstShownCell)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    FSetAccess.Create();
    TFSetAccess *form = FSetAccess;
    TLoomColumnGrid *read = form->ACG_Modbus_Read();
    read->SetColWidths(1, 0);
    read->SetColWidths(2, 0);
    int openCol = -1;
    Show_Walked_Dialog(form);
    TRoad road;
    road.When(QStringLiteral("the dialog with the keyboard in its read table"),
              [form, read] { return Exposed(form->Handle()) && Keyboard_Control() == read; })
        .Do([&] {
            openCol = read->Col();
            Type_Text(QStringLiteral("100"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("the digits stored"),
              [read] {
                  return !read->EditorMode() &&
                         (!read->AllCells(1, 1).isEmpty() || !read->AllCells(2, 1).isEmpty() ||
                          !read->AllCells(3, 1).isEmpty());
              });
    Cancel_And_Close(road, form);
    ASSERT_TRUE(Walk_Road(road, 60000)) << Walk_Stopped_At(road) << "; column " << read->Col();
    EXPECT_EQ(openCol, 3);
    EXPECT_EQ(read->AllCells(3, 1), QStringLiteral("100"));
    EXPECT_EQ(read->AllCells(1, 1), QString()) << "typed into a hidden column";
    EXPECT_EQ(read->AllCells(2, 1), QString()) << "typed into a hidden column";
}
