/*
 * Defines the integers the control layer speaks in: the message record, helpers that pack and
 * unpack its parameters, message numbers, key data bits, virtual-key codes and the set of held
 * keys. Control notifications start at 0xB000, reflected messages at 0xBC00 and registered ones at
 * 0xC000, and the ranges must not run into each other. The packing helpers pair with the unpacking
 * ones, which restore the sign of coordinates and wheel steps. The constants and helpers are
 * constexpr, so they can serve as case labels and in other constant expressions.
 */
#pragma once

// Window messages of the control layer. Every control handles its input and
// notifications as numbered message records (TMessage), dispatched through
// Perform -> WndProc -> Dispatch -> DefaultHandler. The numbers are the classic
// ones: handlers compare, store and post them as plain integers.

#include <cstdint>
#include <initializer_list>

// A forward declaration is enough for a pointer and keeps this header free of Qt includes.
class QWidget;

// A window handle is the widget that stands for a control.
using HWND = QWidget *;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT = unsigned int;
using WORD = std::uint16_t;
using UINT_PTR = std::uintptr_t;

// One message on its way through the handlers: the number and two parameters go in, and the answer
// comes back in Result. What the parameters mean depends on Msg.
struct TMessage
{
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    // Stays 0 unless a handler writes it, so 0 is also the answer of a message that nobody
    // handled.
    LRESULT Result = 0;

    // The four word helpers return unsigned halves of the low 32 bits. For a WParam of 0x00070005
    // the low word is 5 and the high word 7. Signed values such as coordinates need the GET_
    // helpers below instead.
    WORD WParamLo() const { return WORD(WParam & 0xFFFF); }
    WORD WParamHi() const { return WORD((WParam >> 16) & 0xFFFF); }
    WORD LParamLo() const { return WORD(LParam & 0xFFFF); }
    // The cast makes the shift an unsigned one, and the mask drops whatever lies above bit 31
    // where LPARAM is 64 bits wide.
    WORD LParamHi() const { return WORD((std::uintptr_t(LParam) >> 16) & 0xFFFF); }
};

// Each half keeps 16 bits, so MAKELPARAM(-5, 10) is 0x000AFFFB and reads back as -5 and 10. Values
// outside -32768..32767 wrap: 40000 reads back as -25536. The step through int32_t extends the
// sign where LPARAM is 64 bits wide, so MAKELPARAM(10, -1) is -65526 and not a large positive
// number.
constexpr LPARAM MAKELPARAM(int lo, int hi)
{
    return LPARAM(std::int32_t((std::uint32_t(lo) & 0xFFFF) | ((std::uint32_t(hi) & 0xFFFF) << 16)));
}
// Packs like MAKELPARAM but without sign extension, as WPARAM is unsigned: MAKEWPARAM(5, -120) is
// 0xFF880005.
constexpr WPARAM MAKEWPARAM(int lo, int hi)
{
    return WPARAM((std::uint32_t(lo) & 0xFFFF) | ((std::uint32_t(hi) & 0xFFFF) << 16));
}
// Mouse coordinates travel as signed 16-bit halves.
constexpr int GET_X_LPARAM(LPARAM l) { return std::int16_t(std::uint32_t(l) & 0xFFFF); }
// The int16_t cast brings back the sign, which matters for points left of or above the origin:
// 0xFFFB becomes -5. LParamHi() would give 65531 for the same bits.
constexpr int GET_Y_LPARAM(LPARAM l) { return std::int16_t((std::uint32_t(l) >> 16) & 0xFFFF); }
// The wheel step is signed and sits in the high word, so 0xFF88 there reads as -120. The low word
// is free for the MK_ flags.
constexpr int GET_WHEEL_DELTA_WPARAM(WPARAM w) { return std::int16_t((w >> 16) & 0xFFFF); }

