// Colour tables of the drop-down styles. Colours are given as #RRGGBB and
// turned into the $00BBGGRR colour values here.

#include "controls/editors/dropdown_styles.h"

namespace {

// Swaps the red and blue bytes and leaves green in place: 0xCBE1FC has red CB, green E1 and blue
// FC and comes out as 0xFCE1CB. The masks drop everything above the low 24 bits. The cl constants
// in the tables are TColor values already and are entered without this call.
constexpr TColor Rgb(unsigned rgb)
{
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

struct TStyleRow
{
    // The key DropDownStyleColors searches for; the search stops at the first match, so a second
    // row for the same style would have no effect.
    TLoomStyle Style;
    TDropDownStyleColors Colors;
};

// Footers take the header's values unless the row says otherwise.
constexpr TDropDownStyleColors Row(TColor dc, TColor dcTo, std::optional<TColor> border, TColor hc, TColor hcTo,
                                   TColor font, TColor hb)
{
    // The list is filled by position, so its order must follow the fields of TDropDownStyleColors.
    // The last four arguments go in twice, first for the header and then for the footer.
    return {dc, dcTo, border, hc, hcTo, font, hb, hc, hcTo, font, hb};
}

// Two rows are written out in full because their footers differ from their headers:
// tsOffice2003Blue ends with 0x002D96 where the header has black, and tsWindowsVista swaps the two
// header face colours. In the third place std::nullopt and clNone are not the same: the first
// leaves the optional empty, the second fills it with a colour constant, and a caller can tell
// them apart. tsCustom has no row.
const TStyleRow kStyles[] = {
    {tsOffice2003Blue, {Rgb(0xFFFFFF), clNone, std::nullopt, Rgb(0xCBE1FC), Rgb(0x7DA5E0), Rgb(0x000000),
                        Rgb(0x000000), Rgb(0xCBE1FC), Rgb(0x7DA5E0), Rgb(0x000000), Rgb(0x002D96)}},
    {tsOffice2003Silver, Row(Rgb(0xFFFFFF), clNone, std::nullopt, Rgb(0xE1E2EC), Rgb(0x9896B3), Rgb(0x000000),
                             Rgb(0x7C7C94))},
    {tsOffice2003Olive, Row(Rgb(0xFFFFFF), clNone, clNone, Rgb(0xEAF0CF), Rgb(0xB1C08C), Rgb(0x000000),
                            Rgb(0x608058))},
    {tsOffice2003Classic, Row(Rgb(0xF2F2F2), Rgb(0xF2F2F2), clNone, Rgb(0x808080), Rgb(0x808080), Rgb(0xFFFFFF),
                              Rgb(0x808080))},
    {tsOffice2007Luna, Row(Rgb(0xDAE5F3), Rgb(0xD0DEF0), clNone, Rgb(0xE3EFFF), Rgb(0xAFD2FF), Rgb(0x083772),
                           Rgb(0xAFD2FF))},
    {tsOffice2007Obsidian, Row(Rgb(0xFFFFFF), clNone, clNone, Rgb(0xF0F1F2), Rgb(0xBDC2C9), Rgb(0x373C43),
                               Rgb(0x4C535C))},
    {tsWindowsXP, Row(Rgb(0xFFFFFF), clNone, std::nullopt, Rgb(0xFFFFFF), clBtnFace, Rgb(0x000000), Rgb(0x808080))},
    {tsWhidbey, Row(Rgb(0xFAF9F5), Rgb(0xFAF9F5), clNone, Rgb(0xEFEEEB), Rgb(0x98987E), Rgb(0xFFFFFF),
                    Rgb(0x002D96))},
    {tsOffice2007Silver, Row(Rgb(0xF1F4F8), Rgb(0xE3E8F0), clNone, Rgb(0xF6F7F8), Rgb(0xDBE0E8), Rgb(0x15428B),
                             Rgb(0x6F7074))},
    {tsWindowsVista, {Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0x979797), Rgb(0xF9FDFF), Rgb(0xF0FAFF), Rgb(0x000000),
                      Rgb(0xDAF2FC), Rgb(0xF0FAFF), Rgb(0xF9FDFF), Rgb(0x000000), Rgb(0xDAF2FC)}},
    {tsWindows7, Row(Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0x979797), Rgb(0xFAFBFD), Rgb(0xEBF3FD), Rgb(0x000000),
                     Rgb(0xB8D6FB))},
    {tsTerminal, Row(Rgb(0xFFFFFF), Rgb(0xFFFFFF), Rgb(0x808080), clBtnFace, clBtnFace, Rgb(0x000000), clNone)},
    {tsOffice2010Blue, Row(Rgb(0xFFFFFF), Rgb(0xEDEFF1), Rgb(0xECEDED), Rgb(0xEFF6FD), Rgb(0xC7DAF0),
                           Rgb(0x1E395B), Rgb(0x9FB2C7))},
    {tsOffice2010Silver, Row(Rgb(0xFFFFFF), Rgb(0xEDEFF1), Rgb(0xECEDED), Rgb(0xFFFFFF), Rgb(0xE0E5ED),
                             Rgb(0x1E395B), Rgb(0xC8CDD2))},
    {tsOffice2010Black, Row(Rgb(0xFFFFFF), Rgb(0xEDEFF1), Rgb(0xECEDED), Rgb(0xBFBFBF), Rgb(0x919191),
                            Rgb(0xD6D7D7), Rgb(0x6D6D6D))},
};

