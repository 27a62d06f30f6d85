/*
 * Holds a tree's option sets, scroll-bar settings and colours, and turns changes to them into the
 * work the owning tree needs: repaints, corrected row counts, fresh button images, a cleared
 * selection or new scroll bars. The option setters return at once for an equal value, compare old
 * and new sets before storing, and then act on the difference. Work that concerns the screen waits
 * for a window, and much of it is skipped during loading. Copying option sets and reading legacy
 * names go through the same setters, so the target tree reacts as it does to a single change.
 */
#include "controls/tree/core/tree_options.h"

#include "controls/tree/base_tree.h"

#include <algorithm>

// ---------------------------------------------------------------------------
// Option sets

void TCustomNodeTreeOptions::SetPaintOptions(TTreePaintOptions value)
{
    if (value == FPaintOptions)
        return;
    // The worker reads the paint options (children above, filtered nodes).
    FOwner->ReleaseFromWorker();
    // The old set is kept because the steps below depend on which options came or went, and that
    // can no longer be told once FPaintOptions is overwritten.
    const TTreePaintOptions old = FPaintOptions;
    TTreePaintOptions added = value - old;
    const TTreePaintOptions removed = old - value;
    // toFixedIndent brings toShowRoot with it. The stored set and the added set are both extended,
    // so they agree in what follows.
    if (added.Contains(toFixedIndent)) {
        value.Include(toShowRoot);
        added.Include(toShowRoot);
    }
    FPaintOptions = value;
    TBaseNodeTree &tree = *FOwner;
    if (!tree.HasState(csLoading) &&
        (added.Contains(toShowFilteredNodes) || removed.Contains(toShowFilteredNodes))) {
        // Filtered nodes come back (or go) as rows: fix counts and heights.
        const bool show = added.Contains(toShowFilteredNodes);
        // Counts and heights are corrected even without a window; only the update bracket depends
        // on one. The answer is kept so that BeginUpdate and EndUpdate stay paired.
        const bool window = tree.HasWindow();
        if (window)
            tree.BeginUpdate();
        // Validation must not run over the nodes while the loop changes their counts and heights.
        tree.StopCacheValidation();
        for (PTreeNode run = tree.GetFirstNoInit(); run; run = tree.GetNextNoInit(run)) {
            if (!run->States.Contains(vsFiltered))
                continue;
            // Only filtered nodes that pass FullyVisibleRaw change the row count, whereas the
            // height below is corrected for each filtered node.
            if (tree.FullyVisibleRaw(run)) {
                if (show)
                    ++tree.FVisibleCount;
                else
                    --tree.FVisibleCount;
            }
            // A node 18 high adds 18 when shown and takes away 18 when hidden. The cast comes
            // before the minus, so the negative value is formed in a signed type.
            tree.ChangeTotalHeight(run, show ? int64_t(run->NodeHeight) : -int64_t(run->NodeHeight), true);
        }
        if (window)
            tree.EndUpdate();
    }
    if (!tree.HasWindow())
        return;
    if (added.Contains(toThemeAware) || removed.Contains(toThemeAware) || added.Contains(toUseExplorerTheme) ||
        removed.Contains(toUseExplorerTheme))
        tree.RebuildButtonImages();
    // Placing children above their parent moves rows, so cached positions no longer hold. Inside
    // an update block only the cache state is invalidated; the second call is made at once only
    // when no update is open.
    if (added.Contains(toChildrenAbove) || removed.Contains(toChildrenAbove)) {
        tree.InvalidatePositionCacheState();
        if (tree.UpdateCount() == 0)
            tree.InvalidatePositionCache();
    }
    tree.InvalidateAll();
}

void TCustomNodeTreeOptions::SetAutoOptions(TTreeAutoOptions value)
{
    if (value == FAutoOptions)
        return;
    // Compared before the new set is stored, since afterwards both sides would be equal. Column
    // spanning is the one automatic option that triggers a repaint here; the others are just
    // stored.
    const bool spanChanged = value.Contains(toAutoSpanColumns) != FAutoOptions.Contains(toAutoSpanColumns);
    FAutoOptions = value;
    if (spanChanged && !FOwner->HasState(csLoading) && FOwner->HasWindow())
        FOwner->InvalidateAll();
}

