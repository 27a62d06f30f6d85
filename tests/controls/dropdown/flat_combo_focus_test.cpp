// The flat combo taking the focus as the pointer enters it (AutoFocus): only
// on the active form or outside any form, never pulling a form in the
// background forward.

#include "controls/editors/lists/flat_combo.h"

#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/stdctrls.h"

#include <QApplication>
#include <QComboBox>
#include <QAbstractItemView>
#include <QEnterEvent>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The pointer entering the combo, as the window system tells it.
void PointerEnters(TLsgComboBox &Combo)
{
    QWidget *w = Combo.Widget();
    const QPointF at(5, 5);
    QEnterEvent e(at, at, w->mapToGlobal(at));
    QCoreApplication::sendEvent(w, &e);
    QApplication::processEvents();
}

void MakeActive(QWidget *Window)
{
    QApplication::setActiveWindow(Window);
    QApplication::processEvents();
}

class FlatComboFocus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
        Edit = new TEdit(Form);
        Edit->SetParent(Form);
        Edit->SetBounds(10, 10, 100, 21);
        Combo = new TLsgComboBox(Form);
        Combo->SetParent(Form);
        Combo->SetBounds(10, 50, 120, 21);
        Other = CreateNewForm<TForm>(nullptr);
        Other->SetBounds(320, 0, 200, 100);
        // The other window first: a window shown asks to become active.
        Other->Show();
        QApplication::processEvents();
        Form->Show();
        QApplication::processEvents();
        MakeActive(Form->Handle());
        Edit->SetFocus();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Other;
        delete Form;
        Application->Reset();
        QApplication::processEvents();
    }

    TForm *Form = nullptr;
    TForm *Other = nullptr;
    TEdit *Edit = nullptr;
    TLsgComboBox *Combo = nullptr;
};

TEST_F(FlatComboFocus, ThePointerFocusesTheComboOnlyWithAutoFocusOnTheActiveForm)
{
    ASSERT_TRUE(Edit->Focused());
    PointerEnters(*Combo);
    EXPECT_TRUE(Edit->Focused()) << "without AutoFocus the focus stays";

    Combo->SetAutoFocus(true);
    MakeActive(Other->Handle());
    ASSERT_FALSE(Form->Active());
    PointerEnters(*Combo);
    EXPECT_TRUE(Other->Active()) << "a form in the background is not pulled forward";
    EXPECT_FALSE(Combo->Focused());
    EXPECT_EQ(Form->ActiveControl(), Edit);

    MakeActive(Form->Handle());
    ASSERT_TRUE(Edit->Focused());
    PointerEnters(*Combo);
    EXPECT_TRUE(Combo->Focused()) << "on the active form the combo takes the focus";
    EXPECT_EQ(Form->ActiveControl(), Combo);

    // A disabled combo cannot take the focus.
    Edit->SetFocus();
    Combo->SetEnabled(false);
    PointerEnters(*Combo);
    EXPECT_TRUE(Edit->Focused());
}

TEST_F(FlatComboFocus, AComboOutsideAnyFormTakesTheFocusInItsOwnWindow)
{
    auto *loose = new TLsgComboBox(nullptr);
    loose->SetAutoFocus(true);
    QWidget *w = loose->Widget();
    w->setGeometry(400, 300, 120, 21);
    w->show();
    MakeActive(w);
    w->clearFocus();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    PointerEnters(*loose);
    EXPECT_TRUE(loose->Focused());
    delete loose;
}

// Every close-up of the list tells OnDropUp too, after OnCloseUp: by code
// and by the keys that open and close the list.
TEST_F(FlatComboFocus, EachCloseUpOfTheListFiresOnDropUp)
{
    std::vector<std::string> log;
    Combo->Items()->Add(QStringLiteral("one"));
    Combo->Items()->Add(QStringLiteral("two"));
    Combo->OnDropDown = [&log](TObject *) { log.push_back("down"); };
    Combo->OnCloseUp = [&log](TObject *) { log.push_back("closeup"); };
    Combo->OnDropUp = [&log, this](TObject *Sender) {
        EXPECT_EQ(Sender, Combo);
        log.push_back("dropup");
    };
    for (int i = 0; i < 2; ++i) {
        Combo->SetDroppedDown(true);
        QApplication::processEvents();
        ASSERT_TRUE(Combo->DroppedDown());
        Combo->SetDroppedDown(false);
        QApplication::processEvents();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"down", "closeup", "dropup", "down", "closeup", "dropup"}));
    // Closing a list that is not open is no close-up.
    log.clear();
    Combo->SetDroppedDown(false);
    EXPECT_TRUE(log.empty());

    // Alt+Down drops the list, Escape in it closes it.
    Combo->SetFocus();
    QApplication::processEvents();
    QKeyEvent altDown(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier);
    QApplication::sendEvent(Combo->Widget(), &altDown);
    QApplication::processEvents();
    ASSERT_TRUE(Combo->DroppedDown());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(Combo->Widget()->view(), &escape);
    QApplication::processEvents();
    EXPECT_FALSE(Combo->DroppedDown());
    EXPECT_EQ(log, (std::vector<std::string>{"down", "closeup", "dropup"}));
}

} // namespace
