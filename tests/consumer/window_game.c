/* A small game written from the README and the installed headers alone: an SDL window, the keyboard
 * from the first frame, frames shown until Escape, and a PNG of the display taken through the C
 * controls. Prints what it saw; exits 0 when all of it happened. Usage: window_game PNG */
#include <SDL.h>
#include <stdio.h>

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

int main(int argc, char **argv) {
    SDL_Window *window;
    GfxBitmap *screen;
    const unsigned char *key;
    int frame, status, first_poll = -1, escape = 0, captured = -1;
    (void)argc;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return 2;
    window = SDL_CreateWindow("window game", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 400, 0);
    if (window == NULL || brivola_init(NULL, window) != 0 || _do_set_gfx_mode(1, 320, 200) != 0) return 2;
    if (_do_install_keyboard() != 0) {
        puts("the keyboard cannot be installed in a new window");
        return 1;
    }
    screen = export_screen();
    key = export_key();
    /* Ten seconds at the window's 60 Hz at most. */
    for (frame = 0; frame < 600 && !escape; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) frame = 600;
        status = poll_keyboard();
        if (frame == 0) first_poll = status;
        if (status != 0) {
            remove_keyboard();
            _do_install_keyboard();
        } else if (key[KEY_ESC] & 0x80) {
            escape = 1;
        }
        clear_to_color(screen, 1);
        rectfill(screen, frame % 300, 90, frame % 300 + 19, 109, 255);
        flip(screen);
        if (frame == 5) {
            captured = standin_write_png(argv[1]);
            printf("captured: %s\n", argv[1]);
            fflush(stdout);
        }
    }
    printf("first poll: %s; frames shown: %d; Escape: %s; capture: %s\n", standin_status_name(first_poll),
           frame, escape ? "seen" : "not seen", captured == 0 ? "written" : "failed");
    brivola_exit();
    SDL_DestroyWindow(window);
    SDL_Quit();
    return first_poll == 0 && escape && captured == 0 ? 0 : 1;
}
