// The stand-in's DirectDraw for the native build: the objects, records and flags the library uses,
// with the values of the real platform. Records are the stand-in's own (their sizes differ from the
// Windows ones); callers fill dwSize with sizeof, as on Windows.
#pragma once

#include "standin/windows.h"

struct PALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
};
using LPPALETTEENTRY = PALETTEENTRY *;

// Serves both ways of use: inside DDSURFACEDESC it says what surface to make, and passed to
// GetAttachedSurface it says which attached one to find.
struct DDSCAPS {
    DWORD dwCaps;
};
using LPDDSCAPS = DDSCAPS *;

// Both ends belong to the range, so low=0 high=0 keys out colour 0 alone.
struct DDCOLORKEY {
    DWORD dwColorSpaceLowValue;
    DWORD dwColorSpaceHighValue;
};
using LPDDCOLORKEY = DDCOLORKEY *;

// dwFlags holds the DDSD_ bits of the fields that count: a width or height without its bit is not
// part of the request.
struct DDSURFACEDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwHeight;
    DWORD dwWidth;
    // Bytes from one row to the next, which may exceed the width: with 320 pixels and 8 bytes of
    // padding it is 328, and row 2 starts at byte 656. Step rows by this, never by dwWidth.
    LONG lPitch;
    DWORD dwBackBufferCount;
    LPVOID lpSurface;
    DDCOLORKEY ddckCKSrcBlt;
    DDSCAPS ddsCaps;
};
using LPDDSURFACEDESC = DDSURFACEDESC *;

struct DDBLTFX {
    DWORD dwSize;
    DWORD dwFillColor;
};
using LPDDBLTFX = DDBLTFX *;

// Cooperative levels
constexpr DWORD DDSCL_FULLSCREEN = 0x1;
// The levels combine as bits: 0x1 | 0x10 gives the 0x11 of an exclusive full-screen display.
constexpr DWORD DDSCL_NORMAL = 0x8;
constexpr DWORD DDSCL_EXCLUSIVE = 0x10;
// Surface description fields
constexpr DWORD DDSD_CAPS = 0x1;
constexpr DWORD DDSD_HEIGHT = 0x2;
constexpr DWORD DDSD_WIDTH = 0x4;
constexpr DWORD DDSD_PITCH = 0x8;
constexpr DWORD DDSD_BACKBUFFERCOUNT = 0x20;
constexpr DWORD DDSD_LPSURFACE = 0x800;
// Surface capabilities
constexpr DWORD DDSCAPS_BACKBUFFER = 0x4;
constexpr DWORD DDSCAPS_COMPLEX = 0x8;
constexpr DWORD DDSCAPS_FLIP = 0x10;
constexpr DWORD DDSCAPS_FRONTBUFFER = 0x20;
constexpr DWORD DDSCAPS_OFFSCREENPLAIN = 0x40;
// A flipping primary surface asks for 0x200 | 0x10 | 0x8 = 0x218.
constexpr DWORD DDSCAPS_PRIMARYSURFACE = 0x200;
constexpr DWORD DDSCAPS_SYSTEMMEMORY = 0x800;
constexpr DWORD DDSCAPS_VIDEOMEMORY = 0x4000;
// Colour keys, locks, blits, palettes, vertical blank
constexpr DWORD DDCKEY_SRCBLT = 0x8;
constexpr DWORD DDLOCK_WAIT = 0x1;
constexpr DWORD DDBLT_COLORFILL = 0x400;
constexpr DWORD DDBLT_KEYSRC = 0x8000;
constexpr DWORD DDBLT_WAIT = 0x1000000;
constexpr DWORD DDFLIP_WAIT = 0x1;
constexpr DWORD DDPCAPS_8BIT = 0x4;
constexpr DWORD DDPCAPS_ALLOW256 = 0x40;
constexpr DWORD DDWAITVB_BLOCKBEGIN = 0x1;

struct IDirectDrawPalette {
    // entries[0] goes to colour number start, not to colour 0.
    virtual HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) = 0;
    virtual HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) = 0;
    virtual ULONG Release() = 0;

  protected:
    // Protected and not virtual, so that delete through the interface does not compile: Release is
    // the way to give an object up.
    ~IDirectDrawPalette() = default;
};
using LPDIRECTDRAWPALETTE = IDirectDrawPalette *;

struct IDirectDrawSurface {
    virtual HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface **attached) = 0;
    // With flags 0 the answer may be DDERR_WASSTILLDRAWING, on which request_flip asks again.
    virtual HRESULT Flip(IDirectDrawSurface *target_override, DWORD flags) = 0;
    virtual HRESULT Restore() = 0;
    virtual HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) = 0;
    virtual HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) = 0;
    // Fills desc with lpSurface and lPitch, which are good only until Unlock.
    virtual HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) = 0;
    virtual HRESULT Unlock(LPVOID surface_data) = 0;
    // A null rectangle means the whole surface; right and bottom lie outside, so 0,0,10,10 covers
    // 100 pixels.
    virtual HRESULT Blt(LPRECT dest_rect, IDirectDrawSurface *source, LPRECT source_rect, DWORD flags,
                        LPDDBLTFX fx) = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IDirectDrawSurface() = default;
};
using LPDIRECTDRAWSURFACE = IDirectDrawSurface *;

struct IDirectDraw {
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD flags) = 0;
    virtual HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) = 0;
    virtual HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE *surface, IUnknown *outer) = 0;
    virtual HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE *palette,
                                  IUnknown *outer) = 0;
    virtual HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) = 0;
    virtual ULONG Release() = 0;

  protected:
    ~IDirectDraw() = default;
};
using LPDIRECTDRAW = IDirectDraw *;

// On success the caller holds a reference to the new object and gives it back with Release.
HRESULT DirectDrawCreate(GUID *driver, LPDIRECTDRAW *ddraw, IUnknown *outer);
