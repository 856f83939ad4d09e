// SDL scancodes in DirectInput's key numbers (the PC scan-code set 1 numbering, extended keys + 0x80).
#pragma once

#include <SDL.h>

namespace standin {

struct KeyNumber {
    SDL_Scancode scancode;
    unsigned char key; // the DirectInput key number
};

// The keys that have a DirectInput number: letters, digits, punctuation, function keys, the cursor
// block, modifiers, Enter, Space, Backspace, Tab, Escape, the keypad.
extern const KeyNumber kKeyNumbers[];
extern const int kKeyNumberCount;

} // namespace standin
