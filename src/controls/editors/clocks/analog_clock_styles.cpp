// The clock's complete looks and its component-style colours.

#include "controls/editors/clocks/analog_clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Name, size in points (0 keeps it), bold and colour (clNone keeps it).
void SetLook(TFont &f, const char *name, int size, bool bold, TColor color = clNone)
{
    // Each part has its own marker for leaving the font as it is: clNone, a size of 0 or a null
    // name. SetLook(a.AMPMFont, "MS Sans Serif", 0, false) thus changes the name and the style but
    // keeps the size and the colour.
    if (color != clNone)
        f.SetColor(color);
    if (size > 0)
        f.SetSize(size);
    if (name)
        f.SetName(QString::fromLatin1(name));
    // The style has no such marker. It is assigned on every call, so false does not mean "leave
    // it" but clears bold along with any other style set before.
    f.SetStyle(bold ? TFontStyles() << TFontStyle::fsBold : TFontStyles());
}

void Shadows(TWatchAppearance &a, TColor c)
{
    a.HourPointerShadow = c;
    a.MinutePointerShadow = c;
}

// A byte-sized mark length, as the appearance keeps it.
int ByteOf(int v) { return std::clamp(v, 0, 255); }

} // namespace

// Each case lists only where its look differs from a default-built TWatchAppearance; a field that
// a case leaves out has the default value, not the one from the style before. The look is written
// straight into FAppearance, while the two display flags wait in locals until the switch is done.
void TLoomWatch::SetStyle(TWatchStyle Value)
{
    // Setting the current style again does nothing, so it does not undo colours that
    // SetComponentStyle has put into FAppearance since.
    if (Value == FStyle)
        return;
    FStyle = Value;
    TWatchAppearance &a = FAppearance;
    // Clears the previous look through the reference. Without it, going from wsTower to wsClassic
    // would keep psPointer and wsRect, because wsClassic sets neither PointerStyle nor Shape.
    a = TWatchAppearance();
    // The shorter side of the control at the moment of the call. wsSuperNova and wsSports derive
    // lengths from it, so those lengths reflect the size the control has when the style changes.
    const int side = std::min(Width(), Height());
    // Starting from the current flags lets a case leave one alone: wsTower assigns only numbers,
    // so whatever FShowAMPM held before stays in force.
    bool ampm = FShowAMPM, numbers = FShowNumbers;
    switch (Value) {
    case wsClassic:
        SetLook(a.AMPMFont, "MS Sans Serif", 0, false);
        SetLook(a.HourFont, "Comic Sans MS", 10, true);
        a.HourMarkLength = 8;
        a.HourPointer = clBlack;
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.MinuteMarkLength = 4;
        // The animation settings belong to the control and not to FAppearance, so the reset above
        // does not touch them, and they stay as set here when another style is chosen later.
        FAnimation = true;
        FAnimationFactor = 10;
        ampm = numbers = true;
        break;
    case wsTower:
        SetLook(a.AMPMFont, "MS Sans Serif", 0, false);
        a.AMPMFrame = apRect;
        a.BorderWidth = 1;
        a.BackgroundColor = RgbHex(0xFEF0B1);
        a.BackgroundColorTo = RgbHex(0xE7C954);
        a.BackgroundGradient = wgDiagonalForward;
        a.CenterPointColor = RgbHex(0xD52B00);
        a.CenterPointSize = 6;
        SetLook(a.HourFont, "Century", 0, true, clWindowText);
        a.HourPointer = clBlack;
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.SecondPointer = RgbHex(0xD52B00);
        a.Shape = wsRect;
        a.PointerStyle = psPointer;
        a.BackgroundColorTo = RgbHex(0xE8CC5B);
        // Reads the background colour assigned above, so it has to stay below that line; the AM/PM
        // fill becomes 0xFEF0B1.
        a.AMPMColor = a.BackgroundColor;
        numbers = false;
        a.TickMarks = tmHours;
        break;
    case wsFluorescent:
    case wsFuchsia: {
        // Two looks share this case and fl tells them apart. What only one branch assigns keeps
        // its default in the other: wsFuchsia leaves CenterPointColor alone, and wsFluorescent
        // leaves SecondPointer alone.
        const bool fl = Value == wsFluorescent;
        const TColor main = fl ? RgbHex(0x3E3EFF) : RgbHex(0xFFD0FF);
        SetLook(a.AMPMFont, "MS Sans Serif", 10, false, clWindowText);
        a.AMPMFrame = apRoundRect;
        a.BorderColor = main;
        a.BackgroundColor = a.BackgroundColorTo = clBlack;
        if (fl) {
            a.CenterPointColor = main;
            a.CenterPointBorderColor = clBlack;
            a.CenterPointOuterBorderColor = clBlack;
        } else {
            a.CenterPointBorderColor = RgbHex(0xDD68DD);
        }
        a.CenterPointSize = 20;
        SetLook(a.HourFont, "MS Sans Serif", 8, false, clWindowText);
        a.HourColor = main;
        a.HourMarkLength = 10;
        a.HourPointer = main;
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 2;
        a.MinuteColor = a.MinutePointer = main;
        a.MinutePointerSize = 2;
        a.Shape = fl ? wsRoundRect : wsRect;
        if (!fl)
            a.CenterPointOuterBorderColor = clBlack;
        a.HourMarkWidth = 2;
        a.HourMarkStyle = hmsQuartDblLine;
        if (!fl)
            a.SecondPointer = RgbHex(0xDD68DD);
        a.TickMarks = fl ? tmHours : tmQuartHours;
        ampm = numbers = false;
        break;
    }
    case wsEmerald:
        SetLook(a.AMPMFont, "MS Sans Serif", 0, false, RgbHex(0x0000A0));
        a.AMPMFrame = apRoundRect;
        a.BorderColor = a.BackgroundColor = RgbHex(0x00E83A);
        a.BackgroundColorTo = clBlack;
        a.BackgroundGradient = wgDiagonalForward;
        a.CenterPointBorderColor = RgbHex(0x00FF40);
        a.CenterPointColor = RgbHex(0x00E138);
        a.CenterPointSize = 16;
        SetLook(a.HourFont, "MS Sans Serif", 0, false, clWindowText);
        a.HourPointer = RgbHex(0x00FF40);
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.MinutePointer = RgbHex(0x00FF40);
        a.Shape = wsRect;
        a.PointerStyle = psPointer;
        a.AMPMColor = clNone;
        // Replaces the clWindowText that SetLook has just given, so the order matters. The digits
        // get the starting background colour, 0x00E83A, and the hour marks take the same value
        // below.
        a.HourFont.SetColor(a.BackgroundColor);
        a.CenterPointOuterBorderColor = clBlack;
        a.HourMarkStyle = hmsQuartDblLine;
        a.HourColor = a.BackgroundColor;
        a.SecondPointer = RgbHex(0xFFFF00);
        a.TickMarks = tmHours;
        numbers = ampm = false;
        break;
    case wsBlueStar:
        SetLook(a.AMPMFont, "MS Sans Serif", 10, false, RgbHex(0x0000A0));
        a.AMPMBorderColor = clNone;
        a.AMPMFrame = apRoundRect;
        a.BorderColor = a.BackgroundColor = RgbHex(0xD5D5FF);
        a.BackgroundColorTo = RgbHex(0x0000A0);
        a.BackgroundGradient = wgRadial;
        SetLook(a.HourFont, "MS Sans Serif", 8, false, clWindowText);
        a.HourPointer = RgbHex(0x0000A0);
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.MinutePointer = RgbHex(0x0000A0);
        a.Shape = wsRoundRect;
        a.PointerStyle = psPointer;
        a.AMPMColor = clNone;
        // As in wsEmerald, the final digit colour is read from the background, here 0xD5D5FF, and
        // must come after both SetLook and the BackgroundColor assignment.
        a.HourFont.SetColor(a.BackgroundColor);
        ampm = numbers = true;
        break;
    case wsBlack:
        SetLook(a.AMPMFont, "MS Sans Serif", 0, false);
        a.BackgroundColor = RgbHex(0x202020);
        a.BackgroundColorTo = clNone;
        a.BorderColor = clBlack;
        a.CenterPointBorderColor = a.CenterPointOuterBorderColor = a.CenterPointColor = clWhite;
        a.HourColor = RgbHex(0x585858);
        SetLook(a.HourFont, "Century Gothic", 11, false, clWhite);
        a.HourPointer = clWhite;
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.MinuteColor = RgbHex(0x585858);
        a.MinutePointer = clWhite;
        a.MinuteMarkLength = 4;
        ampm = false;
        numbers = true;
        break;
    case wsBlackWhite:
        a.BackgroundColor = clWhite;
        a.BackgroundColorTo = clNone;
        a.BorderColor = clBlack;
        a.BorderWidth = 8;
        a.CenterPointBorderColor = a.CenterPointOuterBorderColor = a.CenterPointColor = clBlack;
        a.CenterPointSize = 8;
        a.HourColor = RgbHex(0x585858);
        SetLook(a.HourFont, "Century Gothic", 14, true, clBlack);
        a.HourPointer = clBlack;
        Shadows(a, clBtnShadow);
        a.HourPointerSize = 5;
        a.MinutePointer = clBlack;
        a.MinuteMarkLength = 4;
        a.SecondPointer = RgbHex(0x800000);
        a.PointerStyle = psPointer;
        a.TickMarks = tmQuartHours;
        ampm = false;
        numbers = true;
        break;
    case wsGray:
        // Sets name and size directly instead of through SetLook, which would also assign the
        // style; this way the AM/PM font keeps the style and colour of the default appearance.
        a.AMPMFont.SetName(QStringLiteral("MS Sans Serif"));
        a.AMPMFont.SetSize(10);
        a.BackgroundColor = RgbHex(0xD1D1D1);
        a.BackgroundColorTo = RgbHex(0x6C6C6C);
        a.BackgroundGradient = wgRadial;
        a.BorderColor = a.CenterPointBorderColor = RgbHex(0x454545);
        a.CenterPointColor = clBlack;
        a.CenterPointOuterBorderColor = clNone;
        a.HourColor = clBlack;
        SetLook(a.HourFont, "Comic Sans MS", 8, false);
        a.HourPointer = RgbHex(0x4E4E4E);
        a.HourPointerShadow = clNone;
        a.HourPointerSize = 1;
        a.MinuteColor = RgbHex(0x808080);
        a.MinutePointer = RgbHex(0x4E4E4E);
        a.MinutePointerShadow = clNone;
        a.MinutePointerSize = 1;
        a.SecondPointer = RgbHex(0xFF0000);
        ampm = numbers = true;
        break;
    case wsSuperNova:
        a.BackgroundColorTo = RgbHex(0xD3D3D1);
        a.BorderColor = clNone;
        a.CenterPointOuterBorderColor = clBlack;
        a.CenterPointSize = 10;
        // Hour marks grow with the clock: a side of 200 gives 200 / 4.5 = 44.4, rounded to 44.
        // ByteOf caps the result, so a side of 1200 gives 255 and not 267.
        a.HourMarkLength = ByteOf(int(std::nearbyint(side / 4.5)));
        a.HourPointer = clBlack;
        // Only the hour pointer's shadow is assigned, unlike in the cases that call Shadows; the
        // minute pointer's shadow keeps its default.
        a.HourPointerShadow = clBtnShadow;
        a.MinuteColor = RgbHex(0x808080);
        // Integer division drops the remainder: a side of 200 gives 66, which makes the minute
        // marks longer than the hour marks of 44.
        a.MinuteMarkLength = ByteOf(side / 3);
        a.MinutePointer = clBlack;
        ampm = numbers = false;
        break;
    case wsSports:
    case wsSmooth: {
        // Both looks share the sizes of the pointers, the fonts and the mark colours; the flag
        // picks the rest value by value, so a change to one look must leave the other arm of the
        // conditional alone.
        const bool sports = Value == wsSports;
        a.BackgroundColor = sports ? clBlack : clWhite;
        a.BackgroundColorTo = sports ? clNone : RgbHex(0xB1B0AB);
        a.BorderColor = sports ? clBlack : RgbHex(0x585858);
        a.BorderWidth = 1;
        a.CenterPointBorderColor = sports ? RgbHex(0x0000FF) : clBlack;
        a.CenterPointOuterBorderColor = sports ? clBlack : RgbHex(0x4A4A4A);
        a.CenterPointColor = sports ? RgbHex(0x191919) : clWhite;
        // wsSports scales the centre with the clock, for example 180 / 3.6 = 50, again capped at
        // 255; wsSmooth has a fixed centre of 6.
        a.CenterPointSize = sports ? ByteOf(int(std::nearbyint(side / 3.6))) : 6;
        a.HourColor = RgbHex(0xB1B0AB);
        SetLook(a.HourFont, "Times New Roman", 9, false, RgbHex(0x797979));
        a.HourPointer = sports ? RgbHex(0xFF0000) : RgbHex(0x4A4A4A);
        a.HourPointerShadow = sports ? clNone : RgbHex(0xB2B2B2);
        a.HourPointerSize = 2;
        a.MinuteColor = RgbHex(0x808080);
        a.MinutePointer = sports ? RgbHex(0xFFFF00) : RgbHex(0x4A4A4A);
        a.MinutePointerSize = 2;
        a.MinutePointerShadow = sports ? clNone : RgbHex(0xB2B2B2);
        a.MinuteMarkLength = 1;
        a.SecondPointer = sports ? RgbHex(0xFE8B18) : RgbHex(0x4A4A4A);
        a.TickMarks = tmQuartHours;
        ampm = false;
        numbers = true;
        break;
    }
    default: return;
    }
    // The flags are stored directly, next to a finished FAppearance, so AppearanceChanged is
    // called once for the whole look and not with half of it in place.
    FShowAMPM = ampm;
    FShowNumbers = numbers;
    AppearanceChanged();
}

