// Blt: fills and copies write exactly their rectangle (right column and bottom row excluded), the
// rectangles the platform refuses, colour-key copies, and blits onto a locked surface.
#include "platform_fixture.h"

namespace {

constexpr int kW = 10;
constexpr int kH = 10;

// Two kW x kH surfaces in 8-bit mode, all colour 0.
class Blits : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        set_mode();
        dest = offscreen(kW, kH);
        source = offscreen(kW, kH);
        ASSERT_NE(dest, nullptr);
        ASSERT_NE(source, nullptr);
    }
    void TearDown() override {
        if (dest != nullptr) dest->Release();
        if (source != nullptr) source->Release();
        PlatformTest::TearDown();
    }
    IDirectDrawSurface *dest = nullptr;
    IDirectDrawSurface *source = nullptr;
};

// What a fill of [left, right) x [top, bottom) with colour makes of the picture.
std::vector<uint8_t> filled(std::vector<uint8_t> picture, RECT rect, uint8_t colour) {
    for (LONG y = rect.top; y < rect.bottom; ++y)
        for (LONG x = rect.left; x < rect.right; ++x) picture[y * kW + x] = colour;
    return picture;
}

TEST_F(Blits, RectanglesOutsideTheSurfaceOrWithoutPixelsAreRefused) {
    const std::vector<uint8_t> before = pattern(kW, kH);
    ASSERT_ANSWER(DD_OK, write_pixels(dest, before));
    ASSERT_ANSWER(DD_OK, write_pixels(source, pattern(kW, kH, 1)));
    const struct {
        const char *what;
        RECT rect;
    } cases[] = {
        {"empty: left = right", {3, 3, 3, 6}},
        {"empty: top = bottom", {3, 3, 6, 3}},
        {"all zero", {0, 0, 0, 0}},
        {"inverted across", {6, 3, 3, 6}},
        {"inverted down", {3, 6, 6, 3}},
        {"past the right edge", {5, 0, 11, 5}},
        {"past the bottom", {0, 5, 5, 11}},
        {"left of the surface", {-1, 0, 5, 5}},
        {"above the surface", {0, -1, 5, 5}},
    };
    DDBLTFX fx = fill_fx(9);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RECT rect = c.rect;
        EXPECT_ANSWER(DDERR_INVALIDRECT,
                      dest->Blt(&rect, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
        EXPECT_ANSWER(DDERR_INVALIDRECT, dest->Blt(&rect, source, &rect, DDBLT_WAIT, nullptr));
        // The same rectangle on the source side, with a destination of its size where it has one.
        const LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width > 0 && height > 0) {
            RECT fits = {0, 0, width, height};
            EXPECT_ANSWER(DDERR_INVALIDRECT, dest->Blt(&fits, source, &rect, DDBLT_WAIT, nullptr));
        }
    }
    EXPECT_EQ(pixels_of(dest), before) << "a refused blit writes nothing";
}

