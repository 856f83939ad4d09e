// Edge values of the integer arguments of the exported functions (INT_MIN, INT_MAX, -1, 0, sizes near
// 2^31), each in a call that stays inside the function's contract: the memory it touches exists. In the
// sanitizer build every computation on the way must be defined; the results are those of 32-bit
// two's-complement arithmetic, which the DLL gives, read from the stand-in's call log and the results.
#include "display_fixture.h"

#include "standin/display_control.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace {

// What a case sees: the screen (320 x 200, its back buffer cleared to 0), a 16 x 16 memory bitmap of
// colour 5, and a scratch folder with the files "plain" (10 bytes "abcdefghij"), "text" ("ab\r\ncd")
// and "packed" (5000 bytes of 'x' compressed).
struct Env {
    // Both bitmaps belong to the fixture, which makes them anew for each case, so a case may draw
    // on them without disturbing the next.
    GfxBitmap *screen;
    GfxBitmap *sprite;
    // Turns a bare file name into its full path in the scratch folder.
    std::function<std::string(const std::string &)> path;
};

// One row of the table: a call, and the text that must come out of it. The work sits in a function
// because the table is built before a display exists; the test runs it after setup.
struct EdgeCase {
    const char *call;                      // the call, as the case's name
    std::function<std::string(Env &)> run; // makes the call and describes what it did
    const char *want;
};

// A failing case names its call.
void PrintTo(const EdgeCase &c, std::ostream *os) {
    *os << c.call;
}

// Turns the logged Blt calls into one text, joined by "; ". Other operations are passed over, so
// locks or surface creation do not show. A copy that was rejected before reaching the platform
// gives "no blit".
std::string blt_calls() {
    std::string out;
    for (const auto &call : standin::calls()) {
        if (call.op != "Blt") continue;
        // "dest=L,T,R,B source=surface N src=L,T,R,B flags=..." as "dest=L,T,R,B src=L,T,R,B".
        const std::string &a = call.args;
        // Both searches rely on the log's field order: dest, source, src, flags. The source part
        // keeps its leading space, which then separates it from dest.
        std::string dest = a.substr(0, a.find(" source="));
        size_t src = a.find(" src=");
        std::string source = a.substr(src, a.find(" flags=") - src);
        out += (out.empty() ? "" : "; ") + dest + source;
    }
    return out.empty() ? "no blit" : out;
}

// The parts joined by spaces; a braced list evaluates them in order, so a call comes before what
// reads its effects.
std::string join(std::initializer_list<std::string> parts) {
    std::string out;
    for (const std::string &part : parts) out += (out.empty() ? "" : " ") + part;
    return out;
}

using CopyFunction = void (*)(GfxBitmap *, GfxBitmap *, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t);

// A copy (blit or blit_trans) from the sprite to the screen, described by its platform calls.
std::function<std::string(Env &)> copy(CopyFunction op, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                                       int32_t w, int32_t h) {
    // Captures by value, because the numbers must outlive this function until the test runs. The
    // log was emptied at the end of setup, so the blits found are those of this one copy.
    return [=](Env &e) {
        op(e.sprite, e.screen, sx, sy, dx, dy, w, h);
        return blt_calls();
    };
}

std::function<std::string(Env &)> sprite_at(int32_t x, int32_t y) {
    return [=](Env &e) {
        draw_sprite(e.screen, e.sprite, x, y);
        return blt_calls();
    };
}

std::string status(HRESULT s) {
    return standin::status_name(s);
}

// The screen's back buffer: the colour of pixel (x, y).
int screen_pixel(Env &e, int x, int y) {
    // -1000 lies outside 0 to 255, so a failed lock cannot pass for a colour.
    if (bitmap_lock(e.screen) == nullptr) return -1000;
    // getpixel gives the byte as a signed value, -1 for colour 255; the mask brings it back to 0
    // to 255.
    int c = getpixel(e.screen, x, y) & 0xFF;
    bitmap_unlock(e.screen);
    return c;
}

// Runs a drawing call on a sub-bitmap of the sprite and describes its blits. The position and size
// may lie far outside the sprite, since the cases look at the offsets passed on, not at pixels.
std::string with_sub(Env &e, int32_t x, int32_t y, int32_t w, int32_t h,
                     const std::function<void(GfxBitmap *)> &use) {
    GfxBitmap *sub = create_sub_bitmap(e.sprite, x, y, w, h);
    // Cleared after the creation, so that the log covers the drawing call and the destruction, and
    // blt_calls drops what is not a blit.
    standin::clear_calls();
    use(sub);
    destroy_bitmap(sub);
    return blt_calls();
}

