// Theme detection: Office 2010 before Office 2007 before the desktop theme,
// and the classic answer this platform gives.

#include "controls/style/loomstyle.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Stands in for the system queries behind theme detection. It is active from construction to
// destruction, so a test only declares one and then edits its public fields; later detection calls
// see the changes at once.
class TFakeThemeEnvironment : public IThemeEnvironment
{
public:
    TFakeThemeEnvironment() : FPrevious(SetThemeEnvironment(this)) {}
    // Putting the earlier environment back keeps the fake from being used after its lifetime.
    ~TFakeThemeEnvironment() override { SetThemeEnvironment(FPrevious); }

    bool IsWinXPOrLater() override { return XP; }
    bool IsCommonControls6() override { return CommonControls6; }
    bool IsVistaOrLater() override { return Vista; }
    // True even for a key stored without a value, which keeps "key exists" and "value exists"
    // apart.
    bool KeyExists(const QString &keyPath) override { return Keys.count(keyPath) != 0; }
    std::optional<int> IntegerValue(const QString &keyPath, const QString &name) override
    {
        auto it = Keys.find(keyPath);
        // Only the value named "Theme" can be found; a missing key, another name and an empty
        // entry all give nullopt.
        if (it == Keys.end() || name != QLatin1String("Theme") || !it->second)
            return std::nullopt;
        return it->second;
    }
    std::optional<QString> ThemeColorScheme() override { return Scheme; }

    // By default the system checks pass and no key or scheme is present, so a test sets only what
    // it wants to differ.
    bool XP = true;
    bool CommonControls6 = true;
    bool Vista = true;
    std::map<QString, std::optional<int>> Keys; // key path -> its "Theme" value, if any
    std::optional<QString> Scheme;

private:
    // Not owned, only remembered for the destructor.
    IThemeEnvironment *FPrevious;
};

// 14.0 is the version number of Office 2010 and 12.0 that of Office 2007.
const QString k14 = QStringLiteral("Software\\Microsoft\\Office\\14.0\\Common");
const QString k12 = QStringLiteral("Software\\Microsoft\\Office\\12.0\\Common");

TEST(ThemeDetection, ThisPlatformGivesTheClassicLook)
{
    // No fake is installed here, so this is the answer of the built-in environment.
    EXPECT_EQ(DetectOfficeTheme(), ot2003Classic);
    EXPECT_EQ(DetectOfficeVersion(), 0);
    EXPECT_EQ(DetectXPThemeColor(), 0);
    EXPECT_EQ(GetDefaultFontName(), QStringLiteral("Segoe UI"));
}

TEST(ThemeDetection, OfficeThemeTable)
{
    struct Case
    {
        std::optional<int> Theme14; // nullopt: key missing
        std::optional<int> Theme12;
        std::optional<QString> Scheme;
        TOfficeTheme Expected;
    };
    // An unknown number under 14.0, such as 7 or 0, ends the search with ot2003Blue even when 12.0
    // holds a usable theme. Only a missing value or -1 moves on to 12.0, and then to the scheme.
    const Case cases[] = {
        {1, 3, std::nullopt, ot2010Blue},
        {2, std::nullopt, std::nullopt, ot2010Silver},
        {3, 1, QStringLiteral("NormalColor"), ot2010Black}, // 12.0 is never looked at
        {7, 1, std::nullopt, ot2003Blue},
        {0, 2, std::nullopt, ot2003Blue},
        {-1, 2, std::nullopt, ot2007Silver}, // a stored -1 counts as missing
        {std::nullopt, 1, std::nullopt, ot2007Blue},
        {std::nullopt, 3, std::nullopt, ot2007Black},
        {std::nullopt, 9, std::nullopt, ot2003Blue},
        {std::nullopt, std::nullopt, QStringLiteral("NormalColor"), ot2003Blue},
        {std::nullopt, std::nullopt, QStringLiteral("HomeStead"), ot2003Olive},
        {std::nullopt, std::nullopt, QStringLiteral("Metallic"), ot2003Silver},
        {std::nullopt, std::nullopt, QStringLiteral("Royale"), ot2003Classic},
        {std::nullopt, std::nullopt, std::nullopt, ot2003Classic},
    };
    for (const Case &c : cases) {
        // A fresh environment for each row, so keys from the row before cannot leak in.
        TFakeThemeEnvironment env;
        // An empty optional leaves the key out altogether, unlike the next test, where the key
        // exists without a value.
        if (c.Theme14)
            env.Keys[k14] = *c.Theme14;
        if (c.Theme12)
            env.Keys[k12] = *c.Theme12;
        env.Scheme = c.Scheme;
        EXPECT_EQ(DetectOfficeTheme(), c.Expected)
            << "14.0 " << c.Theme14.value_or(-99) << " 12.0 " << c.Theme12.value_or(-99) << " scheme "
            << c.Scheme.value_or(QString()).toStdString();
    }
}

TEST(ThemeDetection, KeyWithoutAThemeValueFallsThrough)
{
    TFakeThemeEnvironment env;
    env.Keys[k14] = std::nullopt;
    env.Keys[k12] = 2;
    // -1 is the reader's answer for "no value", which is why a stored -1 is treated the same way.
    EXPECT_EQ(ReadOfficeThemeValue(k14), -1);
    EXPECT_EQ(DetectOfficeTheme(), ot2007Silver);
}

TEST(ThemeDetection, DesktopThemeNeedsXPAndCommonControls6)
{
    TFakeThemeEnvironment env;
    // The scheme name is recognised within a longer text, not only when it stands alone.
    env.Scheme = QStringLiteral("Luna.msstyles NormalColor");
    EXPECT_EQ(DetectXPThemeColor(), 1);
    env.CommonControls6 = false;
    EXPECT_EQ(DetectXPThemeColor(), 0);
    env.CommonControls6 = true;
    // Common controls are back on, so this 0 comes from the XP check alone.
    env.XP = false;
    EXPECT_EQ(DetectXPThemeColor(), 0);
    EXPECT_EQ(DetectOfficeTheme(), ot2003Classic);
}

TEST(ThemeDetection, OfficeVersionAndDefaultFont)
{
    TFakeThemeEnvironment env;
    EXPECT_EQ(DetectOfficeVersion(), 0);
    // The key's presence is enough; its value is never needed.
    env.Keys[QStringLiteral("Software\\Microsoft\\Office\\12.0\\Common\\General")] = std::nullopt;
    EXPECT_EQ(DetectOfficeVersion(), 1);
    // Both keys exist now, and the newer version wins.
    env.Keys[QStringLiteral("Software\\Microsoft\\Office\\14.0\\Common\\General")] = std::nullopt;
    EXPECT_EQ(DetectOfficeVersion(), 2);
    // Without Vista the default font changes from Segoe UI to Tahoma.
    env.Vista = false;
    EXPECT_EQ(GetDefaultFontName(), QStringLiteral("Tahoma"));
}

} // namespace
