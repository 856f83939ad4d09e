// Speed of blits, sprites, fills and the pixel primitives on the headless stand-in, beside SDL2's 8-bit
// surfaces (SDL_PIXELFORMAT_INDEX8, SDL_BlitSurface, SDL_SetColorKey without RLE, SDL_FillRect) and
// beside memcpy and memset of the same rows, on the same sizes and pixels:
//   frame/blit            a full 640 x 480 opaque blit         (SDL_BlitSurface, memcpy of each row)
//   frame/blit_placed/G   the same blit with the destination G bytes past the source modulo 4096 (its
//                         rows 4096 bytes longer, so that every row is): copies slow down sharply at a
//                         few bytes past, where two surfaces made one after the other used to land
//   frame/blit_trans      a full-frame colour-key blit, about half the source transparent (SDL keyed)
//   sprites/draw_sprite   1000 32 x 32 sprites at fixed random places, some clipped at the edges
//   frame/rectfill        a full-frame fill                    (SDL_FillRect, memset of each row)
//   pixels/putpixel, getpixel, hline: every pixel of a locked frame, against plain stores and loads,
//                         and putpixel, getpixel against the same calls without their lock test
// Rates are in pixels per second; a summary of ratios follows the runs (ours / peer; above 1x ours is
// faster).
#include "previous_pixels.h"
#include "ratio_reporter.h"

#include "winbriv.h"
#include "winbriv_standin.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Sprite rates and frame rates both derive from these: a frame is 640 x 480 = 307200 pixels, and
// one pass over the sprites counts 1000 x 32 x 32 = 1024000.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kSprites = 1000;
constexpr int kSpriteSize = 32;

// The same pixels for both libraries: a frame whose every other run of 1..16 pixels is colour 0, and a
// round sprite with colour 0 outside the circle.
uint8_t frame_pixel(int x, int y) {
    // The hash is unsigned so that the products wrap instead of overflowing, and it depends on
    // nothing but x and y, so each call for a pixel gives the same colour to both libraries.
    uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
    // The hash picks a divisor of 1 to 16, and an odd quotient gives colour 0. Other pixels get 1
    // to 255, never the key colour by accident. At (1, 0) the hash is 73856093, so the divisor is
    // 14, the quotient 0, and the colour 1 + 188 = 189.
    return ((x / (1 + h % 16)) & 1) ? 0 : static_cast<uint8_t>(1 + h % 255);
}

uint8_t sprite_pixel(int x, int y) {
    // Doubled coordinates put the centre between pixels 15 and 16 without fractions: dx and dy run
    // over the odd numbers from -31 to 31. At (0, 15) the sum is 961 + 1 = 962, just over 31 * 31
    // = 961, so the pixel is transparent; at (15, 15) it is 2, and the colour is 100 + 30 = 130.
    int dx = 2 * x - 31, dy = 2 * y - 31;
    return dx * dx + dy * dy > 31 * 31 ? 0 : static_cast<uint8_t>(100 + (x + y) % 50);
}

// The top left corner of a sprite on the destination; it may be negative or past the right or
// bottom edge.
struct Place {
    int x, y;
};

// Everything the benchmarks draw with, built once and shared, so one benchmark leaves its pixels
// in the destinations for the next. The sources and sprites are not written again after they are
// built.
struct Scene {
    GfxBitmap *source = nullptr, *dest = nullptr, *sprite = nullptr;
    SDL_Surface *sdl_source = nullptr, *sdl_keyed = nullptr, *sdl_dest = nullptr, *sdl_sprite = nullptr;
    std::vector<uint8_t> plain_source, plain_dest;
    std::vector<Place> places;
};

