// The Winbriv demo: a small scene drawn the way a game does it. It builds a backdrop and a sprite, saves
// the backdrop as a PCX and loads it back with its palette, fades the scene in, bounces sprites over it
// for a while (the arrow keys steer the first one, Escape or closing the window ends it early), saves a
// screenshot, fades out and shuts down. When the window loses the foreground, the keyboard is lost with
// it; the demo installs it again each frame until the window is back in front.
//
// Its options are in kUsage below (demo --help prints them). In the web build the page's canvas
// shows it, and the --out folder is kept across visits.
#include "host.h"

#include "winbriv.h"
#include "winbriv_keys.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// Colours: 0 black (the sprites' transparent colour), 1..63 a sky ramp, 64..127 a ground ramp,
// 128..191 sprite shades, 255 white.
void make_palette(RgbEntry *palette) {
    for (int i = 0; i < 256; ++i) palette[i] = RgbEntry{0, 0, 0, 0};
    for (int i = 1; i < 64; ++i)
        palette[i] = RgbEntry{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(i / 2), 63, 0};
    for (int i = 0; i < 64; ++i)
        palette[64 + i] =
            RgbEntry{static_cast<unsigned char>(10 + i / 3), static_cast<unsigned char>(20 + i / 2), 8, 0};
    for (int i = 0; i < 64; ++i)
        palette[128 + i] = RgbEntry{63, static_cast<unsigned char>(i), static_cast<unsigned char>(i / 2), 0};
    palette[255] = RgbEntry{63, 63, 63, 0};
}

// Height of the hills at column x: two triangle waves of different lengths, added.
int hill_top(int x) {
    auto wave = [](int x, int length, int height) {
        int t = x % length;
        return (t < length / 2 ? t : length - t) * height / (length / 2);
    };
    return 150 - wave(x + 40, 160, 24) - wave(x, 70, 9);
}

// A sky darkening upwards with a few stars, and green hills, row by row with hline.
GfxBitmap *make_backdrop() {
    GfxBitmap *b = create_bitmap(kWidth, kHeight);
    if (b == nullptr || bitmap_lock(b) == nullptr) return b;
    for (int y = 0; y < kHeight; ++y) {
        hline(b, 0, y, kWidth - 1, 1 + y * 62 / kHeight);
        // The runs of this row that lie below the hill line.
        for (int x = 0; x < kWidth;) {
            if (y < hill_top(x)) {
                ++x;
                continue;
            }
            int start = x;
            while (x < kWidth && y >= hill_top(x)) ++x;
            hline(b, start, y, x - 1, 64 + ((y - hill_top(start)) * 2) % 64);
        }
    }
    unsigned seed = 12345;
    for (int i = 0; i < 70; ++i) {
        seed = seed * 1103515245u + 12345u;
        int x = static_cast<int>(seed >> 16) % kWidth;
        seed = seed * 1103515245u + 12345u;
        int y = static_cast<int>(seed >> 16) % 90;
        if (y < hill_top(x)) putpixel(b, x, y, 255);
    }
    bitmap_unlock(b);
    return b;
}

// A 16 x 16 ball, shaded, with colour 0 around it so that only the ball is drawn.
GfxBitmap *make_ball() {
    GfxBitmap *b = create_bitmap(16, 16);
    if (b == nullptr || bitmap_lock(b) == nullptr) return b;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
            putpixel(b, x, y, d > 225 ? 0 : 128 + (d * 63) / 225);
        }
    bitmap_unlock(b);
    return b;
}

struct Ball {
    int x, y, dx, dy;
};

// The arrow keys held down turn the ball that way, keeping its speed on the other axis; true when they
// changed its course.
bool steer(Ball *ball, const unsigned char *key) {
    const int dx = (key[KEY_RIGHT] & 0x80 ? 3 : 0) - (key[KEY_LEFT] & 0x80 ? 3 : 0);
    const int dy = (key[KEY_DOWN] & 0x80 ? 3 : 0) - (key[KEY_UP] & 0x80 ? 3 : 0);
    const Ball before = *ball;
    if (dx != 0) ball->dx = dx;
    if (dy != 0) ball->dy = dy;
    return ball->dx != before.dx || ball->dy != before.dy;
}

int fail(const char *what) {
    std::fprintf(stderr, "demo: %s\n", what);
    brivola_exit();
    return 1;
}

constexpr const char *kUsage =
    "usage: demo [--frames N] [--out DIR] [--backdrop PCX] [--window]\n"
    "  --frames N      frames of animation (default 240; with --window, until Escape)\n"
    "  --out DIR       where the PCX files and pictures go (default: the current directory)\n"
    "  --backdrop PCX  load the backdrop from this file, as a game loads its data, instead of drawing it\n"
    "  --window        native build: show it in an SDL2 window instead of the headless display\n";

} // namespace

