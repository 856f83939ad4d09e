// The full-screen 8-bit display mode with one back buffer (or, where it cannot be had, the two pages
// the library presents itself), its 3-3-2 start palette and the screen record, and page flipping.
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
    screen_pages_release();
    if (ddraw_palette != nullptr) {
        ddraw_palette->Release();
        ddraw_palette = nullptr;
    }
    if (screen != nullptr) {
        bitmap_record_free(screen);
        screen = nullptr;
    }
}

// What became of the exclusive mode's flipping chain.
enum class ChainOutcome { made, refused, failed };

// The cooperative level and the display mode may be refused (a display without the mode, a desktop
// that cannot change its own): a presented screen can stand in. A later step fails the mode set.
ChainOutcome make_flipping_chain(int32_t width, int32_t height) {
    if (ddraw->SetCooperativeLevel(app_window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN) != 0)
        return ChainOutcome::refused;
    if (ddraw->SetDisplayMode(static_cast<DWORD>(width), static_cast<DWORD>(height), 8) != 0)
        return ChainOutcome::refused;

    // Only these four fields are filled in; with these flags the platform reads no other.
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
    if (ddraw->CreateSurface(&desc, &primary_surface, nullptr) != 0) return ChainOutcome::failed;

    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    if (primary_surface->GetAttachedSurface(&caps, &back_surface) != 0) return ChainOutcome::failed;
    return ChainOutcome::made;
}

// The screen's two pages: the exclusive mode's flipping chain, or where the setting asks for it or the
// exclusive mode is refused in "auto", the two pages that the library presents itself.
bool make_screen_pages(int32_t width, int32_t height) {
    platform::presentation_remember_window(presenter, app_window);
    const bool exclusive = platform::tries_exclusive(presenter.setting);
    if (exclusive) {
        const ChainOutcome outcome = make_flipping_chain(width, height);
        if (outcome != ChainOutcome::refused) return outcome == ChainOutcome::made;
        if (!platform::falls_back_to_presenting(presenter.setting)) return false;
    }
    return platform::presentation_open(presenter, ddraw, width, height, &primary_surface, &back_surface) ==
           DD_OK;
}

} // namespace

void screen_pages_release() {
    // The presented pages are two surfaces; the flipping chain's back buffer goes with its primary.
    if (presenter.active && back_surface != nullptr) back_surface->Release();
    if (primary_surface != nullptr) primary_surface->Release();
    primary_surface = nullptr;
    back_surface = nullptr;
    platform::presentation_stop(presenter);
}

int32_t _do_set_gfx_mode(int32_t driver, int32_t width, int32_t height) {
    if (driver != 1 || ddraw == nullptr) return -1;
    release_earlier_mode();
    if (!make_screen_pages(width, height)) return -1;

    fill_colour_cube();
    // All 256 entries, 0 and 255 included, belong to the library.
    if (ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, hw_palette, &ddraw_palette, nullptr) != 0)
        return -1;

    GfxBitmap *record = bitmap_record_create(width, height, back_surface);
    if (record == nullptr) return -1;
    record->front_surface = primary_surface;
    screen = record;

    // The first visible frame is all colour 0, flipped before the palette is attached (a presented
    // screen takes the palette's colours from then on).
    clear(screen);
    flip(screen);
    if (presenter.active)
        platform::presentation_palette_changed(presenter, hw_palette, 0, 255);
    else
        primary_surface->SetPalette(ddraw_palette);
    // Frames count from here; a replay refuses a mode its recording was not made in.
    return replay_mode_set(width, height) ? 0 : -1;
}

int32_t flip(GfxBitmap *bitmap) {
    // After the shutdown the screen record is still there, without its surfaces.
    if (bitmap == nullptr || bitmap->front_surface == nullptr || ddraw == nullptr) return 0;
    ++replay_session.frame;
    // A presented screen exchanges its pages' pictures and shows the visible one; it is never lost.
    if (presenter.active) {
        platform::presentation_flip(presenter, frame_pacer, ddraw);
        return 1;
    }
    // Requested again at once while the platform is still drawing.
    HRESULT status = platform::flip(frame_pacer, bitmap->front_surface);
    // A restore gives the surfaces their memory back, not their picture; the frame is not shown.
    if (status == DDERR_SURFACELOST) bitmap->front_surface->Restore();
    return 1;
}
