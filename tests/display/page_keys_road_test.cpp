// A page brought up by a click on its tab or by Ctrl+Tab takes the keys at
// once, on its first control, wherever the keyboard was before (a tab click
// takes no focus of its own: Space meant for the page would press OK).

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "app/store/settings.h"
#include "controls/button/pbbutton.h"
#include "controls/pagecontrol/loom_page_control.h"
#include "mbus/editor/meter_bus_form.h"
#include "platform/ui/application.h"
#include "platform/ui/comctrls.h"
#include "platform/ui/stdctrls.h"
#include "shell/main_form.h"
#include "shell/program.h"
#include "shell/soft_options_form.h"

#include <QApplication>
#include <QFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

#include <gtest/gtest.h>

using namespace display;

namespace {

TWinControl *Page_Keyboard()
{
    const QWidget *focus = QApplication::focusWidget();
    return focus ? dynamic_cast<TWinControl *>(FindControl(focus)) : nullptr;
}

QString Page_Name(const TControl *control)
{
    return control ? control->Name() : QStringLiteral("(nothing)");
}

QString Page_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The middle of a tab of a page control on the screen.
QPoint Page_Tab_Centre(TPageControl *pages, int index)
{
    QTabBar *bar = pages->Widget()->tabBar();
    return bar->mapToGlobal(bar->tabRect(index).center());
}

class DisplayPageKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

} // namespace

// Software Options from the main window's Options button: a click on the
// "Software Settings" tab, Space ticks its first check box (not OK); Tab and
// Space the second; Ctrl+Shift+Tab brings up the connection page, whose
// first check box Space ticks; Tabs to OK and Enter write all three to the
// settings file.
TEST_F(DisplayPageKeys, ClickedAndCtrlTabbedPagesTakeSpaceAndOkWritesTheFlags)
{
    TDisplayWorld world(converter::Modbus_RTU_Master);
    Create_Application_Forms();
    enable_internet = enable_update = enable_jump_field_tables = Double_Click_Auto_Size = false;
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    TFSoftOptions *options = nullptr;
    TWinControl *afterClick = nullptr, *afterCtrlTab = nullptr;
    bool openAfterSpace = false;
    TRoad road;
    road.When(QStringLiteral("the main window"), [main] { return Exposed(main->Handle()) && main->Handle()->isActiveWindow(); })
        .Do([main] { Click(main->Btn_Opz); })
        .When(QStringLiteral("Software Options on screen with the keyboard in it"),
              [&] {
                  options = FSoftOptions;
                  return options && Exposed(options->Handle()) && options->Handle()->isActiveWindow() &&
                         Page_Keyboard() && Page_Keyboard()->GetParentForm() == options;
              })
        .Do([&] { Click_At(Page_Tab_Centre(options->PC_Options, options->TS_Soft_Settings->PageIndex())); })
        .When(QStringLiteral("the Software Settings page up"),
              [&] { return options->PC_Options->ActivePage() == options->TS_Soft_Settings; })
        .Do([&] {
            afterClick = Page_Keyboard();
            Key(QStringLiteral("space"));
        })
        .When(QStringLiteral("Space handled"),
              [&] { return options->CB_Soft_Set_Jump_Table->Checked() || !options->Handle()->isVisible(); })
        .Do([&] {
            openAfterSpace = options->Handle()->isVisible();
            Key(QStringLiteral("Tab"));
            Key(QStringLiteral("space"));
        })
        .When(QStringLiteral("Tab and Space tick the second box"),
              [&] { return options->CB_DoubleClick_Auto_Size->Checked(); })
        .Do([] { Key(QStringLiteral("ctrl+shift+Tab")); })
        .When(QStringLiteral("Ctrl+Shift+Tab brings up the connection page"),
              [&] { return options->PC_Options->ActivePage() == options->TS_Con_Options; })
        .Do([&] {
            afterCtrlTab = Page_Keyboard();
            Key(QStringLiteral("space"));
        })
        .When(QStringLiteral("Space ticks the internet box"), [&] { return options->CB_En_Con->Checked(); });
    for (int i = 0; i < 8; ++i)
        road.Do([&] {
                if (Page_Keyboard() != options->Btn_OK)
                    Key(QStringLiteral("Tab"));
            })
            .When(QStringLiteral("Tab %1 towards OK").arg(i), [] { return true; });
    road.When(QStringLiteral("the keyboard on OK"), [&] { return Page_Keyboard() == options->Btn_OK; })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [&] { return !options->Handle()->isVisible(); });
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (options && options->InModal())
            options->SetModalResult(mrAbort);
    });
    safety.start(60000);
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on "
                                        << Page_Name(Page_Keyboard()).toStdString();
    EXPECT_EQ(afterClick, options->CB_Soft_Set_Jump_Table) << Page_Name(afterClick).toStdString();
    EXPECT_TRUE(openAfterSpace) << "Space after the tab click closed the window";
    EXPECT_EQ(afterCtrlTab, options->CB_En_Con) << Page_Name(afterCtrlTab).toStdString();
    EXPECT_EQ(options->ModalResult(), mrOk);
    const QString written = Page_File_Text(Settings_File());
    for (const char *flag : {"enable_jump_field_tables", "Double_Click_Auto_Size", "enable_internet"})
        EXPECT_TRUE(written.contains(QStringLiteral("<%1>1</%1>").arg(QLatin1String(flag)))) << flag << ": "
                                                                                          << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("<enable_update>0</enable_update>"))) << written.toStdString();
}