void TCustomNodeTreeOptions::SetSelectionOptions(TTreeSelectionOptions value)
{
    if (value == FSelectionOptions)
        return;
    const TTreeSelectionOptions added = value - FSelectionOptions;
    const bool multiChanged = value.Contains(toMultiSelect) != FSelectionOptions.Contains(toMultiSelect);
    FSelectionOptions = value;
    // Nodes already selected may break a new rule, for instance nodes of two levels once
    // toLevelSelectConstraint is set. So a switch of multi-selection either way, or an added
    // constraint, empties the selection; lifting a constraint keeps it.
    if (multiChanged || added.Contains(toLevelSelectConstraint) || added.Contains(toSiblingSelectConstraint))
        FOwner->ClearSelection();
    // Without extended focus the focus stays on the main column (none without columns).
    if (!value.Contains(toExtendedFocus)) {
        const TColumnIndex main = FOwner->FWindow ? FOwner->FWindow->TreeMainColumn() : NoColumn;
        // The focused node is repainted only if the focused column really moves.
        if (FOwner->FFocusedColumn != main && FOwner->FFocusedNode)
            FOwner->InvalidateNode(FOwner->FFocusedNode);
        FOwner->FFocusedColumn = main;
    }
}

void TCustomNodeTreeOptions::SetMiscOptions(TTreeMiscOptions value)
{
    if (value == FMiscOptions)
        return;
    // Holds options that were added as well as those removed: going from toEditable and
    // toCheckSupport to toEditable alone leaves toCheckSupport.
    const TTreeMiscOptions changed = (value - FMiscOptions) + (FMiscOptions - value);
    const bool addedVariableHeight = value.Contains(toVariableNodeHeight) && !FMiscOptions.Contains(toVariableNodeHeight);
    FMiscOptions = value;
    TBaseNodeTree &tree = *FOwner;
    if (!tree.HasState(csLoading) && tree.HasWindow() && changed.Contains(toCheckSupport))
        tree.InvalidateAll();
    // Turning variable heights on reinitialises nodes, because they were set up under the former
    // option; turning them off does not. The scope object keeps the update open until the block
    // ends.
    if (addedVariableHeight && !tree.HasState(csDesigning)) {
        TBaseNodeTree::TUpdateScope update(&tree);
        tree.ReinitNode(nullptr, true);
    }
}

// Copies through the destination's setters instead of writing its fields, so the destination's
// tree repaints and corrects its counts. A destination of another type is left to the base class.
void TCustomNodeTreeOptions::AssignTo(TPersistent *dest) const
{
    auto *options = dynamic_cast<TCustomNodeTreeOptions *>(dest);
    if (!options) {
        TPersistent::AssignTo(dest);
        return;
    }
    // ExportMode stays as the destination has it.
    options->SetPaintOptions(FPaintOptions);
    options->SetAnimationOptions(FAnimationOptions);
    options->SetAutoOptions(FAutoOptions);
    options->SetSelectionOptions(FSelectionOptions);
    options->SetMiscOptions(FMiscOptions);
}

void TCustomStringTreeOptions::SetStringOptions(TTreeStringOptions value)
{
    if (value == FStringOptions)
        return;
    const bool staticChanged = value.Contains(toShowStaticText) != FStringOptions.Contains(toShowStaticText);
    FStringOptions = value;
    if (staticChanged && !FOwner->HasState(csLoading) && FOwner->HasWindow())
        FOwner->InvalidateAll();
}

void TCustomStringTreeOptions::AssignTo(TPersistent *dest) const
{
    // A plain node options object has no string options; it skips this step and still receives the
    // shared sets from the inherited call, which also deals with unrelated types.
    if (auto *options = dynamic_cast<TCustomStringTreeOptions *>(dest))
        options->SetStringOptions(FStringOptions);
    TCustomNodeTreeOptions::AssignTo(dest);
}

