// The key path: KeyDown -> KeyPress -> KeyUp, swallowing, dialog keys (Enter,
// Escape, Tab, arrows), accelerators and key preview.

#include "ui_test_util.h"

#include "platform/ui/keys.h"
#include "platform/ui/stdctrls.h"
#include "platform/ui/treeview.h"

#include <QKeySequence>
#include <QLineEdit>

using namespace uitest;

namespace {

// A painted control that records its key steps.
class TKeyProbe : public TCustomControl
{
public:
    // The tab stop lets Tab land on the probe, which the test of a control claiming Tab depends
    // on.
    explicit TKeyProbe(TComponent *owner) : TCustomControl(owner) { SetTabStop(true); }
    // Entries are written before any swallowing, so a swallowed key still shows up with its
    // original code.
    std::vector<QString> Log;
    // Virtual key to zero in KeyDown. The default 0 matches no real key and so swallows nothing.
    WORD SwallowDown = 0;
    bool SwallowChar = false;
    // Answer to WM_GETDLGCODE, which decides how much of the keyboard the probe keeps. With
    // DLGC_WANTCHARS a letter is text; with 0 it may act as an accelerator; DLGC_WANTALLKEYS also
    // keeps Enter away from the form.
    LRESULT DlgCode = DLGC_WANTCHARS;
    bool WantTab = false;

protected:
    // Logs, then swallows, then calls the base with whatever is left. A swallowed key therefore
    // goes on as 0, and an OnKeyDown handler cannot see the original code.
    void KeyDown(WORD &key, TShiftState shift) override
    {
        Log.push_back(QStringLiteral("down %1").arg(key));
        if (key == SwallowDown)
            key = 0;
        TCustomControl::KeyDown(key, shift);
    }
    // A null character means swallowed. Unlike KeyDown and KeyUp, this override does not go on to
    // the base, so the character ends here.
    void KeyPress(QChar &key) override
    {
        Log.push_back(QStringLiteral("press %1").arg(key.unicode()));
        if (SwallowChar)
            key = QChar();
    }
    void KeyUp(WORD &key, TShiftState shift) override
    {
        Log.push_back(QStringLiteral("up %1").arg(key));
        TCustomControl::KeyUp(key, shift);
    }
    // Answers two questions itself and returns before the base can overwrite m.Result. Other
    // messages must go on to the base, or the probe would lose its ordinary behaviour, key steps
    // included.
    void Dispatch(TMessage &m) override
    {
        if (m.Msg == WM_GETDLGCODE) {
            m.Result = DlgCode;
            return;
        }
        // Claims Tab alone; other special keys, and Tab while WantTab is false, get the base's
        // answer.
        if (m.Msg == CM_WANTSPECIALKEY && m.WParam == VK_TAB && WantTab) {
            m.Result = 1;
            return;
        }
        TCustomControl::Dispatch(m);
    }
};

class TFormFixture : public UiTest
{
protected:
    void SetUp() override
    {
        // Created without an owner, so TearDown has to delete it.
        Form = CreateNewForm<TForm>(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }
    void TearDown() override
    {
        delete Form;
        UiTest::TearDown();
    }
    // Creates a control owned by and placed on Form, so it goes when Form goes. The order of calls
    // gives the initial tab order, which the Tab tests build on. Only the position is set; the
    // size stays at the control's default.
    template <class T>
    T *Add(int left, int top)
    {
        T *c = new T(Form);
        c->SetParent(Form);
        c->SetLeft(left);
        c->SetTop(top);
        return c;
    }
    TForm *Form = nullptr;
};

using KeyPath = TFormFixture;

TEST_F(KeyPath, TypedLetterGivesDownPressUpInOrder)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    ShowActive(Form);
    probe->SetFocus();
    Press(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    // 65 is the virtual key 'A', the same for either case, while 97 is the character 'a' that was
    // typed.
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 65", "press 97", "up 65"}));
}

TEST_F(KeyPath, CharacterStillArrivesAfterASwallowedKeyDown)
{
    // A typed character comes from the key itself, not from KeyDown: Enter
    // swallowed in KeyDown still reaches KeyPress as character 13.
    auto *probe = Add<TKeyProbe>(0, 0);
    // Without DLGC_WANTALLKEYS Enter would first be offered to the form as a dialog key, and the
    // test is about the control's own steps.
    probe->DlgCode = DLGC_WANTCHARS | DLGC_WANTALLKEYS;
    probe->SwallowDown = VK_RETURN;
    WORD seenByEvent = 0;
    probe->OnKeyDown = [&](TObject *, WORD &key, TShiftState) { seenByEvent = key; };
    ShowActive(Form);
    probe->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(seenByEvent, 0) << "the key was swallowed before OnKeyDown";
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 13", "press 13", "up 13"}));
}

TEST_F(KeyPath, KeyPressSwallowsOrReplacesTheTypedCharacter)
{
    auto *edit = Add<TEdit>(0, 0);
    ShowActive(Form);
    edit->SetFocus();
    edit->OnKeyPress = [](TObject *, QChar &key) {
        if (key == u'x')
            key = QChar();
        else if (key == u'a')
            key = u'b';
    };
    // 'a' becomes 'b', 'x' is dropped and 'c' passes unchanged, which leaves "bc".
    Type(QStringLiteral("axc"));
    EXPECT_EQ(edit->Text(), QStringLiteral("bc"));
}

TEST_F(KeyPath, SwallowedKeyDownSkipsTheNativeHandlingOfNonCharacterKeys)
{
    auto *edit = Add<TEdit>(0, 0);
    edit->SetText(QStringLiteral("abc"));
    ShowActive(Form);
    edit->SetFocus();
    edit->SetSelStart(3);
    // Proves that Left moves the caret from 3 to 2 while no handler is set. Without this step, the
    // unchanged position further down would prove nothing.
    Press(Qt::Key_Left);
    EXPECT_EQ(edit->SelStart(), 2);
    edit->OnKeyDown = [](TObject *, WORD &key, TShiftState) {
        if (key == VK_LEFT)
            key = 0;
    };
    Press(Qt::Key_Left);
    EXPECT_EQ(edit->SelStart(), 2);
}

TEST_F(KeyPath, ControlLettersArriveAsControlCharacters)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    ShowActive(Form);
    probe->SetFocus();
    // No text is given, so the character has to be worked out from the key: 'C' is 67 and 67 - 64
    // = 3, 'V' is 86 and 86 - 64 = 22.
    Press(Qt::Key_C, Qt::ControlModifier);
    Press(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 67", "press 3", "up 67", "down 86", "press 22", "up 86"}));
}

TEST_F(KeyPath, EnterInAnEditReachesTheDefaultButton)
{
    auto *edit = Add<TEdit>(0, 0);
    auto *ok = Add<TButton>(0, 40);
    // The edit does not claim Enter, so the form gets it as a dialog key and clicks this button
    // before the edit sees a KeyPress.
    ok->SetDefault(true);
    int clicks = 0;
    QStringList typed;
    ok->OnClick = [&](TObject *) { ++clicks; };
    edit->OnKeyPress = [&](TObject *, QChar &key) { typed << QString(key); };
    ShowActive(Form);
    edit->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(typed.isEmpty()) << "a key taken as a dialog key types nothing";
}

TEST_F(KeyPath, EnterNotTakenByTheFormReachesTheEditAsCharacter13)
{
    auto *edit = Add<TEdit>(0, 0);
    std::vector<int> pressed;
    edit->OnKeyPress = [&](TObject *, QChar &key) { pressed.push_back(key.unicode()); };
    ShowActive(Form);
    edit->SetFocus();
    // The same key as in the test above, but with no Default button on the form. Nobody takes the
    // dialog key, so it carries on to the edit as an ordinary character.
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(pressed, std::vector<int>{13});
}

TEST_F(KeyPath, FormDialogKeyHandlerCanTakeEnter)
{
    // A form (or any control on it) answering CM_DIALOGKEY takes the key.
    class TTakingForm : public TForm
    {
    public:
        using TForm::TForm;
        int Taken = 0;

    protected:
        // A result of 1 reports the key as taken, and returning at once keeps the form's own
        // search for a Default button out of it. Other keys and messages still need the base.
        void Dispatch(TMessage &m) override
        {
            if (m.Msg == CM_DIALOGKEY && m.WParam == VK_RETURN) {
                ++Taken;
                m.Result = 1;
                return;
            }
            TForm::Dispatch(m);
        }
    };
    // A second form beside the fixture's, which TearDown knows nothing about; it is deleted at the
    // end of the test.
    auto *form = CreateNewForm<TTakingForm>(nullptr);
    auto *edit = new TEdit(form);
    edit->SetParent(form);
    int keyDowns = 0;
    edit->OnKeyDown = [&](TObject *, WORD &, TShiftState) { ++keyDowns; };
    ShowActive(form);
    edit->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(form->Taken, 1);
    // The dialog key question comes before KeyDown, so a key taken there does not reach the edit's
    // handler at all.
    EXPECT_EQ(keyDowns, 0);
    delete form;
}

TEST_F(KeyPath, EscapeReachesTheCancelButtonButNotWithShift)
{
    auto *edit = Add<TEdit>(0, 0);
    auto *cancel = Add<TButton>(0, 40);
    cancel->SetCancel(true);
    int clicks = 0;
    cancel->OnClick = [&](TObject *) { ++clicks; };
    ShowActive(Form);
    edit->SetFocus();
    Press(Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(clicks, 1);
    // Only the bare key counts as Cancel. The count staying at 1 shows that Shift+Escape clicked
    // nothing.
    Press(Qt::Key_Escape, Qt::ShiftModifier, QStringLiteral("\x1b"));
    EXPECT_EQ(clicks, 1);
}

TEST_F(KeyPath, FocusedButtonKeepsEnterForItself)
{
    auto *other = Add<TButton>(0, 0);
    auto *def = Add<TButton>(0, 40);
    // The Default button is deliberately not the focused one: a focused button takes Enter itself,
    // so the Default mark must not redirect the key.
    def->SetDefault(true);
    int otherClicks = 0, defClicks = 0;
    other->OnClick = [&](TObject *) { ++otherClicks; };
    def->OnClick = [&](TObject *) { ++defClicks; };
    ShowActive(Form);
    other->SetFocus();
    Press(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_EQ(otherClicks, 1);
    EXPECT_EQ(defClicks, 0);
}

TEST_F(KeyPath, AltLetterTriggersTheAcceleratorOfTheCaption)
{
    auto *edit = Add<TEdit>(0, 0);
    auto *open = Add<TButton>(0, 40);
    auto *other = Add<TButton>(0, 80);
    open->SetCaption(QStringLiteral("&Open"));
    // Both captions mark the same letter, since case does not matter: O in "&Open" and o in
    // "Cl&ose". One press may click only one button, and here the one added first wins.
    other->SetCaption(QStringLiteral("Cl&ose"));
    int opens = 0, others = 0;
    open->OnClick = [&](TObject *) { ++opens; };
    other->OnClick = [&](TObject *) { ++others; };
    ShowActive(Form);
    edit->SetFocus();
    Press(Qt::Key_O, Qt::AltModifier, QStringLiteral("o"));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(others, 0);
    EXPECT_EQ(edit->Text(), QString()) << "Alt+O types nothing";
    // A plain "o" in an edit is text, not an accelerator.
    Press(Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(edit->Text(), QStringLiteral("o"));
}

TEST_F(KeyPath, PlainLetterIsAnAcceleratorWhereTheControlWantsNoCharacters)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    // Wants no characters, so a plain letter is free to act as an accelerator without Alt.
    probe->DlgCode = 0;
    auto *open = Add<TButton>(0, 40);
    open->SetCaption(QStringLiteral("&Open"));
    int opens = 0;
    open->OnClick = [&](TObject *) { ++opens; };
    ShowActive(Form);
    probe->SetFocus();
    Press(Qt::Key_O, Qt::NoModifier, QStringLiteral("o"));
    EXPECT_EQ(opens, 1);
    // The accelerator takes the place of the character: KeyDown and KeyUp for 79 ('O') arrive, but
    // there is no "press 111" between them.
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 79", "up 79"}));
}

TEST_F(KeyPath, TabMovesInTabOrderAndExitRunsBeforeEnter)
{
    auto *a = Add<TEdit>(0, 0);
    auto *b = Add<TEdit>(0, 30);
    auto *c = Add<TEdit>(0, 60);
    c->SetTabOrder(1); // a, c, b
    QStringList log;
    // The control is captured by value because the loop variable is gone when the events run. Top
    // serves as its label in the log: 0, 30 or 60.
    for (auto *e : {a, b, c}) {
        e->OnEnter = [&log, e](TObject *) { log << QStringLiteral("enter %1").arg(e->Top()); };
        e->OnExit = [&log, e](TObject *) { log << QStringLiteral("exit %1").arg(e->Top()); };
    }
    ShowActive(Form);
    a->SetFocus();
    // Drops the entries made by showing the form and focusing the first edit.
    log.clear();
    Press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(log, (QStringList{"exit 0", "enter 60"}));
    Press(Qt::Key_Tab);
    EXPECT_TRUE(b->Focused());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab. It steps back from the edit at 30 to
    // the one at 60, its predecessor after the reordering.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(Form->ActiveControl(), c);
}

TEST_F(KeyPath, TabSkipsControlsWithoutTabStopOrDisabled)
{
    auto *a = Add<TEdit>(0, 0);
    auto *b = Add<TEdit>(0, 30);
    auto *c = Add<TEdit>(0, 60);
    auto *d = Add<TEdit>(0, 90);
    // Two separate reasons to be skipped sit between the first and last edit, so a single Tab has
    // to jump from top 0 to top 90.
    b->SetTabStop(false);
    c->SetEnabled(false);
    ShowActive(Form);
    a->SetFocus();
    Press(Qt::Key_Tab);
    EXPECT_TRUE(d->Focused());
    Press(Qt::Key_Tab); // wraps around
    EXPECT_TRUE(a->Focused());
}

TEST_F(KeyPath, ControlClaimingTabGetsItAsKeyDown)
{
    auto *a = Add<TEdit>(0, 0);
    auto *probe = Add<TKeyProbe>(0, 30);
    auto *b = Add<TEdit>(0, 60);
    // Matters only while the probe has the focus, so the first Tab still moves from the edit to
    // the probe in the normal way.
    probe->WantTab = true;
    ShowActive(Form);
    a->SetFocus();
    Press(Qt::Key_Tab);
    ASSERT_TRUE(probe->Focused());
    probe->Log.clear(); // the release of that Tab arrived at the probe
    Press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(probe->Focused());
    EXPECT_FALSE(b->Focused());
    // A claimed Tab goes through all the steps, the character 9 included, and the focus does not
    // move on.
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 9", "press 9", "up 9"}));
}

TEST_F(KeyPath, KeyPreviewLetsTheFormSwallowFirst)
{
    auto *edit = Add<TEdit>(0, 0);
    // With preview on, the form's key handlers run before those of the focused control, and a key
    // or character they clear goes no further.
    Form->SetKeyPreview(true);
    Form->OnKeyPress = [](TObject *, QChar &key) {
        if (key == u'z')
            key = QChar();
    };
    int editDowns = 0;
    Form->OnKeyDown = [](TObject *, WORD &key, TShiftState) {
        if (key == VK_F2)
            key = 0;
    };
    edit->OnKeyDown = [&](TObject *, WORD &, TShiftState) { ++editDowns; };
    ShowActive(Form);
    edit->SetFocus();
    Type(QStringLiteral("azb"));
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
    // Typing "azb" has already counted key downs in the edit. From zero, the count shows whether
    // F2 got past the form.
    editDowns = 0;
    Press(Qt::Key_F2);
    EXPECT_EQ(editDowns, 0);
}

TEST_F(KeyPath, PostedKeyRunsTheWholePathLater)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    auto *next = Add<TEdit>(0, 30);
    ShowActive(Form);
    probe->SetFocus();
    // Posting only queues the message, so the log stays empty until events are processed.
    probe->PostMessage(WM_KEYDOWN, 'Q', 0);
    EXPECT_TRUE(probe->Log.empty());
    QApplication::processEvents();
    // The character is made from the key with no Shift held, so 'Q' (81) types 'q' (113). There is
    // no "up" entry because only a key down was posted.
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 81", "press 113"}));
    // A posted Tab is a dialog key: the form moves the focus.
    probe->PostMessage(WM_KEYDOWN, VK_TAB, 0);
    QApplication::processEvents();
    EXPECT_TRUE(next->Focused());
}

TEST_F(KeyPath, PerformedKeyDownReachesOnlyTheKeyDownStep)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    // Perform delivers the message at once, and needs neither focus nor a shown form. It skips the
    // dialog key and character steps, so 115 (VK_F4) is the only entry.
    probe->Perform(WM_KEYDOWN, VK_F4, 0);
    EXPECT_EQ(probe->Log, (std::vector<QString>{"down 115"}));
}

TEST_F(KeyPath, KeypadDecimalCarriesBit22AndArrowsTheExtendedBit)
{
    auto *probe = Add<TKeyProbe>(0, 0);
    // DLGC_WANTARROWS keeps Left for the probe; otherwise the form could use it to move the focus
    // and no key down would be recorded.
    probe->DlgCode = DLGC_WANTCHARS | DLGC_WANTARROWS;
    std::vector<LPARAM> data;
    // Sees messages ahead of the probe and must pass them on to WndProc, or the probe would log
    // nothing and the last two checks would fail.
    probe->WindowProc = [&, probe](TMessage &m) {
        if (m.Msg == WM_KEYDOWN || m.Msg == WM_CHAR)
            data.push_back(m.LParam);
        probe->WndProc(m);
    };
    ShowActive(Form);
    probe->SetFocus();
    Press(Qt::Key_Period, Qt::KeypadModifier, QStringLiteral("."));
    Press(Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    Press(Qt::Key_Left);
    // Two entries for each period, key down and character, plus one for Left, which types nothing.
    // So 0 and 1 are the keypad, 2 and 3 the main row, and 4 the arrow.
    ASSERT_EQ(data.size(), 5u);
    EXPECT_NE(data[0] & KF_KEYPAD_BIT, 0) << "keypad key down";
    EXPECT_NE(data[1] & KF_KEYPAD_BIT, 0) << "keypad character";
    EXPECT_EQ(data[2] & KF_KEYPAD_BIT, 0) << "main-row '.'";
    EXPECT_EQ(data[3] & KF_KEYPAD_BIT, 0);
    EXPECT_NE(data[4] & KF_EXTENDED_BIT, 0) << "arrow key";
    EXPECT_EQ(probe->Log[0], QStringLiteral("down %1").arg(VK_DECIMAL));
    // A period logs down, press and up, so the second one starts at index 3.
    EXPECT_EQ(probe->Log[3], QStringLiteral("down %1").arg(VK_OEM_PERIOD));
}

// The arrows belong to a tree: they walk its items (each step a change of
// the selection) and never move the focus to the next control of the dialog,
// whatever control stands after the tree. Letters search the items and are
// no accelerators there.
TEST_F(KeyPath, ArrowKeysWalkATreeAndKeepTheFocusInIt)
{
    auto *tree = Add<TTreeView>(0, 0);
    auto *after = Add<TEdit>(0, 120);
    auto *button = Add<TButton>(0, 150);
    // Shares its letter with the item "beta", so a typed b has two possible takers.
    button->SetCaption(QStringLiteral("&Beta button"));
    int pressed = 0;
    button->OnClick = [&pressed](TObject *) { ++pressed; };
    TTreeNode *root = tree->Items()->Add(nullptr, QStringLiteral("root"));
    TTreeNode *alpha = tree->Items()->AddChild(root, QStringLiteral("alpha"));
    TTreeNode *alpha1 = tree->Items()->AddChild(alpha, QStringLiteral("alpha 1"));
    TTreeNode *beta = tree->Items()->AddChild(root, QStringLiteral("beta"));
    // Opens only the first level: alpha stays closed, which the walk below starts from.
    root->Expand();
    std::vector<TTreeNode *> changes;
    tree->OnChange = [&](TObject *, TTreeNode *node) { changes.push_back(node); };
    ShowActive(Form);
    tree->SetFocus();
    tree->SetSelected(root);
    // Selecting the root may already have reported a change; only those made by keys should count.
    changes.clear();

    // A key to press and the state expected right after it. Steps build on each other, so their
    // order matters.
    struct TStep
    {
        int Key;
        TTreeNode *Selected;
        bool Alpha_Open;
    };
    // Right first opens alpha and only then enters it; Left first goes back to alpha and only then
    // closes it. End and Up skip "alpha 1", as it is hidden once alpha is closed.
    const TStep steps[] = {
        {Qt::Key_Down, alpha, false}, {Qt::Key_Right, alpha, true}, {Qt::Key_Right, alpha1, true},
        {Qt::Key_Left, alpha, true},  {Qt::Key_Left, alpha, false}, {Qt::Key_End, beta, false},
        {Qt::Key_Up, alpha, false},   {Qt::Key_Home, root, false},
    };
    for (const TStep &step : steps) {
        SCOPED_TRACE(QKeySequence(step.Key).toString().toStdString());
        Press(step.Key);
        EXPECT_TRUE(tree->Focused()) << "the key left the tree";
        EXPECT_EQ(tree->Selected(), step.Selected);
        EXPECT_EQ(alpha->Expanded(), step.Alpha_Open);
    }
    EXPECT_FALSE(after->Focused());
    // Eight keys but six changes: the Right that opens alpha and the Left that closes it leave the
    // selection where it was.
    EXPECT_EQ(changes, (std::vector<TTreeNode *>{alpha, alpha1, alpha, beta, alpha, root}));
    // Starts from the root, where Home left the selection; the search goes to beta and the
    // button's accelerator stays silent.
    Press(Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
    EXPECT_EQ(tree->Selected(), beta);
    EXPECT_EQ(pressed, 0);
    // Tab still leaves the tree.
    Press(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_TRUE(after->Focused());
}

} // namespace