Scene *scene() {
    // The static's initialiser runs on the first call alone, so the library is set up and the
    // pixels are made once, before any timed loop, because each benchmark calls scene() ahead of
    // its loop. The scene is kept until the process ends.
    static Scene *made = [] {
        auto *s = new Scene;
        // The library is initialised and a mode set before the first create_bitmap. Benchmarks
        // that make bitmaps of their own must therefore call scene() first.
        brivola_init(nullptr, standin_headless_window());
        _do_set_gfx_mode(1, 320, 200);
        s->source = create_bitmap(kWidth, kHeight);
        s->dest = create_bitmap(kWidth, kHeight);
        s->sprite = create_bitmap(kSpriteSize, kSpriteSize);
        // Fills through the library's own putpixel, with the lock held over the whole bitmap
        // rather than taken for each pixel.
        auto fill = [](GfxBitmap *b, uint8_t (*pixel)(int, int)) {
            bitmap_lock(b);
            for (int y = 0; y < b->height; ++y)
                for (int x = 0; x < b->width; ++x) putpixel(b, x, y, pixel(x, y));
            bitmap_unlock(b);
        };
        fill(s->source, frame_pixel);
        fill(s->sprite, sprite_pixel);

        auto sdl_surface = [](int w, int h, uint8_t (*pixel)(int, int)) {
            SDL_Surface *surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
            // Rows are stepped by the surface's pitch, which SDL may make longer than the width.
            // Writing straight to the pixels needs no SDL lock, as the surface is not RLE encoded.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x)
                    static_cast<uint8_t *>(surface->pixels)[y * surface->pitch + x] =
                        pixel != nullptr ? pixel(x, y) : 0;
            return surface;
        };
        s->sdl_source = sdl_surface(kWidth, kHeight, frame_pixel);
        // SDL keeps the colour key on the source surface, whereas here the caller chooses between
        // blit and blit_trans. So the same frame is made twice, once without a key for the opaque
        // blit and once with it.
        s->sdl_keyed = sdl_surface(kWidth, kHeight, frame_pixel);
        SDL_SetColorKey(s->sdl_keyed, SDL_TRUE, 0);
        // With RLE off, SDL has to deal with the transparent pixels during each blit instead of
        // skipping runs encoded beforehand.
        SDL_SetSurfaceRLE(s->sdl_keyed, 0);
        s->sdl_sprite = sdl_surface(kSpriteSize, kSpriteSize, sprite_pixel);
        SDL_SetColorKey(s->sdl_sprite, SDL_TRUE, 0);
        SDL_SetSurfaceRLE(s->sdl_sprite, 0);
        s->sdl_dest = sdl_surface(kWidth, kHeight, nullptr);
        // One constant value is enough here, since the time of memcpy does not depend on the bytes
        // copied.
        s->plain_source.assign(static_cast<size_t>(kWidth) * kHeight, 7);
        s->plain_dest.assign(static_cast<size_t>(kWidth) * kHeight, 0);

        // A fixed seed gives the same places in every run, and both sprite benchmarks walk this
        // one list, so they meet the same clipping.
        std::mt19937 rng(5);
        // The remainder is cast to int before half a sprite is subtracted, so that the result can
        // go negative. x runs from -16 to 655 and y from -16 to 495: a sprite at x = -16 shows its
        // right half, one at x = 620 loses 12 columns, and one at x = 640 or more lies wholly
        // outside.
        for (int i = 0; i < kSprites; ++i)
            s->places.push_back({static_cast<int>(rng() % (kWidth + kSpriteSize)) - kSpriteSize / 2,
                                 static_cast<int>(rng() % (kHeight + kSpriteSize)) - kSpriteSize / 2});
        return s;
    }();
    return made;
}

void count(benchmark::State &state, int64_t pixels_per_iteration) {
    // kIsRate divides the total by the elapsed time, giving pixels per second. Call this after the
    // loop, when iterations() is final. The counter's name must stay the one that main hands to
    // the reporter.
    state.counters["pixels"] = benchmark::Counter(static_cast<double>(pixels_per_iteration) *
                                                      static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
}

// ---- Full frames ----------------------------------------------------------------------------------

void frame_blit(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) blit(s->source, s->dest, 0, 0, 0, 0, kWidth, kHeight);
    count(state, kWidth * kHeight);
}

