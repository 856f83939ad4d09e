// Blits, sprites and fills as the pixels show them: clipping on every side, colour 0 left out or
// copied, sub-bitmap chains, and fill rectangles that exclude their last column and row.
#include "display_fixture.h"

#include <string>

namespace {

// Both bitmaps are made anew for each test, so a test may leave the destination in any state.
class Blits : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        // 10 x 10 destination of colour 1; 8 x 8 source whose pixel is 10 + 8y + x, colour 0 on its
        // diagonal.
        dest = bitmap_of(10, 10, [](int, int) { return 1; });
        // Off the diagonal the values run from 11 at (1, 0) to 72 at (6, 7), all different. None
        // equals the destination's 1, so a 1 in the result means untouched, a 0 means colour 0 was
        // copied, and any other value names the source pixel it came from.
        source = bitmap_of(8, 8, [](int x, int y) { return x == y ? 0 : 10 + 8 * y + x; });
    }
    void TearDown() override {
        // The bitmaps go before the base teardown, the reverse of the order in SetUp.
        destroy_bitmap(dest);
        destroy_bitmap(source);
        DisplayTest::TearDown();
    }
    // The destination after a drawing call: the source pixel number drawn at each place, '.' for 1.
    std::vector<int> picture() const { return to_ints(pixels_of(dest)); }
    // Widened to int to compare with expected(), and so that a failure prints numbers, not
    // characters.
    static std::vector<int> to_ints(const std::vector<uint8_t> &p) {
        return std::vector<int>(p.begin(), p.end());
    }
    // What the destination should hold when source (sx, sy) lands on (dx, dy) for w x h, clipped.
    std::vector<int> expected(int sx, int sy, int dx, int dy, int w, int h, bool transparent) const {
        // Works pixel by pixel, independently of the library's rectangle clipping. With source (0,
        // 0) going to (-3, 2), the columns x = 0 to 2 are skipped and source pixel (3, 0), value
        // 13, is the first one drawn, at (0, 2).
        std::vector<int> out(100, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int tx = dx + x, ty = dy + y, px = sx + x, py = sy + y;
                if (tx < 0 || ty < 0 || tx >= 10 || ty >= 10) continue;
                // The source position is not checked against 8 x 8, so callers must pass a
                // rectangle that lies inside the source.
                int v = px == py ? 0 : 10 + 8 * py + px;
                if (!(transparent && v == 0)) out[ty * 10 + tx] = v;
            }
        return out;
    }
    GfxBitmap *dest = nullptr;
    GfxBitmap *source = nullptr;
};

struct Placement {
    const char *what;
    int sx, sy, dx, dy, w, h;
};

// Every source rectangle here fits the 8 x 8 source, as expected() requires. Clipping on the left
// or top must also move the source start: "off two sides" begins with source pixel (2 + 2, 1 + 1)
// = (4, 2), value 30, at (0, 0).
const Placement kPlacements[] = {
    {"inside", 1, 1, 2, 3, 5, 4},
    {"off the left", 0, 0, -3, 2, 8, 5},
    {"off the top", 0, 0, 1, -6, 8, 8},
    {"off the right", 0, 0, 5, 1, 8, 8},
    {"off the bottom", 0, 0, 0, 7, 8, 8},
    {"off two sides", 2, 1, -2, -1, 6, 7},
    {"one column left", 0, 0, -7, 0, 8, 8},
    {"one column right", 0, 0, 9, 0, 8, 8},
    {"one row at the bottom", 0, 0, 0, 9, 8, 8},
};

TEST_F(Blits, CopiesAreClippedOnEverySide) {
    for (const auto &p : kPlacements) {
        SCOPED_TRACE(p.what);
        clear_to_color(dest, 1);
        blit(source, dest, p.sx, p.sy, p.dx, p.dy, p.w, p.h);
        EXPECT_EQ(picture(), expected(p.sx, p.sy, p.dx, p.dy, p.w, p.h, false));
        // Without this the opaque copy's zeros would remain where the transparent one must leave
        // 1.
        clear_to_color(dest, 1);
        blit_trans(source, dest, p.sx, p.sy, p.dx, p.dy, p.w, p.h);
        EXPECT_EQ(picture(), expected(p.sx, p.sy, p.dx, p.dy, p.w, p.h, true));
    }
}

TEST_F(Blits, CopiesOutsideEitherBitmapDrawNothing) {
    // Only the destination side is clipped: a source rectangle that runs past the source is passed on,
    // and the platform refuses it.
    for (const Placement &p :
         {Placement{"left", 0, 0, -8, 0, 8, 8}, Placement{"above", 0, 0, 0, -8, 8, 8},
          Placement{"right", 0, 0, 10, 0, 8, 8}, Placement{"below", 0, 0, 0, 10, 8, 8},
          Placement{"empty", 0, 0, 2, 2, 0, 5}, Placement{"past the source", 0, 0, -1, -1, 12, 12},
          Placement{"before the source", -2, 0, 0, 0, 4, 4}}) {
        SCOPED_TRACE(p.what);
        blit(source, dest, p.sx, p.sy, p.dx, p.dy, p.w, p.h);
        EXPECT_EQ(picture(), std::vector<int>(100, 1));
    }
}

