// The display backends' contract: what the stand-in's DirectDraw and DirectInput need of the screen
// and the keyboard behind them. Every operation has a do-nothing default; the headless backend is the
// reference, the SDL2 window backend (native) or the canvas backend (web) the other. The window handle
// chooses the backend.
#pragma once

#include "standin/ddraw.h"
#include "winbriv_standin.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace standin {

// A frame to show, borrowed for the call: colour numbers row after row, and the displayed colours.
struct FrameView {
    const uint8_t *pixels = nullptr;
    ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;
    const PALETTEENTRY *palette = nullptr; // 256 entries, or null for all black
};

class Backend {
  public:
    virtual ~Backend() = default;
    // Whether the window's display can be had (the web page's canvas and its context); a window whose
    // display cannot be had is refused when a program names it for its display or keyboard.
    virtual bool ready() { return true; }
    // A display mode is set, or ends.
    virtual void set_mode(int /*width*/, int /*height*/) {}
    virtual void end_mode() {}
    // Shows a frame: a flip, or a change of the displayed colours.
    virtual void present(const FrameView & /*frame*/) {}
    // Before a flip: a display with a refresh holds it until the next vertical blank, as a flipping
    // chain does, so a host that flips as fast as it can runs at the display's rate.
    virtual void wait_for_flip() {}
    // Waits for the next vertical blank; the number of vertical blanks since the last wait (at least 1).
    virtual uint64_t wait_vertical_blank() { return 1; }
    // A flip refused because the chain is lost, which returns at once: a game goes on flipping until its
    // window is back, and a display that runs only while the program waits must get its turn here.
    virtual void refused_flip() {}
    // The keyboard: 256 bytes, 0x80 for a key down, in DirectInput key numbers.
    virtual void read_keys(uint8_t * /*state*/) {}
    // Whether the window is in the foreground with the keyboard.
    virtual bool has_focus() { return true; }
    // From now on `lost` is called whenever the window leaves the foreground (loses the focus or is
    // minimised), as the host's event loop takes in the news; a display without a window never does.
    virtual void watch_focus(std::function<void()> /*lost*/) {}
};

std::unique_ptr<Backend> make_headless_backend();
#ifdef __EMSCRIPTEN__
// `window` is a handle of standin_canvas_window; any other handle gives a backend that is not ready.
std::unique_ptr<Backend> make_canvas_backend(HWND window);
#else
// `window` is the host's SDL_Window.
std::unique_ptr<Backend> make_sdl_window_backend(void *window);
#endif

// Says once a process, on standard error, that a null window was refused for the display mode or the
// foreground keyboard, and which handle to pass: the refusal is the platform's, and silent there.
void tell_of_null_window();

// The one place where the window handle picks the backend: the headless token (or no window, for the
// levels that need none) is the headless display, any other handle the host's SDL2 window, or in the
// web build the page's canvas.
inline std::unique_ptr<Backend> make_backend(HWND window) {
    if (window == nullptr || window == standin_headless_window()) return make_headless_backend();
#ifdef __EMSCRIPTEN__
    return make_canvas_backend(window);
#else
    return make_sdl_window_backend(window);
#endif
}

} // namespace standin
