/*
 * Holds a tree's settings apart from its nodes: option sets grouped by concern, scroll-bar
 * settings and a colour table. Each settings object is a TPersistent with a pointer to the tree it
 * serves, so it can be copied as a whole from one tree to another. Options travel by value: a
 * caller reads a set, changes its copy and hands the whole set back through the setter. Some
 * setters are plain stores here, while the others are only declared and have their bodies
 * elsewhere. The tree's own code reads the sets at the moment it acts, for example to refuse
 * changes or to decide how filtered nodes count.
 */
#pragma once

// The option sets of a tree (TreeOptions), its scroll-bar options and its
// seventeen colours.

#include "controls/tree/tree_types.h"

#include "platform/gfx/color.h"
#include "platform/rtl/persistent.h"
#include "platform/ui/scroll_style.h"

#include <QStringList>
#include <array>

class TBaseNodeTree;

// toShowFilteredNodes affects more than drawing: SetIsFiltered leaves heights and the visible
// count alone while it is set. It must therefore match the state under which those totals were
// built.
enum class TTreePaintOption {
    toHideFocusRect, toHideSelection, toHotTrack, toPopupMode, toShowBackground, toShowButtons, toShowDropmark,
    toShowHorzGridLines, toShowRoot, toShowTreeLines, toShowVertGridLines, toThemeAware, toUseBlendedImages,
    toGhostedIfUnfocused, toFullVertGridLines, toAlwaysHideSelection, toUseBlendedSelection, toStaticBackground,
    toChildrenAbove, toFixedIndent, toUseExplorerTheme, toHideTreeLinesIfThemed, toShowFilteredNodes,
};
using enum TTreePaintOption;
using TTreePaintOptions = TEnumSet<TTreePaintOption, uint32_t>;

// TBaseNodeTree::SetAnimationDuration adds toAnimatedToggle for a nonzero duration and removes it
// for zero, so that option can change without a call from outside to SetAnimationOptions.
enum class TTreeAnimationOption { toAnimatedToggle, toAdvancedAnimatedToggle };
using enum TTreeAnimationOption;
using TTreeAnimationOptions = TEnumSet<TTreeAnimationOption, uint8_t>;

enum class TTreeAutoOption {
    toAutoDropExpand, toAutoExpand, toAutoScroll, toAutoScrollOnExpand, toAutoSort, toAutoSpanColumns,
    toAutoTristateTracking, toAutoHideButtons, toAutoDeleteMovedNodes, toDisableAutoscrollOnFocus,
    toAutoChangeScale, toAutoFreeOnCollapse, toDisableAutoscrollOnEdit, toAutoBidiColumnOrdering,
};
using enum TTreeAutoOption;
using TTreeAutoOptions = TEnumSet<TTreeAutoOption, uint16_t>;

// Without toMultiSelect, SetSelected clears the old selection before it adds a node and also moves
// the focus to that node.
enum class TTreeSelectionOption {
    toDisableDrawSelection, toExtendedFocus, toFullRowSelect, toLevelSelectConstraint, toMiddleClickSelect,
    toMultiSelect, toRightClickSelect, toSiblingSelectConstraint, toCenterScrollIntoView, toSimpleDrawSelection,
    toAlwaysSelectNode, toRestoreSelection,
};
using enum TTreeSelectionOption;
using TTreeSelectionOptions = TEnumSet<TTreeSelectionOption, uint16_t>;

// toReadOnly makes several tree setters, such as SetChildCount, SetNodeHeight and SetHasChildren,
// return without an error. The seventeen members are one more than a 16-bit mask could tell apart,
// hence the wider uint32_t.
enum class TTreeMiscOption {
    toAcceptOLEDrop, toCheckSupport, toEditable, toFullRepaintOnResize, toGridExtensions, toInitOnSave,
    toReportMode, toToggleOnDblClick, toWheelPanning, toReadOnly, toVariableNodeHeight, toFullRowDrag,
    toNodeHeightResize, toNodeHeightDblClickResize, toEditOnClick, toEditOnDblClick, toReverseFullExpandHotKey,
};
using enum TTreeMiscOption;
using TTreeMiscOptions = TEnumSet<TTreeMiscOption, uint32_t>;

