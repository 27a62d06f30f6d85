// The tree view's entry points for editing, whole-selection changes, drag
// starts and hints, and odd orders of input events around panning, dragging
// and editing.

#include "tree_view_fixture.h"

#include "controls/tree/input/string_edit_link.h"
#include "platform/ui/form.h"
#include "platform/ui/ui_test_util.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <QCursor>

using namespace tree_test;

namespace {

// An edit link that records its calls and answers as told.
struct TFakeEditLink : ITreeEditLink
{
    // Kept apart from the link so that a test can still read it after the link is destroyed. The
    // fixture holds the log, the link only a pointer to it.
    struct TLog
    {
        std::vector<std::string> Calls;
        bool Destroyed = false;
    };
    // The log must outlive the link, because the destructor below writes to it.
    explicit TFakeEditLink(TLog *log) : Log(log) {}
    ~TFakeEditLink() override { Log->Destroyed = true; }

    // The comma operator logs the call first, then yields the answer. OnBeginEdit, when set,
    // answers in place of AcceptBegin and can act on the view while the edit is still being
    // opened.
    bool BeginEdit() override { return Note("BeginEdit"), OnBeginEdit ? OnBeginEdit() : AcceptBegin; }
    bool CancelEdit() override { return Note("CancelEdit"), AcceptCancel; }
    bool EndEdit() override { return Note("EndEdit"), AcceptEnd; }
    bool PrepareEdit(TNodeTreeView *, PTreeNode node, TColumnIndex) override
    {
        Note("PrepareEdit");
        Node = node;
        return AcceptPrepare;
    }
    // Returns whatever SetBounds stored last, so a test can compare it with the rectangle the view
    // should have passed.
    TRect GetBounds() override { return Bounds; }
    void ProcessMessage(TMessage &) override {}
    void SetBounds(const TRect &r) override
    {
        Note("SetBounds");
        Bounds = r;
    }
    void Note(const char *call) { Log->Calls.emplace_back(call); }

    TLog *Log;
    PTreeNode Node = nullptr;
    TRect Bounds;
    // A new link agrees to everything. A test turns off one answer through TEditFixture::Configure
    // to see how the view handles that single refusal.
    bool AcceptPrepare = true, AcceptBegin = true, AcceptEnd = true, AcceptCancel = true;
    std::function<bool()> OnBeginEdit;
};

// Ten editable rows whose editor is a TFakeEditLink. EditNode reaches OnCreateEditor, which counts
// the link, lets Configure adjust it and only then hands it to the view. The two end handlers
// write to Events, so a test can tell a finished edit from a cancelled one. The handlers capture
// this, so the fixture has to stay where it was built.
struct TEditFixture : TViewFixture
{
    TFakeEditLink::TLog Log;
    // Read when the view asks for an editor, so it has to be set before EditNode is called.
    std::function<void(TFakeEditLink &)> Configure;
    // Tells a refusal that came before a link was made (0) from one that came after (1).
    int Created = 0;
    std::vector<std::string> Events;

