// The headless backend, the reference one: no window behind the display.
//   implements: the vertical blank (returns at once: one blank a wait), the keyboard (the keys set
//               through set_key), the foreground (set_foreground, applied by the caller: always focused here)
//   does not:   show anything (frames are seen through visible_frame and the capture)
#include "backend.h"
#include "display_state.h"

#include <algorithm>
#include <cstdio>

namespace standin {
namespace {

class HeadlessBackend final : public Backend {
  public:
    void read_keys(uint8_t *state) override {
        const auto &keys = display_state().keys;
        std::copy(keys.begin(), keys.end(), state);
    }
};

} // namespace

std::unique_ptr<Backend> make_headless_backend() {
    return std::make_unique<HeadlessBackend>();
}

void tell_of_null_window() {
    static bool told = false;
    if (told) return;
    told = true;
#ifdef __EMSCRIPTEN__
    std::fputs("winbriv stand-in: a null window has no display mode or keyboard; pass "
               "standin_canvas_window(\"#canvas\") to brivola_init\n",
               stderr);
#else
    std::fputs("winbriv stand-in: a null window has no display mode or keyboard; pass "
               "standin_headless_window() to brivola_init, or an SDL_Window *\n",
               stderr);
#endif
}

} // namespace standin

// The token is the address of an object of the stand-in's own, so no host window can have it.
struct HWND__ {
    char unused;
};

namespace {
HWND__ headless_window_token;
} // namespace

HWND standin_headless_window(void) {
    return &headless_window_token;
}