// One button palette: the slots in TLoomButtonAppearance order.
struct TButtonPalette
{
    // All the fields have one type, so a value put in the wrong place of a braced list still
    // compiles. Keep this order, the lists below and the copying in ApplyButtonAppearanceStyle in
    // step when a field is added.
    TColor Border, BorderHot, BorderDown, BorderChecked, Color, ColorTo, Down, DownTo, Hot, HotTo, Checked,
        CheckedTo, Disabled, DisabledTo;
};

// Only the normal face varies; the hot, pressed, checked and disabled colours are shared, so
// changing one here changes it for each style that uses this palette.
TButtonPalette PaletteA(TColor color, TColor colorTo)
{
    return {clNone, Rgb(0xDBCE99), Rgb(0xFEAE42), Rgb(0x7B6645), color, colorTo, Rgb(0xFFD9AA), Rgb(0xFFBB6E),
            Rgb(0xFFFDEB), Rgb(0xFFECAC), Rgb(0xF1AF76), Rgb(0xF39041), Rgb(0xF2F2F2), Rgb(0xB6B6B6)};
}

// Here the normal border varies as well, and the pressed, hot and checked faces have a single
// colour with clNone as the second. Only the disabled face keeps a fixed pair.
TButtonPalette PaletteB(TColor color, TColor colorTo, TColor border)
{
    return {border, Rgb(0xF1CA58), Rgb(0xC28A30), Rgb(0xCEA04F), color, colorTo, Rgb(0xFFD06C), clNone,
            Rgb(0xFDE38A), clNone, Rgb(0xFEE145), clNone, Rgb(0xF2F2F2), Rgb(0xB6B6B6)};
}

// An empty result means that the style brings no button colours of its own, which is not the same
// as a palette full of clNone.
std::optional<TButtonPalette> ButtonPalette(TLoomStyle style)
{
    switch (style) {
    case tsOffice2003Blue: return PaletteA(Rgb(0xCBE1FC), Rgb(0x7DA5E0));
    case tsOffice2003Silver: return PaletteA(Rgb(0xE1E2EC), Rgb(0x9896B3));
    case tsOffice2003Olive: return PaletteA(Rgb(0xEAF0CF), Rgb(0xB1C08C));
    // Button faces are kept apart from the header colours in kStyles. They agree for the three
    // styles above, but here the second colour is 0xC4DDFF against 0xAFD2FF in the header, so an
    // edit in one table does not carry over to the other.
    case tsOffice2007Luna: return PaletteA(Rgb(0xE3EFFF), Rgb(0xC4DDFF));
    case tsOffice2007Obsidian: return PaletteA(Rgb(0xF0F1F2), Rgb(0xBDC2C9));
    case tsWhidbey: return PaletteA(Rgb(0xFFFFFF), Rgb(0xF0EDDF));
    case tsOffice2007Silver: return PaletteA(Rgb(0xF8F8F9), Rgb(0xDFE2E4));
    case tsOffice2003Classic:
        // Except for the normal face, both colours of each pair are equal. The checked and
        // disabled faces share 0xD4D5D8.
        return TButtonPalette{clNone, Rgb(0x808080), Rgb(0x808080), Rgb(0x808080), Rgb(0xFFFFFF), Rgb(0xD5D1C9),
                              Rgb(0x8592B5), Rgb(0x8592B5), Rgb(0xB6BDD2), Rgb(0xB6BDD2), Rgb(0xD4D5D8),
                              Rgb(0xD4D5D8), Rgb(0xD4D5D8), Rgb(0xD4D5D8)};
    case tsWindowsXP:
        return TButtonPalette{clNone, clHighlight, clHighlight, Rgb(0x000000), Rgb(0xFFFFFF), clBtnFace,
                              clInactiveCaption, clInactiveCaption, Rgb(0xC6D3EF), Rgb(0xC6D3EF), Rgb(0xDCD8B9),
                              Rgb(0xDCD8B9), Rgb(0xB6B6B6), Rgb(0xB6B6B6)};
    case tsWindowsVista:
        // The stay-down border takes the pressed border.
        return TButtonPalette{Rgb(0xDAF2FC), Rgb(0xDAF2FC), Rgb(0x9ADFFE), Rgb(0x9ADFFE), Rgb(0xF9FDFF),
                              Rgb(0xF0FAFF), Rgb(0xF0F9FE), Rgb(0xD7F0FD), Rgb(0xF0F9FE), Rgb(0xF0FAFF),
                              Rgb(0xF0F9FE), Rgb(0xD7F0FD), Rgb(0xFFFFFF), Rgb(0xFFFFFF)};
    case tsWindows7:
        // As with tsWindowsVista, the checked border repeats the pressed one.
        return TButtonPalette{Rgb(0xB8D6FB), Rgb(0xB8D6FB), Rgb(0x7DA2CE), Rgb(0x7DA2CE), Rgb(0xFAFBFD),
                              Rgb(0xEBF3FD), Rgb(0xDCEBFC), Rgb(0xC1DBFC), Rgb(0xFAFBFD), Rgb(0xEBF3FD),
                              Rgb(0xF0F9FE), Rgb(0xC1DBFC), Rgb(0xFFFFFF), Rgb(0xFFFFFF)};
    case tsTerminal:
        // The normal, checked and disabled faces are all clBtnFace, so a checked button differs
        // from a normal one only by its clHighlight border.
        return TButtonPalette{clNone, Rgb(0x808080), Rgb(0x808080), clHighlight, clBtnFace, clBtnFace,
                              clHighlight, clHighlight, Rgb(0xC0C0C0), Rgb(0xC0C0C0), clBtnFace, clBtnFace,
                              clBtnFace, clBtnFace};
    case tsOffice2010Blue: return PaletteB(Rgb(0xEFF6FD), Rgb(0xC7DAF0), Rgb(0x9FB2C7));
    case tsOffice2010Silver: return PaletteB(Rgb(0xFFFFFF), Rgb(0xE0E5ED), Rgb(0xC8CDD2));
    case tsOffice2010Black: return PaletteB(Rgb(0xBFBFBF), Rgb(0x919191), Rgb(0xD6D7D7));
    // Listed without a palette, so that the style falls through to the empty result.
    case tsCustom: break;
    }
    return std::nullopt;
}

} // namespace

