#pragma once

#include <QColor>
#include <cstdint>

// A colour value: $00BBGGRR for a plain colour, $FF0000nn for system colour
// number nn, clNone ($1FFFFFFF) for "no colour" and clDefault ($20000000) for
// "the control's default". Values are stored and compared as signed 32-bit
// integers, so system colours are negative, as the project files keep them.
using TColor = std::int32_t;

namespace gfx_detail {
constexpr TColor MakeColor(std::uint32_t value) { return static_cast<TColor>(value); }
}

// System colours: resolved through the one fixed palette below, never through
// the desktop's theme, so pictures are the same on every machine.
inline constexpr TColor clScrollBar = gfx_detail::MakeColor(0xFF000000u);
inline constexpr TColor clBackground = gfx_detail::MakeColor(0xFF000001u);
inline constexpr TColor clActiveCaption = gfx_detail::MakeColor(0xFF000002u);
inline constexpr TColor clInactiveCaption = gfx_detail::MakeColor(0xFF000003u);
inline constexpr TColor clMenu = gfx_detail::MakeColor(0xFF000004u);
inline constexpr TColor clWindow = gfx_detail::MakeColor(0xFF000005u);
inline constexpr TColor clWindowFrame = gfx_detail::MakeColor(0xFF000006u);
inline constexpr TColor clMenuText = gfx_detail::MakeColor(0xFF000007u);
inline constexpr TColor clWindowText = gfx_detail::MakeColor(0xFF000008u);
inline constexpr TColor clCaptionText = gfx_detail::MakeColor(0xFF000009u);
inline constexpr TColor clActiveBorder = gfx_detail::MakeColor(0xFF00000Au);
inline constexpr TColor clInactiveBorder = gfx_detail::MakeColor(0xFF00000Bu);
inline constexpr TColor clAppWorkSpace = gfx_detail::MakeColor(0xFF00000Cu);
inline constexpr TColor clHighlight = gfx_detail::MakeColor(0xFF00000Du);
inline constexpr TColor clHighlightText = gfx_detail::MakeColor(0xFF00000Eu);
inline constexpr TColor clBtnFace = gfx_detail::MakeColor(0xFF00000Fu);
inline constexpr TColor clBtnShadow = gfx_detail::MakeColor(0xFF000010u);
inline constexpr TColor clGrayText = gfx_detail::MakeColor(0xFF000011u);
inline constexpr TColor clBtnText = gfx_detail::MakeColor(0xFF000012u);
inline constexpr TColor clInactiveCaptionText = gfx_detail::MakeColor(0xFF000013u);
inline constexpr TColor clBtnHighlight = gfx_detail::MakeColor(0xFF000014u);
inline constexpr TColor cl3DDkShadow = gfx_detail::MakeColor(0xFF000015u);
inline constexpr TColor cl3DLight = gfx_detail::MakeColor(0xFF000016u);
inline constexpr TColor clInfoText = gfx_detail::MakeColor(0xFF000017u);
inline constexpr TColor clInfoBk = gfx_detail::MakeColor(0xFF000018u);
inline constexpr TColor clHotLight = gfx_detail::MakeColor(0xFF00001Au);
inline constexpr TColor clGradientActiveCaption = gfx_detail::MakeColor(0xFF00001Bu);
inline constexpr TColor clGradientInactiveCaption = gfx_detail::MakeColor(0xFF00001Cu);
inline constexpr TColor clMenuHighlight = gfx_detail::MakeColor(0xFF00001Du);
inline constexpr TColor clMenuBar = gfx_detail::MakeColor(0xFF00001Eu);

// Plain colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clLtGray = 0xC0C0C0;
inline constexpr TColor clDkGray = 0x808080;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clMoneyGreen = 0xC0DCC0;
inline constexpr TColor clSkyBlue = 0xF0CAA6;
inline constexpr TColor clCream = 0xF0FBFF;
inline constexpr TColor clMedGray = 0xA4A0A0;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;

// The colour a failed pixel read reports ($FFFFFFFF).
inline constexpr TColor CLR_INVALID = gfx_detail::MakeColor(0xFFFFFFFFu);

constexpr TColor RGB(int r, int g, int b)
{
    return static_cast<TColor>((static_cast<std::uint32_t>(r) & 0xFF) | ((static_cast<std::uint32_t>(g) & 0xFF) << 8)
                               | ((static_cast<std::uint32_t>(b) & 0xFF) << 16));
}

// A colour written #RRGGBB (0xRRGGBB), as TColor keeps it ($00BBGGRR).
constexpr TColor RgbHex(std::uint32_t rrggbb)
{
    return RGB(int((rrggbb >> 16) & 0xFF), int((rrggbb >> 8) & 0xFF), int(rrggbb & 0xFF));
}
constexpr int GetRValue(TColor c) { return static_cast<std::uint32_t>(c) & 0xFF; }
constexpr int GetGValue(TColor c) { return (static_cast<std::uint32_t>(c) >> 8) & 0xFF; }
constexpr int GetBValue(TColor c) { return (static_cast<std::uint32_t>(c) >> 16) & 0xFF; }

constexpr bool IsSystemColor(TColor c) { return (static_cast<std::uint32_t>(c) & 0xFF000000u) == 0xFF000000u; }

// The palette entry for system colour number index (0..30); black outside it.
TColor GetSysColor(int index);

// Resolves a system colour to its $00BBGGRR value; every other value
// (plain colours, clNone, clDefault) comes back unchanged.
TColor ColorToRGB(TColor color);

// The Qt colour to paint with: system colours resolved, opaque. clNone and
// clDefault give a fully transparent colour, so painting "no colour" leaves
// the target untouched.
QColor TColorToQColor(TColor color);

// The plain colour of a Qt colour; alpha is dropped.
TColor QColorToTColor(const QColor &color);
