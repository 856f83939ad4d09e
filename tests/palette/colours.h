// A palette that tests can return and copy: 256 colours, passed to the library as a pointer.
#pragma once

#include "winbriv.h"

struct Colours {
    RgbEntry entry[256];

    operator RgbEntry *() { return entry; }
    operator const RgbEntry *() const { return entry; }
    RgbEntry &operator[](int i) { return entry[i]; }
    const RgbEntry &operator[](int i) const { return entry[i]; }
};

inline Colours filled(unsigned char r, unsigned char g, unsigned char b) {
    Colours p;
    for (auto &e : p.entry) e = RgbEntry{r, g, b, 0};
    return p;
}
