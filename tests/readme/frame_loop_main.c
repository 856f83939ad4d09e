/* Runs the README's frame loop as printed (its run(), taken from the README by the build) on the
 * headless display over a striped title picture. At each of the loop's frames the display must show
 * what it showed at the one before: a loop that flips pages it did not draw alternates the picture with
 * the earlier frame, and the whole picture changes at every flip. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "winbriv.h"
#include "winbriv_standin.h"

int run(void *instance, void *window);

enum { kWidth = 320, kHeight = 200, kLoopFrames = 12 };

static unsigned char previous[kWidth * kHeight];
static int frames_seen;
static int flickering_frames;

/* The README's loop calls this once a frame: it compares what the display shows with the frame before
 * and keeps the loop going for kLoopFrames frames. */
int pump_events(void) {
    standin_frame frame;
    int i, changed = 0;
    standin_visible_frame(&frame);
    if (frame.width != kWidth || frame.height != kHeight) {
        fprintf(stderr, "frame %d is %d x %d\n", frames_seen, frame.width, frame.height);
        exit(1);
    }
    for (i = 0; i < kWidth * kHeight; ++i) changed += frame.pixels[i] != previous[i];
    if (frames_seen > 0 && changed > kWidth * kHeight / 2) {
        fprintf(stderr, "frame %d: %d of %d pixels differ from the frame before\n", frames_seen, changed,
                kWidth * kHeight);
        ++flickering_frames;
    }
    memcpy(previous, frame.pixels, sizeof previous);
    return ++frames_seen <= kLoopFrames;
}

/* title.pcx, as the loop loads it: vertical stripes of colours 1 to 32, none of them black. */
static int write_title(void) {
    Palette palette;
    GfxBitmap *title;
    int i, status = -1;
    if (brivola_init(NULL, standin_headless_window()) == 0 && _do_set_gfx_mode(1, kWidth, kHeight) == 0 &&
        (title = create_bitmap(kWidth, kHeight)) != NULL) {
        for (i = 0; i < 256; ++i) {
            palette[i].r = (unsigned char)(i % 64);
            palette[i].g = (unsigned char)(63 - i % 64);
            palette[i].b = 32;
        }
        for (i = 0; i < kWidth / 10; ++i) rectfill(title, i * 10, 0, i * 10 + 10, kHeight, 1 + i);
        status = save_pcx("title.pcx", title, palette);
        destroy_bitmap(title);
    }
    brivola_exit();
    return status;
}

int main(void) {
    if (write_title() != 0) {
        fprintf(stderr, "cannot write title.pcx\n");
        return 1;
    }
    if (run(NULL, standin_headless_window()) != 0) {
        fprintf(stderr, "the README's run() failed\n");
        return 1;
    }
    if (frames_seen <= kLoopFrames || flickering_frames > 0) {
        fprintf(stderr, "%d frames seen, %d of them changed as a whole\n", frames_seen, flickering_frames);
        return 1;
    }
    printf("%d frames of the README's loop, each showing the frame before it\n", frames_seen);
    return 0;
}