void frame_blit_sdl(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) SDL_BlitSurface(s->sdl_source, nullptr, s->sdl_dest, nullptr);
    count(state, kWidth * kHeight);
}

void frame_blit_memcpy(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) {
        // The buffers have no gaps between rows, yet the copy goes row by row, to do the work in
        // the same pieces as a blit between bitmaps.
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&s->plain_dest[static_cast<size_t>(y) * kWidth],
                        &s->plain_source[static_cast<size_t>(y) * kWidth], kWidth);
        // These two make the compiler treat the buffer as read and changed outside its view, so it
        // cannot drop or merge the copies of successive iterations.
        benchmark::DoNotOptimize(s->plain_dest.data());
        benchmark::ClobberMemory();
    }
    count(state, kWidth * kHeight);
}

// ---- Full frames at a chosen placement ------------------------------------------------------------

constexpr int kPlacedPitch = kWidth + 4096;

// Memory for a 640 x 480 frame and for a destination of longer rows that starts `gap` bytes past it
// modulo 4096, for SDL and memcpy (ours are placed within bitmaps, by the blit's x).
struct PlacedRows {
    // Owns the bytes that source and dest point into, so those pointers are good only as long as
    // this object lives, and a copy of it would still point into the first one's memory.
    std::vector<uint8_t> memory;
    uint8_t *source = nullptr, *dest = nullptr;
    explicit PlacedRows(int gap)
        : memory(size_t{kWidth} * kHeight + size_t{kPlacedPitch} * kHeight + 3 * 4096) {
        // The three spare pages cover the alignment of source (up to 4095 bytes), the page or so
        // between the frames, and the gap, so a gap from 0 to 4095 stays within the allocation.
        const auto at = reinterpret_cast<uintptr_t>(memory.data());
        // Rounds up to a multiple of 4096. The outer remainder handles memory that is already
        // aligned: 4096 - 0 would skip a page, but becomes 0, while an address 100 past a boundary
        // moves on by 3996.
        source = memory.data() + ((4096 - at % 4096) % 4096);
        // The frame takes exactly 75 pages, so this starts dest 76 pages plus gap after source,
        // leaving at least a page between them. Each row down adds 4736 - 640 = 4096 to the
        // distance, so it stays gap modulo 4096 on every row.
        dest = source + ((size_t{kWidth} * kHeight + 4096 + 4095) / 4096) * 4096 + static_cast<size_t>(gap);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) source[y * kWidth + x] = frame_pixel(x, y);
    }
};

void frame_blit_placed(benchmark::State &state) {
    Scene *s = scene();
    // Made on the first run and reused for the other gaps. It has to come after scene(), which
    // initialises the library.
    static GfxBitmap *wide = create_bitmap(kPlacedPitch, kHeight);
    // pixel_base is read with both bitmaps locked. The x worked out from it gives the wanted gap
    // only while the two bitmaps keep these addresses.
    bitmap_lock(s->source);
    bitmap_lock(wide);
    const uintptr_t apart =
        reinterpret_cast<uintptr_t>(wide->pixel_base) - reinterpret_cast<uintptr_t>(s->source->pixel_base);
    // If the pitches differed by anything but a multiple of 4096, the distance would drift from
    // row to row and only the first row would have the gap asked for.
    const bool rows_apart = wide->pitch - s->source->pitch == 4096;
    bitmap_unlock(wide);
    bitmap_unlock(s->source);
    // After this the timed loop runs no iterations, so the run is reported as an error and not as
    // a misleading rate.
    if (!rows_apart) state.SkipWithError("pitches do not differ by 4096");
    // Moves the destination right until its distance from the source is the gap modulo 4096. With
    // a gap of 16 and bases 100 apart, 16 - 100 wraps to 4012, and 100 + 4012 = 4112 is 16 past a
    // page. The unsigned wrap does no harm, as 4096 divides its modulus. x is at most 4095, and
    // 4095 + 640 still fits in a row of 4736.
    const int x = static_cast<int>((static_cast<uintptr_t>(state.range(0)) - apart) % 4096);
    for (auto _ : state) blit(s->source, wide, 0, 0, x, 0, kWidth, kHeight);
    count(state, kWidth * kHeight);
}

