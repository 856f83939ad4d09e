// PCX images: the exact bytes save_pcx writes, round trips, the reader's leniency with real-world
// files, and files built to make it fail.
#include "bytes.h"
#include "display_fixture.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

namespace {

// Builds PCX files byte by byte, writes them to the scratch directory and compares what load_pcx
// makes of them, pixels and palette, with values worked out by hand or by reference_decode, a
// second decoder kept deliberately plain. The saving tests go the other way: save_pcx writes a
// bitmap, and the file is checked as raw bytes or loaded back. header() supplies only the first
// 128 bytes, so each test appends its own pixel data and, where wanted, end_palette(). A bitmap
// that load returns has to be destroyed by the test.
class Pcx : public DisplayScratchTest {
  protected:
    // A PCX header: 8 bits, one plane, the window 0, 0 .. w - 1, h - 1 and the bytes per line given.
    static Bytes header(int w, int h, int bytes_per_line, int bits = 8, int planes = 1) {
        // Bytes 4 to 7, the window's x min and y min, stay 0 here; the tests of bad sizes patch
        // them afterwards.
        Bytes b(128, 0);
        b[0] = 10;
        b[1] = 5;
        b[2] = 1;
        b[3] = static_cast<uint8_t>(bits);
        // Stores 16 bits, low byte first: a width of 320 goes in as 319, bytes 3F 01. Higher bits
        // are dropped, so 65535 is the largest bytes per line that survives.
        auto word = [&b](int at, int v) {
            b[at] = static_cast<uint8_t>(v);
            b[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        word(8, w - 1);
        word(10, h - 1);
        // The sixteen header colours are 3, 7, 11 up to 191. Dividing by 4 on loading drops the
        // low bits and leaves the byte's own position, 0 to 47, so a misplaced colour shows up.
        for (int i = 0; i < 48; ++i) b[16 + i] = static_cast<uint8_t>(4 * i + 3);
        b[65] = static_cast<uint8_t>(planes);
        word(66, bytes_per_line);
        return b;
    }
    // The marker byte 12, then 768 bytes counting up from first and wrapping at 256, so
    // neighbouring components differ.
    static Bytes end_palette(uint8_t first) {
        Bytes b = {12};
        for (int i = 0; i < 768; ++i) b.push_back(static_cast<uint8_t>(first + i));
        return b;
    }
    GfxBitmap *load(const Bytes &file, RgbEntry *palette) {
        // Each call overwrites the same scratch file, which is why a test can load many files in
        // turn.
        write_file(path("f.pcx"), file);
        return load_pcx(path("f.pcx").c_str(), palette);
    }
};

TEST_F(Pcx, OnePixelFileIsExact) {
    GfxBitmap *b = bitmap_of(1, 1, [](int, int) { return 200; });
    Palette pal;
    std::memset(pal, 0, sizeof pal);
    pal[0] = RgbEntry{63, 32, 0, 0};
    ASSERT_EQ(save_pcx(path("one.pcx").c_str(), b, pal), 0);
    Bytes file = read_file(path("one.pcx"));
    // 128 header bytes, 2 for the pixel, 1 for the marker and 768 for the palette.
    ASSERT_EQ(file.size(), 899u);
    // The window's eight bytes are all 0 because a 1 x 1 image ends at 0, 0. Entry 0 follows at
    // byte 16: 63 becomes 255 (FF), and 32 becomes 32 * 255 / 63 = 129 (81).
    EXPECT_EQ(hex(Bytes(file.begin(), file.begin() + 20)),
              "0A 05 01 08 00 00 00 00 00 00 00 00 40 01 C8 00 FF 81 00 00");
    EXPECT_EQ(file[64], 0);
    EXPECT_EQ(file[65], 1);
    EXPECT_EQ(hex(Bytes(file.begin() + 66, file.begin() + 74)), "01 00 01 00 01 00 01 00");
    EXPECT_EQ(Bytes(file.begin() + 74, file.begin() + 128), Bytes(54, 0));
    // Colour 200 is C8, whose two top bits are set, so stored bare it would read as a run count;
    // it needs a run of one, C1 C8. The marker 0C and the first palette entry come straight after.
    EXPECT_EQ(hex(Bytes(file.begin() + 128, file.begin() + 134)), "C1 C8 0C FF 81 00");
    destroy_bitmap(b);
}

TEST_F(Pcx, RunsNeverCrossLinesOrExceedSixtyThree) {
    // A count byte is C0 plus the run length, which has six bits. 100 pixels therefore split into
    // 63 (FF) and 37 (E5), and of 64 pixels the last is left over and goes bare, since 9 is below
    // 192.
    const struct {
        const char *what;
        std::vector<int> line;
        const char *bytes;
    } cases[] = {
        {"100 of colour 7", std::vector<int>(100, 7), "FF 07 E5 07"},
        {"a lone 191", {191}, "BF"},
        {"a lone 192", {192}, "C1 C0"},
        {"two of colour 5", {5, 5}, "C2 05"},
        {"alternating", {1, 2, 1, 2}, "01 02 01 02"},
        {"63 then one", std::vector<int>(64, 9), "FF 09 09"},
    };
    Palette pal;
    std::memset(pal, 0, sizeof pal);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        int w = static_cast<int>(c.line.size());
        // The pixel function ignores y, so both lines hold the same colours and must give the same
        // bytes.
        GfxBitmap *b = bitmap_of(w, 2, [&c](int x, int) { return c.line[x]; });
        ASSERT_EQ(save_pcx(path("run.pcx").c_str(), b, pal), 0);
        Bytes file = read_file(path("run.pcx"));
        EXPECT_EQ(file[66] | file[67] << 8, w) << "bytes per line is the width, not rounded";
        // Both lines are encoded the same, each on its own: the runs do not join across the line end.
        Bytes pixels(file.begin() + 128, file.end() - 769);
        // An odd count would mean the two lines were encoded differently, and the split into
        // halves below would prove nothing.
        ASSERT_EQ(pixels.size() % 2, 0u);
        Bytes first(pixels.begin(), pixels.begin() + static_cast<long>(pixels.size() / 2));
        EXPECT_EQ(hex(first), c.bytes);
        EXPECT_EQ(Bytes(pixels.begin() + static_cast<long>(pixels.size() / 2), pixels.end()), first);
        destroy_bitmap(b);
    }
}

TEST_F(Pcx, SavedImagesLoadBack) {
    Palette pal;
    // Components stay within 0 to 63, where the round trip is exact: c * 255 / 63 lies between 4c
    // and 4c + 3, so dividing by 4 gives c back. For example 32 is stored as 129 and read as 32.
    for (int i = 0; i < 256; ++i)
        pal[i] = RgbEntry{static_cast<unsigned char>(i % 64), static_cast<unsigned char>((i / 4) % 64),
                          static_cast<unsigned char>(63 - i % 64), 0};
    for (auto size : {std::pair{3, 2}, std::pair{320, 200}, std::pair{77, 5}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        GfxBitmap *b =
            bitmap_of(size.first, size.second, [](int x, int y) { return (x * 7 + y * 13) % 256; });
        ASSERT_EQ(save_pcx(path("rt.pcx").c_str(), b, pal), 0);
        Palette got;
        // 0x55 is 85, above any 6-bit component, so an entry the loader left alone cannot pass for
        // a loaded one.
        std::memset(got, 0x55, sizeof got);
        GfxBitmap *back = load_pcx(path("rt.pcx").c_str(), got);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->width, size.first);
        EXPECT_EQ(back->height, size.second);
        EXPECT_EQ(pixels_of(back), pixels_of(b));
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(got[i].r, pal[i].r) << i;
            ASSERT_EQ(got[i].g, pal[i].g) << i;
            ASSERT_EQ(got[i].b, pal[i].b) << i;
            ASSERT_EQ(got[i].filler, 0x55) << "the filler byte is not written";
        }
        destroy_bitmap(back);
        destroy_bitmap(b);
    }
}

TEST_F(Pcx, LenientReading) {
    Palette pal;
    {
        SCOPED_TRACE("bytes per line one more than the width: the padding column is dropped");
        Bytes f = header(3, 2, 4);
        for (int b : {1, 2, 3, 99, 4, 5, 6, 99}) f.push_back(static_cast<uint8_t>(b));
        Bytes tail = end_palette(0);
        f.insert(f.end(), tail.begin(), tail.end());
        GfxBitmap *b = load(f, pal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(pixels_of(b), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
        // The last of the 768 bytes has wrapped round to 255, which loads as 63.
        EXPECT_EQ(pal[255].b, (767 % 256) / 4);
        destroy_bitmap(b);
    }
    {
        // The packet's third pixel lies past the line but inside the bitmap: it is stored, and the
        // next line starts with the next byte.
        SCOPED_TRACE("bytes per line less than the width, a packet past the line end, an empty packet");
        Bytes f = header(4, 2, 2);
        for (int b : {0xC3, 8, 0xC0, 77, 9, 10}) f.push_back(static_cast<uint8_t>(b));
        GfxBitmap *b = load(f, pal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(pixels_of(b), (std::vector<uint8_t>{8, 8, 8, 0, 9, 10, 0, 0}));
        destroy_bitmap(b);
    }
    {
        SCOPED_TRACE("junk before the marker is skipped; without a marker entries 16..255 stay");
        Bytes f = header(1, 1, 1);
        f.push_back(5);
        // None of the junk bytes may be 12, or the palette would be taken to start there.
        for (int b : {0, 7, 200}) f.push_back(static_cast<uint8_t>(b));
        Bytes tail = end_palette(40);
        f.insert(f.end(), tail.begin(), tail.end());
        GfxBitmap *b = load(f, pal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(pal[0].r, 40 / 4);
        destroy_bitmap(b);
        // Refilled because the previous load set all the entries; only a fresh pattern shows which
        // ones the next load leaves alone.
        std::memset(pal, 0x2A, sizeof pal);
        Bytes bare = header(1, 1, 1);
        bare.push_back(5);
        b = load(bare, pal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(pal[0].r, 3 / 4) << "the header colours";
        EXPECT_EQ(pal[15].b, (4 * 47 + 3) / 4);
        EXPECT_EQ(pal[16].r, 0x2A);
        EXPECT_EQ(pal[255].b, 0x2A);
        destroy_bitmap(b);
    }
    {
        SCOPED_TRACE("a file cut halfway through its pixels: the rest is colour 255");
        Bytes f = header(8, 4, 8);
        // The data ends exactly after the second of four lines, so the lower 16 pixels come wholly
        // from reading past the end.
        for (int i = 0; i < 16; ++i) f.push_back(3);
        GfxBitmap *b = load(f, pal);
        ASSERT_NE(b, nullptr);
        std::vector<uint8_t> want(32, 255);
        std::fill(want.begin(), want.begin() + 16, 3);
        EXPECT_EQ(pixels_of(b), want);
        destroy_bitmap(b);
    }
}

TEST_F(Pcx, NarrowLinesWithoutEndPaletteLoad) {
    // Four bytes a line describe a 4000-pixel-wide image: the pixel data has what the lines need, and
    // the columns past them stay as create_bitmap made them.
    Bytes f = header(4000, 100, 4);
    // The largest value is 99 + 3 = 102, below 192, so each byte is a bare pixel and no packets
    // are needed.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 4; ++x) f.push_back(static_cast<uint8_t>(y + x));
    Palette pal;
    GfxBitmap *b = load(f, pal);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 4000);
    std::vector<uint8_t> want(4000 * 100, 0);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 4; ++x)
            want[static_cast<size_t>(y) * 4000 + static_cast<size_t>(x)] = static_cast<uint8_t>(y + x);
    EXPECT_EQ(pixels_of(b), want);
    destroy_bitmap(b);
}

// The decoding rules written out one pixel at a time: what every file must load as.
std::vector<uint8_t> reference_decode(const Bytes &file, int width, int height, int bytes_per_line) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    size_t at = 128;
    // Past the end each read gives 255. As a count byte that is a run of 63, and the colour read
    // after it is 255 too, so a cut file is filled up with 255 and the loops still finish.
    auto next = [&] { return at < file.size() ? file[at++] : 255; };
    for (int y = 0; y < height; ++y) {
        // x restarts at 0 on each line, so what a run has left beyond the line end is not carried
        // into the next line. A run of 0 uses up two bytes without moving x.
        for (int x = 0; x < bytes_per_line;) {
            int b = next(), run = 1;
            if ((b & 0xC0) == 0xC0) {
                run = b & 0x3F;
                b = next();
            }
            // x advances even when the column lies outside the bitmap; padding must be counted
            // though it is not stored.
            for (int i = 0; i < run; ++i, ++x)
                if (x < width)
                    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                        static_cast<uint8_t>(b);
        }
    }
    return pixels;
}

TEST_F(Pcx, DecodingMatchesTheRulesAcrossBuffersAndLines) {
    // Random packets (single pixels, runs of 0 to 63, runs past the line end) in files that span several
    // of the stream's buffers, with narrow and padded lines, whole and cut short.
    uint32_t seed = 12345;
    // A fixed seed and unsigned wraparound give the same files on every run, so a failure can be
    // repeated. The low eight bits are shifted out because they repeat quickly in a generator of
    // this kind.
    auto random = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % n;
    };
    // In order: lines as long as the width, one padding byte, lines shorter than the image, wide
    // padding, and many one-byte lines.
    const struct {
        int width, height, bytes_per_line;
    } sizes[] = {{320, 200, 320}, {77, 150, 78}, {500, 60, 300}, {64, 300, 100}, {1, 5000, 1}};
    for (const auto &size : sizes) {
        for (bool cut : {false, true}) {
            SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", " +
                         std::to_string(size.bytes_per_line) + " a line" + (cut ? ", cut short" : ""));
            Bytes f = header(size.width, size.height, size.bytes_per_line);
            for (int y = 0; y < size.height; ++y) {
                for (int x = 0; x < size.bytes_per_line;) {
                    if (random(3) == 0) {
                        int run = static_cast<int>(random(64));
                        f.push_back(static_cast<uint8_t>(0xC0 | run));
                        f.push_back(static_cast<uint8_t>(random(256)));
                        // The run may carry x past the line end; the next line then starts with a
                        // new packet, as reference_decode expects.
                        x += run;
                    } else {
                        // Bare pixels stay below 0xC0, since a larger byte would be read as a
                        // count and swallow the byte after it.
                        f.push_back(static_cast<uint8_t>(random(0xC0)));
                        ++x;
                    }
                }
            }
            // Keeps the header and two thirds of the packets. The cut can fall between a count and
            // its colour, in which case the colour reads as 255.
            if (cut) f.resize(128 + (f.size() - 128) * 2 / 3);
            Palette pal;
            GfxBitmap *b = load(f, pal);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(pixels_of(b), reference_decode(f, size.width, size.height, size.bytes_per_line));
            destroy_bitmap(b);
        }
    }
}

TEST_F(Pcx, SavingRefusesSidesTheHeaderCannotHold) {
    Palette pal;
    std::memset(pal, 0, sizeof pal);
    for (auto size : {std::pair{65536, 1}, std::pair{1, 65536}, std::pair{65537, 1}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        GfxBitmap *b = create_bitmap(size.first, size.second);
        ASSERT_NE(b, nullptr);
        // Cleared on each pass so that EINVAL left by the previous size cannot satisfy the check.
        errno = 0;
        EXPECT_EQ(save_pcx(path("big.pcx").c_str(), b, pal), EINVAL);
        EXPECT_EQ(errno, EINVAL);
        EXPECT_EQ(exists(path("big.pcx").c_str()), 0) << "no file is made";
        destroy_bitmap(b);
    }
    GfxBitmap *b = bitmap_of(65535, 1, [](int x, int) { return x % 7; });
    ASSERT_EQ(save_pcx(path("widest.pcx").c_str(), b, pal), 0);
    GfxBitmap *back = load_pcx(path("widest.pcx").c_str(), pal);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 65535);
    EXPECT_EQ(pixels_of(back), pixels_of(b));
    destroy_bitmap(back);
    destroy_bitmap(b);
}

TEST_F(Pcx, RefusedFiles) {
    const struct {
        const char *what;
        Bytes file;
        bool header_colours_set; // entries 0..15 hold the header's colours afterwards
    } cases[] = {
        {"4 bits per pixel", header(4, 4, 4, 4), false},
        {"3 planes",
         [] {
             Bytes f = header(4, 4, 4, 8, 3);
             // 64 bytes cover the 4 * 4 * 3 = 48 the planes ask for, so the plane count is what
             // gets the file refused, not a lack of data.
             f.insert(f.end(), 64, 1);
             return f;
         }(),
         true},
        {"a few bytes", {10, 5, 1}, false},
        {"a header only", header(320, 200, 320), false},
        {"width 0",
         [] {
             Bytes f = header(1, 4, 4);
             // The width is x max - x min + 1, here 0 - 1 + 1 = 0.
             f[4] = 1; // x min 1, x max 0
             f.insert(f.end(), 64, 1);
             return f;
         }(),
         false},
        {"negative height",
         [] {
             Bytes f = header(4, 4, 4);
             // y min 9 with y max 3 gives a height of -5.
             f[6] = 9;
             f.insert(f.end(), 64, 1);
             return f;
         }(),
         false},
        {"65535 x 65535",
         [] {
             // 65535 * 65535 is 4294836225 pixels, more than a signed 32-bit integer holds, so the
             // size has to be judged in a wider type.
             Bytes f = header(65535, 65535, 65535);
             f.insert(f.end(), 1000, 0xFF);
             return f;
         }(),
         false},
        {"more pixels than the built limit, with all the narrow lines they need",
         [] {
             Bytes f = header(65535, 4097, 1);
             // One byte for each of the 4097 lines: the data is complete, which leaves the pixel
             // count as the ground for refusal.
             f.insert(f.end(), 4097, 1);
             return f;
         }(),
         false},
        {"0 bytes per line",
         [] {
             Bytes f = header(4, 4, 0);
             f.insert(f.end(), 64, 1);
             return f;
         }(),
         false},
        {"65535 bytes per line",
         [] {
             Bytes f = header(4, 4, 65535);
             // 64 bytes make at most 32 packets of 63 pixels, 2016 in all, while four lines of
             // 65535 ask for 262140.
             f.insert(f.end(), 64, 1);
             return f;
         }(),
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Palette pal;
        std::memset(pal, 0x3F, sizeof pal);
        EXPECT_EQ(load(c.file, pal), nullptr);
        // Entry 1's red is header colour byte 3, 4 * 3 + 3 = 15, loaded as 3. Only the three-plane
        // file gets as far as having its header colours copied before it is refused.
        EXPECT_EQ(pal[1].r, c.header_colours_set ? (4 * 3 + 3) / 4 : 0x3F);
        EXPECT_EQ(pal[16].r, 0x3F);
    }
    Palette pal;
    errno = 0;
    EXPECT_EQ(load_pcx(path("missing.pcx").c_str(), pal), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Pcx, SaveToAnUnwritablePlace) {
    GfxBitmap *b = bitmap_of(4, 4, [](int, int) { return 1; });
    Palette pal;
    std::memset(pal, 0, sizeof pal);
    EXPECT_EQ(save_pcx(path("no/such/dir/x.pcx").c_str(), b, pal), ENOENT);
    // pixel_base is null while a bitmap is unlocked, so a save that fails must still undo any lock
    // it took.
    EXPECT_EQ(b->pixel_base, nullptr) << "no bitmap is left locked";
    GfxBitmap *sub = create_sub_bitmap(b, 0, 0, 2, 2);
    EXPECT_NE(save_pcx(path("sub.pcx").c_str(), sub, pal), 0) << "a sub-bitmap cannot be locked";
    destroy_bitmap(sub);
    destroy_bitmap(b);
}

} // namespace
