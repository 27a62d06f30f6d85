#pragma once

// The colour styles of the drop-down edits: one row per named style for the
// pop-up, its header and footer bars and the bar buttons, and the presets of
// the selection colours that descendants draw their selected items with.

#include "controls/editors/dropdown/dropdown_appearance.h"
#include "controls/style/loomstyle.h"

#include <optional>

enum class TSelectionColorStyle { scCustom, scOffice2007, scWindowsVista, scWindows7 };
using enum TSelectionColorStyle;

struct TDropDownStyleColors
{
    TColor DropDownColor, DropDownColorTo;
    std::optional<TColor> DropDownBorderColor;   // none: the style leaves it as it is
    TColor HeaderColor, HeaderColorTo, HeaderFontColor, HeaderBorderColor;
    TColor FooterColor, FooterColorTo, FooterFontColor, FooterBorderColor;
};

// The row of a style; none for tsCustom (nothing changes).
std::optional<TDropDownStyleColors> DropDownStyleColors(TLoomStyle Style);
// Gives the bar buttons the style's colours (each setter tells its change);
// tsCustom changes nothing.
void ApplyButtonAppearanceStyle(TLoomButtonAppearance &Appearance, TLoomStyle Style);
// The selection colour pair of a preset; none for scCustom.
std::optional<std::pair<TColor, TColor>> SelectionColorPreset(TSelectionColorStyle Style);

// The extra colours DrawSelection uses for a preset's selected items.
struct TSelectionLook
{
    TColor Edge, Border, BottomLine, TopLine, MirrorFrom, MirrorTo;
};
TSelectionLook SelectionLook(TSelectionColorStyle Style);