void frame_blit_placed_sdl(benchmark::State &state) {
    PlacedRows rows(static_cast<int>(state.range(0)));
    // The surfaces borrow the memory of rows, and freeing them leaves it alone; rows is declared
    // first and so outlives them.
    SDL_Surface *source =
        SDL_CreateRGBSurfaceWithFormatFrom(rows.source, kWidth, kHeight, 8, kWidth, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface *dest = SDL_CreateRGBSurfaceWithFormatFrom(rows.dest, kWidth, kHeight, 8, kPlacedPitch,
                                                           SDL_PIXELFORMAT_INDEX8);
    for (auto _ : state) SDL_BlitSurface(source, nullptr, dest, nullptr);
    SDL_FreeSurface(dest);
    SDL_FreeSurface(source);
    count(state, kWidth * kHeight);
}

void frame_blit_placed_memcpy(benchmark::State &state) {
    PlacedRows rows(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(rows.dest + static_cast<size_t>(y) * kPlacedPitch,
                        rows.source + static_cast<size_t>(y) * kWidth, kWidth);
        benchmark::DoNotOptimize(rows.dest);
        benchmark::ClobberMemory();
    }
    count(state, kWidth * kHeight);
}

// The gaps main prints ratios for. They must match the Arg lists of the three placed benchmarks
// below, since the summary finds each run by its name and gap.
constexpr int kPlacements[] = {0, 16, 64, 2048};

void frame_blit_trans(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) blit_trans(s->source, s->dest, 0, 0, 0, 0, kWidth, kHeight);
    count(state, kWidth * kHeight);
}

void frame_blit_trans_sdl(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) SDL_BlitSurface(s->sdl_keyed, nullptr, s->sdl_dest, nullptr);
    count(state, kWidth * kHeight);
}

void sprites_draw_sprite(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state)
        for (const Place &p : s->places) draw_sprite(s->dest, s->sprite, p.x, p.y);
    // Counts whole sprites, with their transparent corners and the parts clipped away, so the rate
    // is nominal. sprites_sdl counts the same way, which keeps the ratio fair.
    count(state, int64_t{kSprites} * kSpriteSize * kSpriteSize);
}

void sprites_sdl(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state)
        for (const Place &p : s->places) {
            // The rectangle is built afresh for each blit because SDL_BlitSurface writes the
            // clipped result back into it; the list of places must stay as it was for the next
            // iteration.
            SDL_Rect at = {p.x, p.y, kSpriteSize, kSpriteSize};
            SDL_BlitSurface(s->sdl_sprite, nullptr, s->sdl_dest, &at);
        }
    count(state, int64_t{kSprites} * kSpriteSize * kSpriteSize);
}

void frame_rectfill(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) rectfill(s->dest, 0, 0, kWidth, kHeight, 9);
    count(state, kWidth * kHeight);
}

void frame_fill_sdl(benchmark::State &state) {
    Scene *s = scene();
    // A null rectangle means the whole surface, and on an 8-bit surface the colour is the palette
    // index itself, so this writes the same byte 9 as the memset version.
    for (auto _ : state) SDL_FillRect(s->sdl_dest, nullptr, 9);
    count(state, kWidth * kHeight);
}

void frame_fill_memset(benchmark::State &state) {
    Scene *s = scene();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            std::memset(&s->plain_dest[static_cast<size_t>(y) * kWidth], 9, kWidth);
        benchmark::DoNotOptimize(s->plain_dest.data());
        benchmark::ClobberMemory();
    }
    count(state, kWidth * kHeight);
}