// ---- window messages ----------------------------------------------------------
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_MOVE = 0x0003;
inline constexpr UINT WM_SIZE = 0x0005;
inline constexpr UINT WM_ACTIVATE = 0x0006;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETREDRAW = 0x000B;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_PAINT = 0x000F;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_ERASEBKGND = 0x0014;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_CANCELMODE = 0x001F;
inline constexpr UINT WM_SETCURSOR = 0x0020;
inline constexpr UINT WM_MOUSEACTIVATE = 0x0021;
inline constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
inline constexpr UINT WM_NOTIFY = 0x004E;
inline constexpr UINT WM_GETOBJECT = 0x003D;
inline constexpr UINT WM_CONTEXTMENU = 0x007B;
inline constexpr UINT WM_NCHITTEST = 0x0084;
inline constexpr UINT WM_NCPAINT = 0x0085;
inline constexpr UINT WM_GETDLGCODE = 0x0087;
// Lower bound for range tests over the keyboard messages. It has the same value as WM_KEYDOWN, so
// the two cannot both be case labels in one switch.
inline constexpr UINT WM_KEYFIRST = 0x0100;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_KEYUP = 0x0101;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_DEADCHAR = 0x0103;
inline constexpr UINT WM_SYSKEYDOWN = 0x0104;
inline constexpr UINT WM_SYSKEYUP = 0x0105;
inline constexpr UINT WM_SYSCHAR = 0x0106;
// Inclusive upper bound of the keyboard range. It lies above WM_SYSCHAR, the highest key message
// named here, so a range test also accepts 0x0107 and 0x0108.
inline constexpr UINT WM_KEYLAST = 0x0108;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
// A combo box's list is about to be drawn: sent to the combo box as its list
// shows, already placed, with the list's window (a QWidget *) as LParam.
inline constexpr UINT WM_CTLCOLORLISTBOX = 0x0134;
// Equal to WM_MOUSEMOVE, so again only one of the two can be a case label in a switch.
inline constexpr UINT WM_MOUSEFIRST = 0x0200;
inline constexpr UINT WM_MOUSEMOVE = 0x0200;
// The button messages come in threes, down, up and double-click, for left, right and middle in
// turn. The same event of the next button is therefore 3 higher: 0x0201, 0x0204, 0x0207.
inline constexpr UINT WM_LBUTTONDOWN = 0x0201;
inline constexpr UINT WM_LBUTTONUP = 0x0202;
inline constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
inline constexpr UINT WM_RBUTTONDOWN = 0x0204;
inline constexpr UINT WM_RBUTTONUP = 0x0205;
inline constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
inline constexpr UINT WM_MBUTTONDOWN = 0x0207;
inline constexpr UINT WM_MBUTTONUP = 0x0208;
inline constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
inline constexpr UINT WM_MOUSEWHEEL = 0x020A;
// Equal to WM_MOUSEWHEEL, the highest mouse message here. One added above it would fall outside
// range tests unless this bound moved too.
inline constexpr UINT WM_MOUSELAST = 0x020A;
inline constexpr UINT WM_CUT = 0x0300;
inline constexpr UINT WM_COPY = 0x0301;
inline constexpr UINT WM_PASTE = 0x0302;
inline constexpr UINT WM_CLEAR = 0x0303;
inline constexpr UINT WM_UNDO = 0x0304;
inline constexpr UINT WM_PRINT = 0x0317;
inline constexpr UINT WM_PRINTCLIENT = 0x0318;
inline constexpr UINT WM_THEMECHANGED = 0x031A;
inline constexpr UINT WM_USER = 0x0400;
// Messages numbered from here must stay below CM_BASE: 0xB000 - 0x8000 leaves offsets up to 0x2FFF
// before they would be taken for control notifications.
inline constexpr UINT WM_APP = 0x8000;

// Messages made with RegisterWindowMessage come from this range.
inline constexpr UINT WM_REGISTERED_FIRST = 0xC000;