enum class TTreeExportMode { emAll, emChecked, emUnchecked, emVisibleDueToExpansion, emSelected };
using enum TTreeExportMode;

enum class TTreeStringOption { toSaveCaptions, toShowStaticText, toAutoAcceptEditChange };
using enum TTreeStringOption;
using TTreeStringOptions = TEnumSet<TTreeStringOption, uint8_t>;

// toShowFilteredNodes is not in this set, so by default a filtered node takes up no height and is
// not counted as visible.
inline constexpr TTreePaintOptions DefaultPaintOptions{toShowButtons, toShowDropmark, toShowRoot, toShowTreeLines,
                                                      toThemeAware, toUseBlendedImages};
inline constexpr TTreeAutoOptions DefaultAutoOptions{toAutoDropExpand, toAutoScrollOnExpand, toAutoSort,
                                                    toAutoTristateTracking, toAutoDeleteMovedNodes,
                                                    toAutoChangeScale};
// toReadOnly and toEditable are both left out: a new tree accepts structural changes from code,
// but its editable option starts switched off.
inline constexpr TTreeMiscOptions DefaultMiscOptions{toAcceptOLEDrop, toFullRepaintOnResize, toInitOnSave,
                                                    toToggleOnDblClick, toWheelPanning, toEditOnClick};
inline constexpr TTreeStringOptions DefaultStringOptions{toSaveCaptions, toAutoAcceptEditChange};

// Carries the five option sets and the export mode that do not depend on what a node displays.
// String options are added one level down.
class TCustomNodeTreeOptions : public TPersistent
{
public:
    explicit TCustomNodeTreeOptions(TBaseNodeTree *owner) : FOwner(owner) {}

    TBaseNodeTree *Owner() const { return FOwner; }
    TTreePaintOptions PaintOptions() const { return FPaintOptions; }
    TTreeAnimationOptions AnimationOptions() const { return FAnimationOptions; }
    TTreeAutoOptions AutoOptions() const { return FAutoOptions; }
    TTreeSelectionOptions SelectionOptions() const { return FSelectionOptions; }
    TTreeMiscOptions MiscOptions() const { return FMiscOptions; }
    TTreeExportMode ExportMode() const { return FExportMode; }

    void SetPaintOptions(TTreePaintOptions value);
    // Only stores the value and does not notify the owner, so SetAnimationDuration can call it
    // freely.
    void SetAnimationOptions(TTreeAnimationOptions value) { FAnimationOptions = value; }
    void SetAutoOptions(TTreeAutoOptions value);
    void SetSelectionOptions(TTreeSelectionOptions value);
    void SetMiscOptions(TTreeMiscOptions value);
    void SetExportMode(TTreeExportMode value) { FExportMode = value; }

    void AssignTo(TPersistent *dest) const override;

protected:
    // A plain back pointer set once by the constructor. This class declares no destructor that
    // would free the tree.
    TBaseNodeTree *FOwner;
    TTreePaintOptions FPaintOptions = DefaultPaintOptions;
    TTreeAnimationOptions FAnimationOptions;
    TTreeAutoOptions FAutoOptions = DefaultAutoOptions;
    // Starts without a named default set, unlike the paint, auto, misc and string options.
    TTreeSelectionOptions FSelectionOptions;
    TTreeMiscOptions FMiscOptions = DefaultMiscOptions;
    TTreeExportMode FExportMode = emAll;
};

// Overrides AssignTo because the base version is declared at a level that has no FStringOptions
// member to copy.
class TCustomStringTreeOptions : public TCustomNodeTreeOptions
{
public:
    using TCustomNodeTreeOptions::TCustomNodeTreeOptions;
    TTreeStringOptions StringOptions() const { return FStringOptions; }
    void SetStringOptions(TTreeStringOptions value);
    void AssignTo(TPersistent *dest) const override;

protected:
    TTreeStringOptions FStringOptions = DefaultStringOptions;
};

// Adds no members; it only makes the inherited constructor available under the concrete type.
class TStringTreeOptions : public TCustomStringTreeOptions
{
public:
    using TCustomStringTreeOptions::TCustomStringTreeOptions;
};

