// A host that loses the display to another program and gets it back: its flips go on while the
// screen is lost, the first flip back in the foreground restores the chain without showing a frame,
// and the host's next frame, drawn whole as every frame is, shows its picture again.
#include "display_fixture.h"

namespace {

class LostDisplay : public DisplayTest {
  protected:
    void TearDown() override {
        if (away) {
            EXPECT_TRUE(return_to_foreground());
        }
        DisplayTest::TearDown();
    }
    bool away = false;
};

TEST_F(LostDisplay, TheFrameAfterTheRestoringFlipShowsTheHostsPicture) {
    auto backdrop_pixel = [](int x, int y) { return 1 + (x * 3 + y) % 200; };
    GfxBitmap *backdrop = bitmap_of(kWidth, kHeight, backdrop_pixel);
    ASSERT_NE(backdrop, nullptr);
    // Frame n: the backdrop, and a 10 x 10 block of colour 250 at (n, n).
    auto draw_frame = [&](int n) {
        blit(backdrop, screen, 0, 0, 0, 0, kWidth, kHeight);
        rectfill(screen, n, n, n + 10, n + 10, 250);
    };
    auto frame = [&](int n) {
        std::vector<uint8_t> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool block = x >= n && x < n + 10 && y >= n && y < n + 10;
                pixels.push_back(static_cast<uint8_t>(block ? 250 : backdrop_pixel(x, y)));
            }
        return pixels;
    };
    draw_frame(0);
    EXPECT_EQ(flip(screen), 1);
    ASSERT_EQ(visible_pixels(screen), frame(0));

    ASSERT_TRUE(leave_foreground()) << "no other program took the foreground";
    away = true;
    draw_frame(1);
    EXPECT_EQ(flip(screen), 1) << "flip reports nothing";
    EXPECT_EQ(bitmap_lock(screen), nullptr) << "the screen is lost";

    ASSERT_TRUE(return_to_foreground()) << "the window did not get the foreground back";
    away = false;
    EXPECT_EQ(bitmap_lock(screen), nullptr) << "lost until a flip restores it";
    draw_frame(2);
    EXPECT_EQ(flip(screen), 1);
    ASSERT_EQ(bitmap_lock(screen), screen) << "the flip restored the screen";
    bitmap_unlock(screen);
    EXPECT_NE(visible_pixels(screen), frame(2)) << "the restoring flip shows no frame";

    draw_frame(3);
    EXPECT_EQ(flip(screen), 1);
    EXPECT_EQ(visible_pixels(screen), frame(3));
    destroy_bitmap(backdrop);
}

} // namespace
