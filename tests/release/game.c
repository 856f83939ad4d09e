/* A small game as a user builds it against an unpacked release archive: a window of its own on Windows,
 * the stand-in's headless display on Linux and the web. It bounces a sprite over a backdrop for a few
 * frames, fades in and out, saves the backdrop as a PCX and loads it back, polls the keyboard, and ends
 * with 0, or the number of the step that failed. */
#include <stdio.h>
#include <string.h>

#include "winbriv.h"
#include "winbriv_keys.h"

#if defined(_WIN32)
#include <windows.h>

static void *open_window(void **instance) {
    WNDCLASSA window_class;
    HWND window;
    memset(&window_class, 0, sizeof window_class);
    window_class.lpfnWndProc = DefWindowProcA;
    window_class.hInstance = GetModuleHandleA(NULL);
    window_class.lpszClassName = "WinbrivReleaseGame";
    RegisterClassA(&window_class);
    window = CreateWindowExA(WS_EX_TOPMOST, "WinbrivReleaseGame", "game", WS_POPUP | WS_VISIBLE, 0, 0, 320,
                             200, NULL, NULL, window_class.hInstance, NULL);
    if (window != NULL) SetForegroundWindow(window);
    *instance = window_class.hInstance;
    return window;
}

static void pump_events(void) {
    MSG message;
    while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}
#else
#include "winbriv_standin.h"

static void *open_window(void **instance) {
    *instance = NULL;
    return standin_headless_window();
}

static void pump_events(void) {}
#endif

static int play(GfxBitmap *screen) {
    Palette palette, loaded_palette;
    GfxBitmap *backdrop, *sprite, *loaded;
    int i, x, y, same = 1;
    for (i = 0; i < 256; ++i) {
        palette[i].r = (unsigned char)(i & 63);
        palette[i].g = (unsigned char)((i >> 2) & 63);
        palette[i].b = (unsigned char)(63 - (i & 63));
        palette[i].filler = 0;
    }
    memset(loaded_palette, 0, sizeof loaded_palette); /* load_pcx leaves the filler bytes alone */
    backdrop = create_bitmap(320, 200);
    sprite = create_bitmap(16, 16);
    if (backdrop == NULL || sprite == NULL) return 10;
    for (y = 0; y < 200; y += 20) rectfill(backdrop, 0, y, 320, y + 20, 16 + y / 20);
    clear(sprite);
    if (rectfill(sprite, 4, 4, 12, 12, 200) != 0) return 11;
    for (i = 0; i < 30; ++i) {
        pump_events();
        blit(backdrop, screen, 0, 0, 0, 0, 320, 200);
        draw_sprite(screen, sprite, 10 * i, 5 * i);
        if (flip(screen) != 1) return 12;
        if (i == 0 && fade_in(palette, 32) != 0) return 13;
    }
    if (save_pcx("game.pcx", backdrop, palette) != 0) return 14;
    loaded = load_pcx("game.pcx", loaded_palette);
    if (loaded == NULL || loaded->width != 320 || loaded->height != 200) return 15;
    if (bitmap_lock(loaded) == NULL || bitmap_lock(backdrop) == NULL) return 16;
    for (y = 0; y < 200; ++y)
        for (x = 0; x < 320; ++x) same = same && getpixel(loaded, x, y) == getpixel(backdrop, x, y);
    bitmap_unlock(loaded);
    bitmap_unlock(backdrop);
    if (!same || memcmp(loaded_palette, palette, sizeof palette) != 0) return 17;
    if (delete_file("game.pcx") != 0) return 18;
    if (fade_out(32) != 0) return 19;
    destroy_bitmap(loaded);
    destroy_bitmap(sprite);
    destroy_bitmap(backdrop);
    return 0;
}

int main(void) {
    void *instance;
    void *window = open_window(&instance);
    const unsigned char *key = export_key();
    GfxBitmap *screen;
    int status;
    if (window == NULL) return 1;
    if (brivola_init(instance, window) != 0) return 2;
    if (_do_set_gfx_mode(1, 320, 200) != 0) return 3;
    screen = export_screen();
    if (screen == NULL || screen->width != 320 || screen->height != 200) return 4;
    if (_do_install_keyboard() != 0) return 5;
    pump_events();
    poll_keyboard();
    if (key[KEY_ESC] & 0x80) return 6; /* nobody pressed Escape */
    status = play(screen);
    brivola_exit();
    printf("%s %s: %s\n", "winbriv", WINBRIV_VERSION_STRING,
           status == 0 ? "the game ran" : "the game failed");
    return status;
}
