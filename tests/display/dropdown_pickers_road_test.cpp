// A grid drop-down used with real keys through the X server: Alt+Down opens
// the table on the screen, a typed letter finds its row, Enter takes it.

#include "support/dropdown_pickers_demo.h"
#include "support/real_display.h"

#include "controls/editors/grid_dropdown/grid_dropdown.h"
#include "platform/ui/form.h"

#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace display;

namespace {

// Opens a demo form modally and lets a scripted chain of waits and key presses take its grid
// drop-down from closed to chosen. The chain is started before ShowModal, because that call blocks
// and the script has to advance inside it. The script's last step ends the form with mrOk; if a
// wait does not pass, a timer ends it with mrAbort instead.
class DisplayGridDropDown : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!Available())
            GTEST_SKIP() << "No X display: " << Unavailable_Reason().toStdString();
    }
};

TEST_F(DisplayGridDropDown, TypingFindsARowAndEnterChoosesIt)
{
    TDisplayWorld world;
    TPickersDemo demo = CreatePickersDemo();
    std::unique_ptr<TForm> owned(demo.Form);
    TCustomLoomGridDropDown *edit = demo.Grid;
    QWidget *popup = edit->DropDownForm()->Handle();
    int selects = 0;
    edit->OnSelect = [&selects](TObject *) { ++selects; };

    TRoad road;
    road.When(QStringLiteral("the form on screen with the fruit edit focused"),
              [=] { return Exposed(demo.Form->Handle()) && edit->Focused(); })
        .Do([] { Key(QStringLiteral("alt+Down")); })
        .When(QStringLiteral("the table on screen"), [=] { return edit->DroppedDown() && Exposed(popup); })
        .Do([] { Key(QStringLiteral("b")); })
        .When(QStringLiteral("the Banana row current"),
              [=] { return edit->Grid()->Row() == 3 && edit->RawText() == QLatin1String("Banana"); })
        .Do([] { Key(QStringLiteral("Return")); })
        .When(QStringLiteral("the table closed with Banana chosen"),
              [=, &selects] {
                  // Grid rows count one above item indexes here: Banana is row 3 in the table and
                  // item 2 in the edit. The count must be exactly 1, so a second OnSelect for the
                  // same Enter would hold the road here.
                  return !edit->DroppedDown() && !popup->isVisible() && selects == 1 && edit->ItemIndex() == 2 &&
                         edit->RawText() == QLatin1String("Banana");
              })
        .Do([=] { demo.Form->SetModalResult(mrOk); });
    road.Start();
    // The form's widget is the timer's context, so the timer dies with it.
    QTimer::singleShot(20000, demo.Form->Handle(), [form = demo.Form] {
        if (form->InModal())
            form->SetModalResult(mrAbort);
    });
    EXPECT_EQ(demo.Form->ShowModal(), mrOk) << "stopped at: " << road.Waiting_For().toStdString();
    EXPECT_EQ(edit->ItemIndex(), 2);
}

} // namespace
