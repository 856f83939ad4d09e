// The library's start-up for the image commands, in one place: memory bitmaps (and with them load_pcx
// and save_pcx) need the display object of brivola_init and a display mode, here on the stand-in's
// headless display, which shows nothing.
#include "cli.h"

#include "winbriv_standin.h"

#include <cstdio>
#include <cstdlib>

namespace cli {
namespace {

constexpr int kModeWidth = 320;
constexpr int kModeHeight = 200;

void stop_library() {
    brivola_exit();
}

} // namespace

bool start_library() {
    static bool started = false;
    if (started) return true;
    // The command shows no game: a recording or replay meant for one is not for it.
    for (const char *name : {"WINBRIV_RECORD", "WINBRIV_REPLAY"}) unsetenv(name);
    if (brivola_init(nullptr, standin_headless_window()) != 0 ||
        _do_set_gfx_mode(1, kModeWidth, kModeHeight) != 0) {
        std::fprintf(stderr, "winbriv: the library cannot start its display\n");
        return false;
    }
    started = true;
    std::atexit(stop_library);
    return true;
}

} // namespace cli
