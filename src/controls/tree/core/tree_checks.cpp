// Check boxes, tri-state boxes, radio buttons and buttons of tree nodes:
// state transitions, propagation between tri-state parents and their
// children, and the check image of each state.

#include "controls/tree/base_tree.h"

#include <array>

namespace {

// Per state: pressed form, released form, enabled form, toggled form.
struct TCheckStateForms
{
    TCheckState Pressed, Released, Enabled, Toggled;
};

// The state's number is the index, so the rows must stay in the order of TCheckState. A disabled
// state is its own pressed, released and toggled form, so a click cannot move it; only the enabled
// form leads out of it.
constexpr std::array<TCheckStateForms, 9> CheckStateForms{{
    {csUncheckedPressed, csUncheckedNormal, csUncheckedNormal, csCheckedNormal},       // csUncheckedNormal
    {csUncheckedPressed, csUncheckedNormal, csUncheckedPressed, csCheckedPressed},     // csUncheckedPressed
    {csCheckedPressed, csCheckedNormal, csCheckedNormal, csUncheckedNormal},           // csCheckedNormal
    {csCheckedPressed, csCheckedNormal, csCheckedPressed, csUncheckedPressed},         // csCheckedPressed
    {csMixedPressed, csMixedNormal, csMixedNormal, csCheckedNormal},                   // csMixedNormal
    {csMixedPressed, csMixedNormal, csMixedPressed, csCheckedPressed},                 // csMixedPressed
    {csUncheckedDisabled, csUncheckedDisabled, csUncheckedNormal, csUncheckedDisabled}, // csUncheckedDisabled
    {csCheckedDisabled, csCheckedDisabled, csCheckedNormal, csCheckedDisabled},         // csCheckedDisabled
    {csMixedDisabled, csMixedDisabled, csMixedNormal, csMixedDisabled},                 // csMixedDisabled
}};

// The state must be one of the nine listed, because its number is used directly as the index.
const TCheckStateForms &FormsOf(TCheckState s)
{
    return CheckStateForms[size_t(s)];
}

// Tells which nodes take part in tri-state tracking. Radio buttons and buttons are neither counted
// nor changed by it.
bool IsBox(TCheckType type)
{
    return type == TCheckType::ctTriStateCheckBox || type == TCheckType::ctCheckBox;
}

} // namespace

// Relies on the three disabled states standing last in TCheckState; a state added behind them
// would count as disabled too.
bool IsDisabledState(TCheckState s)
{
    return int(s) >= int(csUncheckedDisabled);
}

// A mixed state is not counted as checked, which is why UpdateParentCheckState keeps a separate
// flag for it.
bool IsCheckedState(TCheckState s)
{
    return s == csCheckedNormal || s == csCheckedPressed || s == csCheckedDisabled;
}

// A disabled state gives its normal form, for example csMixedDisabled gives csMixedNormal. Any
// other state, a pressed one included, comes back unchanged.
TCheckState EnabledStateOf(TCheckState s)
{
    return IsDisabledState(s) ? FormsOf(s).Enabled : s;
}

TCheckState PressedStateOf(TCheckState s)
{
    return FormsOf(s).Pressed;
}

TCheckState UnpressedStateOf(TCheckState s)
{
    return FormsOf(s).Released;
}

// Keeps the pressed or released form while it changes the value. Mixed goes to checked, so
// toggling moves between checked and unchecked and does not lead back to mixed.
TCheckState ToggledStateOf(TCheckState s)
{
    return FormsOf(s).Toggled;
}

// A radio button goes to checked whatever its state was. Clicking one that is already checked
// therefore asks for the same state, which PropagateCheckState turns down, so no OnChecked
// follows.
TCheckState TBaseNodeTree::NextCheckState(TCheckType type, TCheckState state)
{
    switch (type) {
    case TCheckType::ctTriStateCheckBox:
    case TCheckType::ctCheckBox:
        return ToggledStateOf(state);
    case TCheckType::ctRadioButton:
        return csCheckedNormal;
    case TCheckType::ctButton:
        return csUncheckedNormal;
    case TCheckType::ctNone:
        break;
    }
    return csMixedNormal;
}

// Read-only trees refuse before the event is raised. Callers go on with newState as it stands
// after this call, not with the value they first asked for.
bool TBaseNodeTree::DoChecking(PTreeNode node, TCheckState &newState)
{
    if (FOptions->MiscOptions().Contains(toReadOnly))
        return false;
    bool allowed = true;
    Fire(OnChecking, this, node, newState, allowed);
    return allowed;
}

void TBaseNodeTree::DoChecked(PTreeNode node)
{
    Fire(OnChecked, this, node);
    NotifyAccessible(0x800A); // state change
}

// OnChecked follows only a stored change. Children and parents changed on the way report
// themselves, as they pass through here with their own calls.
void TBaseNodeTree::ApplyCheckClick(PTreeNode node, TCheckState newState)
{
    if (PropagateCheckState(node, newState))
        DoChecked(node);
}