// Opens a scratch file, hands the stream to the case and closes it afterwards. The text is taken
// before the close, so it must not depend on what closing does.
std::string open_and(Env &e, const char *file, const char *mode,
                     const std::function<std::string(PackStream *)> &use) {
    PackStream *f = pack_fopen(e.path(file).c_str(), mode);
    if (f == nullptr) return "open failed";
    std::string out = use(f);
    pack_fclose(f);
    return out;
}

// pack_fseek's result, then the byte that follows.
std::string seek_then_getc(Env &e, const char *file, const char *mode, int offset) {
    return open_and(e, file, mode, [offset](PackStream *f) {
        // The list's order matters: the byte must be read after the seek. On "plain" a result of
        // "0 97" means the seek succeeded and 'a' was still next, so a negative offset moved
        // nothing.
        return join({std::to_string(pack_fseek(f, offset)), std::to_string(pack_getc(f))});
    });
}

std::string bytes_of(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    std::string out;
    char hex[4];
    // The byte is held in an int, so 0xff (255) stays distinct from EOF and does not end the loop
    // early.
    for (int c; (c = in.get()) != EOF;) {
        // Two digits and the terminating zero need three of the four chars.
        std::snprintf(hex, sizeof hex, "%02x", c);
        out += hex;
    }
    return out;
}

// Writes through a fresh plain stream and gives the calls' results (a braced list runs them in order)
// and the file's bytes in hex.
std::string written(Env &e, const std::function<std::vector<long>(PackStream *)> &put) {
    std::string name = e.path("out");
    PackStream *f = pack_fopen(name.c_str(), "w");
    std::string out;
    // Each result is followed by a space, the last one too. When nothing was written the text
    // therefore ends in a space, as in "-2147483648 -1 0 ".
    for (long result : put(f)) out += std::to_string(result) + " ";
    // Closing comes before reading back, so that bytes still buffered in the stream are in the
    // file.
    pack_fclose(f);
    return out + bytes_of(name);
}

// An Intel-order writer and a Motorola-order writer of the same value, one after the other.
using WordWriter = int (*)(int, PackStream *);
// Shows byte order and truncation side by side. For INT_MIN, 0x80000000, the long writers give
// 00000080 and then 80000000, while the word writers keep the low 16 bits and give 0000 twice. The
// results are the full argument in both cases.
std::function<std::string(Env &)> words(WordWriter intel, WordWriter motorola, int value) {
    return [=](Env &e) {
        return written(e, [=](PackStream *f) {
            return std::vector<long>{intel(value, f), motorola(value, f)};
        });
    };
}

// hline in colour 9 on row 3 of the sprite, and that row's pixels afterwards.
std::function<std::string(Env &)> hline_row(int32_t x1, int32_t x2) {
    return [=](Env &e) {
        std::string row;
        // A failed lock gives an empty row, which matches no expected text.
        if (bitmap_lock(e.sprite) == nullptr) return row;
        hline(e.sprite, x1, 3, x2, 9);
        // One character stands for one pixel, which works because both colours, 5 and 9, have a
        // single digit. Drawing from 14 to 15 gives fourteen 5s and two 9s, so x2 itself is drawn.
        for (int x = 0; x < 16; ++x) row += std::to_string(getpixel(e.sprite, x, 3));
        bitmap_unlock(e.sprite);
        return row;
    };
}

std::string blend_of(int32_t pos) {
    // The output starts as 9s, so a component the function left alone would show up as 9.
    RgbEntry source[1] = {{63, 0, 40, 0}}, target[1] = {{0, 63, 1, 0}}, out[1] = {{9, 9, 9, 9}};
    // The range 0 to 0 is one entry. The expected texts fit weights of 63 - pos and pos, divided
    // by 64 towards zero. At 64, blue is (40 * -1 + 1 * 64) / 64 = 0, not the target's 1; at -1 it
    // is (40 * 64 - 1) / 64 = 39. At INT_MAX the green product wraps to 2147483585, which divided
    // by 64 is 33554431, and its low byte is 255.
    fade_interpolate(source, target, out, pos, 0, 0);
    return std::to_string(out[0].r) + "," + std::to_string(out[0].g) + "," + std::to_string(out[0].b);
}

// Counts over the whole log, so a case that makes two calls gets their sum.
std::string waits_and_sets() {
    int waits = 0, sets = 0;
    for (const auto &call : standin::calls()) {
        waits += call.op == "WaitForVerticalBlank";
        sets += call.op == "SetEntries";
    }
    return std::to_string(waits) + " waits " + std::to_string(sets) + " sets";
}

