// The few Windows types the stand-in's DirectDraw and DirectInput declarations use, for the native
// build. Handles are opaque pointers: a window handle is the headless display's token
// (standin_headless_window) or an SDL_Window * of the host; null is no window, as on Windows.
#pragma once

#include "winbriv_standin.h"

#include <cstdint>

using HRESULT = int32_t;
using DWORD = uint32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using BYTE = uint8_t;
using BOOL = int;
using LPVOID = void *;
using HANDLE = void *;
using HWND = struct HWND__ *;
using HINSTANCE = struct HINSTANCE__ *;

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
using REFGUID = const GUID &;

struct IUnknown;

struct RECT {
    LONG left;
    LONG top;
    LONG right;  // first column outside the rectangle
    LONG bottom; // first row outside the rectangle
};
using LPRECT = RECT *;

// Status codes of the platform, from the lists of the control header: the constants here, and the
// names that tests print.
#define STANDIN_STATUS_CONSTANT(name, value) constexpr HRESULT name = static_cast<HRESULT>(value##u);
STANDIN_STATUS_CODES(STANDIN_STATUS_CONSTANT)
STANDIN_MORE_STATUS_CODES(STANDIN_STATUS_CONSTANT)
#undef STANDIN_STATUS_CONSTANT
