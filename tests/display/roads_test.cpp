// Roads a user takes, with real keys and clicks through the X server: a new
// configuration, Set Communication and its OK, closing the program; Tab and
// Enter in a dialog; Set Communication grown by MS/TP on a 1280x1024 screen;
// an address typed with its dots.

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "params/pargen_form.h"
#include "platform/ui/application.h"
#include "platform/ui/stdctrls.h"
#include "shell/main_form.h"
#include "shell/new_project_form.h"
#include "shell/program.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScreen>
#include <QTimer>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace display;

namespace {

class DisplayRoads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

} // namespace

TEST_F(DisplayRoads, NewConfigurationSetCommunicationOkAndClose)
{
    TDisplayWorld world;
    Clear_Project_State();
    Create_Application_Forms();
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    QString parGenFile;
    TWinControl *beforeTab = nullptr;

    TRoad road;
    road.When(QStringLiteral("the main window on screen"), [main] { return Exposed(main->Handle()); })
        .Do([main] { Click(main->Btn_New); })
        .When(QStringLiteral("the new-project dialog"),
              [] { return FNew_Project && Exposed(FNew_Project->Handle()) && FNew_Project->E_New_Proj->Focused(); })
        .Do([] {
            Type_Text(QStringLiteral("Road"));
            Key(QStringLiteral("Return"));
        })
        .When(QStringLiteral("project Road open"),
              [] { return Project_Name == QLatin1String("Road") && !FNew_Project->Handle()->isVisible(); })
        .Do([main, &parGenFile] {
            parGenFile = ParGen_File;
            Click(main->Btn_Prm_Gen);
        })
        .When(QStringLiteral("Set Communication on screen"),
              [] { return FParGen && Exposed(FParGen->Handle()) && Screen->ActiveControl() != nullptr; })
        .Do([&beforeTab] {
            beforeTab = Screen->ActiveControl();
            Key(QStringLiteral("Tab"));
        })
        .When(QStringLiteral("Tab to move the focus"),
              [&beforeTab] { return Screen->ActiveControl() && Screen->ActiveControl() != beforeTab; })
        .Do([] { Click(FParGen->Btn_OK); })
        .When(QStringLiteral("Set Communication closed by OK"), [] { return !FParGen->Handle()->isVisible(); })
        .Do([main] { Click(main->Btn_Close); })
        .When(QStringLiteral("the program to end"), [] { return Application->Terminated(); });
    road.Start();
    EXPECT_TRUE(road.Run_To_End(60000)) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(Project_Name, QStringLiteral("Road"));
    EXPECT_TRUE(QFileInfo::exists(parGenFile)) << parGenFile.toStdString();
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

TEST_F(DisplayRoads, TabMovesTheFocusAndEnterTakesTheDefaultButton)
{
    TDisplayWorld world;
    auto *dialog = CreateNewForm<TForm>(nullptr);
    dialog->SetBorderStyle(bsSingle);
    dialog->SetPosition(poScreenCenter);
    dialog->SetClientWidth(240);
    dialog->SetClientHeight(100);
    auto *first = new TEdit(dialog);
    first->SetParent(dialog);
    first->SetBounds(10, 10, 100, 21);
    auto *second = new TEdit(dialog);
    second->SetParent(dialog);
    second->SetBounds(10, 40, 100, 21);
    auto *ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetBounds(150, 70, 75, 25);
    ok->SetModalResult(mrOk);
    ok->SetDefault(true);

    TRoad road;
    road.When(QStringLiteral("the dialog with the focus in the first edit"),
              [=] { return Exposed(dialog->Handle()) && first->Focused(); })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("Tab to reach the second edit"), [=] { return second->Focused(); })
        .Do([] { Key(QStringLiteral("shift+Tab")); })
        .When(QStringLiteral("Shift+Tab to come back"), [=] { return first->Focused(); })
        .Do([] { Type_Text(QStringLiteral("x")); })
        .When(QStringLiteral("the typed character"), [=] { return first->Text() == QLatin1String("x"); })
        .Do([] { Key(QStringLiteral("Return")); });
    road.Start();
    QTimer::singleShot(15000, dialog->Handle(), [dialog] {
        if (dialog->InModal())
            dialog->SetModalResult(mrAbort);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    delete dialog;
}

TEST_F(DisplayRoads, SetCommunicationWithMstpFitsTheScreenAndOkIsReachable)
{
    TDisplayWorld world;
    FParGen = Make_Form<TFParGen>();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    bool fits = false;
    int logicalHeight = 0;

    TRoad road;
    road.When(QStringLiteral("Set Communication on screen"), [] { return Exposed(FParGen->Handle()); })
        .Do([] {
            // "BACnet MS/TP": the dialog grows by the serial box.
            auto *type = dynamic_cast<TComboBox *>(FParGen->Find_Control(QStringLiteral("CB_BACnet_Type")));
            ASSERT_NE(type, nullptr);
            QComboBox *combo = type->Widget();
            const int index = combo->findText(QStringLiteral("BACnet MS/TP"));
            ASSERT_GE(index, 0);
            combo->setCurrentIndex(index);
            emit combo->activated(index);
        })
        .When(QStringLiteral("the grown dialog"), [] { return FParGen->Btn_OK->Visible(); })
        .Do([&] {
            logicalHeight = FParGen->Height();
            const QRect frame = FParGen->Handle()->frameGeometry();
            fits = area.contains(frame);
            // The focus on OK brings it into view; then a real click on it.
            FParGen->Btn_OK->SetFocus();
        })
        .When(QStringLiteral("OK inside the window"), [] {
            QWidget *ok = FParGen->Btn_OK->Handle();
            const QRect shown(ok->mapTo(FParGen->Handle(), QPoint(0, 0)), ok->size());
            return FParGen->Handle()->rect().contains(shown);
        })
        .Do([] { Click(FParGen->Btn_OK); });
    road.Start();
    QTimer::singleShot(15000, FParGen->Handle(), [] {
        if (FParGen->InModal())
            FParGen->SetModalResult(mrAbort);
    });
    EXPECT_EQ(FParGen->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_TRUE(fits) << "the dialog of " << logicalHeight << " px does not fit " << area.height() << " px";
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
    delete FParGen;
}

// The wireless edition with its wired line present: the wired box holds the
// extension time-out and the daily reset, and the user reaches both with the
// pointer and the keyboard (a box cut short hid them below its edge).
TEST_F(DisplayRoads, WirelessEditionWithItsWiredLineReachesTheTimeOutAndTheDailyReset)
{
    TDisplayWorld world(converter::Wireless_MBus);
    FParGen = Make_Form<TFParGen>();
    auto *present = dynamic_cast<TComboBox *>(FParGen->Find_Control(QStringLiteral("CB_SD_Wire_Present_MBus")));
    auto *reset = dynamic_cast<TCheckBox *>(FParGen->Find_Control(QStringLiteral("CB_Ethernet_Reset_24h")));
    auto *timeOut = dynamic_cast<TEdit *>(FParGen->Find_Control(QStringLiteral("E_MBus_Ext_TimeOut")));
    ASSERT_TRUE(present && reset && timeOut);
    const bool wasChecked = reset->Checked();
    int screenDiffers = -1;
    auto inView = [](TControl *control) {
        QWidget *w = control->Handle();
        const QRect shown(w->mapTo(FParGen->Handle(), QPoint(0, 0)), w->size());
        return w->isVisible() && FParGen->Handle()->rect().contains(shown) && !w->visibleRegion().isEmpty()
               && w->visibleRegion().boundingRect() == w->rect();
    };

    TRoad road;
    road.When(QStringLiteral("Set Communication on screen"), [] { return Exposed(FParGen->Handle()); })
        .Do([present] {
            QComboBox *combo = present->Widget();
            combo->setCurrentIndex(1);
            emit combo->activated(1);
        })
        .When(QStringLiteral("the wired box laid out"), [reset] { return reset->Visible(); })
        .Do([reset] { reset->SetFocus(); })
        .When(QStringLiteral("the daily reset whole in view"), [&] { return inView(reset); })
        .Do([&] {
            QWidget *w = reset->Handle();
            const QImage own = w->grab().toImage();
            const QImage shown = Grab_Screen(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
            screenDiffers = Differing_Pixels(own.convertToFormat(shown.format()), shown);
            // On its box, not the middle of the wide row (past the caption).
            Click_At(w->mapToGlobal(QPoint(7, w->height() / 2)));
        })
        .When(QStringLiteral("the click ticks the daily reset"), [&] { return reset->Checked() != wasChecked; })
        .Do([timeOut] { timeOut->SetFocus(); })
        .When(QStringLiteral("the time-out whole in view"), [&] { return inView(timeOut) && timeOut->Focused(); })
        .Do([timeOut] {
            Click(timeOut);
            Key(QStringLiteral("ctrl+a"));
            Type_Text(QStringLiteral("1234"));
        })
        .When(QStringLiteral("the typed time-out"), [timeOut] { return timeOut->Text() == QLatin1String("1234"); })
        .Do([] { FParGen->SetModalResult(mrAbort); });
    Run_Modal(road, FParGen);
    EXPECT_TRUE(road.Failure().isEmpty()) << road.Failure().toStdString();
    EXPECT_NE(reset->Checked(), wasChecked) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(timeOut->Text(), QStringLiteral("1234"));
    EXPECT_EQ(screenDiffers, 0) << "the daily reset as the screen shows it and as it draws itself";
    delete FParGen;
    FParGen = nullptr;
}

// An address typed with its dots into the first octet of a block, over the
// address the block shows: each number takes the place of its octet's value
// (the dot hands the keyboard to the next octet ready to be typed over, as a
// Tab does), no dot is stored anywhere, and OK writes the typed address.
TEST_F(DisplayRoads, AnAddressTypedWithItsDotsTakesThePlaceOfTheShownOne)
{
    struct TCase
    {
        const char *Name;
        int Type;
        const char *Edit;      // the block's octet edits, without the octet number
        const char *Element;   // their elements, likewise
        const char *Typed;
    };
    const TCase cases[] = {
        {"BACnet/IP address", converter::Modbus_RTU_Master, "E_IP", "BACnet_IP", "127.10.20.30"},
        {"Modbus TCP master address", converter::Modbus_TCP_Master, "E_Modbus_TCP_Master_IP", "Modbus_TCP_Master_IP",
         "127.40.50.60"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TDisplayWorld world(c.Type);
        QByteArray file = "<Par_Gen>";
        for (const char *prefix : {"BACnet_IP", "BACnet_GAT", "Modbus_TCP_Master_IP", "Modbus_TCP_Master_GAT"})
            for (int i = 1; i <= 4; ++i)
                file += QByteArray("<") + prefix + QByteArray::number(i) + ">" + (i == 1 ? "127" : i == 4 ? "1" : "0")
                        + "</" + prefix + QByteArray::number(i) + ">";
        ASSERT_TRUE(Open_Plant_Project(file + "</Par_Gen>"));
        FParGen = Make_Form<TFParGen>();
        TEdit *octets[4];
        for (int i = 0; i < 4; ++i) {
            octets[i] = dynamic_cast<TEdit *>(FParGen->Find_Control(QLatin1String(c.Edit) + QString::number(i + 1)));
            ASSERT_NE(octets[i], nullptr);
        }
        const QStringList typed = QString::fromLatin1(c.Typed).split(QLatin1Char('.'));
        auto shown = [&] {
            QStringList texts;
            for (TEdit *e : octets)
                texts << e->Text();
            return texts;
        };
        QStringList before, after;
        bool lastHasKeyboard = false;
        TRoad road;
        road.Arrive(QStringLiteral("Set Communication"), [] { return FParGen->Handle(); })
            .Do([&] {
                before = shown();
                Click(octets[0]);
            })
            .When(QStringLiteral("the keyboard in the first octet"), [&] { return octets[0]->Focused(); })
            .Do([&] {
                Key(QStringLiteral("ctrl+a"));
                Type_Text(QLatin1String(c.Typed));
            })
            // Every key typed has arrived once the last octet holds the last digits or more.
            .When(QStringLiteral("the address typed"),
                  [&] { return octets[3]->Focused() && octets[3]->Text().endsWith(typed[3]); })
            .Do([&] {
                after = shown();
                lastHasKeyboard = octets[3]->Focused();
                Click(FParGen->Btn_OK);
            });
        // Ends when OK closes the dialog.
        EXPECT_EQ(Run_Modal(road, FParGen, 60000), mrOk)
            << "stopped at: " << road.Waiting_For().toStdString() << "; octets "
            << shown().join(QLatin1Char('|')).toStdString();
        const std::string want = typed.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(before.join(QLatin1Char('|')).toStdString(), "127|0|0|1");
        EXPECT_EQ(after.join(QLatin1Char('|')).toStdString(), want);
        EXPECT_TRUE(lastHasKeyboard);
        EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
        // The file as another reader sees it.
        QFile saved(ParGen_File);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&saved);
        QStringList written(4);
        while (!xml.atEnd()) {
            xml.readNext();
            for (int i = 0; i < 4 && xml.isStartElement(); ++i)
                if (xml.name() == QLatin1String(c.Element) + QString::number(i + 1))
                    written[i] = xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_EQ(written.join(QLatin1Char('|')).toStdString(), want);
        delete FParGen;
        FParGen = nullptr;
    }
}

// A step that starts a loop only the user ends (here a drag whose button is
// never released) must not hold up the suite: at its time limit the road
// releases the button and presses Escape, the loop ends, and the road says
// where it stopped.
TEST_F(DisplayRoads, ARoadStuckInADragStopsAtItsTimeLimit)
{
    QWidget window;
    window.setGeometry(100, 100, 200, 120);
    window.show();
    bool dragEnded = false;
    TRoad road;
    road.When(QStringLiteral("the window on screen"), [&] { return Exposed(&window); })
        .Do([&] {
            Move_To(window.mapToGlobal(QPoint(100, 60)));
            Button_Down(1);
        })
        .Do([&] {
            auto *drag = new QDrag(&window);
            auto *data = new QMimeData;
            data->setText(QStringLiteral("held"));
            drag->setMimeData(data);
            drag->exec(Qt::CopyAction); // returns only when the drag ends
            dragEnded = true;
        })
        .When(QStringLiteral("a drop nobody makes"), [] { return false; });
    QElapsedTimer clock;
    clock.start();
    road.Start();
    EXPECT_FALSE(road.Run_To_End(3000));
    // Ended by the road's limit, not by the suite's time-out (a drag nobody
    // ends never returns); room for a machine many times slower.
    EXPECT_LT(clock.elapsed(), 60000);
    EXPECT_TRUE(dragEnded);
    EXPECT_EQ(road.Waiting_For(), QStringLiteral("a drop nobody makes"));
}

// A road that waits for a window the program never showed says so when it
// first looks, and goes no further; a window shown and active lets the road
// go on at once.
TEST_F(DisplayRoads, ARoadWhoseWindowIsNeverShownSaysSoAtOnce)
{
    QWidget never;
    never.setGeometry(100, 100, 200, 120);
    bool acted = false;
    TRoad road;
    road.Arrive(QStringLiteral("the window"), [&] { return &never; }).Do([&] { acted = true; });
    road.Start();
    EXPECT_FALSE(road.Run_To_End(60000));
    EXPECT_FALSE(acted);
    EXPECT_EQ(road.Failure(),
              QStringLiteral("the window: the program never showed the window (when the road first looked)"));
    EXPECT_EQ(road.Waiting_For(), road.Failure());

    QWidget shown;
    shown.setGeometry(100, 100, 200, 120);
    shown.show();
    TRoad arrives;
    arrives.Arrive(QStringLiteral("the window"), [&] { return &shown; }).Do([&] { acted = true; });
    arrives.Start();
    EXPECT_TRUE(arrives.Run_To_End(60000)) << arrives.Waiting_For().toStdString();
    EXPECT_TRUE(acted);
    EXPECT_TRUE(arrives.Failure().isEmpty());
}