// Returns a copy of the matching row's colours, or an empty optional when the table has no row, as
// for tsCustom.
std::optional<TDropDownStyleColors> DropDownStyleColors(TLoomStyle Style)
{
    for (const TStyleRow &r : kStyles)
        if (r.Style == Style)
            return r.Colors;
    return std::nullopt;
}

void ApplyButtonAppearanceStyle(TLoomButtonAppearance &A, TLoomStyle Style)
{
    // The palette is looked up before anything is set, so either the whole set of colours is
    // replaced or, as for tsCustom, A keeps what it had.
    const auto p = ButtonPalette(Style);
    if (!p)
        return;
    using B = TLoomButtonAppearance;
    // Fields are matched to slots by name; a new palette field has no effect until it gets a line
    // here.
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

// The two colours of a preset, or nothing for scCustom, so that the caller can keep its own pair.
std::optional<std::pair<TColor, TColor>> SelectionColorPreset(TSelectionColorStyle Style)
{
    switch (Style) {
    case scOffice2007: return std::pair{Rgb(0xFDFFD7), Rgb(0xFCD458)};
    case scWindowsVista: return std::pair{Rgb(0xF1F8FD), Rgb(0xD5EFFC)};
    case scWindows7: return std::pair{Rgb(0xDCEBFC), Rgb(0xC1DBFC)};
    case scCustom: break;
    }
    return std::nullopt;
}

// Unlike SelectionColorPreset this has no empty result: scCustom gets six times clNone, and
// callers must test the single colours.
TSelectionLook SelectionLook(TSelectionColorStyle Style)
{
    switch (Style) {
    case scOffice2007:
        return {Rgb(0xDFD9C3), Rgb(0xD3D78D), Rgb(0xFFF8CA), Rgb(0xFFFEF4), Rgb(0xFCD458), Rgb(0xFCF1B3)};
    // The last two colours are given only for scOffice2007; this style and scWindows7 leave them
    // at clNone.
    case scWindowsVista: return {Rgb(0xCBEDFC), Rgb(0x99DEFD), Rgb(0xE7F5FD), Rgb(0xF6FBFD), clNone, clNone};
    case scWindows7: return {Rgb(0xAEC5E0), Rgb(0x7DA2CE), Rgb(0xDBEAFD), Rgb(0xEBF4FD), clNone, clNone};
    case scCustom: break;
    }
    return {clNone, clNone, clNone, clNone, clNone, clNone};
}