// ---- Pixels ---------------------------------------------------------------------------------------

// Every pixel of the locked frame through put, the library's putpixel or the one before the lock test.
// A template argument, so that each is called directly, as a game calls it.
template <void (*put)(GfxBitmap *, int32_t, int32_t, int32_t)> void put_every_pixel(benchmark::State &state) {
    Scene *s = scene();
    // The lock is held across all iterations, so its cost stays out of the timing and what is
    // measured is the call for each pixel.
    bitmap_lock(s->dest);
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) put(s->dest, x, y, x ^ y);
        benchmark::ClobberMemory();
    }
    bitmap_unlock(s->dest);
    count(state, kWidth * kHeight);
}

void pixels_putpixel(benchmark::State &state) {
    put_every_pixel<putpixel>(state);
}

void pixels_putpixel_previous(benchmark::State &state) {
    put_every_pixel<previous::putpixel>(state);
}

void pixels_store(benchmark::State &state) {
    Scene *s = scene();
    bitmap_lock(s->dest);
    // Base and pitch are read once, under the lock, so that the loop is left with nothing but
    // address arithmetic and the store: the floor that putpixel is measured against.
    unsigned char *base = s->dest->pixel_base;
    int pitch = s->dest->pitch;
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) base[y * pitch + x] = static_cast<unsigned char>(x ^ y);
        benchmark::DoNotOptimize(base);
        benchmark::ClobberMemory();
    }
    bitmap_unlock(s->dest);
    count(state, kWidth * kHeight);
}

// Every pixel of the locked frame through get, the library's getpixel or the one before the lock test.
template <int32_t (*get)(GfxBitmap *, int32_t, int32_t)> void get_every_pixel(benchmark::State &state) {
    Scene *s = scene();
    bitmap_lock(s->source);
    for (auto _ : state) {
        // The sum gives each load a use; handing it to DoNotOptimize keeps the compiler from
        // removing the whole loop.
        int sum = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) sum += get(s->source, x, y);
        benchmark::DoNotOptimize(sum);
    }
    bitmap_unlock(s->source);
    count(state, kWidth * kHeight);
}

void pixels_getpixel(benchmark::State &state) {
    get_every_pixel<getpixel>(state);
}

void pixels_getpixel_previous(benchmark::State &state) {
    get_every_pixel<previous::getpixel>(state);
}

void pixels_load(benchmark::State &state) {
    Scene *s = scene();
    bitmap_lock(s->source);
    const unsigned char *base = s->source->pixel_base;
    int pitch = s->source->pitch;
    for (auto _ : state) {
        int sum = 0;
        // Bytes are added as signed values, so 200 counts as -56. The sum stays within 307200 *
        // 128, about 39 million, and cannot overflow an int.
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) sum += static_cast<signed char>(base[y * pitch + x]);
        benchmark::DoNotOptimize(sum);
    }
    bitmap_unlock(s->source);
    count(state, kWidth * kHeight);
}

void pixels_hline(benchmark::State &state) {
    Scene *s = scene();
    bitmap_lock(s->dest);
    for (auto _ : state) {
        // One call draws a whole row, so an iteration makes 480 calls where the putpixel loop
        // makes 307200. The last x is 639, and no colour is passed.
        for (int y = 0; y < kHeight; ++y) hline(s->dest, 0, y, kWidth - 1, y);
        benchmark::ClobberMemory();
    }
    bitmap_unlock(s->dest);
    count(state, kWidth * kHeight);
}

} // namespace

