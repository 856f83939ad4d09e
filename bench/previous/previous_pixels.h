// putpixel and getpixel as they were before they tested the lock, for the benchmark only: the same
// address computation with no test, built into a shared library of their own so that they are called
// the way the library's are, through the dynamic linker, and never inlined.
#pragma once

#include "winbriv.h"

#include <cstdint>

namespace previous {

void putpixel(GfxBitmap *bitmap, int32_t x, int32_t y, int32_t color);
int32_t getpixel(GfxBitmap *bitmap, int32_t x, int32_t y);

} // namespace previous