namespace {

// One row of colours for a component style. The rows are filled by position, so a new or moved
// field needs the same change in every row of the table. The colours are plain unsigned numbers,
// which leaves room for the Face marker beside the RGB values.
struct TWatchColorRow
{
    TLoomStyle Style;
    unsigned AmpmBorder, AmpmFill, Background, BackgroundTo, Border, CenterBorder, CenterFill, Pointers, Shadows,
        Second;
};
// System colours in the table: the button face.
constexpr unsigned Face = 0xFFFFFFFFu;
// Rows are found by their Style and not by their place, so their order is free; if a style
// appeared twice, the first row would win.
constexpr TWatchColorRow WatchColorRows[] = {
    {tsOffice2003Blue, 0x002D96, 0x5987D6, 0xAFD2FF, 0xAFD2FF, 0x5987D6, 0x5987D6, 0x5987D6, 0x5987D6, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Silver, 0x002D96, 0xA5A4BD, 0xD8D8E6, 0xD8D8E6, 0xA5A4BD, 0xA5A4BD, 0xA5A4BD, 0xA5A4BD, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Olive, 0x002D96, 0xAFC082, 0xE1EAB9, 0xE1EAB9, 0xAFC082, 0xAFC082, 0xAFC082, 0xAFC082, 0xFFFFFF, 0xFFFFFF},
    {tsOffice2003Classic, 0x002D96, 0x808080, 0xF2F2F2, 0xF2F2F2, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x808080},
    {tsOffice2007Luna, 0xD0DEF0, 0xD0DEF0, 0xE3EFFF, 0xE3EFFF, 0xD0DEF0, 0xE3EFFF, 0xE3EFFF, 0x083772, 0xFFFFFF, 0x083772},
    {tsOffice2007Obsidian, 0xF0F1F2, 0x4C535C, 0x4C535C, 0x4C535C, 0xF0F1F2, 0xE3EFFF, 0xE3EFFF, 0xF0F1F2, 0xFFFFFF, 0xF0F1F2},
    {tsWindowsXP, 0x000000, Face, Face, Face, 0x000000, 0x000000, 0x000000, 0x000000, 0xFFFFFF, 0x000000},
    {tsWhidbey, 0x98987E, 0xFAF9F5, 0xFAF9F5, 0xFAF9F5, 0x98987E, 0x98987E, 0x98987E, 0x98987E, 0xFFFFFF, 0x98987E},
    {tsOffice2007Silver, 0xDBE0E8, 0xF1F4F8, 0xF1F4F8, 0xF1F4F8, 0xDBE0E8, 0xDBE0E8, 0x6F7074, 0x6F7074, 0xFFFFFF, 0x6F7074},
    {tsWindowsVista, 0x9ADFFE, 0xF9FDFF, 0xF9FDFF, 0xF0FAFF, 0x9ADFFE, 0x9ADFFE, 0x9ADFFE, 0x9ADFFE, 0xFFFFFF, 0x9ADFFE},
    {tsWindows7, 0xB8D6FB, 0xFAFBFD, 0xFAFBFD, 0xEBF3FD, 0xB8D6FB, 0xB8D6FB, 0xB8D6FB, 0xB8D6FB, 0xFFFFFF, 0xB8D6FB},
    {tsTerminal, 0x808080, Face, Face, Face, 0x808080, 0x808080, 0x808080, 0x808080, 0xFFFFFF, 0x808080},
    {tsOffice2010Blue, 0x9FB2C7, 0xC7DAF0, 0xEFF6FD, 0xEFF6FD, 0x9FB2C7, 0x9FB2C7, 0x9FB2C7, 0x9FB2C7, 0xFFFFFF, 0x9FB2C7},
    {tsOffice2010Silver, 0xC8CDD2, 0xE0E5ED, 0xFFFFFF, 0xFFFFFF, 0xC8CDD2, 0xC8CDD2, 0xC8CDD2, 0xC8CDD2, 0xC0C0C0, 0xC8CDD2},
    {tsOffice2010Black, 0x6D6D6D, 0x919191, 0xBFBFBF, 0xBFBFBF, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0x6D6D6D, 0xFFFFFF, 0x6D6D6D},
};

// Face has bits set above the 24 that the other entries use, so it cannot be mistaken for one of
// them: 0xFFFFFF is still white, while 0xFFFFFFFF becomes the system colour clBtnFace.
TColor TableColor(unsigned v) { return v == Face ? clBtnFace : RgbHex(v); }

} // namespace

