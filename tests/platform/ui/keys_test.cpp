// Key translation tables and caption accelerators.

#include "platform/ui/control.h"
#include "platform/ui/keys.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// A Qt key with its modifiers and the virtual key it should become.
struct TKeyCase
{
    int Key;
    // Part of the input, not decoration: Key_Period is VK_OEM_PERIOD on its own and VK_DECIMAL
    // with KeypadModifier.
    Qt::KeyboardModifiers Mods;
    WORD VK;
};

TEST(Keys, QtKeysMapToClassicVirtualKeys)
{
    // Several Qt keys may share one virtual key: Tab and Backtab both give VK_TAB, and the
    // keypad's period and comma both give VK_DECIMAL. Key_Exclam gives '1' because a virtual key
    // names the key pressed, not the shifted symbol on it.
    const TKeyCase cases[] = {
        {Qt::Key_Backspace, Qt::NoModifier, VK_BACK},     {Qt::Key_Tab, Qt::NoModifier, VK_TAB},
        {Qt::Key_Backtab, Qt::ShiftModifier, VK_TAB},     {Qt::Key_Return, Qt::NoModifier, VK_RETURN},
        {Qt::Key_Enter, Qt::KeypadModifier, VK_RETURN},   {Qt::Key_Escape, Qt::NoModifier, VK_ESCAPE},
        {Qt::Key_Space, Qt::NoModifier, VK_SPACE},        {Qt::Key_PageUp, Qt::NoModifier, VK_PRIOR},
        {Qt::Key_PageDown, Qt::NoModifier, VK_NEXT},      {Qt::Key_End, Qt::NoModifier, VK_END},
        {Qt::Key_Home, Qt::NoModifier, VK_HOME},          {Qt::Key_Left, Qt::NoModifier, VK_LEFT},
        {Qt::Key_Down, Qt::NoModifier, VK_DOWN},          {Qt::Key_Insert, Qt::NoModifier, VK_INSERT},
        {Qt::Key_Delete, Qt::NoModifier, VK_DELETE},      {Qt::Key_0, Qt::NoModifier, '0'},
        {Qt::Key_9, Qt::NoModifier, '9'},                 {Qt::Key_A, Qt::NoModifier, 'A'},
        {Qt::Key_Z, Qt::ShiftModifier, 'Z'},              {Qt::Key_5, Qt::KeypadModifier, VK_NUMPAD5},
        {Qt::Key_Period, Qt::KeypadModifier, VK_DECIMAL}, {Qt::Key_Comma, Qt::KeypadModifier, VK_DECIMAL},
        {Qt::Key_Plus, Qt::KeypadModifier, VK_ADD},       {Qt::Key_Minus, Qt::KeypadModifier, VK_SUBTRACT},
        {Qt::Key_Asterisk, Qt::KeypadModifier, VK_MULTIPLY}, {Qt::Key_Slash, Qt::KeypadModifier, VK_DIVIDE},
        {Qt::Key_Period, Qt::NoModifier, VK_OEM_PERIOD},  {Qt::Key_Minus, Qt::NoModifier, VK_OEM_MINUS},
        {Qt::Key_F1, Qt::NoModifier, VK_F1},              {Qt::Key_F12, Qt::NoModifier, VK_F12},
        {Qt::Key_Shift, Qt::ShiftModifier, VK_SHIFT},     {Qt::Key_Control, Qt::ControlModifier, VK_CONTROL},
        {Qt::Key_Alt, Qt::AltModifier, VK_MENU},          {Qt::Key_Exclam, Qt::ShiftModifier, '1'},
    };
    for (const TKeyCase &c : cases) {
        SCOPED_TRACE(c.Key);
        EXPECT_EQ(QtKeyToVK(c.Key, c.Mods), c.VK);
    }
    // 0 stands for no virtual key, the same value a handler stores to swallow one.
    EXPECT_EQ(QtKeyToVK(Qt::Key_unknown, Qt::NoModifier), 0);
}

TEST(Keys, VirtualKeysMapBackForSentKeys)
{
    // A round trip through both functions. It uses keys that need no modifier to be recognised,
    // since the way back passes none.
    for (WORD vk : {VK_RETURN, VK_TAB, VK_LEFT, VK_DELETE, VK_F4, WORD('A'), WORD('7')})
        EXPECT_EQ(QtKeyToVK(VKToQtKey(vk), Qt::NoModifier), vk) << vk;
}

// One key event and the character code expected from it, with 0 meaning that nothing is typed.
struct TCharCase
{
    int Key;
    Qt::KeyboardModifiers Mods;
    // The text the Qt event carries. It does not settle the result alone: it can be empty where a
    // character is due, or filled where none is.
    QString Text;
    int Char;
};