// ---- control messages (layer notifications) -----------------------------------
inline constexpr UINT CM_BASE = 0xB000;
// Each notification is a fixed offset from CM_BASE. Offsets up to 0xBFF are available before the
// numbers reach CN_BASE.
inline constexpr UINT CM_ACTIVATE = CM_BASE + 0;
inline constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
inline constexpr UINT CM_GOTFOCUS = CM_BASE + 2;
inline constexpr UINT CM_LOSTFOCUS = CM_BASE + 3;
inline constexpr UINT CM_CANCELMODE = CM_BASE + 4;
inline constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
inline constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
inline constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
inline constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
inline constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
inline constexpr UINT CM_HITTEST = CM_BASE + 10;
inline constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
inline constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
inline constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
inline constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
inline constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
inline constexpr UINT CM_CTL3DCHANGED = CM_BASE + 16;
inline constexpr UINT CM_PARENTCTL3DCHANGED = CM_BASE + 17;
inline constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
inline constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
inline constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
inline constexpr UINT CM_MENUCHANGED = CM_BASE + 21;
inline constexpr UINT CM_APPKEYDOWN = CM_BASE + 22;
inline constexpr UINT CM_APPSYSCOMMAND = CM_BASE + 23;
inline constexpr UINT CM_BUTTONPRESSED = CM_BASE + 24;
inline constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 25;
inline constexpr UINT CM_ENTER = CM_BASE + 26;
inline constexpr UINT CM_EXIT = CM_BASE + 27;
inline constexpr UINT CM_DESIGNHITTEST = CM_BASE + 28;
inline constexpr UINT CM_ICONCHANGED = CM_BASE + 29;
inline constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 30;
inline constexpr UINT CM_INVOKEHELP = CM_BASE + 31;
inline constexpr UINT CM_WINDOWHOOK = CM_BASE + 32;
inline constexpr UINT CM_RELEASE = CM_BASE + 33;
inline constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 34;
inline constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 35;
inline constexpr UINT CM_SYSCOLORCHANGE = CM_BASE + 36;
inline constexpr UINT CM_WININICHANGE = CM_BASE + 37;
inline constexpr UINT CM_FONTCHANGE = CM_BASE + 38;
inline constexpr UINT CM_TIMECHANGE = CM_BASE + 39;
inline constexpr UINT CM_TABSTOPCHANGED = CM_BASE + 40;
inline constexpr UINT CM_UIACTIVATE = CM_BASE + 41;
inline constexpr UINT CM_UIDEACTIVATE = CM_BASE + 42;
inline constexpr UINT CM_DOCWINDOWACTIVATE = CM_BASE + 43;
inline constexpr UINT CM_CONTROLLISTCHANGE = CM_BASE + 44;
inline constexpr UINT CM_GETDATALINK = CM_BASE + 45;
inline constexpr UINT CM_CHILDKEY = CM_BASE + 46;
inline constexpr UINT CM_DRAG = CM_BASE + 47;
inline constexpr UINT CM_HINTSHOW = CM_BASE + 48;
inline constexpr UINT CM_DIALOGHANDLE = CM_BASE + 49;
inline constexpr UINT CM_ISTOOLCONTROL = CM_BASE + 50;
inline constexpr UINT CM_RECREATEWND = CM_BASE + 51;
inline constexpr UINT CM_INVALIDATE = CM_BASE + 52;
inline constexpr UINT CM_SYSFONTCHANGED = CM_BASE + 53;
inline constexpr UINT CM_CONTROLCHANGE = CM_BASE + 54;
inline constexpr UINT CM_CHANGED = CM_BASE + 55;
// From here the offsets are no longer consecutive: they jump from 55 to 67, then to 80 and 2000.
// The next number after the highest in a run is thus not the next notification.
inline constexpr UINT CM_MOUSEWHEEL = CM_BASE + 67;
inline constexpr UINT CM_STYLECHANGED = CM_BASE + 80;
// 2000 is 0x7D0, so this is 0xB7D0 and still below CN_BASE.
inline constexpr UINT CM_DENYSUBCLASSING = CM_BASE + 2000;

// ---- notifications reflected to the control itself ----------------------------
inline constexpr UINT CN_BASE = 0xBC00;
// A reflected message is the original number plus CN_BASE, so subtracting the base gives the
// original back: 0xBD11 - 0xBC00 = 0x0111. Only numbers below WM_USER fit, since CN_BASE + 0x0400
// is already 0xC000, the first registered message.
inline constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
inline constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
inline constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
inline constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
inline constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
inline constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
inline constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
inline constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;
inline constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
inline constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;

// ---- combo box notifications (the high word of a WM_COMMAND's WParam) ---------
inline constexpr WORD CBN_DROPDOWN = 7;
// Typed as WORD to compare directly with what WParamHi() returns.
inline constexpr WORD CBN_CLOSEUP = 8;

