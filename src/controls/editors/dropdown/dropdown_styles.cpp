// Colour tables of the drop-down styles. Colours are given as #RRGGBB and
// turned into the $00BBGGRR colour values here.

#include "controls/editors/dropdown/dropdown_styles.h"

namespace {

// Keeps the colours of the named styles in tables and hands them out by style. The pop-up, header
// and footer colours come from kStyles through DropDownStyleColors; the button colours come from a
// separate switch in ButtonPalette, and ApplyButtonAppearanceStyle writes them into an appearance
// object slot by slot. The selection presets are two more switches, one for the colour pair and
// one for the extra lines. The custom styles have no entry: the lookups give an empty optional, or
// a look made of clNone, and the button colours stay as they were.
struct TStyleRow
{
    TLoomStyle Style;
    TDropDownStyleColors Colors;
};

// Footers take the header's values unless the row says otherwise.
constexpr TDropDownStyleColors Row(TColor dc, TColor dcTo, std::optional<TColor> border, TColor hc, TColor hcTo,
                                   TColor font, TColor hb)
{
    // The header's four values are passed twice, in the same order, to fill the footer fields. The
    // initialiser is positional, so a field moved in TDropDownStyleColors would silently shift the
    // colours of the whole table.
    return {dc, dcTo, border, hc, hcTo, font, hb, hc, hcTo, font, hb};
}

// For the border, std::nullopt and clNone differ: the first leaves the border colour as it is, the
// second sets it to clNone. The rows with full braces are those whose footer differs from the
// header, as in tsWindowsVista, where the footer runs through the header's two colours in reverse.
// RgbHex swaps the byte order, so RgbHex(0xCBE1FC) yields the value 0x00FCE1CB.
const TStyleRow kStyles[] = {
    {tsOffice2003Blue, {RgbHex(0xFFFFFF), clNone, std::nullopt, RgbHex(0xCBE1FC), RgbHex(0x7DA5E0), RgbHex(0x000000),
                        RgbHex(0x000000), RgbHex(0xCBE1FC), RgbHex(0x7DA5E0), RgbHex(0x000000), RgbHex(0x002D96)}},
    {tsOffice2003Silver, Row(RgbHex(0xFFFFFF), clNone, std::nullopt, RgbHex(0xE1E2EC), RgbHex(0x9896B3), RgbHex(0x000000),
                             RgbHex(0x7C7C94))},
    {tsOffice2003Olive, Row(RgbHex(0xFFFFFF), clNone, clNone, RgbHex(0xEAF0CF), RgbHex(0xB1C08C), RgbHex(0x000000),
                            RgbHex(0x608058))},
    {tsOffice2003Classic, Row(RgbHex(0xF2F2F2), RgbHex(0xF2F2F2), clNone, RgbHex(0x808080), RgbHex(0x808080), RgbHex(0xFFFFFF),
                              RgbHex(0x808080))},
    {tsOffice2007Luna, Row(RgbHex(0xDAE5F3), RgbHex(0xD0DEF0), clNone, RgbHex(0xE3EFFF), RgbHex(0xAFD2FF), RgbHex(0x083772),
                           RgbHex(0xAFD2FF))},
    {tsOffice2007Obsidian, Row(RgbHex(0xFFFFFF), clNone, clNone, RgbHex(0xF0F1F2), RgbHex(0xBDC2C9), RgbHex(0x373C43),
                               RgbHex(0x4C535C))},
    {tsWindowsXP, Row(RgbHex(0xFFFFFF), clNone, std::nullopt, RgbHex(0xFFFFFF), clBtnFace, RgbHex(0x000000), RgbHex(0x808080))},
    {tsWhidbey, Row(RgbHex(0xFAF9F5), RgbHex(0xFAF9F5), clNone, RgbHex(0xEFEEEB), RgbHex(0x98987E), RgbHex(0xFFFFFF),
                    RgbHex(0x002D96))},
    {tsOffice2007Silver, Row(RgbHex(0xF1F4F8), RgbHex(0xE3E8F0), clNone, RgbHex(0xF6F7F8), RgbHex(0xDBE0E8), RgbHex(0x15428B),
                             RgbHex(0x6F7074))},
    {tsWindowsVista, {RgbHex(0xFFFFFF), RgbHex(0xFFFFFF), RgbHex(0x979797), RgbHex(0xF9FDFF), RgbHex(0xF0FAFF), RgbHex(0x000000),
                      RgbHex(0xDAF2FC), RgbHex(0xF0FAFF), RgbHex(0xF9FDFF), RgbHex(0x000000), RgbHex(0xDAF2FC)}},
    {tsWindows7, Row(RgbHex(0xFFFFFF), RgbHex(0xFFFFFF), RgbHex(0x979797), RgbHex(0xFAFBFD), RgbHex(0xEBF3FD), RgbHex(0x000000),
                     RgbHex(0xB8D6FB))},
    {tsTerminal, Row(RgbHex(0xFFFFFF), RgbHex(0xFFFFFF), RgbHex(0x808080), clBtnFace, clBtnFace, RgbHex(0x000000), clNone)},
    {tsOffice2010Blue, Row(RgbHex(0xFFFFFF), RgbHex(0xEDEFF1), RgbHex(0xECEDED), RgbHex(0xEFF6FD), RgbHex(0xC7DAF0),
                           RgbHex(0x1E395B), RgbHex(0x9FB2C7))},
    {tsOffice2010Silver, Row(RgbHex(0xFFFFFF), RgbHex(0xEDEFF1), RgbHex(0xECEDED), RgbHex(0xFFFFFF), RgbHex(0xE0E5ED),
                             RgbHex(0x1E395B), RgbHex(0xC8CDD2))},
    {tsOffice2010Black, Row(RgbHex(0xFFFFFF), RgbHex(0xEDEFF1), RgbHex(0xECEDED), RgbHex(0xBFBFBF), RgbHex(0x919191),
                            RgbHex(0xD6D7D7), RgbHex(0x6D6D6D))},
};

// One button palette: the slots in TLoomButtonAppearance order.
struct TButtonPalette
{
    // The palettes below are filled by position, so a change of this order has to be repeated in
    // PaletteA, PaletteB and the literal palettes of ButtonPalette.
    TColor Border, BorderHot, BorderDown, BorderChecked, Color, ColorTo, Down, DownTo, Hot, HotTo, Checked,
        CheckedTo, Disabled, DisabledTo;
};

// For styles that differ just in the normal face: the caller gives that pair, while the hot,
// pressed, checked and disabled colours are shared. Changing one of these literals changes seven
// styles at once.
TButtonPalette PaletteA(TColor color, TColor colorTo)
{
    return {clNone, RgbHex(0xDBCE99), RgbHex(0xFEAE42), RgbHex(0x7B6645), color, colorTo, RgbHex(0xFFD9AA), RgbHex(0xFFBB6E),
            RgbHex(0xFFFDEB), RgbHex(0xFFECAC), RgbHex(0xF1AF76), RgbHex(0xF39041), RgbHex(0xF2F2F2), RgbHex(0xB6B6B6)};
}

// Like PaletteA, but the normal border is given by the caller too, and the second colours of the
// pressed, hot and checked pairs are clNone.
TButtonPalette PaletteB(TColor color, TColor colorTo, TColor border)
{
    return {border, RgbHex(0xF1CA58), RgbHex(0xC28A30), RgbHex(0xCEA04F), color, colorTo, RgbHex(0xFFD06C), clNone,
            RgbHex(0xFDE38A), clNone, RgbHex(0xFEE145), clNone, RgbHex(0xF2F2F2), RgbHex(0xB6B6B6)};
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new style. Such a style needs both a case here and a row in kStyles, because the two tables do
// not know of each other.
std::optional<TButtonPalette> ButtonPalette(TLoomStyle style)
{
    switch (style) {
    // The three coloured Office 2003 styles repeat the header pair of their kStyles rows. That is
    // no general rule: Luna's header ends in 0xAFD2FF and its button face in 0xC4DDFF, so a change
    // in one table must be weighed for the other.
    case tsOffice2003Blue: return PaletteA(RgbHex(0xCBE1FC), RgbHex(0x7DA5E0));
    case tsOffice2003Silver: return PaletteA(RgbHex(0xE1E2EC), RgbHex(0x9896B3));
    case tsOffice2003Olive: return PaletteA(RgbHex(0xEAF0CF), RgbHex(0xB1C08C));
    case tsOffice2007Luna: return PaletteA(RgbHex(0xE3EFFF), RgbHex(0xC4DDFF));
    case tsOffice2007Obsidian: return PaletteA(RgbHex(0xF0F1F2), RgbHex(0xBDC2C9));
    case tsWhidbey: return PaletteA(RgbHex(0xFFFFFF), RgbHex(0xF0EDDF));
    case tsOffice2007Silver: return PaletteA(RgbHex(0xF8F8F9), RgbHex(0xDFE2E4));
    case tsOffice2003Classic:
        // Apart from the normal face, which runs from white to 0xD5D1C9, both halves of each pair
        // are equal here.
        return TButtonPalette{clNone, RgbHex(0x808080), RgbHex(0x808080), RgbHex(0x808080), RgbHex(0xFFFFFF), RgbHex(0xD5D1C9),
                              RgbHex(0x8592B5), RgbHex(0x8592B5), RgbHex(0xB6BDD2), RgbHex(0xB6BDD2), RgbHex(0xD4D5D8),
                              RgbHex(0xD4D5D8), RgbHex(0xD4D5D8), RgbHex(0xD4D5D8)};
    case tsWindowsXP:
        return TButtonPalette{clNone, clHighlight, clHighlight, RgbHex(0x000000), RgbHex(0xFFFFFF), clBtnFace,
                              clInactiveCaption, clInactiveCaption, RgbHex(0xC6D3EF), RgbHex(0xC6D3EF), RgbHex(0xDCD8B9),
                              RgbHex(0xDCD8B9), RgbHex(0xB6B6B6), RgbHex(0xB6B6B6)};
    case tsWindowsVista:
        // The stay-down border takes the pressed border.
        return TButtonPalette{RgbHex(0xDAF2FC), RgbHex(0xDAF2FC), RgbHex(0x9ADFFE), RgbHex(0x9ADFFE), RgbHex(0xF9FDFF),
                              RgbHex(0xF0FAFF), RgbHex(0xF0F9FE), RgbHex(0xD7F0FD), RgbHex(0xF0F9FE), RgbHex(0xF0FAFF),
                              RgbHex(0xF0F9FE), RgbHex(0xD7F0FD), RgbHex(0xFFFFFF), RgbHex(0xFFFFFF)};
    case tsWindows7:
        // As with Vista, the checked border repeats the pressed one, here 0x7DA2CE.
        return TButtonPalette{RgbHex(0xB8D6FB), RgbHex(0xB8D6FB), RgbHex(0x7DA2CE), RgbHex(0x7DA2CE), RgbHex(0xFAFBFD),
                              RgbHex(0xEBF3FD), RgbHex(0xDCEBFC), RgbHex(0xC1DBFC), RgbHex(0xFAFBFD), RgbHex(0xEBF3FD),
                              RgbHex(0xF0F9FE), RgbHex(0xC1DBFC), RgbHex(0xFFFFFF), RgbHex(0xFFFFFF)};
    case tsTerminal:
        // Both halves of each pair are the same, so no state of this style has a colour run.
        return TButtonPalette{clNone, RgbHex(0x808080), RgbHex(0x808080), clHighlight, clBtnFace, clBtnFace,
                              clHighlight, clHighlight, RgbHex(0xC0C0C0), RgbHex(0xC0C0C0), clBtnFace, clBtnFace,
                              clBtnFace, clBtnFace};
    case tsOffice2010Blue: return PaletteB(RgbHex(0xEFF6FD), RgbHex(0xC7DAF0), RgbHex(0x9FB2C7));
    case tsOffice2010Silver: return PaletteB(RgbHex(0xFFFFFF), RgbHex(0xE0E5ED), RgbHex(0xC8CDD2));
    case tsOffice2010Black: return PaletteB(RgbHex(0xBFBFBF), RgbHex(0x919191), RgbHex(0xD6D7D7));
    case tsCustom: break;
    }
    return std::nullopt;
}

} // namespace

std::optional<TDropDownStyleColors> DropDownStyleColors(TLoomStyle Style)
{
    // A plain scan over fifteen rows. The row is returned as a copy, so a caller may alter it
    // without touching the table.
    for (const TStyleRow &r : kStyles)
        if (r.Style == Style)
            return r.Colors;
    return std::nullopt;
}

void ApplyButtonAppearanceStyle(TLoomButtonAppearance &A, TLoomStyle Style)
{
    // The palette is looked up before the first Set, so a style without one leaves the appearance
    // wholly untouched.
    const auto p = ButtonPalette(Style);
    if (!p)
        return;
    using B = TLoomButtonAppearance;
    // The slots are set one after another and each setter tells its change, so a listener may meet
    // a mix of old and new colours until the last call is done.
    A.Set(B::BorderColor, p->Border);
    A.Set(B::BorderColorHot, p->BorderHot);
    A.Set(B::BorderColorDown, p->BorderDown);
    A.Set(B::BorderColorChecked, p->BorderChecked);
    A.Set(B::Color, p->Color);
    A.Set(B::ColorTo, p->ColorTo);
    A.Set(B::ColorDown, p->Down);
    A.Set(B::ColorDownTo, p->DownTo);
    A.Set(B::ColorHot, p->Hot);
    A.Set(B::ColorHotTo, p->HotTo);
    A.Set(B::ColorChecked, p->Checked);
    A.Set(B::ColorCheckedTo, p->CheckedTo);
    A.Set(B::ColorDisabled, p->Disabled);
    A.Set(B::ColorDisabledTo, p->DisabledTo);
}

std::optional<std::pair<TColor, TColor>> SelectionColorPreset(TSelectionColorStyle Style)
{
    switch (Style) {
    // The second colour, 0xFCD458, is also MirrorFrom in SelectionLook and is written out in both
    // places.
    case scOffice2007: return std::pair{RgbHex(0xFDFFD7), RgbHex(0xFCD458)};
    case scWindowsVista: return std::pair{RgbHex(0xF1F8FD), RgbHex(0xD5EFFC)};
    case scWindows7: return std::pair{RgbHex(0xDCEBFC), RgbHex(0xC1DBFC)};
    case scCustom: break;
    }
    return std::nullopt;
}

// Values are in field order: Edge, Border, BottomLine, TopLine, MirrorFrom, MirrorTo. The Office
// preset alone has a mirror pair; the Vista and Windows 7 presets give clNone for it.
TSelectionLook SelectionLook(TSelectionColorStyle Style)
{
    switch (Style) {
    case scOffice2007:
        return {RgbHex(0xDFD9C3), RgbHex(0xD3D78D), RgbHex(0xFFF8CA), RgbHex(0xFFFEF4), RgbHex(0xFCD458), RgbHex(0xFCF1B3)};
    case scWindowsVista: return {RgbHex(0xCBEDFC), RgbHex(0x99DEFD), RgbHex(0xE7F5FD), RgbHex(0xF6FBFD), clNone, clNone};
    case scWindows7: return {RgbHex(0xAEC5E0), RgbHex(0x7DA2CE), RgbHex(0xDBEAFD), RgbHex(0xEBF4FD), clNone, clNone};
    case scCustom: break;
    }
    // No optional here, unlike SelectionColorPreset: scCustom is answered with clNone in all six
    // fields.
    return {clNone, clNone, clNone, clNone, clNone, clNone};
}