    TEditFixture() : TViewFixture(180, 100)
    {
        AddTopLevel(10);
        Tree().TreeOptions().SetMiscOptions(Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
        View->OnCreateEditor = [this](TNodeTreeView *, PTreeNode, TColumnIndex, ITreeEditLink *&link) {
            ++Created;
            auto *fake = new TFakeEditLink(&Log);
            if (Configure)
                Configure(*fake);
            // Assigned after Configure has run, so the view's first call on the link already gets
            // the configured answers.
            link = fake;
        };
        View->OnEdited = [this](TNodeTreeView *, PTreeNode, TColumnIndex) { Events.emplace_back("edited"); };
        View->OnEditCancelled = [this](TNodeTreeView *, TColumnIndex) { Events.emplace_back("cancelled"); };
    }
};

} // namespace

// Each block builds its own fixture, so the log, the counter and the events start empty and whole
// lists can be compared.
TEST(TreeEditing, EditNodeOpensTheLinkAndEndOrCancelCloseIt)
{
    {
        TEditFixture f;
        ASSERT_TRUE(f.View->EditNode(f.Top[3], NoColumn));
        EXPECT_TRUE(f.View->IsEditing());
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[3]);
        // The whole list is compared, so the order counts: the link is prepared, then placed, then
        // begun, with each call made exactly once.
        EXPECT_EQ(f.Log.Calls, (std::vector<std::string>{"PrepareEdit", "SetBounds", "BeginEdit"}));
        // The editor sits over the node's text row.
        const TRect text = f.View->GetDisplayRect(f.Top[3], NoColumn, true, true);
        ASSERT_NE(f.View->EditLink(), nullptr);
        // The static_cast holds because this fixture's OnCreateEditor hands out no other kind of
        // link.
        EXPECT_EQ(static_cast<TFakeEditLink *>(f.View->EditLink())->Bounds, text);
        // A second EditNode while one is open starts nothing new.
        EXPECT_TRUE(f.View->EditNode(f.Top[5], NoColumn));
        // EditNode answers true here as well, so it is the count staying at 1 that shows no second
        // link was made.
        EXPECT_EQ(f.Created, 1);
        EXPECT_TRUE(f.View->EndEditNode());
        EXPECT_FALSE(f.View->IsEditing());
        EXPECT_TRUE(f.Log.Destroyed);
        EXPECT_EQ(f.Events, (std::vector<std::string>{"edited"}));
        // Nothing open: both answer true and fire nothing.
        EXPECT_TRUE(f.View->EndEditNode());
        EXPECT_TRUE(f.View->CancelEditNode());
        EXPECT_EQ(f.Events.size(), 1u);
    }
    {
        TEditFixture f;
        ASSERT_TRUE(f.View->EditNode(f.Top[1], NoColumn));
        EXPECT_TRUE(f.View->CancelEditNode());
        EXPECT_FALSE(f.View->IsEditing());
        EXPECT_TRUE(f.Log.Destroyed);
        // The whole list is compared, so a cancelled edit must not report "edited" as well.
        EXPECT_EQ(f.Events, (std::vector<std::string>{"cancelled"}));
    }
    {
        // A link that refuses to end keeps the edit open.
        TEditFixture f;
        // Refuses EndEdit only. CancelEdit still answers true, which lets the block close the edit
        // at its end.
        f.Configure = [](TFakeEditLink &l) { l.AcceptEnd = false; };
        ASSERT_TRUE(f.View->EditNode(f.Top[1], NoColumn));
        EXPECT_FALSE(f.View->EndEditNode());
        EXPECT_TRUE(f.View->IsEditing());
        EXPECT_TRUE(f.Events.empty());
        // A press elsewhere cannot end it either, so it changes nothing.
        f.Click(30, 5 * 18 + 9);
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[1]);
        // Closes the edit while the log still exists. The members of TEditFixture, the log among
        // them, are destroyed before the base that holds the view, and the link's destructor
        // writes to the log.
        EXPECT_TRUE(f.View->CancelEditNode());
    }
    {
        // A press on another row ends an open edit and then selects.
        TEditFixture f;
        ASSERT_TRUE(f.View->EditNode(f.Top[1], NoColumn));
        // Rows are 18 high, so y = 5 * 18 + 9 = 99 is the middle of row 5.
        f.Click(30, 5 * 18 + 9);
        EXPECT_FALSE(f.View->IsEditing());
        EXPECT_EQ(f.Events, (std::vector<std::string>{"edited"}));
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[5]);
    }
}

// The cases fall into two groups. In the first the view refuses before it asks for an editor; in
// the second a link exists already and has to be destroyed again. In both, EditNode answers false
// and leaves neither a link nor the tsEditing state behind.
TEST(TreeEditing, RefusalsLeaveNoEditorOpen)
{
    struct Case
    {
        const char *Name;
        std::function<void(TEditFixture &)> Setup;
        // Whether the view gets as far as OnCreateEditor before the edit fails.
        bool Created;
    };
    const Case cases[] = {
        {"read-only tree",
         [](TEditFixture &f) {
             f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toReadOnly});
         },
         false},
        {"not editable",
         [](TEditFixture &f) {
             f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() - TTreeMiscOptions{toEditable});
         },
         false},
        {"OnEditing refuses",
         [](TEditFixture &f) {
             f.View->OnEditing = [](TNodeTreeView *, PTreeNode, TColumnIndex, bool &allowed) { allowed = false; };
         },
         false},
        {"focus change refused",
         [](TEditFixture &f) {
             // EditNode focuses the node it edits, so a refused focus change stops the edit, and
             // it does so before a link is made.
             f.Tree().OnFocusChanging = [](TBaseNodeTree *, PTreeNode, PTreeNode, TColumnIndex, TColumnIndex,
                                           bool &allowed) { allowed = false; };
         },
         false},
        {"disabled node", [](TEditFixture &f) { f.Tree().SetIsDisabled(f.Top[2], true); }, false},
        {"link refuses to prepare", [](TEditFixture &f) { f.Configure = [](TFakeEditLink &l) { l.AcceptPrepare = false; }; },
         true},
        {"link refuses to begin", [](TEditFixture &f) { f.Configure = [](TFakeEditLink &l) { l.AcceptBegin = false; }; },
         true},
        // A link that cancels the edit from inside BeginEdit.
        {"link cancels while beginning",
         [](TEditFixture &f) {
             // The lambdas hold a reference to f. They run inside the EditNode call of the loop
             // below, while that fixture is alive.
             f.Configure = [&f](TFakeEditLink &l) {
                 l.OnBeginEdit = [&f] {
                     // Runs while EditNode is still waiting for BeginEdit to return. The hook then
                     // answers true all the same, so EditNode cannot go by that answer: it has to
                     // notice that the edit was closed in the meantime and return false.
                     f.View->CancelEditNode();
                     return true;
                 };
             };
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new fixture for each case, so that one case's options and handlers do not reach the
        // next.
        TEditFixture f;
        c.Setup(f);
        EXPECT_FALSE(f.View->EditNode(f.Top[2], NoColumn));
        EXPECT_FALSE(f.View->IsEditing());
        EXPECT_EQ(f.View->EditLink(), nullptr);
        EXPECT_EQ(f.Created > 0, c.Created);
        // Without a link the flag stays false, so it is checked only in the cases that made one.
        if (c.Created) {
            EXPECT_TRUE(f.Log.Destroyed);
        }
        EXPECT_FALSE(f.Tree().TreeStates().Contains(tsEditing));
    }
    // Bad arguments are assertions.
    TEditFixture f;
    EXPECT_THROW(f.View->EditNode(nullptr, NoColumn), ETreeAssertion);
    // No header columns are added here, so column 0 is as invalid as -2. NoColumn is the value
    // that passes.
    EXPECT_THROW(f.View->EditNode(f.Top[0], 0), ETreeAssertion);
    EXPECT_THROW(f.View->EditNode(f.Top[0], -2), ETreeAssertion);
    // CanEdit: column -1 is decided by the options and OnEditing alone.
    EXPECT_TRUE(f.View->CanEdit(f.Top[0], NoColumn));
    // Allows row 0 alone. The two different answers below show that the handler is given the node
    // being asked about.
    f.View->OnEditing = [](TNodeTreeView *, PTreeNode node, TColumnIndex, bool &allowed) {
        allowed = node->Index == 0;
    };
    EXPECT_TRUE(f.View->CanEdit(f.Top[0], NoColumn));
    EXPECT_FALSE(f.View->CanEdit(f.Top[1], NoColumn));
}

