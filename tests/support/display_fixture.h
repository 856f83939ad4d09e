// A test with the library started and a 320 x 200 display mode set, shut down afterwards.
#pragma once

#include "display.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <vector>

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
        ASSERT_EQ(_do_set_gfx_mode(1, kWidth, kHeight), 0);
        screen = export_screen();
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override { brivola_exit(); }

    // The pixels of a locked bitmap, row after row, width bytes of each.
    static std::vector<uint8_t> pixels_of(GfxBitmap *bitmap) {
        std::vector<uint8_t> out;
        if (bitmap_lock(bitmap) == nullptr) return out;
        for (int y = 0; y < bitmap->height; ++y)
            for (int x = 0; x < bitmap->width; ++x)
                out.push_back(static_cast<uint8_t>(getpixel(bitmap, x, y)));
        bitmap_unlock(bitmap);
        return out;
    }
    // A memory bitmap whose pixel (x, y) is f(x, y).
    template <typename F> static GfxBitmap *bitmap_of(int w, int h, F f) {
        GfxBitmap *b = create_bitmap(w, h);
        EXPECT_NE(b, nullptr);
        if (b == nullptr || bitmap_lock(b) == nullptr) return b;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) putpixel(b, x, y, f(x, y));
        bitmap_unlock(b);
        return b;
    }

    static constexpr int kWidth = 320;
    static constexpr int kHeight = 200;
    GfxBitmap *screen = nullptr;
};

// A display test with a scratch directory for the files it writes.
class DisplayScratchTest : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        scratch_.create();
    }
    void TearDown() override {
        scratch_.remove();
        DisplayTest::TearDown();
    }
    std::string path(const std::string &name) const { return scratch_.path(name); }

  private:
    ScratchDir scratch_;
};
