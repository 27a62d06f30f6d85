#pragma once

// Looks shared by the controls: named styles and colour tones a control can
// take, and the detection of the desktop's Office and Windows colour theme
// that picks a default look.
//
// There is no theme library or registry on this platform: the detection asks
// a replaceable environment (IThemeEnvironment). The real one reports no
// Office installation and no active theme, so detection gives the classic
// look; tests install their own environment to drive the other answers.

#include "platform/gfx/color.h"

#include <QString>
#include <optional>

enum class TLoomStyle {
    tsOffice2003Blue,
    tsOffice2003Silver,
    tsOffice2003Olive,
    tsOffice2003Classic,
    tsOffice2007Luna,
    tsOffice2007Obsidian,
    tsWindowsXP,
    tsWhidbey,
    tsCustom,
    tsOffice2007Silver,
    tsWindowsVista,
    tsWindows7,
    tsTerminal,
    tsOffice2010Blue,
    tsOffice2010Silver,
    tsOffice2010Black
};
using enum TLoomStyle;

enum class TOfficeTheme {
    ot2003Blue,
    ot2003Silver,
    ot2003Olive,
    ot2003Classic,
    ot2007Blue,
    ot2007Silver,
    ot2007Black,
    ot2010Blue,
    ot2010Silver,
    ot2010Black,
    otUnknown
};
using enum TOfficeTheme;

struct TColorTone
{
    TColor BrushColor = clNone;
    TColor BorderColor = clNone;
    TColor TextColor = clNone;
};

struct TColorTones
{
    TColorTone Background;
    TColorTone Foreground;
    TColorTone Selected;
    TColorTone Hover;
    TColorTone Disabled;
};

// A control that can take a named style.
class ILoomStyle
{
public:
    virtual ~ILoomStyle() = default;
    virtual void SetComponentStyle(TLoomStyle style) = 0;
};

// A control that can take a set of colour tones.
class ILoomTones
{
public:
    virtual ~ILoomTones() = default;
    virtual void SetColorTones(const TColorTones &tones) = 0;
};

// What theme detection reads from the system.
class IThemeEnvironment
{
public:
    virtual ~IThemeEnvironment() = default;
    virtual bool IsWinXPOrLater() = 0;
    virtual bool IsCommonControls6() = 0;
    virtual bool IsVistaOrLater() = 0;
    // The user's settings, by key path ("Software\Microsoft\Office\14.0\Common").
    virtual bool KeyExists(const QString &keyPath) = 0;
    // An integer value of a key; none when the key or the value is missing.
    virtual std::optional<int> IntegerValue(const QString &keyPath, const QString &name) = 0;
    // The colour scheme name of the active desktop theme ("NormalColor",
    // "HomeStead", "Metallic"...); none when no theme is active.
    virtual std::optional<QString> ThemeColorScheme() = 0;
};

IThemeEnvironment &ThemeEnvironment();
// Installs `environment` (nullptr = the real one); returns the one it replaced.
IThemeEnvironment *SetThemeEnvironment(IThemeEnvironment *environment);

bool IsWinXPOrLater();
bool IsCommonControls6();
bool IsVistaOrLater();
// "Segoe UI" from Vista on, else "Tahoma".
QString GetDefaultFontName();

// 1 "NormalColor" (blue), 2 "HomeStead" (olive), 3 "Metallic" (silver), 0 otherwise
// or when no theme is active.
int DetectXPThemeColor();
// 2 for Office 2010, 1 for Office 2007, 0 for neither.
int DetectOfficeVersion();
// The "Theme" value of the key; -1 when the key or the value is missing.
int ReadOfficeThemeValue(const QString &keyPath);
// Office 2010's theme, else Office 2007's, else the desktop theme's colour.
// Never otUnknown.
TOfficeTheme DetectOfficeTheme();
