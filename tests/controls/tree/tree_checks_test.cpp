// Check boxes, tri-state propagation and radio buttons.

#include "tree_fixture.h"

using namespace tree_test;

namespace {

// A tri-state parent with three check boxes below it, tracking on.
class TriStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // SetMiscOptions replaces the whole set. Tracking is not switched on here:
        // toAutoTristateTracking belongs to the auto options and is on by default, which the first
        // test asserts.
        tree.TreeOptions().SetMiscOptions({toCheckSupport});
        parent = tree.AddChild(nullptr);
        for (PTreeNode &c : children)
            c = tree.AddChild(parent);
        names = {{parent, "P"}, {children[0], "c0"}, {children[1], "c1"}, {children[2], "c2"}};
        // Types are written straight into the nodes, so none of SetCheckType's side effects, such
        // as taking over the parent's state, touch the starting point. All four nodes start
        // unchecked.
        parent->CheckType = TCheckType::ctTriStateCheckBox;
        for (PTreeNode c : children)
            c->CheckType = TCheckType::ctCheckBox;
        // The question is logged before it is answered, so a refused node leaves a "checking"
        // entry without a matching "checked" one. With refuse left null every change is allowed.
        tree.OnChecking = [&](TBaseNodeTree *, PTreeNode n, TCheckState &, bool &allowed) {
            events << "checking " + names[n];
            allowed = refuse != n;
        };
        tree.OnChecked = [&](TBaseNodeTree *, PTreeNode n) { events << "checked " + names[n]; };
    }

    TBaseNodeTree tree{nullptr};
    PTreeNode parent;
    PTreeNode children[3];
    // Every node that can raise an event needs an entry here; operator[] would otherwise add an
    // empty name and the log would no longer tell the nodes apart.
    std::map<PTreeNode, QString> names;
    QStringList events;
    PTreeNode refuse = nullptr;
};

} // namespace

TEST_F(TriStateTest, LevelOneBoxUpdatesItsTriStateParent)
{
    ASSERT_TRUE(tree.TreeOptions().AutoOptions().Contains(toAutoTristateTracking));
    tree.SetCheckState(children[0], csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csMixedNormal);
    // The parent's change is nested inside the child's: the child is asked, the parent is asked
    // and reported, and only then is the child reported.
    EXPECT_EQ(events, (QStringList{"checking c0", "checking P", "checked P", "checked c0"}));
    tree.SetCheckState(children[1], csCheckedNormal);
    tree.SetCheckState(children[2], csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csCheckedNormal);
    // With all three children checked the parent was checked; taking one away leaves two of three,
    // so it returns to mixed and not to unchecked.
    tree.SetCheckState(children[1], csUncheckedNormal);
    EXPECT_EQ(parent->CheckState, csMixedNormal);
    EXPECT_FALSE(tree.TreeStates().Contains(tsCheckPropagation));
    EXPECT_FALSE(children[1]->States.Contains(vsChecking));
}

// Propagation climbs more than one level. The upper node has a single child, so its mixed state
// can only come from that child being mixed itself, not from a count of checked and unchecked
// children.
TEST(TreeChecks, AGrandchildMakesBothTriStateAncestorsMixed)
{
    TBaseNodeTree tree{nullptr};
    tree.TreeOptions().SetMiscOptions({toCheckSupport});
    const PTreeNode grand = tree.AddChild(nullptr);
    const PTreeNode mid = tree.AddChild(grand);
    const PTreeNode kids[2] = {tree.AddChild(mid), tree.AddChild(mid)};
    grand->CheckType = TCheckType::ctTriStateCheckBox;
    mid->CheckType = TCheckType::ctTriStateCheckBox;
    for (PTreeNode k : kids)
        k->CheckType = TCheckType::ctCheckBox;

    tree.SetCheckState(kids[0], csCheckedNormal);
    EXPECT_EQ(mid->CheckState, csMixedNormal);
    EXPECT_EQ(grand->CheckState, csMixedNormal);

    // All grandchildren checked: both levels follow to checked; one unchecked
    // again: both back to mixed.
    tree.SetCheckState(kids[1], csCheckedNormal);
    EXPECT_EQ(mid->CheckState, csCheckedNormal);
    EXPECT_EQ(grand->CheckState, csCheckedNormal);
    tree.SetCheckState(kids[0], csUncheckedNormal);
    EXPECT_EQ(mid->CheckState, csMixedNormal);
    EXPECT_EQ(grand->CheckState, csMixedNormal);
}