// The legacy combined option set of old stored forms.
enum class TOldTreeOption {
    // Each member has a namesake with the prefix "to" in one of the five sets above: voHotTrack
    // matches a paint option, voAutoSort an auto option and voMultiSelect a selection option. None
    // matches a string option.
    voAcceptOLEDrop, voAnimatedToggle, voAutoDropExpand, voAutoExpand, voAutoScroll, voAutoSort,
    voAutoSpanColumns, voAutoTristateTracking, voCheckSupport, voDisableDrawSelection, voEditable,
    voExtendedFocus, voFullRowSelect, voGridExtensions, voHideFocusRect, voHideSelection, voHotTrack,
    voInitOnSave, voLevelSelectConstraint, voMiddleClickSelect, voMultiSelect, voPopupMode,
    voRightClickSelect, voShowBackground, voShowButtons, voShowDropmark, voShowHorzGridLines, voShowRoot,
    voShowTreeLines, voShowVertGridLines, voSiblingSelectConstraint, voToggleOnDblClick,
};
// Reads the legacy `Options` value given as member names: clears all five
// sets, then adds each known name to its new set; unknown names are skipped.
void ReadLegacyOptions(TCustomNodeTreeOptions &options, const QStringList &memberNames);

enum class TScrollBarStyle { sbmRegular, sbm3D };

class TScrollBarOptions : public TPersistent
{
public:
    explicit TScrollBarOptions(TBaseNodeTree *owner) : FOwner(owner) {}
    bool AlwaysVisible() const { return FAlwaysVisible; }
    void SetAlwaysVisible(bool value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle value);
    TScrollBarStyle ScrollBarStyle() const { return FScrollBarStyle; }
    void SetScrollBarStyle(TScrollBarStyle value) { FScrollBarStyle = value; }
    // 1 to 10000 pixels; other values are clamped.
    uint16_t HorizontalIncrement() const { return FIncrementX; }
    // Takes an int although the field has 16 bits, so that the clamp sees the real value: 70000
    // becomes 10000, where a direct conversion would wrap to 4464.
    void SetHorizontalIncrement(int value);
    uint16_t VerticalIncrement() const { return FIncrementY; }
    void SetVerticalIncrement(int value);
    void Assign(const TPersistent *source) override;

private:
    bool FAlwaysVisible = false;
    TBaseNodeTree *FOwner;
    TScrollStyle FScrollBars = TScrollStyle::ssBoth;
    TScrollBarStyle FScrollBarStyle = TScrollBarStyle::sbmRegular;
    uint16_t FIncrementX = 20;
    uint16_t FIncrementY = 20;
};

// The numeric value is the slot in the colour array, so the order matters: DisabledColor is 0 and
// UnfocusedColor is 16. Inserting a member shifts those behind it and needs matching changes in
// TreeColorCount and the defaults.
enum class TTreeColorIndex {
    DisabledColor, DropMarkColor, DropTargetColor, FocusedSelectionColor, GridLineColor, TreeLineColor,
    UnfocusedSelectionColor, BorderColor, HotColor, FocusedSelectionBorderColor, UnfocusedSelectionBorderColor,
    DropTargetBorderColor, SelectionRectangleBlendColor, SelectionRectangleBorderColor, HeaderHotColor,
    SelectionTextColor, UnfocusedColor,
};
// Must equal the number of members in TTreeColorIndex, because it sizes both FColors and the table
// returned by Defaults.
inline constexpr int TreeColorCount = 17;

class TTreeColors : public TPersistent
{
public:
    explicit TTreeColors(TBaseNodeTree *owner);
    // Raises EListError for an index outside 0..16.
    TColor ColorOf(int index) const;
    // Forwards to the int overload, so that the range check stays in one place.
    TColor ColorOf(TTreeColorIndex index) const { return ColorOf(int(index)); }
    void StoreColor(int index, TColor value);
    void StoreColor(TTreeColorIndex index, TColor value) { StoreColor(int(index), value); }
    // The tree's background and font colours (no styled look on this platform).
    TColor BackGroundColor() const;
    TColor NodeFontColor() const;
    void Assign(const TPersistent *source) override;
    static const std::array<TColor, TreeColorCount> &Defaults();

private:
    TBaseNodeTree *FOwner;
    std::array<TColor, TreeColorCount> FColors;
};