// ---- WM_GETDLGCODE answers ----------------------------------------------------
// WM_NCHITTEST answers, WM_GETOBJECT object ids, WM_PRINT/WM_PRINTCLIENT flags.
inline constexpr LRESULT HTBORDER = 18;
// Negative, so it has to be compared with the whole signed LParam; LParamLo() would give 0xFFFC,
// which does not equal it.
inline constexpr LPARAM OBJID_CLIENT = -4;
// A single bit among other possible flags, to be tested with & and not with ==.
inline constexpr LPARAM PRF_CHECKVISIBLE = 0x0001;

// The DLGC_ values are bits that a control combines with | in Result, for example DLGC_WANTARROWS
// | DLGC_WANTCHARS = 0x0081.
inline constexpr LRESULT DLGC_WANTARROWS = 0x0001;
inline constexpr LRESULT DLGC_WANTTAB = 0x0002;
inline constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;
// The same bit as DLGC_WANTALLKEYS, so whoever reads the answer cannot tell which of the two was
// meant.
inline constexpr LRESULT DLGC_WANTMESSAGE = 0x0004;
inline constexpr LRESULT DLGC_HASSETSEL = 0x0008;
inline constexpr LRESULT DLGC_DEFPUSHBUTTON = 0x0010;
inline constexpr LRESULT DLGC_UNDEFPUSHBUTTON = 0x0020;
inline constexpr LRESULT DLGC_RADIOBUTTON = 0x0040;
inline constexpr LRESULT DLGC_WANTCHARS = 0x0080;
inline constexpr LRESULT DLGC_STATIC = 0x0100;
inline constexpr LRESULT DLGC_BUTTON = 0x2000;

// ---- mouse key state in the WParam of mouse messages --------------------------
inline constexpr WPARAM MK_LBUTTON = 0x0001;
// These bits are laid out differently from TShiftState, so one cannot be cast to the other. There
// is no bit for Alt, which has to come from the keyboard state.
inline constexpr WPARAM MK_RBUTTON = 0x0002;
inline constexpr WPARAM MK_SHIFT = 0x0004;
inline constexpr WPARAM MK_CONTROL = 0x0008;
inline constexpr WPARAM MK_MBUTTON = 0x0010;

// The amount for one wheel notch, so a delta of -240 means two notches towards the user.
// Fine-grained devices may send smaller amounts, so dividing each message separately can lose
// movement.
inline constexpr int WHEEL_DELTA = 120;

// ---- key data (LParam of key messages) ----------------------------------------
// Bits 0..15 repeat count, 16..23 scan code, 24 extended key, 29 Alt held,
// 30 key was already down (auto-repeat), 31 key is being released.
// Bit 22 lies in the scan code; the keypad keys carry it, and the grid's and
// drop-down editors' keypad-decimal rule reads exactly that bit.
inline constexpr LPARAM KF_KEYPAD_BIT = LPARAM(1) << 22;
inline constexpr LPARAM KF_EXTENDED_BIT = LPARAM(1) << 24;
inline constexpr LPARAM KF_ALTDOWN_BIT = LPARAM(1) << 29;
// KeyDataFor sets this for key-up as well as for auto-repeat, so as a sign of repetition it is
// meaningful only while KF_UP_BIT is clear.
inline constexpr LPARAM KF_REPEAT_BIT = LPARAM(1) << 30;
// The shift is done unsigned because bit 31 would not fit a 32-bit signed value. Where LPARAM is
// 64 bits wide the result is the positive 0x80000000, so a release must be detected with & and not
// by a negative sign.
inline constexpr LPARAM KF_UP_BIT = LPARAM(std::uint32_t(1) << 31);
// The same flags seen in the high word of the key data.
inline constexpr WORD KF_EXTENDED = 0x0100;
// A bit of the key data loses 16 on the way into the high word: Alt is bit 29 there and bit 13
// here, 0x2000. These are for LParamHi(), the _BIT constants for the whole LParam.
inline constexpr WORD KF_ALTDOWN = 0x2000;
inline constexpr WORD KF_REPEAT = 0x4000;
inline constexpr WORD KF_UP = 0x8000;

