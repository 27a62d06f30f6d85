/*
 * Translates between Qt key events and the layer's integer key codes, key data and typed
 * characters, and applies the "&" rules of captions. Two tables and a few consecutive code ranges
 * carry the mapping from Qt key to virtual key, and the way back searches the same general table.
 * KeyDataOf builds on KeyDataFor and IsExtendedKey to pack an event's flags into one integer. The
 * last known modifiers and buttons live in two file-level variables: NoteInputState overwrites
 * them, and the state queries read nothing else, so it has to run for an event before they are
 * asked about it.
 */
#include "platform/ui/keys.h"

#include <QKeyEvent>

namespace {

// One Qt key with its virtual key. Several Qt keys may share a virtual key, and the search from
// the virtual key's side takes the first matching row, so row order matters: VK_OEM_1 gives
// Key_Semicolon because that row stands before Key_Colon.
struct TKeyPair
{
    int Qt;
    WORD VK;
};

// Keys whose code does not follow from a character.
constexpr TKeyPair KeyTable[] = {
    {Qt::Key_Backspace, VK_BACK},   {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},      {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},      {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_AltGr, VK_RMENU},      {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},
    {Qt::Key_PageDown, VK_NEXT},    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},        {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},
    {Qt::Key_Down, VK_DOWN},        {Qt::Key_Select, VK_SELECT},   {Qt::Key_Print, VK_SNAPSHOT},
    {Qt::Key_Execute, VK_EXECUTE},  {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Help, VK_HELP},        {Qt::Key_Meta, VK_LWIN},       {Qt::Key_Super_L, VK_LWIN},
    {Qt::Key_Super_R, VK_RWIN},     {Qt::Key_Menu, VK_APPS},       {Qt::Key_NumLock, VK_NUMLOCK},
    {Qt::Key_ScrollLock, VK_SCROLL}, {Qt::Key_Cancel, VK_CANCEL},
    {Qt::Key_Semicolon, VK_OEM_1},  {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Plus, VK_OEM_PLUS},
    {Qt::Key_Equal, VK_OEM_PLUS},   {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},  {Qt::Key_Underscore, VK_OEM_MINUS},
    {Qt::Key_Period, VK_OEM_PERIOD}, {Qt::Key_Greater, VK_OEM_PERIOD},
    {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},  {Qt::Key_QuoteLeft, VK_OEM_3},
    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4}, {Qt::Key_BraceLeft, VK_OEM_4},
    {Qt::Key_Backslash, VK_OEM_5},  {Qt::Key_Bar, VK_OEM_5},       {Qt::Key_BracketRight, VK_OEM_6},
    {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7}, {Qt::Key_QuoteDbl, VK_OEM_7},
    {Qt::Key_Asterisk, VK_MULTIPLY},
};

// Keys of the numeric keypad, recognised through Qt::KeypadModifier.
constexpr TKeyPair KeypadTable[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Period, VK_DECIMAL},    {Qt::Key_Comma, VK_DECIMAL}, {Qt::Key_Slash, VK_DIVIDE},
};

// Both start as nothing held, so queries made before the first NoteInputState call report every
// key and button as up.
Qt::KeyboardModifiers gModifiers = Qt::NoModifier;
Qt::MouseButtons gButtons = Qt::NoButton;

} // namespace