TEST(Keys, TypedCharacters)
{
    // Ctrl+C has no text yet gives 3, and Alt+O gives 'o' from the key. Delete carries "\x7f" but
    // types nothing, so 0. For the keypad's decimal key the text wins over the key code:
    // Key_Period with "," gives ','.
    const TCharCase cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {Qt::Key_A, Qt::ShiftModifier, "A", 'A'},
        {Qt::Key_Return, Qt::NoModifier, "\r", 13},
        {Qt::Key_Enter, Qt::KeypadModifier, "\r", 13},
        {Qt::Key_Backspace, Qt::NoModifier, "\b", 8},
        {Qt::Key_Tab, Qt::NoModifier, "\t", 9},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
        {Qt::Key_C, Qt::ControlModifier, "", 3},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 22},
        {Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, "", 24},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
        {Qt::Key_Left, Qt::NoModifier, "", 0},
        {Qt::Key_F2, Qt::NoModifier, "", 0},
        {Qt::Key_O, Qt::AltModifier, "", 'o'},
        {Qt::Key_Period, Qt::KeypadModifier, ",", ','},
    };
    for (const TCharCase &c : cases) {
        SCOPED_TRACE(c.Key);
        const QKeyEvent e(QEvent::KeyPress, c.Key, c.Mods, c.Text);
        EXPECT_EQ(KeyEventChar(e).unicode(), c.Char);
    }
    // Here there is no event text to go by, so the case of a letter depends on the shift state
    // alone, and Ctrl turns 'C' into 3.
    EXPECT_EQ(CharForVK('Q', {}), QChar(u'q'));
    EXPECT_EQ(CharForVK('Q', {ssShift}), QChar(u'Q'));
    EXPECT_EQ(CharForVK('C', {ssCtrl}), QChar(3));
    EXPECT_EQ(CharForVK(VK_LEFT, {}), QChar());
}

TEST(Keys, KeyDataFlags)
{
    // The last argument marks the event as an auto-repeat, which should set KF_REPEAT_BIT.
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Down, Qt::AltModifier, QString(), true);
    const LPARAM d = KeyDataOf(repeat, false);
    // The low 16 bits hold the repeat count, which stays 1 even for an auto-repeated event.
    EXPECT_EQ(d & 0xFFFF, 1);
    EXPECT_NE(d & KF_EXTENDED_BIT, 0);
    EXPECT_NE(d & KF_ALTDOWN_BIT, 0);
    EXPECT_NE(d & KF_REPEAT_BIT, 0);
    EXPECT_EQ(d & KF_UP_BIT, 0);
    const QKeyEvent keypadDown(QEvent::KeyRelease, Qt::Key_Down, Qt::KeypadModifier);
    // The second argument tells a release from a press: true sets KF_UP_BIT, false above leaves it
    // clear.
    const LPARAM k = KeyDataOf(keypadDown, true);
    EXPECT_EQ(k & KF_EXTENDED_BIT, 0) << "the keypad's arrow is not the extended one";
    EXPECT_NE(k & KF_KEYPAD_BIT, 0);
    EXPECT_NE(k & KF_UP_BIT, 0);
}

TEST(Keys, Accelerators)
{
    EXPECT_EQ(AccelChar(QStringLiteral("&Open")), QChar(u'O'));
    // A doubled ampersand is a literal one and is skipped as a pair, so the search goes on to the
    // single one before C.
    EXPECT_EQ(AccelChar(QStringLiteral("Save && &Close")), QChar(u'C'));
    EXPECT_EQ(AccelChar(QStringLiteral("A && B")), QChar());
    // An ampersand at the very end has no letter after it and so marks nothing.
    EXPECT_EQ(AccelChar(QStringLiteral("End&")), QChar());
    EXPECT_TRUE(IsAccel('o', QStringLiteral("&Open")));
    // Case is ignored both ways: a small o matches "&Open" and a capital O matches "&open".
    EXPECT_TRUE(IsAccel('O', QStringLiteral("&open")));
    EXPECT_FALSE(IsAccel('p', QStringLiteral("&Open")));
    EXPECT_FALSE(IsAccel('B', QStringLiteral("A && B")));
    // Removes the single marker and turns the doubled ampersand into the one that is displayed.
    EXPECT_EQ(StripHotkey(QStringLiteral("Save && &Close")), QStringLiteral("Save & Close"));
    // The hint is split at the bar, and the short form is the part before it.
    EXPECT_EQ(GetShortHint(QStringLiteral("Short|Long text")), QStringLiteral("Short"));
}

} // namespace
