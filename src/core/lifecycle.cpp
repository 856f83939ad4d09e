// Starting the library and shutting it down, and the two accessors of the state a host reads.
#include "globals.h"

#include "gfx/gfx.h"

int32_t brivola_init(void *instance, void *window) {
    // The record of an earlier session's screen, which shutdown kept for export_screen, goes now.
    if (screen != nullptr) bitmap_record_free(screen);
    screen = nullptr;
    app_instance = static_cast<HINSTANCE>(instance);
    app_window = static_cast<HWND>(window);
    // The primary display driver; the display mode and DirectInput come later, with their set-up calls.
    if (DirectDrawCreate(nullptr, &ddraw, nullptr) != 0) return -1;
    platform::pacing_start(frame_pacer, ddraw);
    platform::presentation_start(presenter);
    for (RgbEntry &entry : black_palette) entry = RgbEntry{0, 0, 0, 0};
    // WINBRIV_RECORD and WINBRIV_REPLAY: a file named there that cannot be used fails the start.
    return replay_start();
}

void brivola_exit(void) {
    if (ddraw != nullptr) {
        // A mode set that failed after making the primary surface left no screen record to show.
        if (primary_surface != nullptr && screen != nullptr) {
            clear(screen);
            flip(screen);
            // export_screen still gives the record, which every call refuses from now on.
            screen->surface = nullptr;
            screen->front_surface = nullptr;
            screen->pixel_base = nullptr;
        }
        // The back buffer goes with the flipping chain; a presented screen's window is put back.
        screen_pages_release();
        bitmaps_release_surfaces();
        if (ddraw_palette != nullptr) {
            ddraw_palette->Release();
            ddraw_palette = nullptr;
        }
        platform::pacing_stop(frame_pacer);
        // Ends the exclusive mode and gives the desktop its display mode back.
        ddraw->Release();
        ddraw = nullptr;
    }
    remove_keyboard();
    replay_stop();
    if (dinput != nullptr) {
        dinput->Release();
        dinput = nullptr;
    }
}

GfxBitmap *export_screen(void) {
    return screen;
}

unsigned char *export_key(void) {
    return key;
}
