// The few Windows types the stand-in's DirectDraw and DirectInput declarations use, for the native
// build. Handles are opaque pointers: a window handle is null (headless) or an SDL_Window * of the host.
#pragma once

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

// Status codes of the platform, from one list: the constants, and the names that tests print.
#define STANDIN_STATUS_CODES(X)                                                                              \
    X(DD_OK, 0x00000000)                                                                                     \
    X(DDERR_GENERIC, 0x80004005)                                                                             \
    X(DDERR_UNSUPPORTED, 0x80004001)                                                                         \
    X(DDERR_INVALIDPARAMS, 0x80070057)                                                                       \
    X(DDERR_OUTOFMEMORY, 0x8007000E)                                                                         \
    X(DDERR_INVALIDRECT, 0x88760096)                                                                         \
    X(DDERR_INVALIDOBJECT, 0x88760082)                                                                       \
    X(DDERR_NOEXCLUSIVEMODE, 0x887600E1)                                                                     \
    X(DDERR_NOTLOCKED, 0x887602B8)                                                                           \
    X(DDERR_SURFACEBUSY, 0x887601AE)                                                                         \
    X(DDERR_SURFACELOST, 0x887601C2)                                                                         \
    X(DDERR_WASSTILLDRAWING, 0x8876021C)                                                                     \
    X(DDERR_NOTFLIPPABLE, 0x8876014E)                                                                        \
    X(DDERR_NOPALETTEATTACHED, 0x8876016E)                                                                   \
    X(DIERR_NOTACQUIRED, 0x8007000C)                                                                         \
    X(DIERR_INPUTLOST, 0x8007001E)                                                                           \
    X(DIERR_OTHERAPPHASPRIO, 0x80070005)                                                                     \
    X(DIERR_INVALIDPARAM, 0x80070057)                                                                        \
    X(DIERR_DEVICENOTREG, 0x80040154)                                                                        \
    X(DIERR_NOTINITIALIZED, 0x80070015)

#define STANDIN_STATUS_CONSTANT(name, value) constexpr HRESULT name = static_cast<HRESULT>(value##u);
STANDIN_STATUS_CODES(STANDIN_STATUS_CONSTANT)
#undef STANDIN_STATUS_CONSTANT