int main(int argc, char **argv) {
    int frames = 240;
    bool frames_given = false, window = false;
    std::string out = ".";
    std::string given_backdrop;
    // Every argument is checked before anything is drawn or written: --help, or a word the demo does
    // not know, leaves the current directory as it was.
    for (int i = 1; i < argc; ++i) {
        const bool has_value = i + 1 < argc;
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (std::strcmp(argv[i], "--window") == 0) {
            window = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && has_value) {
            frames = std::atoi(argv[++i]);
            frames_given = true;
        } else if (std::strcmp(argv[i], "--out") == 0 && has_value) {
            out = argv[++i];
        } else if (std::strcmp(argv[i], "--backdrop") == 0 && has_value) {
            given_backdrop = argv[++i];
        } else {
            std::fprintf(stderr, "demo: unknown argument %s\n%s", argv[i], kUsage);
            return 2;
        }
    }
    if (window && !frames_given) frames = -1;         // no end but Escape or the window's close
    const int bar_frames = frames > 0 ? frames : 240; // the progress bar fills in this many frames
    std::error_code made;
    std::filesystem::create_directories(out, made);
    Host host;
    if (!host_open(&host, argc, argv)) return 1;
    host_record(&host);

    if (brivola_init(host.instance, host.window) != 0) return fail("no display object");
    if (_do_set_gfx_mode(1, kWidth, kHeight) != 0) return fail("cannot set 320 x 200 x 8");
    _do_install_keyboard();
    GfxBitmap *screen = export_screen();
    const unsigned char *key = export_key();

    // The backdrop goes through a PCX file and back, as a game's art would, unless one is given.
    Palette loaded;
    const bool draw_backdrop = given_backdrop.empty();
    const std::string backdrop_file = draw_backdrop ? out + "/backdrop.pcx" : given_backdrop;
    if (draw_backdrop) {
        Palette palette;
        make_palette(palette);
        GfxBitmap *drawn = make_backdrop();
        if (drawn == nullptr || save_pcx(backdrop_file.c_str(), drawn, palette) != 0)
            return fail(("cannot save " + backdrop_file).c_str());
        destroy_bitmap(drawn);
    }
    GfxBitmap *backdrop = load_pcx(backdrop_file.c_str(), loaded);
    if (backdrop == nullptr) return fail(("cannot load " + backdrop_file).c_str());
    GfxBitmap *ball = make_ball();
    if (ball == nullptr) return fail("cannot make the ball");

    // Start from black, show the scene, fade it in.
    Palette black;
    std::memset(black, 0, sizeof black);
    set_pallete(black);
    blit(backdrop, screen, 0, 0, 0, 0, kWidth, kHeight);
    flip(screen);
    fade_in(loaded, 4);
    host_snapshot(&host, out + "/faded-in.png");

    Ball balls[5] = {
        {10, 10, 3, 2}, {100, 40, -2, 3}, {200, 80, 4, -1}, {300, 20, -3, -2}, {160, 150, 1, -4}};
    for (int frame = 0; (frames < 0 || frame < frames) && host_pump(&host); ++frame) {
        if (poll_keyboard() != 0) {
            // Lost with the foreground (or never had): it comes back with an install once the window
            // is in front again.
            remove_keyboard();
            _do_install_keyboard();
        } else if (key[KEY_ESC] & 0x80) {
            break;
        } else if (steer(&balls[0], key)) {
            std::printf("demo: the first ball now moves by %d, %d\n", balls[0].dx, balls[0].dy);
        }
        blit(backdrop, screen, 0, 0, 0, 0, kWidth, kHeight);
        for (Ball &b : balls) {
            b.x += b.dx;
            b.y += b.dy;
            if (b.x < -8 || b.x > kWidth - 8) b.dx = -b.dx;
            if (b.y < -8 || b.y > kHeight - 8) b.dy = -b.dy;
            draw_sprite(screen, ball, b.x, b.y);
        }
        rectfill(screen, 4, kHeight - 8, 4 + (frame % bar_frames * (kWidth - 8)) / bar_frames, kHeight - 4,
                 255);
        if (frame == frames / 2) host_snapshot(&host, out + "/animation.png");
        flip(screen);
    }

    // A screenshot of the last frame drawn: after a flip the back buffer holds the one shown before.
    flip(screen);
    std::string shot = out + "/screenshot.pcx";
    if (save_pcx(shot.c_str(), screen, loaded) != 0) return fail(("cannot save " + shot).c_str());
    flip(screen);
    fade_out(4);

    destroy_bitmap(ball);
    destroy_bitmap(backdrop);
    brivola_exit();
    if (host_save_animation(&host, out + "/demo.gif"))
        std::printf("demo: pictures of what the display showed: %s/faded-in.png, animation.png, demo.gif\n",
                    out.c_str());
    std::printf("demo: wrote %s%s\n", draw_backdrop ? (backdrop_file + " and ").c_str() : "", shot.c_str());
    host_close(&host);
    return 0;
}