// Keypad codes are tried first, so the same Qt key can give two results: Key_5 becomes 0x35 alone
// and VK_NUMPAD5 (0x65) with the keypad modifier. A keypad key that neither keypad test knows,
// such as Home with Num Lock off, falls through to the general lookup and becomes VK_HOME.
WORD QtKeyToVK(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return WORD(VK_NUMPAD0 + (qtKey - Qt::Key_0));
        for (const TKeyPair &p : KeypadTable)
            if (p.Qt == qtKey)
                return p.VK;
    }
    // Qt's codes for digits and capital letters equal their character codes, which are also the
    // virtual keys, so the value passes through unchanged.
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return WORD(qtKey);
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return WORD(qtKey);
    // Both sides number the function keys consecutively: Key_F5 gives 0x70 + 4 = 0x74, which is
    // VK_F5.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return WORD(VK_F1 + (qtKey - Qt::Key_F1));
    // Shifted digits on a US layout still come from the digit keys.
    static constexpr TKeyPair shiftedDigits[] = {
        {Qt::Key_ParenRight, '0'}, {Qt::Key_Exclam, '1'},   {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},   {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'}, {Qt::Key_Ampersand, '7'}, {Qt::Key_ParenLeft, '9'},
    };
    for (const TKeyPair &p : KeyTable)
        if (p.Qt == qtKey)
            return p.VK;
    for (const TKeyPair &p : shiftedDigits)
        if (p.Qt == qtKey)
            return p.VK;
    return 0;
}

// The way back carries no modifiers: '5' and VK_NUMPAD5 both give Key_5. A caller that wants the
// keypad code again from QtKeyToVK has to pass Qt::KeypadModifier itself.
int VKToQtKey(WORD vk)
{
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return Qt::Key_0 + (vk - VK_NUMPAD0);
    if (vk >= VK_F1 && vk <= VK_F1 + 23)
        return Qt::Key_F1 + (vk - VK_F1);
    // These are settled before the table search because VK_ADD, VK_SUBTRACT, VK_DECIMAL and
    // VK_DIVIDE have no row in KeyTable, and KeypadTable is not searched here. Return and Tab are
    // fixed here too, whatever the order of their rows.
    switch (vk) {
    case VK_RETURN: return Qt::Key_Return;
    case VK_TAB: return Qt::Key_Tab;
    case VK_MULTIPLY: return Qt::Key_Asterisk;
    case VK_ADD: return Qt::Key_Plus;
    case VK_SUBTRACT: return Qt::Key_Minus;
    case VK_DECIMAL: return Qt::Key_Period;
    case VK_DIVIDE: return Qt::Key_Slash;
    default: break;
    }
    for (const TKeyPair &p : KeyTable)
        if (p.VK == vk)
            return p.Qt;
    return Qt::Key_unknown;
}

bool IsExtendedKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (qtKey) {
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // The same keys on the keypad (Num Lock off) are not extended.
        return !keypad;
    // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so no modifier
    // test is needed. Both "/" keys report Key_Slash, so there the modifier has to decide.
    case Qt::Key_Enter:
        return true;
    case Qt::Key_Slash:
        return keypad;
    case Qt::Key_AltGr:
    case Qt::Key_NumLock:
    case Qt::Key_Print:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
        return true;
    default:
        return false;
    }
}

// Packs the flags from plain values, for callers without a Qt event. Releasing the Left key
// outside the keypad gives 1 + bit 24 + bit 30 + bit 31 = 0xC1000001.
LPARAM KeyDataFor(WORD vk, bool keypad, bool alt, bool repeat, bool up)
{
    // The low 16 bits are the repeat count, which stays 1 for auto-repeated presses as well; those
    // differ only in bit 30.
    LPARAM data = 1;
    if (keypad)
        data |= KF_KEYPAD_BIT;
    switch (vk) {
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
        // A navigation key is extended only when it is not on the keypad, while VK_DIVIDE is
        // extended either way.
        if (!keypad || vk == VK_DIVIDE)
            data |= KF_EXTENDED_BIT;
        break;
    default:
        break;
    }
    if (alt)
        data |= KF_ALTDOWN_BIT;
    // A key being released was down just before, so bit 30 accompanies every key-up.
    if (repeat || up)
        data |= KF_REPEAT_BIT;
    if (up)
        data |= KF_UP_BIT;
    return data;
}