// The macro registers each function under its own name, and main looks the results up by those
// strings, so renaming a function means changing its print_ratio lines too.
BENCHMARK(frame_blit);
BENCHMARK(frame_blit_sdl);
BENCHMARK(frame_blit_memcpy);
// Each Arg makes a separate run, with the value added to the name, as in frame_blit_placed/16, and
// read back through state.range(0).
BENCHMARK(frame_blit_placed)->Arg(0)->Arg(16)->Arg(64)->Arg(2048);
BENCHMARK(frame_blit_placed_sdl)->Arg(0)->Arg(16)->Arg(64)->Arg(2048);
BENCHMARK(frame_blit_placed_memcpy)->Arg(0)->Arg(16)->Arg(64)->Arg(2048);
BENCHMARK(frame_blit_trans);
BENCHMARK(frame_blit_trans_sdl);
BENCHMARK(sprites_draw_sprite);
BENCHMARK(sprites_sdl);
BENCHMARK(frame_rectfill);
BENCHMARK(frame_fill_sdl);
BENCHMARK(frame_fill_memset);
BENCHMARK(pixels_putpixel);
BENCHMARK(pixels_putpixel_previous);
BENCHMARK(pixels_store);
BENCHMARK(pixels_getpixel);
BENCHMARK(pixels_getpixel_previous);
BENCHMARK(pixels_load);
BENCHMARK(pixels_hline);

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults, "pixels");
    // The reporter receives the results during this call, so the ratios can be printed only after
    // it.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (Mpixel/s)\n");
    const double mega = 1e6;
    reporter.print_ratio("blit 640x480 / memcpy of the rows", "frame_blit", "frame_blit_memcpy", mega,
                         "Mpixel/s");
    reporter.print_ratio("blit 640x480 / SDL_BlitSurface", "frame_blit", "frame_blit_sdl", mega, "Mpixel/s");
    for (int gap : kPlacements) {
        // Rebuilds the suffix that the library gives a run with an argument, so that ours and the
        // peer are compared at the same gap.
        const std::string at = "/" + std::to_string(gap);
        const std::string what = "blit 640x480, " + std::to_string(gap) + " bytes past";
        reporter.print_ratio(what + " / memcpy of the rows", "frame_blit_placed" + at,
                             "frame_blit_placed_memcpy" + at, mega, "Mpixel/s");
        reporter.print_ratio(what + " / SDL_BlitSurface", "frame_blit_placed" + at,
                             "frame_blit_placed_sdl" + at, mega, "Mpixel/s");
    }
    reporter.print_ratio("blit_trans 640x480 / SDL keyed blit", "frame_blit_trans", "frame_blit_trans_sdl",
                         mega, "Mpixel/s");
    reporter.print_ratio("1000 draw_sprite 32x32 / SDL keyed blits", "sprites_draw_sprite", "sprites_sdl",
                         mega, "Mpixel/s");
    reporter.print_ratio("rectfill 640x480 / memset of the rows", "frame_rectfill", "frame_fill_memset", mega,
                         "Mpixel/s");
    reporter.print_ratio("rectfill 640x480 / SDL_FillRect", "frame_rectfill", "frame_fill_sdl", mega,
                         "Mpixel/s");
    reporter.print_ratio("putpixel / plain stores", "pixels_putpixel", "pixels_store", mega, "Mpixel/s");
    reporter.print_ratio("getpixel / plain loads", "pixels_getpixel", "pixels_load", mega, "Mpixel/s");
    // Here the peer is the same call without its lock test, so the ratio shows what that test
    // costs: below 1x it slows the call down.
    reporter.print_ratio("putpixel / putpixel without the lock test", "pixels_putpixel",
                         "pixels_putpixel_previous", mega, "Mpixel/s");
    reporter.print_ratio("getpixel / getpixel without the lock test", "pixels_getpixel",
                         "pixels_getpixel_previous", mega, "Mpixel/s");
    reporter.print_ratio("hline rows / plain stores", "pixels_hline", "pixels_store", mega, "Mpixel/s");
    // Comes last, after every benchmark that uses the bitmaps of the shared scene.
    brivola_exit();
    return 0;
}
