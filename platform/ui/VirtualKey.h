#pragma once

namespace Platform::Ui {

// Virtual-key codes of the keyboard the interface was designed for: letters
// and digits as their upper-case characters, F1-F12 112-123, Shift 16,
// Control 17, Alt 18, keypad 96-111, punctuation as a US keyboard places it.
// 0 for a key the table does not know.
int virtualKeyOf(int qtKey, bool keypad);

// Key state as the interface thread last saw it: the modifiers of the last
// input event and the other keys pressed and not yet released.
bool isKeyDown(int virtualKey);
void noteKeyModifiers(bool shift, bool control, bool alt);
void noteKeyDown(int virtualKey);
void noteKeyUp(int virtualKey);
// Deactivation: no key is known to be held.
void forgetKeysDown();

}  // namespace Platform::Ui
