// Speed of load_pcx and save_pcx beside SDL2_image's PCX reader and Pillow's, on 320 x 200 and 640 x 480
// images of five kinds (flat areas, gradients, an ordered dither, noise, and the tests' mix of flat,
// gradient and noise), written by save_pcx at start and checked to decode the same in load_pcx and
// SDL2_image:
//   load/SIZE/KIND/load_pcx        load_pcx of the file; the bitmap destroyed each time
//   load/SIZE/KIND/IMG_LoadPCX_RW  SDL2_image's PCX reader on SDL_RWFromFile; the surface freed each time
//   load/SIZE/KIND/IMG_Load        SDL2_image's general loader, which finds the format itself
//   save/SIZE/KIND/save_pcx        save_pcx of the bitmap
//   Pillow                         Image.open(file).load() in Python (bench/pillow_pcx_load.py), run
//                                  after the others in the same run; left out when Pillow is missing
// Loads are timed by the CPU time of the process (its system time included), on both sides, so that a
// busy machine disturbs them less; saves by wall-clock time, as saving also waits on the file system
// (files go under $TMPDIR or /tmp).
// After the runs a summary gives Mpixel/s and the ratios (the first / the second, above 1x it is faster).
#include "bench_files.h"
#include "bytes.h"
#include "ratio_reporter.h"
#include "winbriv.h"
#include "winbriv_standin.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Image {
    std::string size; // "640x480"
    std::string kind; // "noise"
    int width = 0, height = 0;
    GfxBitmap *bitmap = nullptr;
    std::string path;     // written by save_pcx at start, read by the load benchmarks
    std::string out_path; // written by the save benchmark
    int64_t file_size = 0;
    std::string name() const { return size + "/" + kind; }
};

[[noreturn]] void fail(const std::string &what) {
    std::fprintf(stderr, "winbriv_pcx_bench: %s\n", what.c_str());
    std::exit(1);
}

void bench_palette(RgbEntry *pal) {
    for (int i = 0; i < 256; ++i)
        pal[i] = RgbEntry{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(i / 4),
                          static_cast<unsigned char>(63 - i % 64), 0};
}

