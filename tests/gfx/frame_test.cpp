// The library frame in a process of its own: the state before the first start, and starting again
// after a shutdown.
#include "display.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TEST(Frame, ScreenAndKeysBeforeStart) {
    unsigned char *keys = export_key();
    EXPECT_EQ(export_screen(), nullptr);
    EXPECT_EQ(std::count(keys, keys + 256, 0), 256);
    brivola_exit();
    brivola_exit();
    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    EXPECT_EQ(export_screen(), nullptr);
    EXPECT_EQ(export_key(), keys);
    brivola_exit();
    EXPECT_EQ(export_key(), keys);
}

TEST(Frame, StartsAgainAfterShutdown) {
    unsigned char *keys = export_key();
    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *first = export_screen();
    brivola_exit();
    EXPECT_EQ(export_screen(), first) << "shutdown keeps the old record";
    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    EXPECT_EQ(export_screen(), nullptr);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *again = export_screen();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(clear_to_color(again, 7), 0);
    EXPECT_EQ(flip(again), 1);
    std::vector<uint8_t> shown = visible_pixels(again);
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 7), 320 * 200);
    ASSERT_EQ(_do_install_keyboard(), 0) << "the keyboard comes with fresh objects too";
    EXPECT_EQ(poll_keyboard(), 0);
    EXPECT_EQ(export_key(), keys);
    brivola_exit();
}

// A host that destroys its bitmaps only after the shutdown: their surfaces went with the display
// object, and destroying them afterwards is harmless.
TEST(Frame, BitmapsDestroyedAfterShutdown) {
    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *bitmap = create_bitmap(16, 16);
    GfxBitmap *part = create_sub_bitmap(bitmap, 4, 4, 8, 8);
    ASSERT_NE(bitmap, nullptr);
    brivola_exit();
    destroy_bitmap(part);
    destroy_bitmap(bitmap);
    ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0) << "the library starts again";
    brivola_exit();
}

} // namespace
