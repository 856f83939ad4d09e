// The full-screen 8-bit display mode with one back buffer, its 3-3-2 start palette and the screen
// record, and page flipping.
#include "gfx.h"

#include <cstring>

namespace {

// The start palette: a colour cube with 3 bits of red, 3 of green and 2 of blue in the colour number.
void fill_colour_cube() {
    for (int i = 0; i < 256; ++i) {
        hw_palette[i].peRed = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
        hw_palette[i].peGreen = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
        hw_palette[i].peBlue = static_cast<BYTE>((i & 3) * 85);
        hw_palette[i].peFlags = 0;
    }
}

// A second mode set replaces the first: its surfaces, palette and screen record go first, so that
// nothing of the earlier mode is left behind.
void release_earlier_mode() {
    if (primary_surface != nullptr) {
        primary_surface->Release();
        primary_surface = nullptr;
        back_surface = nullptr;
    }
    if (ddraw_palette != nullptr) {
        ddraw_palette->Release();
        ddraw_palette = nullptr;
    }
    if (screen != nullptr) {
        bitmap_record_free(screen);
        screen = nullptr;
    }
}

} // namespace

int32_t _do_set_gfx_mode(int32_t driver, int32_t width, int32_t height) {
    if (driver != 1 || ddraw == nullptr) return -1;
    release_earlier_mode();
    if (ddraw->SetCooperativeLevel(app_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != 0) return -1;
    if (ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), 8) != 0) return -1;

    // Only these four fields are filled in; with these flags the platform reads no other.
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (ddraw->CreateSurface(&desc, &primary_surface, nullptr) != 0) return -1;

    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    if (primary_surface->GetAttachedSurface(&caps, &back_surface) != 0) return -1;

    fill_colour_cube();
    // All 256 entries, 0 and 255 included, belong to the library.
    if (ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, hw_palette, &ddraw_palette, nullptr) != 0)
        return -1;

    GfxBitmap *record = bitmap_record_create(width, height, back_surface);
    if (record == nullptr) return -1;
    record->front_surface = primary_surface;
    screen = record;

    // The first visible frame is all colour 0, flipped before the palette is attached.
    clear(screen);
    flip(screen);
    primary_surface->SetPalette(ddraw_palette);
    // Frames count from here; a replay refuses a mode its recording was not made in.
    return replay_mode_set(width, height) ? 0 : -1;
}

int32_t flip(GfxBitmap *bitmap) {
    // After the shutdown the screen record is still there, without its surfaces.
    if (bitmap == nullptr || bitmap->front_surface == nullptr || ddraw == nullptr) return 0;
    // Requested again at once while the platform is still drawing.
    HRESULT status = platform::flip(frame_pacer, bitmap->front_surface);
    ++replay_session.frame;
    // A restore gives the surfaces their memory back, not their picture; the frame is not shown.
    if (status == DDERR_SURFACELOST) bitmap->front_surface->Restore();
    return 1;
}