// Stores the state, pushes it down to the children of a tri-state node or across a radio group,
// and then lets the parent derive its own state. Returns false when the node is already being
// changed or has the value, so that the caller raises no event.
bool TBaseNodeTree::PropagateCheckState(PTreeNode node, TCheckState value)
{
    // Ends the recursion when a handler or a relative comes back to a node whose change is still
    // running.
    if (node->States.Contains(vsChecking))
        return false;
    // vsChecking, the propagation count and tsCheckPropagation are released
    // on every way out, also when a handler raises.
    struct TChecking
    {
        PTreeNode Node;
        ~TChecking() { Node->States.Exclude(vsChecking); }
    } checking{node};
    ReleaseFromWorker();
    node->States.Include(vsChecking);
    EnsureInitialized(node);
    // Compared after initialisation, so that a state the node receives there is taken into
    // account.
    if (node->CheckState == value)
        return false;
    // Calls nest through children and parents. The outermost one sets tsCheckPropagation, and the
    // guard below clears it when the count is back at 0.
    if (FCheckPropagationCount == 0)
        ChangeStates({tsCheckPropagation}, {});
    ++FCheckPropagationCount;
    struct TPropagation
    {
        TBaseNodeTree *Tree;
        ~TPropagation()
        {
            if (--Tree->FCheckPropagationCount == 0)
                Tree->ChangeStates({}, {tsCheckPropagation});
        }
    } propagation{this};

    const bool tracking = FOptions->AutoOptions().Contains(toAutoTristateTracking);
    // Only plain checked and unchecked flow down. A mixed value, as UpdateParentCheckState derives
    // it, stays on the node and leaves the children alone.
    if (node->CheckType == TCheckType::ctTriStateCheckBox && tracking && node->ChildCount > 0 &&
        (value == csUncheckedNormal || value == csCheckedNormal)) {
        const bool unchecking = value == csUncheckedNormal;
        int unchecked = 0, checked = 0, mixed = 0;
        for (PTreeNode child = FirstChildOf(node); child; child = NextSiblingOf(child)) {
            if (!IsBox(child->CheckType))
                continue;
            // Disabled children keep their state. The others go through SetCheckState, where
            // OnChecking may refuse, so the count below reads the state the child really has.
            if (!IsDisabledState(child->CheckState))
                SetCheckState(child, value);
            // Disabled children count only while unchecking. With two children unchecked and one
            // csCheckedDisabled, the counts are 2 and 1 and the node becomes mixed; checking with
            // two children checked and one csUncheckedDisabled counts 0 and 2 and gives checked.
            switch (child->CheckState) {
            case csUncheckedNormal: ++unchecked; break;
            case csCheckedNormal: ++checked; break;
            case csMixedNormal: ++mixed; break;
            case csUncheckedDisabled: if (unchecking) ++unchecked; break;
            case csCheckedDisabled: if (unchecking) ++checked; break;
            default: break;
            }
        }
        // With no child counted as mixed or checked, the requested value stays.
        if (mixed > 0)
            value = csMixedNormal;
        else if (checked > 0)
            value = unchecked > 0 ? csMixedNormal : csCheckedNormal;
    } else if (node->CheckType == TCheckType::ctRadioButton && value == csCheckedNormal) {
        // The other radio buttons of the group go off without events.
        for (PTreeNode sibling = FirstChildOf(ParentOf(node)); sibling; sibling = NextSiblingOf(sibling))
            if (sibling->CheckType == TCheckType::ctRadioButton)
                sibling->CheckState = csUncheckedNormal;
        // The siblings were changed directly, without a repaint of their rows. The loop also
        // switched off the node itself; the assignment below switches it on again, so it must come
        // after the loop.
        InvalidateAll();
    }
    node->CheckState = value;
    PTreeNode parent = ParentOf(node);
    EnsureInitialized(parent);
    // A parent marked vsChecking is pushing its value down right now and counts its children
    // itself afterwards, so deriving its state after each child would be premature.
    if (tracking && parent != FRoot && !parent->States.Contains(vsChecking) &&
        !parent->States.Contains(vsDisabled) && IsBox(node->CheckType) && parent->CheckType == TCheckType::ctTriStateCheckBox)
        // The node's own change stands even when the parent refuses its
        // derived state, so the node is still reported as checked.
        UpdateParentCheckState(node, value);
    InvalidateNode(node);
    return true;
}

// Derives the parent's state from its boxes: with three boxes, none checked gives unchecked, one
// checked gives mixed, three checked gives checked. Applying it runs PropagateCheckState for the
// parent, which carries the change further up.
bool TBaseNodeTree::UpdateParentCheckState(PTreeNode node, TCheckState newState)
{
    PTreeNode parent = ParentOf(node);
    int boxes = 0, checked = 0;
    bool partial = false;
    for (PTreeNode child = FirstChildOf(parent); child; child = NextSiblingOf(child)) {
        if (!IsBox(child->CheckType))
            continue;
        const TCheckState state = child == node ? newState : child->CheckState;
        ++boxes;
        if (IsCheckedState(state))
            ++checked;
        if (state == csMixedNormal)
            partial = true;
    }
    TCheckState parentState;
    if (checked == 0 && !partial)
        parentState = csUncheckedNormal;
    else if (checked < boxes)
        parentState = csMixedNormal;
    else
        parentState = csCheckedNormal;
    // The parent raises its own OnChecking. A refusal leaves its state as it was and ends the way
    // up.
    const bool allowed = DoChecking(parent, parentState);
    if (allowed)
        ApplyCheckClick(parent, parentState);
    return allowed;
}

