#pragma once

// Translation between Qt key events and the layer's virtual keys, key data and
// typed characters, plus the "&" accelerator rules of captions.

#include "platform/ui/messages.h"

#include <QChar>
#include <QString>
#include <Qt>

class QKeyEvent;

// The virtual key of a Qt key (0 when the key has none). Keypad keys map to
// their keypad codes (VK_NUMPAD0.., VK_DECIMAL, VK_ADD...) when `modifiers`
// holds Qt::KeypadModifier.
WORD QtKeyToVK(int qtKey, Qt::KeyboardModifiers modifiers);
// The Qt key that produces a virtual key (Qt::Key_unknown when none).
int VKToQtKey(WORD vk);
// True for the keys that carry the extended flag (bit 24): the navigation block,
// the keypad's Enter and "/", the right Ctrl and Alt.
bool IsExtendedKey(int qtKey, Qt::KeyboardModifiers modifiers);

// Key data of a key message for the event: repeat count 1, the keypad bit (22),
// the extended bit (24), Alt (29), auto-repeat (30) and key-up (31).
LPARAM KeyDataOf(const QKeyEvent &event, bool up);
LPARAM KeyDataFor(WORD vk, bool keypad, bool alt, bool repeat, bool up);

// The character a key press types (what arrives as WM_CHAR / WM_SYSCHAR), 0 when
// it types none: Enter 13, Backspace 8, Tab 9, Escape 27, Ctrl+A..Ctrl+Z 1..26,
// otherwise the event's text (control characters and DEL excluded).
QChar KeyEventChar(const QKeyEvent &event);
// The character a virtual key types with the given shift state (used for key
// messages posted or sent by code, which carry no text of their own).
QChar CharForVK(WORD vk, TShiftState shift);

TShiftState ShiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers ModifiersOf(TShiftState shift);
// The shift state of the keyboard right now, as the layer last saw it.
TShiftState CurrentShiftState();
// Shift state from the key data of a key message: only Alt is in the data; the
// other keys come from the current keyboard state.
TShiftState KeyDataToShiftState(LPARAM keyData);

// The accelerator character of a caption: the character after a single "&"
// ("&&" is a literal "&"); null when there is none.
QChar AccelChar(const QString &caption);
// True when `key` (a character code or virtual key of a letter/digit) is the
// caption's accelerator, compared without case.
bool IsAccel(WPARAM key, const QString &caption);
// The caption as shown: accelerator marks removed, "&&" shown as "&".
QString StripHotkey(const QString &caption);

// Keyboard and mouse-button state as the layer's own input translation saw it
// last (Qt cannot query it reliably on every platform). The high bit of the
// result (a negative value) means "down", as the classic call reports it.
// Knows VK_SHIFT, VK_CONTROL, VK_MENU (and their left/right codes, both
// reported alike) and VK_LBUTTON, VK_RBUTTON, VK_MBUTTON.
short GetKeyState(int vk);
short GetAsyncKeyState(int vk);
// Called by the layer for every input event it translates.
void NoteInputState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