// Uses the tree's real line editor instead of the fake link. Row 2 is edited again and again, and
// texts collects what reaches OnNewText, so each way of closing the editor shows whether the text
// was stored or dropped.
TEST(TreeEditing, StringTreeEditsItsOwnTextWithF2)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(5);
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
    std::vector<QString> texts;
    f.Strings->OnNewText = [&](TBaseNodeTree *, PTreeNode node, TColumnIndex, const QString &text) {
        // Row and text go into one string, so a text stored on the wrong node would show too.
        texts.push_back(QStringLiteral("%1=%2").arg(node->Index).arg(text));
    };
    // Presses F2 and returns the line edit it opened. A null EditLink passes through dynamic_cast
    // as null, so the result is nullptr when no editor opened.
    auto open = [&f]() -> QLineEdit * {
        f.Key(VK_F2);
        auto *link = dynamic_cast<TStringEditLink *>(f.View->EditLink());
        return link ? qobject_cast<QLineEdit *>(link->Edit()) : nullptr;
    };
    // Sends the key straight to the widget, so the result does not depend on which window has the
    // keyboard focus.
    auto press = [](QWidget *w, int key) {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(w, &e);
    };
    // F2 without a focused node opens nothing.
    f.Key(VK_F2);
    EXPECT_FALSE(f.View->IsEditing());
    f.Tree().SetFocusedNode(f.Top[2]);
    QLineEdit *edit = open();
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(f.View->IsEditing());
    EXPECT_EQ(edit->text(), QStringLiteral("N2"));
    // isHidden looks at the editor's own flag, whereas isVisible would also need its parents to be
    // on the screen.
    EXPECT_FALSE(edit->isHidden());
    // Over the text row, at least 30 pixels wide.
    const TRect text = f.View->GetDisplayRect(f.Top[2], NoColumn, true, true);
    // Only the top left corner has to match the text rectangle. The width may be larger, because a
    // short text still gets the minimum.
    EXPECT_EQ(edit->geometry().top(), text.Top);
    EXPECT_EQ(edit->geometry().left(), text.Left);
    EXPECT_GE(edit->geometry().width(), 30);
    // Enter stores a changed text.
    edit->setText(QStringLiteral("renamed"));
    // QLineEdit::setText clears the modified flag. Setting it by hand makes the text count as
    // typed by the user; without it the editor would look unchanged.
    edit->setModified(true);
    press(edit, Qt::Key_Return);
    EXPECT_FALSE(f.View->IsEditing());
    EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("2=renamed")});
    // Escape in the editor, or on the tree, drops the change.
    for (bool inEditor : {true, false}) {
        edit = open();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("dropped"));
        edit->setModified(true);
        if (inEditor)
            press(edit, Qt::Key_Escape);
        else
            f.Key(VK_ESCAPE);
        EXPECT_FALSE(f.View->IsEditing());
        // Still the single entry from "renamed": neither way of pressing Escape stored anything.
        EXPECT_EQ(texts.size(), 1u);
    }
    // An unchanged text is not stored again.
    edit = open();
    ASSERT_NE(edit, nullptr);
    // The flag is not set this time. Key_Enter is the key of the number pad, where the earlier
    // step used Key_Return.
    press(edit, Qt::Key_Enter);
    EXPECT_EQ(texts.size(), 1u);
    // Focus moving away from the editor: by default the typed text is kept;
    // without the auto-accept option it is dropped.
    ASSERT_TRUE(f.Strings->TreeOptions().StringOptions().Contains(toAutoAcceptEditChange));
    for (bool autoAccept : {true, false}) {
        SCOPED_TRACE(autoAccept ? "auto-accept" : "no auto-accept");
        TTreeStringOptions options = f.Strings->TreeOptions().StringOptions();
        if (autoAccept)
            options += TTreeStringOptions{toAutoAcceptEditChange};
        else
            options -= TTreeStringOptions{toAutoAcceptEditChange};
        f.Strings->TreeOptions().SetStringOptions(options);
        // Emptied in each round, so the comparison below covers just what this round stored.
        texts.clear();
        edit = open();
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("typed"));
        edit->setModified(true);
        // The event is sent by hand, so no other widget has to take the focus.
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(edit, &out);
        EXPECT_FALSE(f.View->IsEditing());
        EXPECT_EQ(texts, autoAccept ? std::vector<QString>{QStringLiteral("2=typed")} : std::vector<QString>{});
    }
    // Read-only: F2 does nothing.
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toReadOnly});
    // Row 2 is still focused and toEditable is still set, so toReadOnly has to win over it.
    EXPECT_EQ(open(), nullptr);
}