LPARAM KeyDataOf(const QKeyEvent &event, bool up)
{
    const Qt::KeyboardModifiers mods = event.modifiers();
    // The virtual key is passed as 0 so that KeyDataFor leaves the extended bit alone.
    // IsExtendedKey decides it from the Qt key, which still tells the keypad's Enter from Return,
    // whereas both have the virtual key VK_RETURN.
    LPARAM data = KeyDataFor(0, mods.testFlag(Qt::KeypadModifier), mods.testFlag(Qt::AltModifier),
                             event.isAutoRepeat(), up);
    if (IsExtendedKey(event.key(), mods))
        data |= KF_EXTENDED_BIT;
    // The press of Alt itself counts as Alt held even if the event's modifiers do not list it yet.
    // On its release only the modifiers decide.
    if (event.key() == Qt::Key_Alt && !up)
        data |= KF_ALTDOWN_BIT;
    return data;
}

// Fixed keys are answered first, then Ctrl combinations, then the event's own text, and last the
// Alt fallback. Ctrl changes some of the fixed ones: Enter gives 10 instead of 13, Backspace 127
// instead of 8, and Tab nothing.
QChar KeyEventChar(const QKeyEvent &event)
{
    const int key = event.key();
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool ctrl = mods.testFlag(Qt::ControlModifier);
    const bool alt = mods.testFlag(Qt::AltModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(ctrl ? 10 : 13);
    case Qt::Key_Backspace:
        return QChar(ctrl ? 127 : 8);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return ctrl ? QChar() : QChar(9);
    case Qt::Key_Escape:
        return QChar(27);
    default:
        break;
    }
    // Ctrl together with Alt is how AltGr can arrive on Windows, so that pair skips this block and
    // its character is taken from the text. With Ctrl alone every path below returns: Ctrl+C gives
    // 0x43 - 0x41 + 1 = 3, and combinations without a control code give null.
    if (ctrl && !alt) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(key - Qt::Key_A + 1);
        switch (key) {
        case Qt::Key_BracketLeft: return QChar(27);
        case Qt::Key_Backslash: return QChar(28);
        case Qt::Key_BracketRight: return QChar(29);
        default: return QChar();
        }
    }
    const QString text = event.text();
    if (!text.isEmpty()) {
        const QChar c = text.at(0);
        if (c.unicode() >= 32 && c.unicode() != 127)
            return c;
        return QChar();
    }
    // Alt+letter often arrives without text; the accelerator logic needs it.
    if (alt && ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))) {
        const QChar c(key);
        // Key codes of letters are capitals whatever Shift does, so the case is restored here:
        // Alt+F gives 'f' and Alt+Shift+F gives 'F'. Digits are unaffected by toLower.
        return mods.testFlag(Qt::ShiftModifier) ? c : c.toLower();
    }
    return QChar();
}

// The first switch answers before Ctrl is considered for the remaining keys, so Ctrl+Space still
// gives a space. After the letters, Ctrl suppresses everything else.
QChar CharForVK(WORD vk, TShiftState shift)
{
    const bool ctrl = shift.Contains(ssCtrl);
    switch (vk) {
    case VK_RETURN: return QChar(ctrl ? 10 : 13);
    case VK_BACK: return QChar(ctrl ? 127 : 8);
    case VK_TAB: return ctrl ? QChar() : QChar(9);
    case VK_ESCAPE: return QChar(27);
    case VK_SPACE: return QChar(' ');
    case VK_MULTIPLY: return QChar('*');
    case VK_ADD: return QChar('+');
    case VK_SUBTRACT: return QChar('-');
    case VK_DECIMAL: return QChar('.');
    case VK_DIVIDE: return QChar('/');
    default: break;
    }
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return QChar(vk - 'A' + 1);
        return shift.Contains(ssShift) ? QChar(vk) : QChar(vk).toLower();
    }
    if (ctrl)
        return QChar();
    // A shifted digit falls through to null, because its symbol depends on a keyboard layout that
    // is not known here. The VK_OEM_ keys end up null for want of a case.
    if (vk >= '0' && vk <= '9' && !shift.Contains(ssShift))
        return QChar(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return QChar('0' + (vk - VK_NUMPAD0));
    return QChar();
}