// ---- virtual keys ---------------------------------------------------------------
inline constexpr WORD VK_LBUTTON = 0x01;
inline constexpr WORD VK_RBUTTON = 0x02;
inline constexpr WORD VK_CANCEL = 0x03;
// VK_CANCEL occupies 3, so the mouse button codes are not consecutive and cannot be computed from
// an index.
inline constexpr WORD VK_MBUTTON = 0x04;
inline constexpr WORD VK_BACK = 0x08;
inline constexpr WORD VK_TAB = 0x09;
inline constexpr WORD VK_CLEAR = 0x0C;
inline constexpr WORD VK_RETURN = 0x0D;
// Shift, Control and Alt also have separate left and right codes, from 0xA0 on. A handler
// comparing with this code alone does not match those.
inline constexpr WORD VK_SHIFT = 0x10;
inline constexpr WORD VK_CONTROL = 0x11;
inline constexpr WORD VK_MENU = 0x12;
inline constexpr WORD VK_PAUSE = 0x13;
inline constexpr WORD VK_CAPITAL = 0x14;
inline constexpr WORD VK_ESCAPE = 0x1B;
inline constexpr WORD VK_SPACE = 0x20;
inline constexpr WORD VK_PRIOR = 0x21;
inline constexpr WORD VK_NEXT = 0x22;
inline constexpr WORD VK_END = 0x23;
inline constexpr WORD VK_HOME = 0x24;
inline constexpr WORD VK_LEFT = 0x25;
inline constexpr WORD VK_UP = 0x26;
inline constexpr WORD VK_RIGHT = 0x27;
inline constexpr WORD VK_DOWN = 0x28;
inline constexpr WORD VK_SELECT = 0x29;
inline constexpr WORD VK_PRINT = 0x2A;
inline constexpr WORD VK_EXECUTE = 0x2B;
inline constexpr WORD VK_SNAPSHOT = 0x2C;
inline constexpr WORD VK_INSERT = 0x2D;
// Virtual keys and character codes overlap: 0x2E is Delete as a virtual key but '.' as a
// character, and 0x27 is Right or an apostrophe. A WM_CHAR value must therefore not be compared
// with these constants.
inline constexpr WORD VK_DELETE = 0x2E;
inline constexpr WORD VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' 0x41..0x5A.
inline constexpr WORD VK_LWIN = 0x5B;
inline constexpr WORD VK_RWIN = 0x5C;
inline constexpr WORD VK_APPS = 0x5D;
inline constexpr WORD VK_NUMPAD0 = 0x60;
// The keypad digits are consecutive, and the key translation relies on it by adding the digit to
// VK_NUMPAD0.
inline constexpr WORD VK_NUMPAD1 = 0x61;
inline constexpr WORD VK_NUMPAD2 = 0x62;
inline constexpr WORD VK_NUMPAD3 = 0x63;
inline constexpr WORD VK_NUMPAD4 = 0x64;
inline constexpr WORD VK_NUMPAD5 = 0x65;
inline constexpr WORD VK_NUMPAD6 = 0x66;
inline constexpr WORD VK_NUMPAD7 = 0x67;
inline constexpr WORD VK_NUMPAD8 = 0x68;
inline constexpr WORD VK_NUMPAD9 = 0x69;
inline constexpr WORD VK_MULTIPLY = 0x6A;
inline constexpr WORD VK_ADD = 0x6B;
inline constexpr WORD VK_SEPARATOR = 0x6C;
inline constexpr WORD VK_SUBTRACT = 0x6D;
inline constexpr WORD VK_DECIMAL = 0x6E;
inline constexpr WORD VK_DIVIDE = 0x6F;
inline constexpr WORD VK_F1 = 0x70;
inline constexpr WORD VK_F2 = 0x71;
inline constexpr WORD VK_F3 = 0x72;
inline constexpr WORD VK_F4 = 0x73;
inline constexpr WORD VK_F5 = 0x74;
inline constexpr WORD VK_F6 = 0x75;
inline constexpr WORD VK_F7 = 0x76;
inline constexpr WORD VK_F8 = 0x77;
inline constexpr WORD VK_F9 = 0x78;
inline constexpr WORD VK_F10 = 0x79;
inline constexpr WORD VK_F11 = 0x7A;
// F13 to F24 continue from here without names of their own, up to VK_F1 + 23 = 0x87, and the key
// translation produces them by arithmetic.
inline constexpr WORD VK_F12 = 0x7B;
inline constexpr WORD VK_NUMLOCK = 0x90;
inline constexpr WORD VK_SCROLL = 0x91;
inline constexpr WORD VK_LSHIFT = 0xA0;
inline constexpr WORD VK_RSHIFT = 0xA1;
inline constexpr WORD VK_LCONTROL = 0xA2;
inline constexpr WORD VK_RCONTROL = 0xA3;
inline constexpr WORD VK_LMENU = 0xA4;
inline constexpr WORD VK_RMENU = 0xA5;
// An OEM code names a key and not a character: ';' and ':' both arrive as VK_OEM_1, and only the
// shift state or the typed character tells them apart.
inline constexpr WORD VK_OEM_1 = 0xBA;      // ';:'
inline constexpr WORD VK_OEM_PLUS = 0xBB;   // '+'
inline constexpr WORD VK_OEM_COMMA = 0xBC;  // ','
inline constexpr WORD VK_OEM_MINUS = 0xBD;  // '-'
inline constexpr WORD VK_OEM_PERIOD = 0xBE; // '.'
inline constexpr WORD VK_OEM_2 = 0xBF;      // '/?'
inline constexpr WORD VK_OEM_3 = 0xC0;      // '`~'
inline constexpr WORD VK_OEM_4 = 0xDB;      // '[{'
inline constexpr WORD VK_OEM_5 = 0xDC;      // '\|'
inline constexpr WORD VK_OEM_6 = 0xDD;      // ']}'
inline constexpr WORD VK_OEM_7 = 0xDE;      // quote
inline constexpr WORD VK_OEM_102 = 0xE2;    // '<>'
inline constexpr WORD VK_PROCESSKEY = 0xE5; // a key that only produced a character