// The pixels of each kind, row after row.
Bytes content(const std::string &kind, int w, int h) {
    if (kind == "noise") return random_bytes(static_cast<size_t>(w) * static_cast<size_t>(h), 7);
    if (kind == "mixed") return image_bytes(static_cast<size_t>(w), static_cast<size_t>(h), 8);
    Bytes out;
    if (kind == "dither") {
        // A diagonal gradient over all 256 colours, dithered with a 4 x 4 ordered matrix: neighbours
        // alternate between two colours, so runs are rare and most bytes need a count byte.
        static const int kMatrix[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int level = (x + y) * 255 * 16 / (w + h - 2);
                out.push_back(
                    static_cast<uint8_t>(std::min(255, level / 16 + (level % 16 > kMatrix[y % 4][x % 4]))));
            }
        return out;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            // flat: 4 x 4 rectangles of one colour each; gradient: diagonal bands 4 pixels wide.
            out.push_back(
                static_cast<uint8_t>(kind == "flat" ? (x * 4 / w + y * 4 / h * 4) * 13 : (x + y) / 4));
    return out;
}

Bytes pixels_of(GfxBitmap *b) {
    Bytes out;
    if (bitmap_lock(b) == nullptr) fail("cannot lock a bitmap");
    for (int y = 0; y < b->height; ++y) {
        const unsigned char *row = b->pixel_base + static_cast<ptrdiff_t>(y) * b->pitch;
        out.insert(out.end(), row, row + b->width);
    }
    bitmap_unlock(b);
    return out;
}

// Makes the bitmap and its file, and checks that load_pcx and SDL2_image both give its pixels back
// (and SDL2_image its palette), so that both sides decode the same thing.
Image make_image(const ScratchDir &dir, int w, int h, const std::string &kind) {
    Image im;
    im.size = std::to_string(w) + "x" + std::to_string(h);
    im.kind = kind;
    im.width = w;
    im.height = h;
    im.path = dir.path(im.size + "-" + kind + ".pcx");
    im.out_path = dir.path(im.size + "-" + kind + "-out.pcx");
    Bytes pixels = content(kind, w, h);
    im.bitmap = create_bitmap(w, h);
    if (im.bitmap == nullptr || bitmap_lock(im.bitmap) == nullptr) fail("cannot make a bitmap");
    for (int y = 0; y < h; ++y)
        std::memcpy(im.bitmap->pixel_base + static_cast<ptrdiff_t>(y) * im.bitmap->pitch,
                    pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w), static_cast<size_t>(w));
    bitmap_unlock(im.bitmap);
    Palette pal;
    bench_palette(pal);
    if (save_pcx(im.path.c_str(), im.bitmap, pal) != 0) fail("cannot save " + im.path);
    im.file_size = file_size(im.path);

    Palette back;
    GfxBitmap *loaded = load_pcx(im.path.c_str(), back);
    if (loaded == nullptr || pixels_of(loaded) != pixels) fail("load_pcx differs for " + im.name());
    destroy_bitmap(loaded);

    SDL_Surface *s = IMG_Load(im.path.c_str());
    if (s == nullptr) fail("IMG_Load: " + std::string(IMG_GetError()));
    bool same = s->w == w && s->h == h && s->format->BitsPerPixel == 8 && s->format->palette != nullptr;
    for (int y = 0; same && y < h; ++y)
        same =
            std::memcmp(static_cast<const unsigned char *>(s->pixels) + static_cast<ptrdiff_t>(y) * s->pitch,
                        pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w),
                        static_cast<size_t>(w)) == 0;
    for (int i = 0; same && i < 256; ++i) {
        const SDL_Color &c = s->format->palette->colors[i];
        same = c.r == pal[i].r * 255 / 63 && c.g == pal[i].g * 255 / 63 && c.b == pal[i].b * 255 / 63;
    }
    SDL_FreeSurface(s);
    if (!same) fail("SDL2_image differs for " + im.name());
    return im;
}

void count_pixels(benchmark::State &st, const Image *im) {
    st.counters["pixels"] = benchmark::Counter(static_cast<double>(im->width) * im->height,
                                               benchmark::Counter::kIsIterationInvariantRate);
}

void load_with_load_pcx(benchmark::State &st, const Image *im) {
    Palette pal;
    for (auto _ : st) {
        GfxBitmap *b = load_pcx(im->path.c_str(), pal);
        if (b == nullptr) {
            st.SkipWithError("load_pcx failed");
            break;
        }
        destroy_bitmap(b);
    }
    count_pixels(st, im);
}

void load_with_img_loadpcx_rw(benchmark::State &st, const Image *im) {
    for (auto _ : st) {
        SDL_RWops *rw = SDL_RWFromFile(im->path.c_str(), "rb");
        SDL_Surface *s = rw == nullptr ? nullptr : IMG_LoadPCX_RW(rw);
        if (rw != nullptr) SDL_RWclose(rw);
        if (s == nullptr) {
            st.SkipWithError("IMG_LoadPCX_RW failed");
            break;
        }
        SDL_FreeSurface(s);
    }
    count_pixels(st, im);
}

void load_with_img_load(benchmark::State &st, const Image *im) {
    for (auto _ : st) {
        SDL_Surface *s = IMG_Load(im->path.c_str());
        if (s == nullptr) {
            st.SkipWithError("IMG_Load failed");
            break;
        }
        SDL_FreeSurface(s);
    }
    count_pixels(st, im);
}

void save_with_save_pcx(benchmark::State &st, const Image *im) {
    Palette pal;
    bench_palette(pal);
    for (auto _ : st) {
        if (save_pcx(im->out_path.c_str(), im->bitmap, pal) != 0) {
            st.SkipWithError("save_pcx failed");
            break;
        }
    }
    count_pixels(st, im);
}