// Up and Down in the editor of a single-line node move the caret as Left and
// Right do (with Shift they select); in the editor of a multi-line node they
// stay Up and Down. Either way they stay in the editor: the edit goes on and
// the tree's focused node does not move.
TEST(TreeEditing, UpAndDownInASingleLineEditorMoveTheCaretSideways)
{
    // Every case starts with "abcdef" and the caret at 3, between c and d. Shift+Up twice moves it
    // to 1 and selects "bc"; Shift+Down moves it to 4 and selects "d". The multi-line cases open a
    // line edit as well, but there the caret stays at 3.
    struct Case
    {
        const char *name;
        bool multiLine;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> keys;
        int caret;        // afterwards
        QString selected; // afterwards
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Case cases[] = {
        {"Up", false, {{Qt::Key_Up, none}}, 2, QString()},
        {"Up then Down", false, {{Qt::Key_Up, none}, {Qt::Key_Down, none}}, 3, QString()},
        {"Down twice", false, {{Qt::Key_Down, none}, {Qt::Key_Down, none}}, 5, QString()},
        {"Shift+Up twice", false, {{Qt::Key_Up, Qt::ShiftModifier}, {Qt::Key_Up, Qt::ShiftModifier}}, 1,
         QStringLiteral("bc")},
        {"Shift+Down", false, {{Qt::Key_Down, Qt::ShiftModifier}}, 4, QStringLiteral("d")},
        {"multi-line: Up", true, {{Qt::Key_Up, none}}, 3, QString()},
        {"multi-line: Down", true, {{Qt::Key_Down, none}}, 3, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TViewFixture f(180, 100);
        f.AddTopLevel(5);
        f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
        f.Tree().SetMultiLine(f.Top[2], c.multiLine);
        // F2 edits the focused node, so row 2 needs the focus first.
        f.Tree().SetFocusedNode(f.Top[2]);
        f.Key(VK_F2);
        auto *link = dynamic_cast<TStringEditLink *>(f.View->EditLink());
        QLineEdit *edit = link ? qobject_cast<QLineEdit *>(link->Edit()) : nullptr;
        ASSERT_NE(edit, nullptr);
        edit->setText(QStringLiteral("abcdef"));
        // setText leaves the caret at the end, at 6. Position 3 leaves room for two steps either
        // way, which the cases use.
        edit->setCursorPosition(3);
        for (const auto &[key, mods] : c.keys) {
            QKeyEvent e(QEvent::KeyPress, key, mods);
            QCoreApplication::sendEvent(edit, &e);
        }
        EXPECT_EQ(edit->cursorPosition(), c.caret);
        EXPECT_EQ(edit->selectedText(), c.selected);
        // Had a key got through to the tree, it could have ended the edit or moved the focus to
        // another row.
        EXPECT_TRUE(f.View->IsEditing());
        EXPECT_EQ(f.Tree().FocusedNode(), f.Top[2]);
        f.View->CancelEditNode();
    }
}

// Drives the delayed edit by messages: the first click focuses the node, a second one sets
// tsEditPending, and the timer message opens the editor. A double click in place of the timer has
// to clear the pending state.
TEST(TreeEditing, ASecondClickOnTheSelectedLabelEditsAfterTheDelay)
{
    // Clicks start editing only in a focused tree, so this one is shown.
    TForm *form = CreateNewForm<TForm>(nullptr);
    form->SetBounds(0, 0, 300, 200);
    auto owned = std::make_unique<TNodeStringTree>(nullptr);
    // Taken before the move below, which leaves the unique_ptr empty.
    TNodeStringTree *strings = owned.get();
    auto *view = new TNodeTreeView(form, std::move(owned));
    view->SetParent(form);
    view->SetBounds(0, 0, 200, 150);
    strings->OnGetText = [](TBaseNodeTree *, PTreeNode n, TColumnIndex, TVSTTextType, QString &text) {
        text = QStringLiteral("N%1").arg(n->Index);
    };
    TBaseNodeTree &t = view->Tree();
    t.SetRootNodeCount(5);
    t.TreeOptions().SetMiscOptions(t.TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
    uitest::ShowActive(form);
    view->SetFocus();
    ASSERT_TRUE(view->Focused());
    const int x = 4 + 18 + 6;
    // Row 1 covers y 18 to 35, so 27 is its middle. The check on FocusedNode below confirms which
    // row was hit.
    const int y = 18 + 9;
    auto click = [&] {
        view->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        view->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    click();
    PTreeNode node = t.GetNextSibling(t.GetFirst());
    ASSERT_EQ(t.FocusedNode(), node);
    // The first click merely focuses the node. Only a click on a node that already has the focus
    // may lead to an edit.
    EXPECT_FALSE(t.TreeStates().Contains(tsEditPending));
    // The second click waits for the edit timer.
    click();
    EXPECT_TRUE(t.TreeStates().Contains(tsEditPending));
    EXPECT_FALSE(view->IsEditing());
    // Delivers the tick of timer 2, the edit timer, by hand, so the test does not wait for the
    // real delay.
    view->Perform(WM_TIMER, 2, 0);
    EXPECT_TRUE(view->IsEditing());
    EXPECT_NE(dynamic_cast<TStringEditLink *>(view->EditLink()), nullptr);
    EXPECT_FALSE(t.TreeStates().Contains(tsEditPending));
    EXPECT_TRUE(view->CancelEditNode());
    // A double click drops the pending edit.
    view->SetFocus();
    // One click is enough this time, because the node kept its focus when the edit was cancelled.
    click();
    ASSERT_TRUE(t.TreeStates().Contains(tsEditPending));
    // Windows sends down, up, double click, up for a double click. The last release must not set
    // the pending state again.
    view->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
    view->Perform(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    EXPECT_FALSE(t.TreeStates().Contains(tsEditPending));
    EXPECT_FALSE(view->IsEditing());
    delete form;
}

// Runs on one fixture from top to bottom, so each part builds on the state the one before it left:
// the ten selected rows, for example, are copied and later deleted.
TEST(TreeEntryPoints, DragStartsHintsAndWholeSelection)
{
    TViewFixture f(180, 100);
    f.AddTopLevel(10);
    // A drag that waits for the mouse takes the system threshold.
    f.View->BeginDrag(false);
    // BeginDrag(false) only arms the drag. Dragging() is true from this moment on, although
    // tsOLEDragging is not set yet.
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsOLEDragPending));
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsOLEDragging));
    EXPECT_GT(f.View->DragThreshold(), 0);
    EXPECT_TRUE(f.View->Dragging());
    // A second start while one is pending changes nothing.
    f.View->BeginDrag(false, 50);
    EXPECT_NE(f.View->DragThreshold(), 50);
    // Moving beyond the threshold runs the drag (its loop ends with the
    // button, here at once: no drag reaches the offscreen screen).
    int dragsRun = 0;
    // Counts entries into tsOLEDragging. The drag is already over when the call that started it
    // returns, so looking at the states afterwards would not show that it ran.
    f.Tree().OnStateChange = [&](TBaseNodeTree *, TNodeTreeStates enter, TNodeTreeStates) {
        if (enter.Contains(tsOLEDragging))
            ++dragsRun;
    };
    f.Move(100 + f.View->DragThreshold(), 0);
    EXPECT_EQ(dragsRun, 1);
    f.Release(100, 0);
    EXPECT_FALSE(f.View->Dragging());
    f.View->BeginDrag(true, 3);
    EXPECT_EQ(f.View->DragThreshold(), 3);
    // BeginDrag(true) runs the drag without a mouse move, which takes the count from 1 to 2.
    EXPECT_EQ(dragsRun, 2);
    f.Release(0, 0);
    EXPECT_FALSE(f.View->Dragging());
    // Later state changes are not to be counted, and dragsRun goes out of scope before f does.
    f.Tree().OnStateChange = nullptr;

    // Hints: without handlers the kind is text and the size stays.
    TTreeHintKind kind = vhkOwnerDraw;
    f.View->DoGetHintKind(f.Top[0], NoColumn, kind);
    // kind started as vhkOwnerDraw, so vhkText shows that the call wrote it and did not just leave
    // it alone.
    EXPECT_EQ(kind, vhkText);
    TRect r(1, 2, 3, 4);
    f.View->DoGetHintSize(f.Top[0], NoColumn, r);
    EXPECT_EQ(r, TRect(1, 2, 3, 4));
    f.View->OnGetHintKind = [](TNodeTreeView *, PTreeNode, TColumnIndex, TTreeHintKind &k) { k = vhkOwnerDraw; };
    f.View->OnGetHintSize = [](TNodeTreeView *, PTreeNode, TColumnIndex, TRect &size) { size = TRect(0, 0, 50, 20); };
    f.View->DoGetHintKind(f.Top[0], NoColumn, kind);
    EXPECT_EQ(kind, vhkOwnerDraw);
    f.View->DoGetHintSize(f.Top[0], NoColumn, r);
    EXPECT_EQ(r, TRect(0, 0, 50, 20));
    TRect drawn;
    f.View->OnDrawHint = [&](TNodeTreeView *, TCanvas *, PTreeNode, const TRect &rect, TColumnIndex) { drawn = rect; };
    // The null canvas is enough, because the handler above only keeps the rectangle.
    f.View->DoDrawHint(nullptr, f.Top[0], TRect(5, 5, 9, 9), NoColumn);
    EXPECT_EQ(drawn, TRect(5, 5, 9, 9));
    QString text = QStringLiteral("x");
    TRect textRect(1, 1, 2, 2);
    f.View->GetTextInfo(f.Top[0], NoColumn, nullptr, textRect, text);
    // Both arguments went in filled, so the empty text and the zero rectangle show that the call
    // resets them.
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(textRect, TRect(0, 0, 0, 0));

    // Whole-selection actions need multi-select; delete is refused read-only.
    EXPECT_TRUE(f.View->ExecuteAction(QKeySequence::SelectAll));
    // The action counts as handled and answers true, yet nothing is selected without
    // toMultiSelect.
    EXPECT_EQ(f.Tree().SelectedCount(), 0);
    // Replaces the whole set of selection options instead of adding to it.
    f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
    EXPECT_TRUE(f.View->ExecuteAction(QKeySequence::SelectAll));
    EXPECT_EQ(f.Tree().SelectedCount(), 10);
    // Copy works read-only too; cut, paste and delete do not.
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toReadOnly});
    EXPECT_TRUE(f.View->ExecuteAction(QKeySequence::Copy));
    EXPECT_TRUE(f.Tree().TreeStates().Contains(tsCopyPending));
    EXPECT_EQ(f.Tree().CutCopyCount(), 10);
    for (QKeySequence::StandardKey key : {QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Delete})
        EXPECT_FALSE(f.View->ExecuteAction(key));
    EXPECT_FALSE(f.Tree().TreeStates().Contains(tsCutPending));
    // A refused Cut or Delete must leave all ten nodes in place.
    EXPECT_EQ(f.Tree().RootNodeCount(), 10u);
    f.Tree().CancelCutOrCopy();
    // A key the view has no action for answers false, even though nothing forbids it.
    EXPECT_FALSE(f.View->ExecuteAction(QKeySequence::Find));
    f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() - TTreeMiscOptions{toReadOnly});
    // All ten rows are still selected from SelectAll, so deleting the selection empties the tree.
    EXPECT_TRUE(f.View->ExecuteAction(QKeySequence::Delete));
    EXPECT_EQ(f.Tree().RootNodeCount(), 0u);
    // Inverting: all selected -> none, with one change; nothing to invert
    // reports none.
    f.AddTopLevel(4);
    int changes = 0;
    f.Tree().OnChange = [&](TBaseNodeTree *, PTreeNode) { ++changes; };
    f.View->SelectAll(false);
    ASSERT_EQ(f.Tree().SelectedCount(), 4);
    // Drops the changes that SelectAll itself reported, so the counts below start at the
    // inversion.
    changes = 0;
    f.View->InvertSelection(false);
    EXPECT_EQ(f.Tree().SelectedCount(), 0);
    // One report for the whole inversion, not one for each of the four nodes.
    EXPECT_EQ(changes, 1);
    f.View->InvertSelection(true);
    EXPECT_EQ(f.Tree().SelectedCount(), 4);
    EXPECT_EQ(changes, 2);
    f.View->ClearSelection();
    EXPECT_EQ(changes, 3);
    f.View->ClearSelection();
    // With nothing selected there is nothing to clear, so the count stays at 3.
    EXPECT_EQ(changes, 3);
    f.Tree().Clear();
    // Read after Clear, which may report a change of its own.
    const int beforeEmpty = changes;
    f.View->InvertSelection(false);
    EXPECT_EQ(changes, beforeEmpty);
    // Cancelling outside a long operation does nothing.
    f.View->CancelOperation();
    EXPECT_FALSE(f.Tree().OperationCanceled());
}