// ssDouble has no source in the modifiers or buttons, so it is never set here.
TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    TShiftState s;
    if (modifiers.testFlag(Qt::ShiftModifier))
        s << ssShift;
    if (modifiers.testFlag(Qt::ControlModifier))
        s << ssCtrl;
    if (modifiers.testFlag(Qt::AltModifier))
        s << ssAlt;
    if (buttons.testFlag(Qt::LeftButton))
        s << ssLeft;
    if (buttons.testFlag(Qt::RightButton))
        s << ssRight;
    if (buttons.testFlag(Qt::MiddleButton))
        s << ssMiddle;
    return s;
}

// Mouse buttons and ssDouble have no counterpart among the modifiers and are dropped, so
// converting there and back loses them.
Qt::KeyboardModifiers ModifiersOf(TShiftState shift)
{
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (shift.Contains(ssShift))
        m |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl))
        m |= Qt::ControlModifier;
    if (shift.Contains(ssAlt))
        m |= Qt::AltModifier;
    return m;
}

// Replaces both values outright, so the caller passes the complete state and not just what
// changed.
void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons)
{
    gModifiers = modifiers;
    gButtons = buttons;
}

TShiftState CurrentShiftState() { return ShiftStateOf(gModifiers, gButtons); }

TShiftState KeyDataToShiftState(LPARAM keyData)
{
    // The remembered Alt is masked out so that bit 29 alone decides it. The buttons argument is
    // left at its default of none, so the result never holds mouse buttons.
    TShiftState s = ShiftStateOf(gModifiers & ~Qt::AltModifier);
    if (keyData & KF_ALTDOWN_BIT)
        s << ssAlt;
    return s;
}

short GetKeyState(int vk)
{
    bool down = false;
    switch (vk) {
    case VK_SHIFT:
    case VK_LSHIFT:
    case VK_RSHIFT:
        down = gModifiers.testFlag(Qt::ShiftModifier);
        break;
    case VK_CONTROL:
    case VK_LCONTROL:
    case VK_RCONTROL:
        down = gModifiers.testFlag(Qt::ControlModifier);
        break;
    case VK_MENU:
    case VK_LMENU:
    case VK_RMENU:
        down = gModifiers.testFlag(Qt::AltModifier);
        break;
    case VK_LBUTTON:
        down = gButtons.testFlag(Qt::LeftButton);
        break;
    case VK_RBUTTON:
        down = gButtons.testFlag(Qt::RightButton);
        break;
    case VK_MBUTTON:
        down = gButtons.testFlag(Qt::MiddleButton);
        break;
    default:
        break;
    }
    // -32768 is 0x8000 as a short: only the top bit is set. The low toggle bit stays 0, and keys
    // not listed above, Caps Lock included, report 0.
    return down ? short(-32768) : short(0);
}

// Reads the same remembered state, so it is no more current than the last NoteInputState call.
short GetAsyncKeyState(int vk) { return GetKeyState(vk); }

// For "Save && E&xit" the pair is skipped as a whole and the result is 'x'.
QChar AccelChar(const QString &caption)
{
    // Stopping one short of the end keeps the look-ahead inside the string: a trailing "&" marks
    // nothing, and an empty caption gives null.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) == u'&') {
            ++i; // "&&" is a literal ampersand
            continue;
        }
        return caption.at(i + 1);
    }
    return QChar();
}

bool IsAccel(WPARAM key, const QString &caption)
{
    const QChar accel = AccelChar(caption);
    // The upper bound guards the narrowing to char16_t below; without it 0x10041 would be cut to
    // 0x41 and match "&A".
    if (accel.isNull() || key == 0 || key > 0xFFFF)
        return false;
    return QChar(char16_t(key)).toUpper() == accel.toUpper();
}

// Each "&" is dropped and the character after it copied unseen, which handles marks and doubled
// ampersands alike: "R&&D &x" becomes "R&D x". An "&" at the very end vanishes.
QString StripHotkey(const QString &caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&') {
            if (i + 1 < caption.size())
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    return out;
}