// Pillow's rates, from its driver run on the same files, as load/NAME/Pillow; nothing when Python or
// Pillow is missing (the summary then leaves its lines out).
void time_pillow(RatioReporter &reporter, const std::vector<Image> &images) {
    // Debian's interpreter, the one python3-pil installs for.
    std::string command = "/usr/bin/python3 " WINBRIV_PILLOW_DRIVER " 1";
    for (const Image &im : images) command += " '" + im.path + "'";
    FILE *out = popen(command.c_str(), "r");
    if (out == nullptr) return;
    char path[4096];
    double rate = 0;
    while (std::fscanf(out, "%4095s %lf", path, &rate) == 2)
        for (const Image &im : images)
            if (im.path == path) reporter.add_rate("load/" + im.name() + "/Pillow", rate);
    if (pclose(out) != 0)
        std::fprintf(stderr, "winbriv_pcx_bench: Pillow's driver failed; its lines are left out\n");
}

void print_summary(const RatioReporter &reporter, const std::vector<Image> &images) {
    std::printf("\nSpeed in Mpixel/s (10^6 pixels a second); above 1x the first is faster\n");
    const char *pairs[][3] = {
        {"load_pcx / IMG_LoadPCX_RW", "load_pcx", "IMG_LoadPCX_RW"},
        {"load_pcx / IMG_Load", "load_pcx", "IMG_Load"},
    };
    for (const auto &p : pairs)
        for (const Image &im : images)
            reporter.print_ratio(std::string(p[0]) + " " + im.size + " " + im.kind,
                                 "load/" + im.name() + "/" + p[1], "load/" + im.name() + "/" + p[2], 1e6,
                                 "Mpixel/s");
    for (const Image &im : images)
        reporter.print_ratio("load_pcx / Pillow " + im.size + " " + im.kind,
                             "load/" + im.name() + "/load_pcx", "load/" + im.name() + "/Pillow", 1e6,
                             "Mpixel/s");
    for (const Image &im : images)
        reporter.print_ratio("save_pcx / load_pcx " + im.size + " " + im.kind,
                             "save/" + im.name() + "/save_pcx", "load/" + im.name() + "/load_pcx", 1e6,
                             "Mpixel/s");
    std::printf("\nFile sizes\n");
    for (const Image &im : images)
        std::printf("  %-16s %8lld bytes, %.2f bytes a pixel\n", im.name().c_str(),
                    static_cast<long long>(im.file_size),
                    static_cast<double>(im.file_size) / (static_cast<double>(im.width) * im.height));
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The headless platform: memory bitmaps need a cooperative level, which the display mode sets.
    if (brivola_init(nullptr, standin_headless_window()) != 0 || _do_set_gfx_mode(1, 320, 200) != 0)
        fail("no headless display");

    std::vector<Image> images;
    {
        ScratchDir dir;
        for (auto size : {std::pair{320, 200}, std::pair{640, 480}})
            for (const char *kind : {"flat", "gradient", "dither", "noise", "mixed"})
                images.push_back(make_image(dir, size.first, size.second, kind));

        const struct {
            const char *group, *what;
            void (*run)(benchmark::State &, const Image *);
        } runs[] = {
            {"load", "load_pcx", load_with_load_pcx},
            {"load", "IMG_LoadPCX_RW", load_with_img_loadpcx_rw},
            {"load", "IMG_Load", load_with_img_load},
            {"save", "save_pcx", save_with_save_pcx},
        };
        for (const Image &im : images)
            for (const auto &r : runs) {
                benchmark::internal::Benchmark *b = benchmark::RegisterBenchmark(
                    (std::string(r.group) + "/" + im.name() + "/" + r.what).c_str(), r.run, &im);
                b->Unit(benchmark::kMicrosecond);
                if (std::string(r.group) == "save") b->UseRealTime();
            }
        RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                     : benchmark::ConsoleReporter::OO_Tabular,
                               "pixels");
        benchmark::RunSpecifiedBenchmarks(&reporter);
        time_pillow(reporter, images);
        print_summary(reporter, images);
    }
    for (Image &im : images) destroy_bitmap(im.bitmap);
    brivola_exit();
    benchmark::Shutdown();
    return 0;
}