// Downward propagation runs in the opposite nesting: the parent is asked first, each child then
// completes its own question and report, and the parent is reported last. CheckedCount gives 4 for
// the three children and the parent.
TEST_F(TriStateTest, CheckingTheParentChecksEachChildFirst)
{
    tree.SetCheckState(parent, csCheckedNormal);
    for (PTreeNode c : children)
        EXPECT_EQ(c->CheckState, csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csCheckedNormal);
    EXPECT_EQ(events, (QStringList{"checking P", "checking c0", "checked c0", "checking c1", "checked c1",
                                   "checking c2", "checked c2", "checked P"}));
    EXPECT_EQ(tree.CheckedCount(), 4);
}

// Disabled children are not changed by propagation, but they still influence whether the parent
// may change. The states are assigned directly to prepare each case without starting propagation.
TEST_F(TriStateTest, DisabledChildrenKeepTheirStates)
{
    for (PTreeNode c : children)
        c->CheckState = csCheckedDisabled;
    parent->CheckState = csCheckedNormal;
    tree.SetCheckState(parent, csUncheckedNormal);
    // All three children stay checked, so the parent cannot become unchecked and keeps its state.
    EXPECT_EQ(parent->CheckState, csCheckedNormal); // they count as checked when unchecking
    for (PTreeNode c : children)
        c->CheckState = csUncheckedDisabled;
    parent->CheckState = csUncheckedNormal;
    tree.SetCheckState(parent, csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csCheckedNormal); // not counted when checking
}

// The parent's refusal does not undo the child. The child keeps its check and is reported, while
// the parent stays unchecked although one child is now checked.
TEST_F(TriStateTest, ARefusedParentStillReportsTheChild)
{
    refuse = parent;
    tree.SetCheckState(children[0], csCheckedNormal);
    EXPECT_EQ(children[0]->CheckState, csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csUncheckedNormal);
    EXPECT_EQ(events, (QStringList{"checking c0", "checking P", "checked c0"}));
}

// The exception leaves from the parent's report, which runs inside the child's change, so it
// passes through both levels. Each must clear its vsChecking flag and the tree its propagation
// state on the way out.
TEST_F(TriStateTest, AThrowingHandlerLeavesNoPropagationStateBehind)
{
    tree.OnChecked = [&](TBaseNodeTree *, PTreeNode n) {
        if (n == parent)
            throw Exception(QStringLiteral("handler failed"));
    };
    EXPECT_THROW(tree.SetCheckState(children[0], csCheckedNormal), Exception);
    EXPECT_FALSE(tree.TreeStates().Contains(tsCheckPropagation));
    EXPECT_FALSE(children[0]->States.Contains(vsChecking));
    EXPECT_FALSE(parent->States.Contains(vsChecking));
    // The tree still works: the next change propagates again.
    tree.OnChecked = nullptr;
    // children[2] is still unchecked, so the parent ends up mixed whether or not children[0] kept
    // its check after the exception.
    tree.SetCheckState(children[1], csCheckedNormal);
    EXPECT_EQ(parent->CheckState, csMixedNormal);
}