// A locked bitmap record over a reserved 2 GiB + 2 pages of address space (pages are only made when
// touched), with a pitch of 2^30: row 2 starts 2^31 bytes in, past what a 32-bit offset holds.
struct HugeRows {
    // Row 2 starts at exactly 2^31, so the 8192 bytes beyond it hold the row's 8 pixels with room
    // to spare.
    static constexpr size_t kSize = (size_t{1} << 31) + 8192;
    GfxBitmap bitmap{};
    unsigned char *base = nullptr;
    HugeRows() {
        // If the reservation fails, base stays null. The case has to check it before drawing, and
        // the destructor then has nothing to unmap.
        void *p =
            mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) return;
        base = static_cast<unsigned char *>(p);
        bitmap.width = 8;
        bitmap.height = 3;
        bitmap.pixel_base = base;
        // Row 2 begins at 2 * 2^30 = 2^31, one more than INT_MAX. A row offset worked out in 32
        // bits would turn negative and point below the mapping.
        bitmap.pitch = 1 << 30;
    }
    ~HugeRows() {
        if (base != nullptr) munmap(base, kSize);
    }
    unsigned char at(size_t offset) const { return base[offset]; }
};

// The expected texts follow from wrapped sums. For a blit with dx=-1 and w=INT_MIN, dx + w wraps
// to INT_MAX, so the copy seems to reach past the right edge and is not rejected. Clipping moves
// dx to 0 and sx to 1 and cuts the width to 320, hence src 1 to 321. With sx=INT_MAX and dx=-3,
// three columns are cut: sx wraps to -2147483646 and 7 of the 10 columns remain.
const EdgeCase kCases[] = {
    // ---- Copies: the four rejects and the clipping wrap around as 32-bit sums do -------------------
    {"blit dx=INT_MAX w=1", copy(blit, 0, 0, INT_MAX, 0, 1, 1), "no blit"},
    {"blit dx=INT_MIN w=1", copy(blit, 0, 0, INT_MIN, 0, 1, 1), "no blit"},
    {"blit dx=INT_MIN w=INT_MAX", copy(blit, 0, 0, INT_MIN, 0, INT_MAX, 1), "no blit"},
    {"blit dx=319 w=INT_MAX", copy(blit, 0, 0, 319, 0, INT_MAX, 1), "no blit"},
    {"blit dx=0 w=INT_MAX", copy(blit, 0, 0, 0, 0, INT_MAX, 1), "dest=0,0,320,1 src=0,0,320,1"},
    {"blit dx=-1 w=INT_MIN", copy(blit, 0, 0, -1, 0, INT_MIN, 1), "dest=0,0,320,1 src=1,0,321,1"},
    {"blit dx=-1 w=0", copy(blit, 0, 0, -1, 0, 0, 1), "no blit"},
    {"blit w=-1", copy(blit, 0, 0, 0, 0, -1, 1), "no blit"},
    {"blit sx=INT_MAX dx=-3 w=10", copy(blit, INT_MAX, 0, -3, 0, 10, 1),
     "dest=0,0,7,1 src=-2147483646,0,-2147483639,1"},
    {"blit sx=INT_MAX w=1", copy(blit, INT_MAX, 0, 0, 0, 1, 1),
     "dest=0,0,1,1 src=2147483647,0,-2147483648,1"},
    {"blit sx=INT_MIN dx=1 w=1", copy(blit, INT_MIN, 0, 1, 0, 1, 1),
     "dest=1,0,2,1 src=-2147483648,0,-2147483647,1"},
    {"blit dy=INT_MAX h=INT_MAX", copy(blit, 0, 0, 0, INT_MAX, 1, INT_MAX), "no blit"},
    {"blit dy=-1 h=INT_MIN", copy(blit, 0, 0, 0, -1, 1, INT_MIN), "dest=0,0,1,200 src=0,1,1,201"},
    {"blit sy=INT_MAX dy=-1 h=3", copy(blit, 0, INT_MAX, 0, -1, 1, 3),
     "dest=0,0,1,2 src=0,-2147483648,1,-2147483646"},
    {"blit_trans dx=INT_MAX w=1", copy(blit_trans, 0, 0, INT_MAX, 0, 1, 1), "no blit"},
    {"blit_trans dx=-1 w=INT_MIN", copy(blit_trans, 0, 0, -1, 0, INT_MIN, 1), "dest=0,0,320,1 src=1,0,321,1"},
    {"draw_sprite x=INT_MAX", sprite_at(INT_MAX, 0), "no blit"},
    {"draw_sprite y=INT_MAX", sprite_at(0, INT_MAX), "no blit"},
    {"draw_sprite x=INT_MIN", sprite_at(INT_MIN, 0), "no blit"},
    {"draw_sprite x=-1 y=-1", sprite_at(-1, -1), "dest=0,0,15,15 src=1,1,16,16"},
    // Sub-bitmaps: offsets add up one parent at a time, wrapping as they go.
    {"blit from sub at INT_MAX,INT_MIN sx=1 sy=-1",
     [](Env &e) {
         // Horizontally 1 + INT_MAX wraps to INT_MIN; vertically -1 + INT_MIN wraps to INT_MAX.
         // The right and bottom edges add 1 to those, so the bottom wraps once more, to INT_MIN.
         return with_sub(e, INT_MAX, INT_MIN, 1, 1,
                         [&](GfxBitmap *s) { blit(s, e.screen, 1, -1, 0, 0, 1, 1); });
     },
     "dest=0,0,1,1 src=-2147483648,2147483647,-2147483647,-2147483648"},
    {"blit from sub of sub both at INT_MAX",
     [](Env &e) {
         return with_sub(e, INT_MAX, 0, 1, 1, [&](GfxBitmap *outer) {
             // The two offsets add up to INT_MAX + INT_MAX, which wraps to -2, so the one-pixel
             // source runs from -2 to -1.
             GfxBitmap *inner = create_sub_bitmap(outer, INT_MAX, 0, 1, 1);
             blit(inner, e.screen, 0, 0, 0, 0, 1, 1);
             // The inner bitmap goes first, while its parent still exists; with_sub destroys the
             // outer one.
             destroy_bitmap(inner);
         });
     },
     "dest=0,0,1,1 src=-2,0,-1,1"},
    {"draw_sprite of sub width=INT_MAX x=1",
     [](Env &e) {
         // The right edge, 1 + INT_MAX, wraps to INT_MIN and so counts as left of the screen.
         return with_sub(e, 0, 0, INT_MAX, 1, [&](GfxBitmap *s) { draw_sprite(e.screen, s, 1, 0); });
     },
     "no blit"},
    {"draw_sprite of sub width=INT_MIN x=-1",
     [](Env &e) {
         // Here the edge -1 + INT_MIN wraps to INT_MAX, so the sprite counts as wider than the
         // screen and is cut to 320 columns, starting at source column 1.
         return with_sub(e, 0, 0, INT_MIN, 1, [&](GfxBitmap *s) { draw_sprite(e.screen, s, -1, 0); });
     },
     "dest=0,0,320,1 src=1,0,321,1"},

    // ---- Fills: rectangles and colours go to the platform unchanged -------------------------------
    {"rectfill INT_MIN..INT_MAX",
     [](Env &e) {
         // A statement of its own, because the operands of + have no fixed order and the log must
         // be read after the call. The refused rectangle is still logged, with its corners as
         // given.
         HRESULT s = rectfill(e.screen, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 1);
         return status(s) + " " + blt_calls();
     },
     "DDERR_INVALIDRECT dest=-2147483648,-2147483648,2147483647,2147483647 src=null"},
    {"rectfill colour INT_MIN + 7",
     [](Env &e) {
         // INT_MIN + 7 is 0x80000007; the surface keeps the low byte, 7.
         HRESULT s = rectfill(e.screen, 0, 0, 2, 2, INT_MIN + 7);
         return status(s) + " " + std::to_string(screen_pixel(e, 1, 1));
     },
     "DD_OK 7"},
    {"clear_to_color -1",
     [](Env &e) {
         return join({status(clear_to_color(e.screen, -1)), std::to_string(screen_pixel(e, 7, 7))});
     },
     "DD_OK 255"},
    {"clear_to_color INT_MAX",
     [](Env &e) {
         return join({status(clear_to_color(e.screen, INT_MAX)), std::to_string(screen_pixel(e, 0, 0))});
     },
     "DD_OK 255"},

    // ---- Bitmaps: sizes the platform cannot give are refused (surface memory capped at 64 MiB) -----
    {"create_bitmap INT_MIN,1", [](Env &) { return std::to_string(create_bitmap(INT_MIN, 1) != nullptr); },
     "0"},
    {"create_bitmap 0,INT_MAX", [](Env &) { return std::to_string(create_bitmap(0, INT_MAX) != nullptr); },
     "0"},
    {"create_bitmap -1,-1", [](Env &) { return std::to_string(create_bitmap(-1, -1) != nullptr); }, "0"},
    {"create_bitmap INT_MAX,1", [](Env &) { return std::to_string(create_bitmap(INT_MAX, 1) != nullptr); },
     "0"},
    {"create_bitmap 1,INT_MAX", [](Env &) { return std::to_string(create_bitmap(1, INT_MAX) != nullptr); },
     "0"},
    {"create_bitmap INT_MAX,INT_MAX",
     [](Env &) { return std::to_string(create_bitmap(INT_MAX, INT_MAX) != nullptr); }, "0"},
    {"create_bitmap 65536,32768",
     [](Env &) { return std::to_string(create_bitmap(65536, 32768) != nullptr); }, "0"},
    {"create_sub_bitmap INT_MIN,INT_MAX,INT_MIN,-1",
     [](Env &e) {
         // The four numbers are stored as given, without a check against the parent's size, and
         // read straight from the record.
         GfxBitmap *s = create_sub_bitmap(e.sprite, INT_MIN, INT_MAX, INT_MIN, -1);
         std::string out = std::to_string(s->offset_x) + "," + std::to_string(s->offset_y) + " " +
                           std::to_string(s->width) + "x" + std::to_string(s->height);
         destroy_bitmap(s);
         return out;
     },
     "-2147483648,2147483647 -2147483648x-1"},

    // ---- Pixels ------------------------------------------------------------------------------------
    // x2 - x1 + 1 pixels modulo 2^32: INT_MIN..INT_MAX is none, like x2 = x1 - 1.
    {"hline x1=INT_MIN x2=INT_MAX", hline_row(INT_MIN, INT_MAX), "5555555555555555"},
    {"hline x1=4 x2=3", hline_row(4, 3), "5555555555555555"},
    {"hline x1=14 x2=15", hline_row(14, 15), "5555555555555599"},
    {"putpixel colour INT_MIN, -1, INT_MAX",
     [](Env &e) {
         bitmap_lock(e.sprite);
         // Pixels keep the low byte and read back signed: INT_MIN ends in 00 and gives 0, while -1
         // and INT_MAX both end in ff and give -1.
         putpixel(e.sprite, 0, 0, INT_MIN);
         putpixel(e.sprite, 1, 0, -1);
         putpixel(e.sprite, 2, 0, INT_MAX);
         std::string out = std::to_string(getpixel(e.sprite, 0, 0)) + "," +
                           std::to_string(getpixel(e.sprite, 1, 0)) + "," +
                           std::to_string(getpixel(e.sprite, 2, 0));
         bitmap_unlock(e.sprite);
         return out;
     },
     "0,-1,-1"},
    {"putpixel getpixel hline 2 GiB into the rows",
     [](Env &) {
         HugeRows rows;
         // Written as std::string so that both returns have the same type. The text differs from
         // the expected one, so the case fails rather than passing unrun.
         if (rows.base == nullptr) return std::string("no address space");
         putpixel(&rows.bitmap, 3, 2, 200);
         // Draws x 5 and 6. Byte 7 must still be 0, the content of a fresh mapping, which shows
         // that the line stops at x2. The pixel of colour 200 reads back as 200 - 256 = -56.
         hline(&rows.bitmap, 5, 2, 6, 7);
         const size_t row2 = size_t{1} << 31;
         return std::to_string(getpixel(&rows.bitmap, 3, 2)) + " " + std::to_string(rows.at(row2 + 3)) + "," +
                std::to_string(rows.at(row2 + 5)) + "," + std::to_string(rows.at(row2 + 6)) + "," +
                std::to_string(rows.at(row2 + 7));
     },
     "-56 200,7,7,0"},

    // ---- Display mode ------------------------------------------------------------------------------
    {"_do_set_gfx_mode driver INT_MIN",
     [](Env &) { return std::to_string(_do_set_gfx_mode(INT_MIN, 320, 200)); }, "-1"},
    {"_do_set_gfx_mode driver INT_MAX",
     [](Env &) { return std::to_string(_do_set_gfx_mode(INT_MAX, 320, 200)); }, "-1"},
    {"_do_set_gfx_mode driver 0", [](Env &) { return std::to_string(_do_set_gfx_mode(0, 320, 200)); }, "-1"},
    {"_do_set_gfx_mode INT_MAX x INT_MAX",
     [](Env &) { return std::to_string(_do_set_gfx_mode(1, INT_MAX, INT_MAX)); }, "-1"},
    {"_do_set_gfx_mode INT_MIN x 200",
     [](Env &) { return std::to_string(_do_set_gfx_mode(1, INT_MIN, 200)); }, "-1"},
    {"_do_set_gfx_mode -1 x -1", [](Env &) { return std::to_string(_do_set_gfx_mode(1, -1, -1)); }, "-1"},
    {"_do_set_gfx_mode 0 x 0", [](Env &) { return std::to_string(_do_set_gfx_mode(1, 0, 0)); }, "-1"},

    // ---- Palette: empty ranges at the extremes, only the wait is left -----------------------------
    {"set_pallete_range INT_MAX..INT_MIN vsync INT_MIN",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         // The range is empty, so no entries are set, but a nonzero vsync still waits once, even
         // when negative.
         return join({status(set_pallete_range(p, INT_MAX, INT_MIN, INT_MIN)), waits_and_sets()});
     },
     "DD_OK 1 waits 0 sets"},
    {"set_pallete_range 255..255 vsync -1",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         // Both ends belong to the range, so 255 to 255 is one entry and gives one set.
         return join({status(set_pallete_range(p, 255, 255, -1)), waits_and_sets()});
     },
     "DD_OK 1 waits 1 sets"},
    {"set_color 0 and 255, get_color 255",
     [](Env &) {
         RgbEntry c = {63, 1, 2, 0}, back = {};
         standin::clear_calls();
         // Two declarators in one statement run in order. Neither call waits for the vertical
         // blank, and the two make one set apiece.
         HRESULT first = set_color(0, &c), last = set_color(255, &c);
         get_color(255, &back);
         return join({status(first), status(last), std::to_string(back.r), waits_and_sets()});
     },
     "DD_OK DD_OK 63 0 waits 2 sets"},
    {"get_pallete_range INT_MAX..INT_MIN",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         get_pallete_range(p, INT_MAX, INT_MIN);
         // An empty range must not reach the platform at all, so the count covers every kind of
         // call.
         return std::to_string(standin::calls().size());
     },
     "0"},
    {"fade_interpolate pos INT_MIN", [](Env &) { return blend_of(INT_MIN); }, "63,0,40"},
    {"fade_interpolate pos INT_MAX", [](Env &) { return blend_of(INT_MAX); }, "63,255,40"},
    {"fade_interpolate pos -1", [](Env &) { return blend_of(-1); }, "63,0,39"},
    {"fade_interpolate pos 64", [](Env &) { return blend_of(64); }, "0,63,0"},
    {"fade_interpolate from INT_MAX to INT_MIN",
     [](Env &) {
         RgbEntry out[1] = {{9, 9, 9, 9}};
         // One array serves as source, target and output; with from above to nothing is written
         // and the 9 stays.
         fade_interpolate(out, out, out, 0, INT_MAX, INT_MIN);
         return std::to_string(out[0].r);
     },
     "9"},
    {"fade_from_range speed INT_MIN",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         // INT_MIN takes 129 steps, as speeds 0 and -1 do in the cases below, whereas INT_MAX
         // takes 3.
         return join({status(fade_from_range(p, p, INT_MIN, 0, 255)), waits_and_sets()});
     },
     "DD_OK 129 waits 129 sets"},
    {"fade_in_range speed INT_MAX",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         return join({status(fade_in_range(p, INT_MAX, 0, 255)), waits_and_sets()});
     },
     "DD_OK 3 waits 3 sets"},
    {"fade_out_range speed 0 range INT_MAX..INT_MIN",
     [](Env &) {
         standin::clear_calls();
         // An empty range leaves out the palette updates but not the waiting, so the fade lasts as
         // long as a full one: 129 waits.
         return join({status(fade_out_range(0, INT_MAX, INT_MIN)), waits_and_sets()});
     },
     "DD_OK 129 waits 0 sets"},
    {"fade_out speed -1",
     [](Env &) {
         standin::clear_calls();
         return join({status(fade_out(-1)), waits_and_sets()});
     },
     "DD_OK 129 waits 129 sets"},
    {"fade_in speed INT_MIN, fade_from speed INT_MAX",
     [](Env &) {
         Palette p = {};
         standin::clear_calls();
         // Both fades land in one log: 129 steps at INT_MIN plus 3 at INT_MAX make 132.
         return join({status(fade_in(p, INT_MIN)), status(fade_from(p, p, INT_MAX)), waits_and_sets()});
     },
     "DD_OK DD_OK 132 waits 132 sets"},

    // ---- Streams -----------------------------------------------------------------------------------
    {"pack_fseek INT_MIN then getc", [](Env &e) { return seek_then_getc(e, "plain", "r", INT_MIN); }, "0 97"},
    {"pack_fseek -1 then getc", [](Env &e) { return seek_then_getc(e, "plain", "r", -1); }, "0 97"},
    {"pack_fseek INT_MAX after a byte",
     [](Env &e) {
         return open_and(e, "plain", "r", [](PackStream *f) {
             // Takes the 'a' first, so the seek starts inside the file with data already read.
             // Seeking past the end still returns 0; the end shows at the next read, as -1 and the
             // PS_EOF bit (8).
             pack_getc(f);
             return join({std::to_string(pack_fseek(f, INT_MAX)), std::to_string(pack_getc(f)),
                          std::to_string(f->flags & PS_EOF)});
         });
     },
     "0 -1 8"},
    {"pack_fseek INT_MAX packed", [](Env &e) { return seek_then_getc(e, "packed", "rp", INT_MAX); }, "0 -1"},
    {"pack_fseek INT_MAX in a chunk",
     [](Env &e) {
         return open_and(e, "chunks", "r", [](PackStream *f) {
             // The seek must stop at the end of the chunk's five bytes. Once the chunk is closed,
             // the parent stream goes on with the 'z' behind it, 122.
             PackStream *c = pack_fopen_chunk(f, 0);
             int r = pack_fseek(c, INT_MAX);
             std::string out = std::to_string(r) + " " + std::to_string(pack_getc(c));
             pack_fclose_chunk(c);
             return out + " " + std::to_string(pack_getc(f));
         });
     },
     "0 -1 122"},
    {"pack_fread INT_MAX of a 10-byte file",
     [](Env &e) {
         return open_and(e, "plain", "r", [](PackStream *f) {
             // The zeroed buffer ends the ten bytes read, so it can be used as a string. Asking
             // for INT_MAX is within bounds here because the file holds no more than ten.
             char buf[16] = {};
             return join({std::to_string(pack_fread(buf, INT_MAX, f)), buf});
         });
     },
     "10 abcdefghij"},
    {"pack_fread INT_MAX - 4095 packed",
     [](Env &e) {
         return open_and(e, "packed", "rp", [](PackStream *f) {
             // 6000 bytes leave room for the 5000 the file unpacks to, however large the count
             // asked for.
             std::vector<char> buf(6000);
             return std::to_string(pack_fread(buf.data(), INT_MAX - 4095, f));
         });
     },
     "5000"},
    {"pack_fread INT_MIN, 0",
     [](Env &e) {
         return open_and(e, "plain", "r", [](PackStream *f) {
             char buf[1];
             // The count comes back unchanged when it is negative or 0, and the 97 that follows
             // shows that no byte was consumed.
             return join({std::to_string(pack_fread(buf, INT_MIN, f)), std::to_string(pack_fread(buf, 0, f)),
                          std::to_string(pack_getc(f))});
         });
     },
     "-2147483648 0 97"},
    {"pack_fwrite INT_MIN, -1, 0",
     [](Env &e) {
         return written(e, [](PackStream *f) {
             // Nothing is written for these counts, so the one-character source is not overrun and
             // no hex follows the results.
             return std::vector<long>{pack_fwrite("x", INT_MIN, f), pack_fwrite("x", -1, f),
                                      pack_fwrite("x", 0, f)};
         });
     },
     "-2147483648 -1 0 "},
    {"pack_fgets max INT_MIN, 0, 1",
     [](Env &e) {
         return open_and(e, "text", "r", [](PackStream *f) {
             // Filled with z so that the empty string at the end proves a terminating zero was
             // stored.
             char buf[8] = "zzzzzzz";
             // A maximum below 1 gives null; a maximum of 1 leaves room for the terminator alone
             // and returns the buffer.
             bool a = pack_fgets(buf, INT_MIN, f) == nullptr, b = pack_fgets(buf, 0, f) == nullptr;
             bool c = pack_fgets(buf, 1, f) == buf;
             return std::to_string(a) + std::to_string(b) + std::to_string(c) + " [" + buf + "]";
         });
     },
     "111 []"},
    {"pack_fgets max INT_MAX",
     [](Env &e) {
         return open_and(e, "text", "r", [](PackStream *f) {
             char buf[8] = {};
             // The line is "ab\r\n", of which neither line-end character is kept.
             pack_fgets(buf, INT_MAX, f);
             return std::string(buf);
         });
     },
     "ab"},
    {"pack_putc INT_MIN -1 INT_MAX",
     [](Env &e) {
         return written(e, [](PackStream *f) {
             // The results are the bytes written, 0 to 255, not the arguments: -1 and INT_MAX both
             // come back as 255.
             return std::vector<long>{pack_putc(INT_MIN, f), pack_putc(-1, f), pack_putc(INT_MAX, f)};
         });
     },
     "0 255 255 00ffff"},
    {"pack_iputw pack_mputw INT_MIN", words(pack_iputw, pack_mputw, INT_MIN),
     "-2147483648 -2147483648 00000000"},
    {"pack_iputw pack_mputw -1", words(pack_iputw, pack_mputw, -1), "-1 -1 ffffffff"},
    {"pack_iputw pack_mputw INT_MAX", words(pack_iputw, pack_mputw, INT_MAX),
     "2147483647 2147483647 ffffffff"},
    {"pack_iputl pack_mputl INT_MIN", words(pack_iputl, pack_mputl, INT_MIN),
     "-2147483648 -2147483648 0000008080000000"},
    {"pack_iputl pack_mputl INT_MAX", words(pack_iputl, pack_mputl, INT_MAX),
     "2147483647 2147483647 ffffff7f7fffffff"},
    {"pack_fopen_chunk packed INT_MIN",
     [](Env &e) {
         return written(e, [](PackStream *f) {
             PackStream *c = pack_fopen_chunk(f, INT_MIN);
             // Read before the chunk is closed, since the flag belongs to the chunk's own stream.
             long packed = c->flags & PS_PACKED;
             pack_putc('z', c);
             // Closing returns the parent stream. The file then holds the packed size 2, the
             // unpacked size 1 negated to mark packing (ffffffff), both in Motorola order, and the
             // two packed bytes 01 7a.
             return std::vector<long>{packed, pack_fclose_chunk(c) == f};
         });
     },
     "2 1 00000002ffffffff017a"},

    // ---- File queries ------------------------------------------------------------------------------
    {"file_exists attr INT_MIN",
     [](Env &e) {
         int out = 0;
         errno = 0;
         int r = file_exists(e.path("plain").c_str(), INT_MIN, &out);
         // The second number starts as 0, so INT_MIN there was stored by the call: the attribute
         // passes through unchanged.
         return std::to_string(r) + " " + std::to_string(out);
     },
     "-1 -2147483648"},
    {"for_each_file attr INT_MAX param INT_MIN",
     [](Env &e) {
         // Static, because the callback is a plain function pointer and a lambda that captures
         // cannot become one. It is set back to 0 so that a repeated run counts afresh.
         static int seen;
         seen = 0;
         FileCallback count = [](const char *, int, int param) { seen += param == INT_MIN; };
         // The pattern matches "plain" and "packed", so two files are counted, and both callbacks
         // must receive INT_MIN.
         int n = for_each_file(e.path("p*").c_str(), INT_MAX, count, INT_MIN);
         return std::to_string(n) + " " + std::to_string(seen);
     },
     "2 2"},
};

