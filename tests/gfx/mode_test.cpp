// The display mode: the screen record, the 3-3-2 start palette, the first visible frame, flipping, and
// the library frame around it (start, shutdown and start again).
#include "display_fixture.h"

namespace {

using Mode = DisplayTest;

TEST_F(Mode, ScreenRecordDescribesTheMode) {
    EXPECT_EQ(screen->width, kWidth);
    EXPECT_EQ(screen->height, kHeight);
    EXPECT_NE(screen->surface, nullptr);
    EXPECT_NE(screen->front_surface, nullptr);
    EXPECT_NE(screen->surface, screen->front_surface);
    EXPECT_NE(screen->lock_desc, nullptr);
    EXPECT_EQ(screen->parent, nullptr);
    // No lock is held at this point. The pixel address and the pitch are valid only between
    // bitmap_lock and bitmap_unlock, so both start out empty.
    EXPECT_EQ(screen->pixel_base, nullptr);
    EXPECT_EQ(screen->pitch, 0);
}

TEST_F(Mode, FirstVisibleFrameIsColourZero) {
    std::vector<uint8_t> shown = visible_pixels(screen);
    ASSERT_EQ(shown.size(), size_t(kWidth * kHeight));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), kWidth * kHeight);
}

// The index holds red in its top three bits, green in the next three and blue in the last two,
// each scaled to 0..63. For 0x25, binary 001 001 01, red and green are 1 of 7, which gives 9, and
// blue is 1 of 3, which gives 21.
TEST_F(Mode, StartPaletteIsAColourCube) {
    const struct {
        int index;
        RgbEntry six_bit; // the 8-bit entry read back through get_color
    } cases[] = {
        {0x00, {0, 0, 0, 0}},  {0xFF, {63, 63, 63, 0}}, {0xE0, {63, 0, 0, 0}},
        {0x1C, {0, 63, 0, 0}}, {0x03, {0, 0, 63, 0}},   {0x25, {9, 9, 21, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.index);
        // The colours start outside 0..63 and the filler is marked, so a get_color that wrote
        // nothing would fail here.
        RgbEntry got = {99, 99, 99, 0xAB};
        get_color(c.index, &got);
        EXPECT_EQ(got.r, c.six_bit.r);
        EXPECT_EQ(got.g, c.six_bit.g);
        EXPECT_EQ(got.b, c.six_bit.b);
        EXPECT_EQ(got.filler, 0xAB) << "the filler byte is not written";
    }
}

TEST_F(Mode, FlipShowsTheBackBufferAndSwapsIt) {
    clear_to_color(screen, 5);
    EXPECT_EQ(flip(screen), 1);
    std::vector<uint8_t> shown = visible_pixels(screen);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 5), kWidth * kHeight);
    // The back buffer now holds the frame shown before: the cleared first one.
    ASSERT_EQ(bitmap_lock(screen), screen);
    // This read depends on the lock above: on an unlocked bitmap getpixel answers -256, not a
    // colour.
    EXPECT_EQ(getpixel(screen, 10, 10), 0);
    bitmap_unlock(screen);

    // flip answers 0 for a memory bitmap and also for a view of the screen, even one that starts
    // at its origin.
    GfxBitmap *memory = create_bitmap(4, 4);
    GfxBitmap *sub = create_sub_bitmap(screen, 0, 0, 4, 4);
    EXPECT_EQ(flip(memory), 0);
    EXPECT_EQ(flip(sub), 0);
    destroy_bitmap(sub);
    destroy_bitmap(memory);
}

TEST_F(Mode, DriversOtherThanOneAreRefused) {
    EXPECT_EQ(_do_set_gfx_mode(0, kWidth, kHeight), -1);
    EXPECT_EQ(_do_set_gfx_mode(2, kWidth, kHeight), -1);
    EXPECT_EQ(export_screen(), screen) << "a refused driver changes nothing";
}

TEST_F(Mode, SecondModeSetReplacesTheFirst) {
    ASSERT_EQ(_do_set_gfx_mode(1, 640, 480), 0);
    // The record is fetched again after the mode set; the fixture's earlier screen pointer is not
    // used from here on.
    GfxBitmap *second = export_screen();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->width, 640);
    EXPECT_EQ(second->height, 480);
    std::vector<uint8_t> shown = visible_pixels(second);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 640 * 480);
}

} // namespace