// Recolours an appearance and leaves its shape, sizes, gradient direction, font names and mark
// styles as they were. It notifies nobody, so the caller has to announce the change, as
// SetComponentStyle does.
void ApplyWatchComponentStyle(TWatchAppearance &a, TLoomStyle AStyle)
{
    // This common step comes before the search so that a style without a row gets it too, and
    // before the tsOffice2007Obsidian exceptions, whose light font colours it would otherwise turn
    // black again.
    a.CenterPointOuterBorderColor = clBlack;
    a.HourFont.SetColor(clBlack);
    a.AMPMFont.SetColor(clBlack);
    const auto row = std::find_if(std::begin(WatchColorRows), std::end(WatchColorRows),
                                  [&](const TWatchColorRow &r) { return r.Style == AStyle; });
    if (row == std::end(WatchColorRows))
        return; // tsCustom: the common step only
    a.AMPMBorderColor = TableColor(row->AmpmBorder);
    a.AMPMColor = TableColor(row->AmpmFill);
    // This style fills with the dark 0x4C535C, on which the common black text would hardly show;
    // the hour font gets the same light colour at the end.
    if (AStyle == tsOffice2007Obsidian)
        a.AMPMFont.SetColor(RgbHex(0xF0F1F2));
    a.BackgroundColor = TableColor(row->Background);
    a.BackgroundColorTo = TableColor(row->BackgroundTo);
    a.BorderColor = TableColor(row->Border);
    a.CenterPointBorderColor = TableColor(row->CenterBorder);
    a.CenterPointColor = TableColor(row->CenterFill);
    const TColor pointers = TableColor(row->Pointers), shadows = TableColor(row->Shadows);
    // One column colours both the marks and the pointers: tsOffice2007Luna gives 0x083772 to all
    // four fields.
    a.HourColor = a.MinuteColor = a.HourPointer = a.MinutePointer = pointers;
    a.HourPointerShadow = a.MinutePointerShadow = shadows;
    // The second pointer has its own column because it can differ from the other two:
    // tsOffice2003Blue has 0xFFFFFF here but 0x5987D6 for the hour and minute pointers.
    a.SecondPointer = TableColor(row->Second);
    if (AStyle == tsOffice2007Obsidian)
        a.HourFont.SetColor(RgbHex(0xF0F1F2));
}

// Works on top of the current look and leaves FStyle alone. A later SetStyle to a different look
// rebuilds FAppearance and drops these colours, so to combine the two, set the look first.
void TLoomWatch::SetComponentStyle(TLoomStyle AStyle)
{
    ApplyWatchComponentStyle(FAppearance, AStyle);
    AppearanceChanged();
}