// The M-Bus editor's own page control: the keyboard starts on the node tree;
// a click on the Variables tab gives it to the page's first control, and a
// click back on the Nodes tab to that page's first.
TEST_F(DisplayPageKeys, MBusEditorPagesTakeTheKeysWhenClicked)
{
    TDisplayWorld world(converter::Wireless_MBus);
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    TLoomPageControl *pages = form->PageControl1;
    auto tabCentre = [pages](int index) {
        const TRect r = pages->PageTabRect(index);
        return pages->Handle()->mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    };
    TWinControl *firstVariable = nullptr, *firstNode = nullptr, *onVariables = nullptr, *onNodes = nullptr;
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    QTimer::singleShot(60000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard on its tree"),
              [form] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Page_Name(Page_Keyboard()) == QLatin1String("TW"); })
        .Do([&] { Click_At(tabCentre(form->TS_Variables->PageIndex())); })
        .When(QStringLiteral("the Variables page up, the keyboard off the tree"),
              [&] { return pages->ActivePage() == form->TS_Variables && Page_Name(Page_Keyboard()) != QLatin1String("TW"); })
        .Do([&] {
            onVariables = Page_Keyboard();
            // The page's first control that takes the keyboard, now that it shows.
            firstVariable = form->TS_Variables->FindNextControl(nullptr, true, true, false);
            Click_At(tabCentre(form->TS_Nodes->PageIndex()));
        })
        .When(QStringLiteral("the Nodes page up, the keyboard on it"),
              [&] { return pages->ActivePage() == form->TS_Nodes && Page_Keyboard() != onVariables; })
        .Do([&] {
            onNodes = Page_Keyboard();
            firstNode = form->TS_Nodes->FindNextControl(nullptr, true, true, false);
            form->SetModalResult(mrCancel);
        })
        .When(QStringLiteral("closed"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on "
                                        << Page_Name(Page_Keyboard()).toStdString();
    ASSERT_NE(firstVariable, nullptr);
    EXPECT_EQ(onVariables, firstVariable) << Page_Name(onVariables).toStdString() << " instead of "
                                          << Page_Name(firstVariable).toStdString();
    EXPECT_EQ(onNodes, firstNode) << Page_Name(onNodes).toStdString() << " instead of "
                                  << Page_Name(firstNode).toStdString();
}

namespace {

// Tab pressed until the keyboard is on `target`, one Tab at a time (each
// waits until the one before has moved the keyboard), at most `maxTabs`.
void Page_Tab_Until(TRoad &road, const QString &what, TWinControl *target, int maxTabs)
{
    auto last = std::make_shared<TWinControl *>(nullptr);
    for (int i = 0; i < maxTabs; ++i)
        road.When(what + QStringLiteral(": Tab %1").arg(i),
                  [last, target] { return Page_Keyboard() == target || Page_Keyboard() != *last; })
            .Do([last, target] {
                if (Page_Keyboard() == target)
                    return;
                *last = Page_Keyboard();
                Key(QStringLiteral("Tab"));
            });
    road.When(what, [target] { return Page_Keyboard() == target; });
}

} // namespace

// The M-Bus editor's tab strip reached by Tab from the tree keeps the arrow
// keys: Right and Down bring up the next page, Left and Up the one before,
// without wrapping round, and the keyboard stays on the strip (the arrows
// used to send it to the next control, past the page's fields, or back to
// the tree). Tab from the strip goes on into the page shown; a node typed
// there (description and address) and added with the keys is what OK writes.
TEST_F(DisplayPageKeys, MBusEditorTabStripTurnsPagesWithTheArrows)
{
    TDisplayWorld world(converter::Wireless_MBus);
    TForm *mainWindow = nullptr;
    Application->CreateForm(mainWindow);
    FMeter_Bus.Create();
    TFMeter_Bus *form = FMeter_Bus;
    TLoomPageControl *pages = form->PageControl1;
    QTimer::singleShot(0, form->Handle(), [form] { form->ShowModal(); });
    QTimer::singleShot(60000, form->Handle(), [form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    auto onStrip = [pages](TLoomTabSheet *page) {
        return [pages, page] { return pages->ActivePage() == page && Page_Keyboard() == pages; };
    };
    TRoad road;
    road.When(QStringLiteral("the M-Bus editor with the keyboard on its tree"),
              [form] { return Exposed(form->Handle()) && form->Handle()->isActiveWindow() && Page_Name(Page_Keyboard()) == QLatin1String("TW"); })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("Tab to the strip"), onStrip(form->TS_Nodes))
        .Do([] { Key(QStringLiteral("Right")); })
        .When(QStringLiteral("Right: Variables"), onStrip(form->TS_Variables))
        .Do([] {
            // The last page: Right turns no further, Left goes back one.
            Key(QStringLiteral("Right"));
            Key(QStringLiteral("Left"));
        })
        .When(QStringLiteral("Right, Left: Nodes"), onStrip(form->TS_Nodes))
        .Do([] { Key(QStringLiteral("Down")); })
        .When(QStringLiteral("Down: Variables"), onStrip(form->TS_Variables))
        .Do([] { Key(QStringLiteral("Up")); })
        .When(QStringLiteral("Up: Nodes"), onStrip(form->TS_Nodes))
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("Tab into the Nodes page"),
              [form] { return Page_Keyboard() == form->TS_Nodes->FindNextControl(nullptr, true, true, false); });
    Page_Tab_Until(road, QStringLiteral("Tabs to the description"), form->E_New_Node_Desc, 4);
    road.Do([] { Type_Text(QStringLiteral("Gamma")); })
        .When(QStringLiteral("the description typed"),
              [form] { return form->E_New_Node_Desc->Text() == QLatin1String("Gamma"); });
    Page_Tab_Until(road, QStringLiteral("Tabs to the primary address"), form->E_New_Node_ID_Pri, 6);
    road.Do([] { Type_Text(QStringLiteral("12")); })
        .When(QStringLiteral("the address typed"),
              [form] { return form->E_New_Node_ID_Pri->Text() == QLatin1String("12"); });
    // Both addresses are read for a wired node: the secondary one is typed too.
    Page_Tab_Until(road, QStringLiteral("Tabs to the secondary address"), form->E_New_Node_ID_Sec, 6);
    road.Do([] { Type_Text(QStringLiteral("0")); })
        .When(QStringLiteral("the secondary address typed"),
              [form] { return form->E_New_Node_ID_Sec->Text() == QLatin1String("0"); });
    Page_Tab_Until(road, QStringLiteral("Tabs to ADD NODE"), form->btn_Add_Node, 30);
    road.Do([] { Key(QStringLiteral("space")); })
        .When(QStringLiteral("the node added"), [form] {
            const auto *tree = form->Handle()->findChild<QTreeWidget *>();
            return tree && tree->topLevelItem(0) && tree->topLevelItem(0)->childCount() == 1;
        });
    Page_Tab_Until(road, QStringLiteral("Tabs to OK"), form->PbButton2, 30);
    road.Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("closed by OK"), [form] { return !form->Handle()->isVisible(); });
    road.Start();
    ASSERT_TRUE(road.Run_To_End(90000)) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on "
                                        << Page_Name(Page_Keyboard()).toStdString() << "; page "
                                        << Page_Name(pages->ActivePage()).toStdString() << "; boxes "
                                        << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    const QString written = Page_File_Text(MBus_File);
    EXPECT_TRUE(written.contains(QStringLiteral("Descrizione=\"Gamma\""))) << written.toStdString();
    EXPECT_TRUE(written.contains(QStringLiteral("ID_Primary=\"12\" ID_Secondary=\"0\""))) << written.toStdString();
}
