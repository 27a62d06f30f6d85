// The main window by keys: Tab walks the step buttons as they stand on the
// screen, row by row and left to right in a row, whatever order the edition's
// layout made them in; the Tab after Set Communication lands on the next
// step's button, whose dialog Enter opens; Tab there reaches its OK, and
// Enter on OK writes that step's file to the project (and no other).

#include "support/real_display.h"

#include "app/converter_types.h"
#include "app/shared_state.h"
#include "controls/button/pbbutton.h"
#include "controls/grid/core/column_grid.h"
#include "platform/grid/inplace_edit.h"
#include "platform/ui/application.h"
#include "shell/main_form.h"
#include "shell/program.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <gtest/gtest.h>

using namespace display;

namespace {

QString Steps_Name(const TControl *control)
{
    return control ? control->Name() : QStringLiteral("(nothing)");
}

QString Steps_File_Text(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The buttons of the window a keyboard user can reach, in the order the eye
// reads them: by rows from the top, left to right in a row.
std::vector<TPbButton *> Steps_Buttons_As_Shown(TFWeftwrightFirmWare *main)
{
    std::vector<TPbButton *> buttons;
    for (int i = 0; i < main->ComponentCount(); ++i)
        if (auto *b = dynamic_cast<TPbButton *>(main->Components(i)); b && b->Visible() && b->Enabled() && b->TabStop())
            buttons.push_back(b);
    std::sort(buttons.begin(), buttons.end(), [](const TPbButton *a, const TPbButton *b) {
        return a->Top() != b->Top() ? a->Top() < b->Top() : a->Left() < b->Left();
    });
    return buttons;
}

// Edition, and the file the dialog of the step after Set Communication
// writes (none where that step is no table).
struct TStepEdition
{
    int Type;
    QString (*Step_File)();
};

void PrintTo(const TStepEdition &e, std::ostream *os)
{
    *os << "edition " << e.Type;
}

class DisplayMainWindowSteps : public ::testing::TestWithParam<TStepEdition>
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

} // namespace

TEST_P(DisplayMainWindowSteps, TabFollowsTheStepsAndOpensTheNextStep)
{
    const TStepEdition edition = GetParam();
    TDisplayWorld world(edition.Type);
    Create_Application_Forms();
    // BACnet/IP, so the broadcast table's step is open too.
    ASSERT_TRUE(
        Open_Plant_Project("<Par_Gen><BACnet_PORT>47808</BACnet_PORT><BACnet_Type>0</BACnet_Type></Par_Gen>"));
    TFWeftwrightFirmWare *main = FWeftwrightFirmWare;
    main->Show();
    const std::vector<TPbButton *> expected = Steps_Buttons_As_Shown(main);
    const auto setCommunication = std::find(expected.begin(), expected.end(), main->Btn_Prm_Gen);
    ASSERT_NE(setCommunication, expected.end());
    ASSERT_NE(setCommunication + 1, expected.end());
    TPbButton *nextStep = *(setCommunication + 1);
    TForm *nextDialog = edition.Step_File ? main->Table_Dialog_Of(nextStep) : nullptr;

    // Tab from wherever the keyboard starts, once round the window.
    std::vector<TWinControl *> walk;
    bool walked = false;
    TRoad road;
    road.When(QStringLiteral("the main window with the keyboard in it"),
              [main] { return Exposed(main->Handle()) && main->Handle()->isActiveWindow() && Keyboard_Control(); });
    for (int i = 0; i < 40; ++i)
        road.When(QStringLiteral("Tab %1 reached a control").arg(i),
                  [&] { return walked || (Keyboard_Control() && (walk.empty() || Keyboard_Control() != walk.back())); })
            .Do([&] {
                if (walked)
                    return;
                TWinControl *c = Keyboard_Control();
                if (!walk.empty() && c == walk.front()) {
                    walked = true;
                    return;
                }
                walk.push_back(c);
                Key(QStringLiteral("Tab"));
            });
    road.When(QStringLiteral("Tab came round"), [&] { return walked; });
    // Then the road a user takes: to Set Communication, one Tab, Enter.
    road.Do([&] {
        const auto at = std::find(walk.begin(), walk.end(), main->Btn_Prm_Gen);
        const auto from = std::find(walk.begin(), walk.end(), Keyboard_Control());
        if (at == walk.end() || from == walk.end())
            return;
        const long steps = ((at - from) + long(walk.size())) % long(walk.size());
        for (long i = 0; i < steps; ++i)
            Key(QStringLiteral("Tab"));
    })
        .When(QStringLiteral("Tabs to Set Communication"), [main] { return Keyboard_Control() == main->Btn_Prm_Gen; })
        .Do([] { Key(QStringLiteral("Tab")); })
        .When(QStringLiteral("one Tab further"), [main] { return Keyboard_Control() != main->Btn_Prm_Gen; });
    const QStringList filesBefore = QDir(Project_Folder).entryList(QDir::Files, QDir::Name);
    if (nextDialog) {
        ASSERT_FALSE(filesBefore.contains(QFileInfo(edition.Step_File()).fileName()));
    }
    TForm *opened = nullptr;
    TWinControl *lastBeforeTab = nullptr;
    if (nextDialog) {
        road.Do([] { Key(QStringLiteral("Return")); })
            .When(QStringLiteral("a step's dialog open with the keyboard in it"),
                  [&] {
                      QWidget *active = QApplication::activeWindow();
                      opened = active && active != main->Handle() ? dynamic_cast<TForm *>(FindControl(active)) : nullptr;
                      return opened && Exposed(active) && opened->InModal() && Keyboard_Control() &&
                             Keyboard_Control()->GetParentForm() == opened;
                  })
            .Do([&] {
                if (opened != nextDialog)
                    opened->SetModalResult(mrCancel);
            });
        // Tab by Tab to OK, each once the last has moved the keyboard.
        for (int i = 0; i < 8; ++i)
            road.When(QStringLiteral("Tab %1 towards OK moved the keyboard").arg(i),
                      [&] {
                          return opened != nextDialog || Keyboard_Control() != lastBeforeTab ||
                                 Steps_Name(Keyboard_Control()) == QLatin1String("Btn_OK");
                      })
                .Do([&] {
                    if (opened != nextDialog || Steps_Name(Keyboard_Control()) == QLatin1String("Btn_OK"))
                        return;
                    lastBeforeTab = Keyboard_Control();
                    Key(QStringLiteral("Tab"));
                });
        road.When(QStringLiteral("the keyboard on OK"),
                  [&] { return opened != nextDialog || Steps_Name(Keyboard_Control()) == QLatin1String("Btn_OK"); })
            .Do([&] {
                if (opened == nextDialog)
                    Key(QStringLiteral("Return"));
            })
            .When(QStringLiteral("the dialog closed"), [&] { return !opened->Handle()->isVisible(); });
    }
    QTimer safety;
    QObject::connect(&safety, &QTimer::timeout, [&] {
        if (QWidget *active = QApplication::activeModalWidget())
            if (auto *form = dynamic_cast<TForm *>(FindControl(active)))
                form->SetModalResult(mrAbort);
    });
    safety.start(60000);
    road.Start();
    const bool done = road.Run_To_End(90000);

    QStringList names;
    for (const TWinControl *c : walk)
        names << Steps_Name(c);
    ASSERT_TRUE(done) << "stopped at: " << road.Waiting_For().toStdString() << "; keyboard on "
                      << Steps_Name(Keyboard_Control()).toStdString() << "; walk "
                      << names.join(QStringLiteral(" > ")).toStdString();
    // The buttons in the walk, from the topmost one: as they stand.
    std::vector<TPbButton *> reached;
    for (TWinControl *c : walk)
        if (auto *b = dynamic_cast<TPbButton *>(c))
            reached.push_back(b);
    const auto top = std::find(reached.begin(), reached.end(), expected.front());
    ASSERT_NE(top, reached.end()) << names.join(QStringLiteral(" > ")).toStdString();
    std::rotate(reached.begin(), top, reached.end());
    QStringList reachedNames, expectedNames;
    for (const TPbButton *b : reached)
        reachedNames << Steps_Name(b);
    for (const TPbButton *b : expected)
        expectedNames << Steps_Name(b);
    EXPECT_EQ(reachedNames.join(QStringLiteral(" > ")).toStdString(), expectedNames.join(QStringLiteral(" > ")).toStdString());
    if (!nextDialog)
        return;
    ASSERT_EQ(opened, nextDialog) << "Enter after Set Communication opened " << Steps_Name(opened).toStdString()
                                  << " instead of the dialog of " << Steps_Name(nextStep).toStdString();
    EXPECT_EQ(opened->ModalResult(), mrOk);
    // Its OK wrote its own file, and only that.
    QStringList expectedFiles = filesBefore;
    expectedFiles << QFileInfo(edition.Step_File()).fileName();
    expectedFiles.sort(Qt::CaseInsensitive);
    QStringList files = QDir(Project_Folder).entryList(QDir::Files, QDir::Name);
    files.sort(Qt::CaseInsensitive);
    EXPECT_EQ(files, expectedFiles);
    EXPECT_FALSE(Steps_File_Text(edition.Step_File()).isEmpty());
    EXPECT_TRUE(world.Box_Texts().isEmpty()) << world.Box_Texts().join(QStringLiteral(" | ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Editions, DisplayMainWindowSteps,
    ::testing::Values(TStepEdition{converter::Modbus_RTU_Master, [] { return ModbusM_SetAccess_File; }},
                      TStepEdition{converter::CAN, [] { return CAN_Rec_Frames_File; }},
                      TStepEdition{converter::KNX, [] { return KNX_SetAccess_File; }},
                      TStepEdition{converter::Wireless_MBus, nullptr}),
    [](const ::testing::TestParamInfo<TStepEdition> &info) { return "Edition" + std::to_string(info.param.Type); });
