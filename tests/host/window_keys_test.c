/* A C host with a real SDL window on an X server (run under Xvfb by run_in_xvfb.sh): the keyboard is
 * installed right after the window is shown and given the focus, before the host pumped any event,
 * and keys pressed through the X server (xdotool) arrive at the first poll, each at its number in
 * winbriv_keys.h. Then the window loses the focus, the keyboard with it, and the documented recovery
 * (remove_keyboard and _do_install_keyboard once the window is back) brings it back. Exits 0 when all
 * checks pass, 77 (skipped) without an X server. */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

#include "check.h"

/* A key as the X server knows it (an X keysym name, for xdotool) and as the key array numbers it. */
struct Key {
    const char *keysym;
    int number;
};

static const struct Key kKeys[] = {
    {"Escape", KEY_ESC},    {"a", KEY_A},
    {"1", KEY_1},           {"Up", KEY_UP},
    {"Return", KEY_ENTER},  {"space", KEY_SPACE},
    {"F1", KEY_F1},         {"Shift_L", KEY_LSHIFT},
    {"KP_8", KEY_KP_8},     {"Control_R", KEY_RCTRL},
    {"Delete", KEY_DELETE}, {"slash", KEY_SLASH},
};
#define KEY_COUNT (sizeof kKeys / sizeof kKeys[0])

/* Presses or lets go of a key through the X server, as a user would. */
static int xdotool(const char *action, const char *keysym) {
    char command[128];
    sprintf(command, "xdotool %s %s", action, keysym);
    return system(command) == 0;
}

/* The keys of the table that the key array has down, as a bit set. */
static unsigned long keys_down(const unsigned char *key) {
    unsigned long down = 0;
    size_t i;
    for (i = 0; i < KEY_COUNT; ++i)
        if (key[kKeys[i].number] & 0x80) down |= 1ul << i;
    return down;
}

int main(void) {
    SDL_Window *window, *other;
    const unsigned char *key;
    size_t i;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "no SDL video: %s\n", SDL_GetError());
        return 77;
    }
    window = SDL_CreateWindow("keys", 0, 0, 320, 200, SDL_WINDOW_SHOWN);
    other = SDL_CreateWindow("other", 400, 0, 100, 100, SDL_WINDOW_SHOWN);
    if (window == NULL || other == NULL) {
        fprintf(stderr, "no SDL window: %s\n", SDL_GetError());
        return 77;
    }
    /* What a window manager does for a window just shown: it gets the focus. No event is pumped. */
    SDL_SetWindowInputFocus(window);

    CHECK(brivola_init(NULL, window) == 0);
    CHECK(_do_set_gfx_mode(1, 320, 200) == 0);
    CHECK(_do_install_keyboard() == 0);
    key = export_key();

    /* Each key on the first poll after it went down, alone, and gone at the poll after it came up. */
    for (i = 0; i < KEY_COUNT; ++i) {
        int32_t status;
        CHECK(xdotool("keydown", kKeys[i].keysym));
        status = poll_keyboard();
        if (status != STANDIN_OK) fprintf(stderr, "poll: %s\n", standin_status_name(status));
        CHECK(status == STANDIN_OK);
        if (keys_down(key) != 1ul << i)
            fprintf(stderr, "%s: keys down %lx\n", kKeys[i].keysym, keys_down(key));
        CHECK(keys_down(key) == 1ul << i);
        CHECK(xdotool("keyup", kKeys[i].keysym));
        CHECK(poll_keyboard() == STANDIN_OK && keys_down(key) == 0);
    }

    clear_to_color(export_screen(), 200);
    flip(export_screen());
    CHECK(standin_write_png("window.png") == 0);

    /* Another window takes the focus: the keyboard is lost, and cannot be had back while in the
     * background; once the window is in front again, a new install takes it. */
    SDL_SetWindowInputFocus(other);
    SDL_Delay(50);
    CHECK(poll_keyboard() == STANDIN_DIERR_INPUTLOST);
    CHECK(poll_keyboard() == STANDIN_DIERR_NOTACQUIRED);
    remove_keyboard();
    CHECK(_do_install_keyboard() == -1);
    remove_keyboard();
    SDL_SetWindowInputFocus(window);
    SDL_Delay(50);
    CHECK(_do_install_keyboard() == 0);
    CHECK(xdotool("keydown", "Escape"));
    CHECK(poll_keyboard() == STANDIN_OK && (key[KEY_ESC] & 0x80));
    CHECK(xdotool("keyup", "Escape"));

    brivola_exit();
    SDL_DestroyWindow(other);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return check_result();
}
