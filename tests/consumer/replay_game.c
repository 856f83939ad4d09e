/* A game of the consumer project for the replay test kit: on the headless display it moves a block with
 * the arrow keys for 100 frames. With --script it presses the keys itself, through the stand-in's
 * controls, as a player would (the run that is recorded); without, it plays whatever the keyboard, or a
 * replay, gives it. */
#include <string.h>

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

int main(int argc, char **argv) {
    const int script = argc > 1 && strcmp(argv[1], "--script") == 0;
    const unsigned char *key = export_key();
    GfxBitmap *screen;
    int frame, x = 20, y = 90;
    if (brivola_init(NULL, standin_headless_window()) != 0 || _do_set_gfx_mode(1, 320, 200) != 0) return 1;
    _do_install_keyboard();
    screen = export_screen();
    for (frame = 0; frame < 100; ++frame) {
        if (script) {
            standin_set_key(KEY_RIGHT, frame >= 10 && frame < 60);
            standin_set_key(KEY_DOWN, frame >= 40 && frame < 70);
        }
        if (poll_keyboard() == 0) {
            x += (key[KEY_RIGHT] & 0x80) ? 4 : 0;
            y += (key[KEY_DOWN] & 0x80) ? 1 : 0;
        }
        clear_to_color(screen, 17);
        rectfill(screen, x, y, x + 15, y + 15, 250);
        flip(screen);
    }
    brivola_exit();
    return 0;
}