// Replaces the five option sets by those the old names stand for: voHotTrack and voEditable give a
// paint set with toHotTrack and a misc set with toEditable. Earlier contents are cleared first, so
// an empty list leaves the five sets empty. String options are not touched.
void ReadLegacyOptions(TCustomNodeTreeOptions &options, const QStringList &memberNames)
{
    TTreePaintOptions paint;
    TTreeAnimationOptions animation;
    TTreeAutoOptions autoOptions;
    TTreeSelectionOptions selection;
    TTreeMiscOptions misc;
    options.SetPaintOptions(paint);
    options.SetAnimationOptions(animation);
    options.SetAutoOptions(autoOptions);
    options.SetSelectionOptions(selection);
    options.SetMiscOptions(misc);
    // Pairs an old name with the action that adds its option to one of the local sets. The actions
    // capture these sets by reference, so they are valid only inside this function.
    struct TLegacy
    {
        const char *Name;
        std::function<void()> Apply;
    };
    const TLegacy table[] = {
        {"voAcceptOLEDrop", [&] { misc << toAcceptOLEDrop; }},
        {"voAnimatedToggle", [&] { animation << toAnimatedToggle; }},
        {"voAutoDropExpand", [&] { autoOptions << toAutoDropExpand; }},
        {"voAutoExpand", [&] { autoOptions << toAutoExpand; }},
        {"voAutoScroll", [&] { autoOptions << toAutoScroll; }},
        {"voAutoSort", [&] { autoOptions << toAutoSort; }},
        {"voAutoSpanColumns", [&] { autoOptions << toAutoSpanColumns; }},
        {"voAutoTristateTracking", [&] { autoOptions << toAutoTristateTracking; }},
        {"voCheckSupport", [&] { misc << toCheckSupport; }},
        {"voDisableDrawSelection", [&] { selection << toDisableDrawSelection; }},
        {"voEditable", [&] { misc << toEditable; }},
        {"voExtendedFocus", [&] { selection << toExtendedFocus; }},
        {"voFullRowSelect", [&] { selection << toFullRowSelect; }},
        {"voGridExtensions", [&] { misc << toGridExtensions; }},
        {"voHideFocusRect", [&] { paint << toHideFocusRect; }},
        {"voHideSelection", [&] { paint << toHideSelection; }},
        {"voHotTrack", [&] { paint << toHotTrack; }},
        {"voInitOnSave", [&] { misc << toInitOnSave; }},
        {"voLevelSelectConstraint", [&] { selection << toLevelSelectConstraint; }},
        {"voMiddleClickSelect", [&] { selection << toMiddleClickSelect; }},
        {"voMultiSelect", [&] { selection << toMultiSelect; }},
        {"voPopupMode", [&] { paint << toPopupMode; }},
        {"voRightClickSelect", [&] { selection << toRightClickSelect; }},
        {"voShowBackground", [&] { paint << toShowBackground; }},
        {"voShowButtons", [&] { paint << toShowButtons; }},
        {"voShowDropmark", [&] { paint << toShowDropmark; }},
        {"voShowHorzGridLines", [&] { paint << toShowHorzGridLines; }},
        {"voShowRoot", [&] { paint << toShowRoot; }},
        {"voShowTreeLines", [&] { paint << toShowTreeLines; }},
        {"voShowVertGridLines", [&] { paint << toShowVertGridLines; }},
        {"voSiblingSelectConstraint", [&] { selection << toSiblingSelectConstraint; }},
        {"voToggleOnDblClick", [&] { misc << toToggleOnDblClick; }},
    };
    // Names are compared with case. An unknown name matches no entry and is skipped, and a
    // repeated one adds the same option again without effect.
    for (const QString &name : memberNames)
        for (const TLegacy &entry : table)
            if (name == QLatin1String(entry.Name))
                entry.Apply();
    // The collected sets are handed over once at the end, so the tree reacts once for each set and
    // not for each name.
    options.SetPaintOptions(paint);
    options.SetAnimationOptions(animation);
    options.SetAutoOptions(autoOptions);
    options.SetSelectionOptions(selection);
    options.SetMiscOptions(misc);
}

// ---------------------------------------------------------------------------
// Scroll-bar options

void TScrollBarOptions::SetAlwaysVisible(bool value)
{
    // Without a window the value is only stored; with one the scroll bars are updated at once.
    // SetScrollBars works the same way.
    if (value == FAlwaysVisible)
        return;
    FAlwaysVisible = value;
    if (FOwner->HasWindow())
        FOwner->UpdateScrollBars(true);
}

void TScrollBarOptions::SetScrollBars(TScrollStyle value)
{
    if (value == FScrollBars)
        return;
    FScrollBars = value;
    if (FOwner->HasWindow())
        FOwner->UpdateScrollBars(true);
}

