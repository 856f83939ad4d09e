// Limits the host may set on what the library makes from a file: the build's value (WINBRIV_ options
// of the DLL and of the native library) and, over the stand-in, what the host lowered it to through the
// control header.
#pragma once

#include <cstdint>

#if !defined(_WIN32)
#include "standin/library_limits.h"
#endif

#ifndef WINBRIV_PCX_MAX_PIXELS
#error "WINBRIV_PCX_MAX_PIXELS comes from the build (the CMake option of the same name)"
#endif

namespace platform {

// The most pixels (width x height) of a bitmap that load_pcx makes.
inline int64_t pcx_pixel_limit() {
    constexpr int64_t kBuilt = WINBRIV_PCX_MAX_PIXELS;
#if defined(_WIN32)
    return kBuilt;
#else
    int64_t lowered = standin::pcx_pixel_limit();
    return lowered > 0 && lowered < kBuilt ? lowered : kBuilt;
#endif
}

} // namespace platform