TEST_F(TriStateTest, CheckTypeTakesTheParentStateAndReadOnlyBlocks)
{
    parent->CheckState = csCheckedNormal;
    PTreeNode extra = tree.AddChild(parent);
    names[extra] = "extra";
    // A node added below a checked parent takes the checked state when it gets its check type, so
    // the parent's state stays true for its children.
    tree.SetCheckType(extra, TCheckType::ctCheckBox);
    EXPECT_EQ(extra->CheckState, csCheckedNormal);

    extra->CheckState = csMixedNormal;
    extra->CheckType = TCheckType::ctTriStateCheckBox;
    tree.TreeOptions().SetAutoOptions({});
    // With tracking off, nothing is taken from the checked parent. The mixed state does not carry
    // over to a plain check box and becomes unchecked.
    tree.SetCheckType(extra, TCheckType::ctCheckBox);
    EXPECT_EQ(extra->CheckState, csUncheckedNormal);

    tree.TreeOptions().SetMiscOptions({toCheckSupport, toReadOnly});
    events.clear();
    tree.SetCheckState(extra, csCheckedNormal);
    tree.SetCheckType(extra, TCheckType::ctRadioButton);
    EXPECT_EQ(extra->CheckState, csUncheckedNormal);
    EXPECT_EQ(extra->CheckType, TCheckType::ctCheckBox);
    EXPECT_TRUE(events.isEmpty()); // OnChecking is not even asked
}

TEST(TreeChecks, PlainCheckBoxesToggleAlone)
{
    // The scan dialog's trees: check boxes on two levels, tracking on.
    TBaseNodeTree tree(nullptr);
    tree.TreeOptions().SetMiscOptions({toCheckSupport});
    int checked = 0;
    tree.OnChecked = [&](TBaseNodeTree *, PTreeNode) { ++checked; };
    // The handler gives each node its type and a checked state when it is initialized.
    // InitRecursive forces that now; a node initialized later would have its state overwritten
    // after the test had changed it.
    tree.OnInitNode = [](TBaseNodeTree *, PTreeNode, PTreeNode n, TTreeNodeInitStates &) {
        n->CheckType = TCheckType::ctCheckBox;
        n->CheckState = csCheckedNormal;
    };
    PTreeNode meter = tree.AddChild(nullptr);
    PTreeNode v1 = tree.AddChild(meter);
    PTreeNode v2 = tree.AddChild(meter);
    tree.InitRecursive(nullptr, 5, false);
    tree.SetCheckState(v1, csUncheckedNormal);
    EXPECT_EQ(v1->CheckState, csUncheckedNormal);
    EXPECT_EQ(v2->CheckState, csCheckedNormal);
    // The meter is a plain check box, not a tri-state one, so unchecking a child leaves it alone
    // and OnChecked fires once only.
    EXPECT_EQ(meter->CheckState, csCheckedNormal);
    EXPECT_EQ(checked, 1);
    tree.SetCheckState(v1, csUncheckedNormal); // same value: nothing
    EXPECT_EQ(checked, 1);
    tree.SetIsDisabled(v2, true);
    tree.SetCheckState(v2, csUncheckedNormal); // disabled node: nothing
    EXPECT_EQ(v2->CheckState, csCheckedNormal);

    tree.ClearChecked();
    EXPECT_EQ(meter->CheckState, csUncheckedNormal);
    EXPECT_EQ(v2->CheckState, csCheckedNormal); // disabled, skipped by the setter
}

// Radio buttons are exclusive among siblings, here three top-level nodes. Checking r[2] clears
// r[0] without an OnChecked call, so an owner that mirrors the states must look at the siblings
// itself.
TEST(TreeChecks, RadioButtonsUncheckTheirSiblingsSilently)
{
    TBaseNodeTree tree(nullptr);
    PTreeNode r[3];
    for (PTreeNode &n : r) {
        n = tree.AddChild(nullptr);
        n->CheckType = TCheckType::ctRadioButton;
    }
    r[0]->CheckState = csCheckedNormal;
    std::vector<PTreeNode> checked;
    tree.OnChecked = [&](TBaseNodeTree *, PTreeNode n) { checked.push_back(n); };
    tree.SetCheckState(r[2], TBaseNodeTree::NextCheckState(TCheckType::ctRadioButton, r[2]->CheckState));
    EXPECT_EQ(r[0]->CheckState, csUncheckedNormal);
    EXPECT_EQ(r[2]->CheckState, csCheckedNormal);
    EXPECT_EQ(checked, std::vector<PTreeNode>{r[2]});
}

