/*
 * Answers questions about the desktop and derives a default look from the answers. Each question
 * goes through one shared slot, so an environment installed with SetThemeEnvironment drives
 * detection from the next call on; no answer is kept here. DetectOfficeTheme tries the Office 2010
 * key, then the 2007 key, then the desktop scheme, and stops at the first with a value.
 */
#include "controls/style/loomstyle.h"

#include "platform/services/service_slot.h"

namespace {

const QString kOffice2010Common = QStringLiteral("Software\\Microsoft\\Office\\14.0\\Common");
const QString kOffice2007Common = QStringLiteral("Software\\Microsoft\\Office\\12.0\\Common");
const QString kOffice2010General = QStringLiteral("Software\\Microsoft\\Office\\14.0\\Common\\General");
const QString kOffice2007General = QStringLiteral("Software\\Microsoft\\Office\\12.0\\Common\\General");

// This platform has a current system, no Office settings and no theme library:
// every control takes the classic look.
class TRealThemeEnvironment : public IThemeEnvironment
{
public:
    bool IsWinXPOrLater() override { return true; }
    bool IsCommonControls6() override { return true; }
    bool IsVistaOrLater() override { return true; }
    bool KeyExists(const QString &) override { return false; }
    std::optional<int> IntegerValue(const QString &, const QString &) override { return std::nullopt; }
    std::optional<QString> ThemeColorScheme() override { return std::nullopt; }
};

TServiceSlot<IThemeEnvironment> &Slot()
{
    // Built on first use, so a call during static initialisation elsewhere finds the slot ready.
    // The order matters: slot is constructed from real.
    static TRealThemeEnvironment real;
    static TServiceSlot<IThemeEnvironment> slot(real);
    return slot;
}

} // namespace

IThemeEnvironment &ThemeEnvironment()
{
    return Slot().Get();
}

IThemeEnvironment *SetThemeEnvironment(IThemeEnvironment *environment)
{
    return Slot().Set(environment);
}

bool IsWinXPOrLater()
{
    return ThemeEnvironment().IsWinXPOrLater();
}

bool IsCommonControls6()
{
    return ThemeEnvironment().IsCommonControls6();
}

bool IsVistaOrLater()
{
    return ThemeEnvironment().IsVistaOrLater();
}

QString GetDefaultFontName()
{
    return IsVistaOrLater() ? QStringLiteral("Segoe UI") : QStringLiteral("Tahoma");
}

int DetectXPThemeColor()
{
    if (!IsWinXPOrLater())
        return 0;
    const std::optional<QString> scheme = ThemeEnvironment().ThemeColorScheme();
    // A scheme name counts only together with common controls 6. The matches below are
    // case-sensitive substring tests.
    if (!scheme || !IsCommonControls6())
        return 0;
    if (scheme->contains(QLatin1String("NormalColor")))
        return 1;
    if (scheme->contains(QLatin1String("HomeStead")))
        return 2;
    if (scheme->contains(QLatin1String("Metallic")))
        return 3;
    return 0;
}

int DetectOfficeVersion()
{
    if (ThemeEnvironment().KeyExists(kOffice2010General))
        return 2;
    if (ThemeEnvironment().KeyExists(kOffice2007General))
        return 1;
    return 0;
}

int ReadOfficeThemeValue(const QString &keyPath)
{
    if (!ThemeEnvironment().KeyExists(keyPath))
        return -1;
    return ThemeEnvironment().IntegerValue(keyPath, QStringLiteral("Theme")).value_or(-1);
}

TOfficeTheme DetectOfficeTheme()
{
    // Only -1 moves on to the next source. A value that is present but not listed, such as 0 or 4,
    // ends the search with ot2003Blue, and Office 2007 is not asked.
    switch (ReadOfficeThemeValue(kOffice2010Common)) {
    case -1: break;
    case 1: return ot2010Blue;
    case 2: return ot2010Silver;
    case 3: return ot2010Black;
    default: return ot2003Blue;
    }
    switch (ReadOfficeThemeValue(kOffice2007Common)) {
    case -1: break;
    case 1: return ot2007Blue;
    case 2: return ot2007Silver;
    case 3: return ot2007Black;
    default: return ot2003Blue;
    }
    // Reached when neither key gave a value; the real environment yields 0 here and so
    // ot2003Classic.
    switch (DetectXPThemeColor()) {
    case 1: return ot2003Blue;
    case 2: return ot2003Olive;
    case 3: return ot2003Silver;
    default: return ot2003Classic;
    }
}
