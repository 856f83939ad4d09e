// Palette access on the platform palette: the 6-bit to 8-bit conversions in both directions, ranges,
// and the bytes a set or get must leave alone.
#include "colours.h"
#include "display_fixture.h"

#include <cstring>

namespace {

using PaletteAccess = DisplayTest;

// Every component runs through all 64 values, green in another order because 7 is odd: entry 70 is
// 6, 42, 57. The colours repeat every 64 entries. The filler 0x5A differs from the bytes the tests
// put in their read buffers, so a copied filler would show.
Colours ramp() {
    Colours p;
    for (int i = 0; i < 256; ++i)
        p[i] = RgbEntry{static_cast<unsigned char>(i % 64), static_cast<unsigned char>((i * 7) % 64),
                        static_cast<unsigned char>(63 - i % 64), 0x5A};
    return p;
}

// The filler is left out because a read keeps the caller's byte there, which need not match the
// one that was set.
bool same_colour(const RgbEntry &a, const RgbEntry &b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

TEST_F(PaletteAccess, EverySixBitComponentRoundTrips) {
    Colours set = ramp();
    ASSERT_EQ(set_pallete(set), 0);
    Palette got;
    std::memset(got, 0xEE, sizeof got);
    get_pallete(got);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(same_colour(got[i], set[i]));
        EXPECT_EQ(got[i].filler, 0xEE) << "the filler byte is never written";
        RgbEntry one = {0, 0, 0, 0x11};
        get_color(i, &one);
        EXPECT_TRUE(same_colour(one, set[i]));
        EXPECT_EQ(one.filler, 0x11);
    }
}

TEST_F(PaletteAccess, SingleColoursAndRanges) {
    RgbEntry c = {63, 32, 0, 0};
    ASSERT_EQ(set_color(5, &c), 0);
    RgbEntry got;
    get_color(5, &got);
    EXPECT_TRUE(same_colour(got, c));

    // Components above 63 keep their low 6 bits once multiplied: 64 sends 0, 65 sends 4.
    RgbEntry wide = {64, 65, 127, 0};
    // The third component, 127, becomes 508, whose low byte 252 reads back as 63.
    ASSERT_EQ(set_color(6, &wide), 0);
    get_color(6, &got);
    EXPECT_EQ(got.r, 0);
    EXPECT_EQ(got.g, 1);
    EXPECT_EQ(got.b, 63);

    Colours set = ramp();
    ASSERT_EQ(set_pallete_range(set, 10, 20, 0), 0);
    ASSERT_EQ(set_pallete_range(set, 30, 30, 1), 0);
    Palette read;
    std::memset(read, 0x77, sizeof read);
    // The read is wider than the two writes, so it also returns entries they left alone: 8, 9, 21
    // to 29 and 31.
    get_pallete_range(read, 8, 31);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        if (i < 8 || i > 31) {
            EXPECT_EQ(read[i].r, 0x77) << "outside the range nothing is written";
        } else if ((i >= 10 && i <= 20) || i == 30) {
            EXPECT_TRUE(same_colour(read[i], set[i]));
        } else {
            // Still the start palette's colour cube.
            RgbEntry cube;
            get_color(i, &cube);
            EXPECT_TRUE(same_colour(read[i], cube));
        }
    }
}

// 255 / 4 is cut to 63, the same result as for 252, which is what a set of 63 sends. Rounding up
// would give 64, outside the 6-bit range.
TEST_F(PaletteAccess, FullPlatformComponentsReadAsSixtyThree) {
    RgbEntry got;
    get_color(255, &got); // 255, 255, 255 in the start palette
    EXPECT_EQ(got.r, 63);
    EXPECT_EQ(got.g, 63);
    EXPECT_EQ(got.b, 63);
}

// Red and blue of a ramp entry add up to 63, so none is black, and a single entry written from the
// all-zero palette would show in the last loop.
TEST_F(PaletteAccess, InvertedRangesTouchNoEntry) {
    Colours set = ramp();
    ASSERT_EQ(set_pallete(set), 0);
    Palette other;
    std::memset(other, 0, sizeof other);
    set_pallete_range(other, 200, 100, 1);
    set_pallete_range(other, 255, 0, 0);
    Palette read;
    std::memset(read, 0x33, sizeof read);
    // Even a range inverted by just one, 100 to 99, must leave the buffer at 0x33 throughout.
    get_pallete_range(read, 100, 99);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(read[i].r, 0x33) << i;
    get_pallete(read);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(same_colour(read[i], set[i])) << i;
}

} // namespace
