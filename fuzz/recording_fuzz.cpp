// Property: replaying any bytes as a recording ends without a crash or a hang: brivola_init either
// refuses the file (with its message) or starts, and then every poll gives the recorded polls of the
// file's whole blocks and, once they are used up, the keyboard's. (A refusal prints its one line.)
#include "fuzz_input.h"

#include "winbriv.h"
#include "winbriv_standin.h"

#include <cstdlib>

namespace {
// More than the largest whole recording a small input can hold runs past the end, into the keyboard.
constexpr int kPolls = 200;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile input(data, size);
    setenv("WINBRIV_REPLAY", input.name(), 1);
    if (brivola_init(nullptr, standin_headless_window()) == 0 && _do_set_gfx_mode(1, 320, 200) == 0) {
        _do_install_keyboard();
        GfxBitmap *screen = export_screen();
        for (int i = 0; i < kPolls; ++i) {
            poll_keyboard();
            flip(screen);
        }
    }
    brivola_exit();
    unsetenv("WINBRIV_REPLAY");
    return 0;
}
