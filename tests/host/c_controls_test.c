/* A C host of the stand-in's controls, built as C89: the headless display captured as PNG and GIF, keys
 * set by number name, the foreground taken away and given back, status codes by name, the call log,
 * injected answers and C runtime failures. Prints each failed check; exits 1 when any failed. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

#include "check.h"

/* Whether the file starts with these bytes. */
static int starts_with(const char *path, const char *magic, size_t n) {
    char head[8];
    FILE *file = fopen(path, "rb");
    size_t got;
    if (file == NULL) return 0;
    got = fread(head, 1, n, file);
    fclose(file);
    return got == n && memcmp(head, magic, n) == 0;
}

static void status_names(void) {
    CHECK(strcmp(standin_status_name(STANDIN_DD_OK), "DD_OK") == 0);
    CHECK(strcmp(standin_status_name(STANDIN_DDERR_SURFACELOST), "DDERR_SURFACELOST") == 0);
    CHECK(strcmp(standin_status_name(STANDIN_DIERR_INPUTLOST), "DIERR_INPUTLOST") == 0);
    CHECK(strcmp(standin_status_name(STANDIN_DI_NOEFFECT), "DI_NOEFFECT") == 0);
    /* One value, two names: the first one. */
    CHECK(strcmp(standin_status_name(STANDIN_DIERR_INVALIDPARAM), "DDERR_INVALIDPARAMS") == 0);
    CHECK(strcmp(standin_status_name((int32_t)0x88760001u), "0x88760001") == 0);
}

static void display_capture(GfxBitmap *screen) {
    standin_frame frame;
    uint64_t before;
    RgbEntry frame_colours[1] = {{0, 0, 0, 0}};
    int i;

    clear_to_color(screen, 5);
    flip(screen);
    standin_visible_frame(&frame);
    before = standin_vblank_count();
    CHECK(frame.width == 64 && frame.height == 40);
    CHECK(frame.pixels != NULL && frame.pixels[0] == 5 && frame.pixels[64 * 40 - 1] == 5);
    CHECK(frame.palette != NULL && frame.palette[255].red == 255 && frame.palette[0].red == 0);
    CHECK(frame.vblank == standin_vblank_count());
    CHECK(set_pallete_range(frame_colours, 0, 0, 1) == STANDIN_OK && standin_vblank_count() == before + 1);
    CHECK(standin_write_png("c_controls.png") == 0);
    CHECK(starts_with("c_controls.png", "\x89PNG", 4));
    CHECK(standin_write_png("no-such-folder/c_controls.png") == -1);

    standin_set_capture(1);
    for (i = 1; i <= 3; ++i) {
        clear_to_color(screen, i);
        flip(screen);
    }
    standin_set_capture(0);
    flip(screen);
    CHECK(standin_captured_frame_count() == 3);
    CHECK(standin_captured_frame(2, &frame) == 0 && frame.pixels[100] == 3);
    CHECK(standin_write_frame_png(&frame, "c_controls_frame.png") == 0);
    CHECK(standin_captured_frame(3, &frame) == -1 && standin_captured_frame(-1, &frame) == -1);
    CHECK(standin_write_gif("c_controls.gif") == 0);
    CHECK(starts_with("c_controls.gif", "GIF89a", 6));
    standin_clear_captured_frames();
    CHECK(standin_captured_frame_count() == 0);
    CHECK(standin_write_gif("c_controls_empty.gif") == -1);
}

static void keys_and_foreground(GfxBitmap *screen) {
    const unsigned char *key = export_key();
    CHECK(_do_install_keyboard() == 0);
    standin_set_key(KEY_SPACE, 1);
    standin_set_key(KEY_UP, 1);
    CHECK(poll_keyboard() == STANDIN_OK);
    CHECK((key[KEY_SPACE] & 0x80) && (key[KEY_UP] & 0x80) && !(key[KEY_ESC] & 0x80));
    standin_release_keys();
    CHECK(poll_keyboard() == STANDIN_OK && key[KEY_SPACE] == 0 && key[KEY_UP] == 0);

    /* The window goes to the background: the loss is told once, then the keyboard stays unacquired;
     * back in the foreground, the host installs the keyboard again. The display's flipping chain goes
     * too (it cannot be locked), and the first flip back in the foreground restores it. */
    standin_set_foreground(0);
    CHECK(bitmap_lock(screen) == NULL);
    CHECK(poll_keyboard() == STANDIN_DIERR_INPUTLOST);
    CHECK(poll_keyboard() == STANDIN_DIERR_NOTACQUIRED);
    remove_keyboard();
    CHECK(_do_install_keyboard() == -1);
    remove_keyboard();
    standin_set_foreground(1);
    flip(screen);
    CHECK(bitmap_lock(screen) == screen && bitmap_unlock(screen) == STANDIN_OK);
    CHECK(_do_install_keyboard() == 0);
    standin_set_key(KEY_ESC, 1);
    CHECK(poll_keyboard() == STANDIN_OK && (key[KEY_ESC] & 0x80));

    /* An injected answer reaches the host unchanged. */
    standin_inject("GetDeviceState", 0, 1, STANDIN_DIERR_INPUTLOST);
    CHECK(poll_keyboard() == STANDIN_DIERR_INPUTLOST);
    CHECK(poll_keyboard() == STANDIN_OK);
}

static void call_log(GfxBitmap *screen) {
    standin_call call;
    int n;
    standin_record_calls(1);
    flip(screen);
    standin_record_calls(0);
    n = standin_call_count();
    CHECK(n > 0);
    CHECK(standin_call_at(n - 1, &call) == 0);
    CHECK(strcmp(call.op, "Flip") == 0 && strcmp(call.object, "surface 1") == 0 && call.result == STANDIN_OK);
    CHECK(strcmp(call.args, "target=null flags=0x0") == 0);
    CHECK(standin_call_at(n, &call) == -1 && standin_call_at(-1, &call) == -1);
    standin_clear_calls();
    CHECK(standin_call_count() == 0);
}

static void memory_and_runtime(void) {
    GfxBitmap *bitmap;
    CHECK(standin_live_objects() > 0 && standin_surface_memory_in_use() >= 2 * 64 * 40);
    standin_set_surface_memory_cap(standin_surface_memory_in_use() + 10);
    CHECK(create_bitmap(10, 10) == NULL);
    standin_set_surface_memory_cap(0);
    bitmap = create_bitmap(10, 10);
    CHECK(bitmap != NULL);
    destroy_bitmap(bitmap);

    standin_crt_reset();
    standin_crt_inject_failure(STANDIN_CRT_OPEN, 0, 1, EACCES);
    /* A file that is there but cannot be opened: errno -1. */
    CHECK(pack_fopen("c_controls.png", "r") == NULL && errno == -1);
    CHECK(standin_crt_call_count(STANDIN_CRT_OPEN) == 1);
    standin_crt_reset();
}

int main(void) {
    GfxBitmap *screen;
    const int small_mode[] = {64, 40};
    standin_reset();
    status_names();
    standin_set_display_modes(small_mode, 1);
    if (brivola_init(NULL, standin_headless_window()) != 0 || _do_set_gfx_mode(1, 64, 40) != 0 ||
        export_screen() == NULL) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    screen = export_screen();
    display_capture(screen);
    keys_and_foreground(screen);
    call_log(screen);
    memory_and_runtime();
    brivola_exit();
    CHECK(standin_live_objects() == 0);
    return check_result();
}