// Odd orders of input events never crash and leave the tree consistent: the
// focused node is a node of the tree or none, no panning or auto-scroll state
// outlives its cause, and the tree still answers clicks afterwards.
TEST(TreeEventOrders, OddOrdersLeaveAConsistentTree)
{
    struct Case
    {
        const char *Name;
        // Gets a fixture with 30 rows, multi-selection and auto-scroll. It may leave panning
        // active, since the loop ends that, but a rubber band has to be closed by its own events.
        std::function<void(TViewFixture &)> Events;
    };
    auto middleDown = [](TViewFixture &f, int x, int y) {
        f.View->Perform(WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(x, y));
    };
    const Case cases[] = {
        {"release without press", [](TViewFixture &f) { f.Release(10, 9); }},
        {"middle release without press", [](TViewFixture &f) { f.View->Perform(WM_MBUTTONUP, 0, MAKELPARAM(30, 9)); }},
        {"double click without press", [](TViewFixture &f) { f.View->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(30, 9)); }},
        {"wheel during a drag",
         [](TViewFixture &f) {
             f.View->BeginDrag(true);
             // A delta of -120 is one notch of the wheel towards the user.
             f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
             f.Move(20, 40);
             f.Release(20, 40);
         }},
        {"wheel during a rubber band",
         [](TViewFixture &f) {
             // Starts the band in row 0, right of the label. Moving to (5, 60) spans y 5 to 60 and
             // so touches rows 0 to 3; the wheel then scrolls the rows while the band is still
             // open.
             f.Press(150, 5);
             f.Move(5, 60);
             f.View->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
             f.Move(5, 70);
             f.Release(5, 70);
         }},
        {"key during panning",
         [middleDown](TViewFixture &f) {
             // No middle release follows, so the click after the events is what ends the panning.
             // Timer 4 is the scroll timer.
             middleDown(f, 50, 50);
             f.Key(VK_END);
             f.View->Perform(WM_TIMER, 4, 0);
         }},
        {"second middle press while panning",
         [middleDown](TViewFixture &f) {
             middleDown(f, 50, 50);
             middleDown(f, 60, 60);
             f.View->Perform(WM_MBUTTONUP, 0, MAKELPARAM(60, 60));
         }},
        {"tree cleared while panning",
         [middleDown](TViewFixture &f) {
             middleDown(f, 50, 50);
             f.Move(50, 90, MK_MBUTTON);
             // The ticks and moves that follow find a tree without nodes while the panning goes
             // on.
             f.Tree().Clear();
             f.View->Perform(WM_TIMER, 4, 0);
             f.Move(50, 20, MK_MBUTTON);
             f.View->Perform(WM_TIMER, 4, 0);
             f.View->Perform(WM_MBUTTONUP, 0, MAKELPARAM(50, 20));
         }},
        {"scroll timer with nothing to do", [](TViewFixture &f) { f.View->Perform(WM_TIMER, 4, 0); }},
        {"edit timer without a focused node", [](TViewFixture &f) { f.View->Perform(WM_TIMER, 2, 0); }},
        {"focused node deleted before the edit timer",
         [](TViewFixture &f) {
             f.Click(30, 9);
             // The tick of the edit timer arrives when the node that had the focus is gone.
             f.Tree().DeleteNode(f.Tree().FocusedNode());
             f.View->Perform(WM_TIMER, 2, 0);
         }},
        {"press during a pending drag, release twice",
         [](TViewFixture &f) {
             f.View->BeginDrag(false);
             f.Press(30, 27);
             f.Release(30, 27);
             f.Release(30, 27);
         }},
        {"keys on an empty tree",
         [](TViewFixture &f) {
             f.Tree().Clear();
             for (WORD k : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_NEXT, VK_PRIOR, VK_SPACE, VK_ESCAPE, VK_F2})
                 f.Key(k);
         }},
        {"release outside after a band", [](TViewFixture &f) {
             f.Press(150, 5);
             // Far below the view, which is 100 high, so the timer message finds the band beyond
             // the edge. The release comes outside the view as well and still has to end
             // tsDrawSelecting.
             f.Move(5, 300);
             f.View->Perform(WM_TIMER, 4, 0);
             f.Release(-50, 500);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TViewFixture f(180, 100);
        // 30 rows of 18 make 540, far more than the height of 100, so there is something to
        // scroll.
        f.AddTopLevel(30);
        f.Tree().TreeOptions().SetSelectionOptions({toMultiSelect});
        f.Tree().TreeOptions().SetAutoOptions(f.Tree().TreeOptions().AutoOptions() + TTreeAutoOptions{toAutoScroll});
        // Puts the real pointer at a known place, so code that asks for the cursor position does
        // not depend on where it was before.
        QCursor::setPos(f.View->ClientWidget()->mapToGlobal(QPoint(50, 50)));
        EXPECT_NO_THROW(c.Events(f));
        // Leave any panning the way a user would.
        if (f.Tree().TreeStates().Contains(tsWheelPanning) || f.Tree().TreeStates().Contains(tsWheelScrolling))
            f.Click(170, 95);
        // Read after the click above; an earlier copy would still hold the panning states.
        const TNodeTreeStates s = f.Tree().TreeStates();
        EXPECT_FALSE(s.Contains(tsWheelPanning));
        EXPECT_FALSE(s.Contains(tsWheelScrolling));
        EXPECT_EQ(f.View->PanningWindow(), nullptr);
        EXPECT_FALSE(s.Contains(tsDrawSelecting));
        EXPECT_FALSE(s.Contains(tsOLEDragging));
        EXPECT_FALSE(s.Contains(tsInAnimation));
        EXPECT_FALSE(s.Contains(tsEditing));
        PTreeNode focused = f.Tree().FocusedNode();
        // Two cases delete nodes, so a focus left on a removed node would show here.
        EXPECT_TRUE(focused == nullptr || f.Tree().IsNodeOf(focused));
        // The offset is 0 at the top and negative when scrolled down. A positive one would leave a
        // gap above the first row.
        EXPECT_LE(f.Tree().OffsetY(), 0);
        ExpectConsistent(f.Tree());
        // Still usable: a click on the first row focuses it.
        if (f.Tree().RootNodeCount() > 0) {
            // A case may have scrolled the tree. Only at offset 0 is y = 9 the middle of the first
            // row.
            f.View->SetOffsetY(0);
            f.Click(30, 9);
            EXPECT_EQ(f.Tree().FocusedNode(), f.Tree().GetFirst());
        }
    }
}