TEST_F(Blits, FillsWriteTheLowByteOfTheColourInsideTheRectangle) {
    IDirectDrawSurface *surface = dest;
    const std::vector<uint8_t> before = pattern(kW, kH);
    ASSERT_ANSWER(DD_OK, write_pixels(surface, before));
    RECT rect = {3, 2, 7, 9};
    DDBLTFX fx = fill_fx(0x1234);
    ASSERT_ANSWER(DD_OK, surface->Blt(&rect, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    EXPECT_EQ(pixels_of(surface), filled(before, rect, 0x34));
    // No rectangle is the whole surface.
    fx = fill_fx(200);
    ASSERT_ANSWER(DD_OK, surface->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    EXPECT_EQ(pixels_of(surface), std::vector<uint8_t>(kW * kH, 200));
}

TEST_F(Blits, CopiesMoveTheSourceRectangle) {
    const std::vector<uint8_t> picture = pattern(kW, kH, 2);
    ASSERT_ANSWER(DD_OK, write_pixels(source, picture));
    RECT to = {1, 2, 5, 5}, from = {6, 7, 10, 10};
    ASSERT_ANSWER(DD_OK, dest->Blt(&to, source, &from, DDBLT_WAIT, nullptr));
    std::vector<uint8_t> expected(kW * kH, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) expected[(2 + y) * kW + 1 + x] = picture[(7 + y) * kW + 6 + x];
    EXPECT_EQ(pixels_of(dest), expected);

    // Within one surface, overlapping rectangles copy the picture as it was before the copy.
    RECT right = {2, 0, 10, 10}, left = {0, 0, 8, 10};
    ASSERT_ANSWER(DD_OK, source->Blt(&right, source, &left, DDBLT_WAIT, nullptr));
    expected = picture;
    for (int y = 0; y < kH; ++y)
        for (int x = 2; x < kW; ++x) expected[y * kW + x] = picture[y * kW + x - 2];
    EXPECT_EQ(pixels_of(source), expected);
}

TEST_F(Blits, SourceColourKeyCopiesSkipKeyPixels) {
    // Without a key, a keyed copy is refused.
    EXPECT_ANSWER(DDERR_INVALIDPARAMS,
                  dest->Blt(nullptr, source, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr));
    DDCOLORKEY key = {0, 0};
    ASSERT_ANSWER(DD_OK, source->SetColorKey(DDCKEY_SRCBLT, &key));
    std::vector<uint8_t> sprite = pattern(kW, kH, 3);
    for (size_t i = 0; i < sprite.size(); i += 3) sprite[i] = 0;
    const std::vector<uint8_t> under = pattern(kW, kH, 4);
    ASSERT_ANSWER(DD_OK, write_pixels(source, sprite));
    ASSERT_ANSWER(DD_OK, write_pixels(dest, under));
    ASSERT_ANSWER(DD_OK, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT | DDBLT_KEYSRC, nullptr));
    std::vector<uint8_t> expected = sprite;
    for (size_t i = 0; i < sprite.size(); i += 3) expected[i] = under[i];
    EXPECT_EQ(pixels_of(dest), expected);
    // A plain copy from the same surface ignores the key.
    ASSERT_ANSWER(DD_OK, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(pixels_of(dest), sprite);
}

// Within one surface, a keyed copy reads the picture as it was before the copy, whichever way the
// rectangles overlap.
TEST_F(Blits, KeyedCopiesWithinOneSurfaceReadThePictureBeforeTheCopy) {
    DDCOLORKEY key = {0, 0};
    ASSERT_ANSWER(DD_OK, source->SetColorKey(DDCKEY_SRCBLT, &key));
    std::vector<uint8_t> picture = pattern(kW, kH, 5);
    for (size_t i = 0; i < picture.size(); i += 3) picture[i] = 0;
    // The copy of the 8 x 8 square at `from` to `to`, from the picture before the copy, or (as Wine
    // does it) read pixel after pixel, row after row, from what the copy has written so far.
    auto keyed_copy = [&](int to_x, int to_y, int from_x, int from_y, bool in_place) {
        std::vector<uint8_t> out = picture;
        const std::vector<uint8_t> &read = in_place ? out : picture;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const uint8_t pixel = read[(from_y + y) * kW + from_x + x];
                if (pixel != 0) out[(to_y + y) * kW + to_x + x] = pixel;
            }
        return out;
    };
    RECT up_left = {0, 0, 8, 8}, down_right = {2, 2, 10, 10};
    ASSERT_ANSWER(DD_OK, write_pixels(source, picture));
    ASSERT_ANSWER(DD_OK, source->Blt(&up_left, source, &down_right, DDBLT_WAIT | DDBLT_KEYSRC, nullptr));
    EXPECT_EQ(answer_name(pixels_of(source)), answer_name(keyed_copy(0, 0, 2, 2, false))) << "up and left";
    ASSERT_ANSWER(DD_OK, write_pixels(source, picture));
    ASSERT_ANSWER(DD_OK, source->Blt(&down_right, source, &up_left, DDBLT_WAIT | DDBLT_KEYSRC, nullptr));
    EXPECT_ANSWER_WINE(keyed_copy(2, 2, 0, 0, false), keyed_copy(2, 2, 0, 0, true),
                       "a keyed copy down and to the right reads pixels it has written", pixels_of(source));
}

TEST_F(Blits, LockedSurfacesAreBusy) {
    IDirectDrawSurface *surface = dest;
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    ASSERT_ANSWER(DD_OK, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    DDBLTFX fx = fill_fx(1);
    EXPECT_ANSWER_WINE(DDERR_SURFACEBUSY, DD_OK, "blits onto a locked surface",
                       surface->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    surface->Unlock(&desc);
}

} // namespace