void TScrollBarOptions::SetHorizontalIncrement(int value)
{
    // Zero and negative values become 1, and 20000 becomes 10000. The upper limit fits into 16
    // bits, so the cast loses nothing.
    FIncrementX = uint16_t(std::clamp(value, 1, 10000));
}

void TScrollBarOptions::SetVerticalIncrement(int value)
{
    FIncrementY = uint16_t(std::clamp(value, 1, 10000));
}

void TScrollBarOptions::Assign(const TPersistent *source)
{
    // A source of another type, or none, gives null here and goes to the base class.
    const auto *other = dynamic_cast<const TScrollBarOptions *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    SetAlwaysVisible(other->FAlwaysVisible);
    // The increments are copied directly, as the source's setters have already limited them and
    // they need no scroll-bar update. Visibility and bar style use the setters for the sake of
    // that update.
    FIncrementX = other->FIncrementX;
    SetScrollBars(other->FScrollBars);
    SetScrollBarStyle(other->FScrollBarStyle);
    FIncrementY = other->FIncrementY;
}

// ---------------------------------------------------------------------------
// Colours

const std::array<TColor, TreeColorCount> &TTreeColors::Defaults()
{
    // The position of an entry is the index used by ColorOf and StoreColor, so the order must
    // match TTreeColorIndex. Swapping two lines would still compile but exchange two default
    // colours.
    static const std::array<TColor, TreeColorCount> defaults{
        clBtnShadow,    // DisabledColor
        clHighlight,    // DropMarkColor
        clHighlight,    // DropTargetColor
        clHighlight,    // FocusedSelectionColor
        clBtnFace,      // GridLineColor
        clBtnShadow,    // TreeLineColor
        clBtnFace,      // UnfocusedSelectionColor
        clBtnFace,      // BorderColor
        clWindowText,   // HotColor
        clHighlight,    // FocusedSelectionBorderColor
        clBtnFace,      // UnfocusedSelectionBorderColor
        clHighlight,    // DropTargetBorderColor
        clHighlight,    // SelectionRectangleBlendColor
        clHighlight,    // SelectionRectangleBorderColor
        clBtnShadow,    // HeaderHotColor
        clHighlightText, // SelectionTextColor
        clBtnFace,      // UnfocusedColor
    };
    return defaults;
}

// Starts from a copy of the defaults. The owner is dereferenced by the setters and by the colour
// queries, so it must be a live tree for as long as this object is in use.
TTreeColors::TTreeColors(TBaseNodeTree *owner) : FOwner(owner), FColors(Defaults())
{
}

TColor TTreeColors::ColorOf(int index) const
{
    // Valid indexes run from 0 to TreeColorCount - 1. The test comes before the cast to size_t,
    // which would turn -1 into a huge number.
    if (index < 0 || index >= TreeColorCount)
        throw EListError::OutOfBounds(index);
    return FColors[size_t(index)];
}

void TTreeColors::StoreColor(int index, TColor value)
{
    if (index < 0 || index >= TreeColorCount)
        throw EListError::OutOfBounds(index);
    if (FColors[size_t(index)] == value)
        return;
    FColors[size_t(index)] = value;
    // The colour is already stored at this point; loading or a missing window only saves the
    // redraw.
    if (FOwner->HasState(csLoading) || !FOwner->HasWindow())
        return;
    // The button images are rebuilt before the repaint is requested, so that it shows them in the
    // new line colour.
    if (index == int(TTreeColorIndex::TreeLineColor))
        FOwner->RebuildButtonImages();
    FOwner->InvalidateAll();
}

TColor TTreeColors::BackGroundColor() const
{
    // No styled look here: the tree's own Color.
    if (const TNodeTreeWindow *window = FOwner->Window())
        return window->TreeColor();
    return clWindow;
}

TColor TTreeColors::NodeFontColor() const
{
    // No styled look here: the colour of the tree's own font.
    if (const TNodeTreeWindow *window = FOwner->Window())
        return window->TreeFontColor();
    return clWindowText;
}

void TTreeColors::Assign(const TPersistent *source)
{
    const auto *other = dynamic_cast<const TTreeColors *>(source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Takes over the whole array in one step, so there is one repaint request instead of one for
    // each colour. While an update is open no request is made here.
    FColors = other->FColors;
    if (FOwner->UpdateCount() == 0)
        FOwner->InvalidateAll();
}
