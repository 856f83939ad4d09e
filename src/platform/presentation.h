// Presenting the screen without the exclusive mode: where 320 x 200 x 8 cannot be had (or the player
// asks), the Windows build keeps the same 8-bit screen in two system-memory pages and draws the visible
// one through the palette, scaled, into the host's window. The decision (settings, fallback, placement,
// Alt+Enter, which palette changes show) is the same in both builds so that it can be tested natively;
// the presenter itself is Windows-only, and the stand-in, a display of its own, never needs it.
#pragma once

#include "ddraw.h"
#include "frame_pacing.h"

#include <cstdint>

namespace platform {

// WINBRIV_DISPLAY, read once at brivola_init: "exclusive" the display mode or nothing, "fullscreen"
// the host's window over its monitor, "window" a framed window; anything else (or nothing) is "auto",
// the exclusive mode first and full screen when it is refused.
enum class DisplaySetting : uint8_t { automatic, exclusive, fullscreen, window };
// WINBRIV_SCALE: "integer" (the default, and anything unknown) whole multiples with black around,
// "fit" the largest picture with the mode's proportions, "aspect43" the picture 4:3, as a 320 x 200
// screen was on the monitors of its day, whole multiples across.
enum class ScaleSetting : uint8_t { integer, fit, aspect43 };
// How the library shows the screen itself: a borderless window over the monitor or a framed one.
enum class PresentedWindow : uint8_t { fullscreen, framed };

DisplaySetting display_setting_named(const char *value);
ScaleSetting scale_setting_named(const char *value);

// The mode set asks for the exclusive mode first unless the player asked for a window or full screen.
bool tries_exclusive(DisplaySetting setting);
// Whether a refused cooperative level or display mode is met by presenting the screen instead.
bool falls_back_to_presenting(DisplaySetting setting);
PresentedWindow presented_window(DisplaySetting setting);

struct PresentRect {
    int32_t x, y, width, height;
};
// Where the mode's picture goes in a client area of the given size, centred, the rest black; empty
// for an empty client area (a minimised window).
PresentRect destination_rect(ScaleSetting scale, int32_t mode_width, int32_t mode_height,
                             int32_t client_width, int32_t client_height);
// The client size of a framed window: the picture at the largest whole multiple that fits the room (the
// work area less the frame), at least once the mode's size.
PresentRect window_client_size(ScaleSetting scale, int32_t mode_width, int32_t mode_height,
                               int32_t room_width, int32_t room_height);

// Alt+Enter in the key array: true once for each press of Enter while an Alt key is down.
struct AltEnterState {
    bool down; // the last poll saw Alt and Enter down together
};
bool alt_enter_pressed(AltEnterState &state, const unsigned char key[256]);

// The palette as last shown, one 0x00RRGGBB word an entry. Takes entries from..to of a changed palette;
// true when one of them differs from what was shown, so that the visible page must be drawn again.
bool palette_update(uint32_t colours[256], const PALETTEENTRY *entries, int32_t from, int32_t to);

// The presenter: the settings, and while the library presents the screen, its pages and window.
struct Presenter {
    DisplaySetting setting;              // brivola_init reads it from WINBRIV_DISPLAY
    ScaleSetting scale;                  // brivola_init reads it from WINBRIV_SCALE
    bool active;                         // the screen is presented by the library, not the exclusive mode
    PresentedWindow shown_as;            // full screen or framed, switched by Alt+Enter
    HWND window;                         // the host's window, drawn into; not owned
    int32_t width, height;               // the mode's size
    IDirectDrawSurface *front;           // the visible page; owned by the display mode
    IDirectDrawSurface *back;            // the page drawn into; owned by the display mode
    uint32_t colours[256];               // the palette as last shown
    AltEnterState alt_enter;             // Alt+Enter as the last poll saw it
    bool window_saved;                   // the host window's look below was kept, to be put back
    long saved_style, saved_ex_style;    // the host window's styles before the mode set
    int32_t saved_rect[4];               // and its place on the desktop: left, top, right, bottom
    int32_t client_width, client_height; // client size at the last presentation (borders drawn for it)
    void *canvas_dc;                     // Windows: the memory device context of the 32-bit picture
    void *canvas_bitmap;                 // Windows: the DIB section of the 32-bit picture
    uint32_t *canvas_bits;               // its pixels, canvas_width x canvas_height, top row first
    int32_t canvas_width, canvas_height;
};

// Reads the settings for a new session (brivola_init).
void presentation_start(Presenter &presenter);
// Ends a presentation and puts the host's window back as it was (brivola_exit, and a new mode set).
void presentation_stop(Presenter &presenter);
// Keeps the host window's look before the mode set may change it.
void presentation_remember_window(Presenter &presenter, HWND window);
// Takes the normal cooperative level (giving up an exclusive one that came without its display mode),
// makes the two 8-bit pages of the presented screen, shows the window as the setting says and starts
// presenting; the platform's status (the stand-in has no such mode: DDERR_UNSUPPORTED, nothing called).
HRESULT presentation_open(Presenter &presenter, IDirectDraw *ddraw, int32_t width, int32_t height,
                          IDirectDrawSurface **front, IDirectDrawSurface **back);
// The description of a memory bitmap's surface: the presented screen's pixel format is asked for where
// the desktop's is not the screen's.
void presentation_describe_bitmap(const Presenter &presenter, DDSURFACEDESC &desc);
// flip while presenting: the blank is waited for (paced), the pages exchange their pictures and the
// visible one is shown.
HRESULT presentation_flip(Presenter &presenter, FramePacer &pacer, IDirectDraw *ddraw);
// A palette change (entries from..to of the platform palette's shadow): shows the visible page again when
// a shown colour changed.
void presentation_palette_changed(Presenter &presenter, const PALETTEENTRY *entries, int32_t from,
                                  int32_t to);
// A key array just read: Alt+Enter switches between the framed window and full screen.
void presentation_keys(Presenter &presenter, const unsigned char key[256]);

} // namespace platform