// Builds what Env describes, then runs one table row per test. Each row gets its own fixture
// object, with a new display, sprite and files.
class EdgeValues : public DisplayScratchTest, public ::testing::WithParamInterface<EdgeCase> {
  protected:
    void SetUp() override {
        standin::reset();
        // Set before the base setup creates the display. The cap makes the huge create_bitmap
        // sizes fail in the same way whatever memory the machine has.
        standin::set_surface_memory_cap(64u << 20);
        DisplayScratchTest::SetUp();
        write("plain", "abcdefghij");
        write("text", "ab\r\ncd");
        PackStream *f = pack_fopen(path("packed").c_str(), "wp");
        for (int i = 0; i < 5000; ++i) pack_putc('x', f);
        // The close reports whether the last compressed bytes were written; without them the
        // packed cases would fail for the wrong reason.
        ASSERT_EQ(pack_fclose(f), 0);
        // A stored chunk "hello", then the byte 'z'.
        write("chunks", std::string("\0\0\0\5\0\0\0\5hello", 13) + "z");
        sprite_ = bitmap_of(16, 16, [](int, int) { return 5; });
        // Recording starts last, so that the blits a case reports cannot come from the setup.
        standin::record_calls(true);
        standin::clear_calls();
    }
    void TearDown() override {
        // The sprite is destroyed while the display is still up; the reset, which lifts the memory
        // cap, comes last.
        destroy_bitmap(sprite_);
        DisplayScratchTest::TearDown();
        standin::reset();
    }
    void write(const std::string &name, const std::string &bytes) {
        // Binary mode keeps "\r\n" as two bytes. The string's own length counts, so the zeros in
        // the chunk header are written too, and the temporary stream closes the file at the end of
        // the statement.
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    GfxBitmap *sprite_ = nullptr;
};

TEST_P(EdgeValues, GivesTheTwosComplementResult) {
    Env env{screen, sprite_, [this](const std::string &name) { return path(name); }};
    // Compares exact texts, so a difference in spacing fails as well as a wrong number.
    EXPECT_EQ(GetParam().run(env), GetParam().want);
}

// GoogleTest takes letters, digits and underscores in a test name, so other characters become '_':
// "blit w=-1" turns into "blit_w__1". Names must stay distinct after that, so two calls may not
// differ in punctuation alone.
std::string case_name(const ::testing::TestParamInfo<EdgeCase> &info) {
    std::string name = info.param.call;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Table, EdgeValues, ::testing::ValuesIn(kCases), case_name);

} // namespace