TEST(TreeChecks, StateTablesAndImageIndex)
{
    struct Row
    {
        TCheckState State;
        TCheckState Pressed, Released, Enabled, Toggled;
    };
    // Toggling keeps the pressed look: csCheckedPressed becomes csUncheckedPressed, and mixed goes
    // to checked. Disabled states pass through pressing, releasing and toggling unchanged; only
    // EnabledStateOf lifts them, for example csMixedDisabled to csMixedNormal.
    const Row rows[] = {
        {csUncheckedNormal, csUncheckedPressed, csUncheckedNormal, csUncheckedNormal, csCheckedNormal},
        {csCheckedPressed, csCheckedPressed, csCheckedNormal, csCheckedPressed, csUncheckedPressed},
        {csMixedPressed, csMixedPressed, csMixedNormal, csMixedPressed, csCheckedPressed},
        {csUncheckedDisabled, csUncheckedDisabled, csUncheckedDisabled, csUncheckedNormal, csUncheckedDisabled},
        {csMixedDisabled, csMixedDisabled, csMixedDisabled, csMixedNormal, csMixedDisabled},
    };
    for (const Row &r : rows) {
        EXPECT_EQ(PressedStateOf(r.State), r.Pressed);
        EXPECT_EQ(UnpressedStateOf(r.State), r.Released);
        EXPECT_EQ(EnabledStateOf(r.State), r.Enabled);
        EXPECT_EQ(ToggledStateOf(r.State), r.Toggled);
    }
    EXPECT_TRUE(IsCheckedState(csCheckedDisabled));
    EXPECT_FALSE(IsCheckedState(csMixedNormal));
    EXPECT_EQ(TBaseNodeTree::NextCheckState(TCheckType::ctButton, csCheckedNormal), csUncheckedNormal);
    EXPECT_EQ(TBaseNodeTree::NextCheckState(TCheckType::ctNone, csCheckedNormal), csMixedNormal);

    TBaseNodeTree tree(nullptr);
    struct ImageRow
    {
        TCheckType Type;
        TCheckState State;
        bool Enabled;
        int Index;
    };
    // Plain and tri-state boxes draw from the same images. Enabled false outweighs a pressed
    // state, as with csMixedPressed giving 20, and a disabled state counts even when Enabled is
    // true. A node without a check type has no image, hence -1.
    const ImageRow images[] = {
        {TCheckType::ctCheckBox, csUncheckedNormal, true, 9},     {TCheckType::ctTriStateCheckBox, csCheckedNormal, true, 13},
        {TCheckType::ctCheckBox, csCheckedDisabled, true, 16},    {TCheckType::ctCheckBox, csMixedPressed, false, 20},
        {TCheckType::ctRadioButton, csCheckedPressed, true, 7},   {TCheckType::ctRadioButton, csUncheckedNormal, false, 4},
        {TCheckType::ctButton, csCheckedNormal, true, 21},        {TCheckType::ctButton, csUncheckedPressed, false, 24},
        {TCheckType::ctNone, csCheckedNormal, true, -1},
    };
    for (const ImageRow &r : images)
        EXPECT_EQ(tree.CheckImageIndex(nullptr, r.Type, r.State, r.Enabled), r.Index)
            << int(r.Type) << "/" << int(r.State);
}

TEST(TreeChecks, SetCheckStateForAllSkipsDisabledStatesInOneUpdate)
{
    TBaseNodeTree tree(nullptr);
    tree.SetRootNodeCount(4);
    std::vector<PTreeNode> nodes;
    for (PTreeNode n : tree.Nodes()) {
        n->CheckType = TCheckType::ctCheckBox;
        nodes.push_back(n);
    }
    nodes[1]->CheckState = csUncheckedDisabled;
    std::vector<TTreeUpdateState> updates;
    // Assigned after the nodes are set up, so the list holds only what SetCheckStateForAll raises:
    // one begin and one end around all four nodes, not a pair for each. Three nodes get checked,
    // and the disabled one is passed over.
    tree.OnUpdating = [&](TBaseNodeTree *, TTreeUpdateState s) { updates.push_back(s); };
    tree.SetCheckStateForAll(csCheckedNormal, false, true);
    EXPECT_EQ(tree.CheckedCount(), 3);
    EXPECT_EQ(nodes[1]->CheckState, csUncheckedDisabled);
    EXPECT_EQ(updates, (std::vector<TTreeUpdateState>{usBegin, usEnd}));
}