// ---- shift state ----------------------------------------------------------------
enum class TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using enum TShiftStateFlag;

// The keys and mouse buttons held, written like the classic set:
// Shift.Contains(ssCtrl), TShiftState{ssShift, ssCtrl}.
class TShiftState
{
public:
    constexpr TShiftState() = default;
    // Flags are combined with |, so naming one twice changes nothing and the order is irrelevant.
    constexpr TShiftState(std::initializer_list<TShiftStateFlag> flags)
    {
        for (TShiftStateFlag f : flags)
            FBits |= Bit(f);
    }
    constexpr bool Contains(TShiftStateFlag f) const { return (FBits & Bit(f)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    // << and >> change the set itself and return it for chaining, and removing an absent flag does
    // nothing. + and - below work on a copy and leave the original as it was.
    constexpr TShiftState &operator<<(TShiftStateFlag f) { FBits |= Bit(f); return *this; }
    constexpr TShiftState &operator>>(TShiftStateFlag f) { FBits &= ~Bit(f); return *this; }
    constexpr TShiftState operator+(TShiftStateFlag f) const { TShiftState r = *this; return r << f; }
    constexpr TShiftState operator-(TShiftStateFlag f) const { TShiftState r = *this; return r >> f; }
    // Intersection: the flags present in both sets. Multiplying by a set of the modifier flags
    // strips the mouse buttons before a comparison.
    constexpr TShiftState operator*(TShiftState o) const { TShiftState r; r.FBits = FBits & o.FBits; return r; }
    // The raw mask follows the order of TShiftStateFlag, not the MK_ values: ssCtrl is 4 here,
    // while 4 among the mouse flags is MK_SHIFT.
    constexpr unsigned Bits() const { return FBits; }
    // Compares the entire set, so a state with Ctrl and the left button held does not equal
    // TShiftState{ssCtrl}. Use Contains to ask about one key.
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    // The flag's position in the enum is its bit, from ssShift = 1 to ssDouble = 64, so reordering
    // the enum changes what Bits() returns.
    static constexpr unsigned Bit(TShiftStateFlag f) { return 1u << static_cast<int>(f); }
    unsigned FBits = 0;
};

// Plain ordinals 0, 1 and 2, not masks, so they cannot be combined or tested against the MK_ bits.
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
using enum TMouseButton;