// Tab in the string tree's editor stores the edit and goes on editing the
// next visible node, when there is one the tree lets be edited.
TEST(TreeEditing, TabInTheEditorMovesTheEditToTheNextNode)
{
    struct Row
    {
        const char *What;
        int From;          // row edited first
        int Refused;       // row OnEditing refuses (-1: none)
        int Focused;       // row focused afterwards
        QString NextText;  // text in the new editor (empty: no editor)
    };
    // With rows 0 to 4, Tab in row 4 finds no next row, so the focus stays there and no editor
    // opens. When row 2 is refused the focus still moves to it, because OnEditing stops the edit
    // and not the focus change.
    const Row rows[] = {
        {"the next row", 1, -1, 2, "N2"},
        {"the last row", 4, -1, 4, ""},
        {"the next row may not be edited", 1, 2, 2, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        TViewFixture f(180, 100);
        f.AddTopLevel(5);
        f.Tree().TreeOptions().SetMiscOptions(f.Tree().TreeOptions().MiscOptions() + TTreeMiscOptions{toEditable});
        std::vector<QString> stored;
        f.Strings->OnNewText = [&](TBaseNodeTree *, PTreeNode node, TColumnIndex, const QString &text) {
            stored.push_back(QStringLiteral("%1=%2").arg(node->Index).arg(text));
        };
        f.View->OnEditing = [&](TNodeTreeView *, PTreeNode node, TColumnIndex, bool &allowed) {
            // Compared as int, because Refused is -1 when no row is refused, and no index equals
            // that.
            allowed = int(node->Index) != row.Refused;
        };
        // Only looks at the editor that is open now. It sends no key, so it can tell whether Tab
        // itself opened one.
        auto edit = [&f]() -> QLineEdit * {
            auto *link = dynamic_cast<TStringEditLink *>(f.View->EditLink());
            return link ? qobject_cast<QLineEdit *>(link->Edit()) : nullptr;
        };
        f.Tree().SetFocusedNode(f.Top[size_t(row.From)]);
        ASSERT_TRUE(f.View->EditNode(f.Top[size_t(row.From)], NoColumn));
        QLineEdit *first = edit();
        ASSERT_NE(first, nullptr);
        first->setText(QStringLiteral("typed"));
        first->setModified(true);
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(first, &tab);
        // The typed text is stored exactly once in all three cases, even when no further row can
        // be edited.
        EXPECT_EQ(stored, std::vector<QString>{QStringLiteral("%1=typed").arg(row.From)});
        EXPECT_EQ(f.IndexOf(f.Tree().FocusedNode()), row.Focused);
        QLineEdit *next = edit();
        EXPECT_EQ(f.View->IsEditing(), !row.NextText.isEmpty());
        if (!row.NextText.isEmpty()) {
            ASSERT_NE(next, nullptr);
            // The second row gets a widget of its own; the first editor is not reused with another
            // text.
            EXPECT_NE(next, first);
            EXPECT_EQ(next->text(), row.NextText);
        }
        // Closes the editor Tab opened. In the other two cases nothing is open and the call does
        // nothing.
        f.View->CancelEditNode();
        // No event loop runs here, so widgets released with deleteLater would linger. This deletes
        // them before the fixture goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