TEST_F(Blits, SpritesLeaveColourZeroOut) {
    // draw_sprite takes the destination first, blit the source first.
    draw_sprite(dest, source, -2, -3);
    EXPECT_EQ(picture(), expected(0, 0, -2, -3, 8, 8, true));
    clear_to_color(dest, 1);
    draw_sprite(dest, source, 9, 9);
    EXPECT_EQ(picture(), expected(0, 0, 9, 9, 8, 8, true)) << "one pixel, the sprite's (0, 0), is colour 0";
    draw_sprite(dest, source, 10, 0);
    draw_sprite(dest, source, 0, 10);
    EXPECT_EQ(picture(), std::vector<int>(100, 1));
}

TEST_F(Blits, SubBitmapChainsAddTheirOffsets) {
    GfxBitmap *sub = create_sub_bitmap(source, 2, 1, 5, 5);
    GfxBitmap *subsub = create_sub_bitmap(sub, 1, 2, 3, 3);
    // The offsets add up to (2 + 1, 1 + 2) = (3, 3) in the source, which is where expected()
    // starts below.
    blit(subsub, dest, 0, 0, 4, 4, 3, 3);
    EXPECT_EQ(picture(), expected(3, 3, 4, 4, 3, 3, false));
    clear_to_color(dest, 1);
    // No size is passed: the sprite's extent is the 3 x 3 of the sub-bitmap, not that of the
    // source behind it.
    draw_sprite(dest, subsub, 0, 0);
    EXPECT_EQ(picture(), expected(3, 3, 0, 0, 3, 3, true));
    destroy_bitmap(subsub);
    destroy_bitmap(sub);
}

TEST_F(Blits, SubBitmapIsNoDestination) {
    GfxBitmap *sub = create_sub_bitmap(dest, 2, 2, 4, 4);
    // blit and draw_sprite are judged only by the unchanged parent, while the fills also report
    // failure through a non-zero result.
    blit(source, sub, 0, 0, 0, 0, 4, 4);
    draw_sprite(sub, source, 0, 0);
    EXPECT_NE(rectfill(sub, 0, 0, 2, 2, 5), 0);
    EXPECT_NE(clear(sub), 0);
    EXPECT_EQ(picture(), std::vector<int>(100, 1));
    destroy_bitmap(sub);
}

TEST_F(Blits, FillsExcludeTheirLastColumnAndRow) {
    // Covers x 2 to 4 and only row 3, because column 5 and row 4 are the excluded ends. 0x109 is
    // cut to its low byte, 9.
    EXPECT_EQ(rectfill(dest, 2, 3, 5, 4, 0x109), 0);
    std::vector<int> want(100, 1);
    for (int x = 2; x < 5; ++x) want[3 * 10 + x] = 9;
    EXPECT_EQ(picture(), want);
    EXPECT_EQ(rectfill(dest, 0, 0, 10, 10, 4), 0);
    EXPECT_EQ(picture(), std::vector<int>(100, 4));
    EXPECT_EQ(clear(dest), 0);
    EXPECT_EQ(picture(), std::vector<int>(100, 0));
}

TEST_F(Blits, ScreenTakesBlitsIntoItsBackBuffer) {
    GfxBitmap *sprite = bitmap_of(4, 4, [](int x, int) { return x == 0 ? 0 : 200; });
    clear_to_color(screen, 3);
    // Two columns and one row of the sprite remain on the screen: its pixel (0, 0), colour 0, and
    // its pixel (1, 0), colour 200.
    draw_sprite(screen, sprite, kWidth - 2, kHeight - 1);
    ASSERT_EQ(bitmap_lock(screen), screen);
    EXPECT_EQ(getpixel(screen, kWidth - 2, kHeight - 1), 3) << "colour 0 left out";
    // Masked because getpixel would return 200 as -56.
    EXPECT_EQ(getpixel(screen, kWidth - 1, kHeight - 1) & 0xFF, 200);
    EXPECT_EQ(getpixel(screen, kWidth - 3, kHeight - 1), 3);
    // The lock is given back before the flip. Up to here the back buffer was read; visible_pixels
    // then looks at what the flip has shown.
    bitmap_unlock(screen);
    flip(screen);
    std::vector<uint8_t> shown = visible_pixels(screen);
    // An ASSERT, since the indexing below would run past a shorter result.
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(shown[(kHeight - 1) * kWidth + kWidth - 1], 200);
    EXPECT_EQ(shown[0], 3);
    destroy_bitmap(sprite);
}

} // namespace