TCheckState TBaseNodeTree::CheckState(PTreeNode node) const
{
    CheckNode(node, false, true);
    return node->CheckState;
}

// Setting the state a node already has, or changing a node marked vsDisabled, does nothing and
// raises no event.
void TBaseNodeTree::SetCheckState(PTreeNode node, TCheckState value)
{
    CheckNode(node, false, false);
    if (node->CheckState == value || node->States.Contains(vsDisabled))
        return;
    TCheckState newState = value;
    if (DoChecking(node, newState))
        ApplyCheckClick(node, newState);
}

TCheckType TBaseNodeTree::CheckType(PTreeNode node) const
{
    CheckNode(node, false, true);
    return node->CheckType;
}

void TBaseNodeTree::SetCheckType(PTreeNode node, TCheckType value)
{
    CheckNode(node, false, false);
    if (node->CheckType == value || FOptions->MiscOptions().Contains(toReadOnly))
        return;
    node->CheckType = value;
    // Mixed has a meaning only for tri-state boxes, so another type falls back to unchecked.
    if (value != TCheckType::ctTriStateCheckBox && (node->CheckState == csMixedNormal || node->CheckState == csMixedPressed))
        node->CheckState = csUncheckedNormal;
    if (FOptions->AutoOptions().Contains(toAutoTristateTracking) && IsBox(value)) {
        PTreeNode parent = ParentOf(node);
        if (parent != FRoot) {
            EnsureInitialized(parent);
            // A new box below a tri-state parent takes over the parent's state, and a disabled
            // parent passes on the normal form. A mixed or pressed parent leaves the box as it is.
            if (parent->CheckType == TCheckType::ctTriStateCheckBox) {
                switch (parent->CheckState) {
                case csUncheckedNormal:
                case csUncheckedDisabled:
                    SetCheckState(node, csUncheckedNormal);
                    break;
                case csCheckedNormal:
                case csCheckedDisabled:
                    SetCheckState(node, csCheckedNormal);
                    break;
                default:
                    break;
                }
            }
        }
    }
    // SetCheckState raises events, so the node must be checked for being live before it is used
    // again.
    if (FStore.IsLive(node))
        InvalidateNode(node);
}

void TBaseNodeTree::SetCheckStateForAll(TCheckState checkState, bool selectedOnly, bool excludeDisabled)
{
    TUpdateScope update(this);
    PTreeNode run = selectedOnly ? GetFirstSelected() : GetFirst();
    while (run) {
        // This looks at the check state alone; nodes marked vsDisabled are passed over by
        // SetCheckState whatever excludeDisabled says.
        if (!(excludeDisabled && IsDisabledState(run->CheckState)))
            SetCheckState(run, checkState);
        run = selectedOnly ? GetNextSelected(run) : GetNext(run);
    }
}

// Given a node, the other arguments are replaced by the node's own values. Without one they are
// used as passed, and the image is not hot.
int TBaseNodeTree::CheckImageIndex(PTreeNode node, TCheckType type, TCheckState state, bool enabled) const
{
    bool hot = false;
    if (node) {
        CheckNode(node, false, true);
        type = node->CheckType;
        state = node->CheckState;
        enabled = !node->States.Contains(vsDisabled);
        hot = node == FCurrentHotNode;
    }
    // The table has no rows for disabled states: csCheckedDisabled becomes csCheckedNormal with
    // enabled off, which for a check box picks 16.
    if (IsDisabledState(state)) {
        state = EnabledStateOf(state);
        enabled = false;
    }
    if (type == TCheckType::ctTriStateCheckBox)
        type = TCheckType::ctCheckBox;
    if (type == TCheckType::ctNone)
        return -1;
    // Rows: type; columns: state (unchecked, unchecked pressed, checked, checked
    // pressed, mixed, mixed pressed); each cell: disabled, normal, hot.
    static constexpr int Table[3][6][3] = {
        {{12, 9, 10}, {12, 11, 11}, {16, 13, 14}, {16, 15, 15}, {20, 17, 18}, {20, 19, 19}},  // check box
        {{4, 1, 2}, {4, 3, 3}, {8, 5, 6}, {8, 7, 7}, {20, 17, 18}, {20, 19, 19}},             // radio button
        {{24, 21, 22}, {24, 23, 23}, {24, 21, 22}, {24, 23, 23}, {20, 17, 18}, {20, 19, 19}}, // button
    };
    const int row = type == TCheckType::ctCheckBox ? 0 : type == TCheckType::ctRadioButton ? 1 : 2;
    // Disabled wins over hot. A checked radio button under the mouse reads row 1, state 2, column
    // 2 and gives 6.
    const int column = !enabled ? 0 : hot ? 2 : 1;
    return Table[row][int(state)][column];
}
