// The one table of keys the stand-in's keyboard reports, for every display backend: the key's number
// in the key array (DirectInput's), the SDL scancode of the SDL window backend and the DOM
// KeyboardEvent.code string of a browser's canvas.
#pragma once

#include <array>

namespace standin {

struct KeyEntry {
    unsigned char number; // the index into the 256-byte key array
    int sdl_scancode;     // an SDL_Scancode
    const char *dom_code; // KeyboardEvent.code
};

extern const std::array<KeyEntry, 109> kKeyTable;

} // namespace standin
