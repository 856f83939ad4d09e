// Blt: refused rectangles write nothing, fills and copies write exactly their rectangle, overlapping
// copies read the source whole first, copies at the slow placement modulo 4096 stay exact, the
// colour-key copy leaves key pixels, and the refusals of locked, lost and badly described blits.
#include "ddraw_fixture.h"

#include <algorithm>

namespace {

using Blt = DirectDrawTest;

constexpr int kW = 40; // wide enough for whole 16-pixel runs and a tail in one row
constexpr int kH = 12;

DDBLTFX fill_fx(DWORD colour) {
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = colour;
    return fx;
}

TEST_F(Blt, RefusedRectanglesLeaveTheSurfaceUntouched) {
    IDirectDrawSurface *dest = offscreen(kW, kH);
    IDirectDrawSurface *source = offscreen(kW, kH);
    ASSERT_NE(dest, nullptr);
    ASSERT_NE(source, nullptr);
    const std::vector<uint8_t> before = pattern(kW, kH);
    write_pixels(dest, before);
    const RECT inside = {0, 0, 4, 4};
    const RECT bad[] = {
        {-1, 0, 3, 4}, {0, -1, 4, 3}, {kW - 3, 0, kW + 1, 4}, {0, kH - 3, 4, kH + 1},
        {5, 0, 4, 4},  {0, 5, 4, 4},  {kW + 2, 0, kW + 6, 4}, {0, -10, 4, -6},
    };
    for (RECT rect : bad) {
        SCOPED_TRACE(testing::Message()
                     << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom);
        DDBLTFX fx = fill_fx(9);
        RECT src = inside;
        EXPECT_STATUS(DDERR_INVALIDRECT,
                      dest->Blt(&rect, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
        RECT dst = rect;
        EXPECT_STATUS(DDERR_INVALIDRECT, dest->Blt(&dst, source, &src, DDBLT_WAIT, nullptr));
        // The same rectangle as the source: refused against the source surface.
        RECT dst_inside = inside;
        RECT src_bad = rect;
        EXPECT_STATUS(DDERR_INVALIDRECT, dest->Blt(&dst_inside, source, &src_bad, DDBLT_WAIT, nullptr));
        EXPECT_EQ(pixels_of(dest), before);
    }
}

TEST_F(Blt, FillWritesTheLowByteInsideTheRectangleOnly) {
    standin::set_pitch_padding(3);
    IDirectDrawSurface *surface = offscreen(kW, kH);
    ASSERT_NE(surface, nullptr);
    const std::vector<uint8_t> before = pattern(kW, kH);
    write_pixels(surface, before);

    RECT rect = {3, 2, 37, 9};
    DDBLTFX fx = fill_fx(0x1234);
    ASSERT_STATUS(DD_OK, surface->Blt(&rect, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    std::vector<uint8_t> expected = before;
    for (int y = 2; y < 9; ++y)
        for (int x = 3; x < 37; ++x) expected[y * kW + x] = 0x34;
    EXPECT_EQ(pixels_of(surface), expected);

    // A null rectangle is the whole surface; the padding at the end of each row stays as it was.
    fx = fill_fx(7);
    ASSERT_STATUS(DD_OK, surface->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    ASSERT_STATUS(DD_OK, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    const auto *base = static_cast<const uint8_t *>(desc.lpSurface);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) ASSERT_EQ(base[y * desc.lPitch + x], 7) << x << "," << y;
        for (int x = kW; x < desc.lPitch; ++x)
            ASSERT_EQ(base[y * desc.lPitch + x], 0) << "padding " << x << "," << y;
    }
    surface->Unlock(&desc);

    // Empty rectangles are refused, as the platform refuses them, and draw nothing.
    RECT empty_width = {5, 1, 5, 8};
    RECT empty_height = {1, 4, 30, 4};
    fx = fill_fx(1);
    EXPECT_STATUS(DDERR_INVALIDRECT, surface->Blt(&empty_width, nullptr, nullptr, DDBLT_COLORFILL, &fx));
    EXPECT_STATUS(DDERR_INVALIDRECT, surface->Blt(&empty_height, nullptr, nullptr, DDBLT_COLORFILL, &fx));
    EXPECT_EQ(pixels_of(surface), std::vector<uint8_t>(kW * kH, 7));
}

// What a blit from (sx, sy) to (dx, dy) of w x h pixels makes of `before` when the source is read
// whole first; with a key, source pixels in low..high are skipped.
std::vector<uint8_t> blitted(const std::vector<uint8_t> &dest_before, const std::vector<uint8_t> &source,
                             int sx, int sy, int dx, int dy, int w, int h, int low = -1, int high = -1) {
    std::vector<uint8_t> out = dest_before;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = source[(sy + y) * kW + sx + x];
            if (v >= low && v <= high) continue;
            out[(dy + y) * kW + dx + x] = v;
        }
    return out;
}

TEST_F(Blt, OverlappingCopiesReadTheSourceWholeFirst) {
    standin::set_pitch_padding(5);
    IDirectDrawSurface *surface = offscreen(kW, kH);
    ASSERT_NE(surface, nullptr);
    std::vector<uint8_t> before = pattern(kW, kH);
    // Some pixels in the key range 10..20, so that the keyed copies skip some.
    for (size_t i = 0; i < before.size(); i += 5) before[i] = static_cast<uint8_t>(10 + i % 11);
    DDCOLORKEY key = {10, 20};
    ASSERT_STATUS(DD_OK, surface->SetColorKey(DDCKEY_SRCBLT, &key));
    const struct {
        int dx, dy; // the shift from source to destination
    } shifts[] = {{3, 0}, {-3, 0}, {0, 2}, {0, -2}, {2, 3}, {-2, -3}, {1, -1}, {-5, 4}};
    constexpr int w = 33, h = 7;
    for (const auto &s : shifts) {
        for (bool keyed : {false, true}) {
            SCOPED_TRACE(testing::Message() << "shift " << s.dx << "," << s.dy << (keyed ? " keyed" : ""));
            write_pixels(surface, before);
            const int sx = s.dx < 0 ? 6 : 1, sy = s.dy < 0 ? 4 : 1;
            RECT src = {sx, sy, sx + w, sy + h};
            RECT dst = {sx + s.dx, sy + s.dy, sx + s.dx + w, sy + s.dy + h};
            ASSERT_STATUS(
                DD_OK, surface->Blt(&dst, surface, &src, DDBLT_WAIT | (keyed ? DDBLT_KEYSRC : 0), nullptr));
            const std::vector<uint8_t> expected =
                keyed ? blitted(before, before, sx, sy, dst.left, dst.top, w, h, 10, 20)
                      : blitted(before, before, sx, sy, dst.left, dst.top, w, h);
            EXPECT_EQ(pixels_of(surface), expected);
        }
    }
}

TEST_F(Blt, CopiesAtEveryPlacementGiveTheSourcePixels) {
    // Copies of disjoint rows go by their own loop, to stay fast wherever the destination lies modulo
    // 4096; every width must still come out exact, row by row between two surfaces whose pitches differ
    // by 4096 (so every row is as far past its source), and as one block within a surface.
    constexpr int kSourceW = 200, kRows = 3, kDestW = 4096 + kSourceW;
    IDirectDrawSurface *source = offscreen(kSourceW, kRows);
    IDirectDrawSurface *dest = offscreen(kDestW, kRows);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    const std::vector<uint8_t> pixels = pattern(kSourceW, kRows);
    write_pixels(source, pixels);
    const uintptr_t apart = address_of(dest) - address_of(source);
    for (int gap : {0, 1, 16, 63, 64, 2048}) {
        for (int w : {1, 15, 16, 63, 64, 65, 127, 128, 129, 191, 192, 193, 200}) {
            SCOPED_TRACE(testing::Message() << w << " pixels " << gap << " bytes past the source");
            const int dx = static_cast<int>((static_cast<uintptr_t>(gap) - apart) % 4096);
            std::vector<uint8_t> expected(size_t{kDestW} * kRows, 0);
            write_pixels(dest, expected);
            RECT from = {0, 0, w, kRows};
            RECT to = {dx, 0, dx + w, kRows};
            ASSERT_STATUS(DD_OK, dest->Blt(&to, source, &from, DDBLT_WAIT, nullptr));
            for (int y = 0; y < kRows; ++y)
                std::copy_n(pixels.begin() + y * kSourceW, w, expected.begin() + y * kDestW + dx);
            EXPECT_EQ(pixels_of(dest), expected);
        }
    }

    // Whole rows of 4096 + 8 pixels: two rows down is 16 bytes past modulo 4096, and the area is one block.
    constexpr int kWideW = 4096 + 8;
    IDirectDrawSurface *wide = offscreen(kWideW, 4);
    ASSERT_NE(wide, nullptr);
    std::vector<uint8_t> rows = pattern(kWideW, 4);
    write_pixels(wide, rows);
    RECT top = {0, 0, kWideW, 2};
    RECT bottom = {0, 2, kWideW, 4};
    ASSERT_STATUS(DD_OK, wide->Blt(&bottom, wide, &top, DDBLT_WAIT, nullptr));
    std::copy_n(rows.begin(), 2 * kWideW, rows.begin() + 2 * kWideW);
    EXPECT_EQ(pixels_of(wide), rows);
}

TEST_F(Blt, ColourKeyCopyLeavesKeyPixels) {
    IDirectDrawSurface *source = offscreen(kW, kH);
    IDirectDrawSurface *dest = offscreen(kW, kH);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    // Rows of all-key runs, all-opaque runs and mixes, in every colour.
    std::vector<uint8_t> sprite(kW * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            sprite[y * kW + x] = static_cast<uint8_t>(y < 3 ? y * 5 : (x * 13 + y * 97) % 256);
    write_pixels(source, sprite);
    const std::vector<uint8_t> background(kW * kH, 0xEE);
    const struct {
        DWORD low, high; // as given to SetColorKey
        int from, to;    // the pixel values that are transparent
    } keys[] = {{0, 0, 0, 0}, {3, 5, 3, 5}, {250, 0xFFFF, 250, 255}, {7, 2, 7, 7}, {300, 400, -1, -1}};
    for (const auto &k : keys) {
        SCOPED_TRACE(testing::Message() << "key " << k.low << ".." << k.high);
        DDCOLORKEY key = {k.low, k.high};
        ASSERT_STATUS(DD_OK, source->SetColorKey(DDCKEY_SRCBLT, &key));
        write_pixels(dest, background);
        RECT src = {1, 0, kW, kH};
        RECT dst = {0, 0, kW - 1, kH};
        ASSERT_STATUS(DD_OK, dest->Blt(&dst, source, &src, DDBLT_WAIT | DDBLT_KEYSRC, nullptr));
        EXPECT_EQ(pixels_of(dest), blitted(background, sprite, 1, 0, 0, 0, kW - 1, kH, k.from, k.to));
    }
    // Without the key flag every pixel is copied.
    write_pixels(dest, background);
    ASSERT_STATUS(DD_OK, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(pixels_of(dest), sprite);
}

TEST_F(Blt, RefusedBlitsWriteNothing) {
    IDirectDrawSurface *source = offscreen(kW, kH);
    IDirectDrawSurface *dest = offscreen(kW, kH);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    write_pixels(source, pattern(kW, kH));
    const std::vector<uint8_t> before(kW * kH, 0);
    RECT small = {0, 0, 4, 4};
    RECT large = {0, 0, 8, 8};
    DDBLTFX short_fx = fill_fx(3);
    short_fx.dwSize = sizeof short_fx - 1;

    EXPECT_STATUS(DDERR_INVALIDPARAMS, dest->Blt(nullptr, source, nullptr, DDBLT_KEYSRC, nullptr))
        << "no colour key on the source";
    EXPECT_STATUS(DDERR_UNSUPPORTED, dest->Blt(&large, source, &small, DDBLT_WAIT, nullptr)) << "stretching";
    EXPECT_STATUS(DDERR_INVALIDPARAMS, dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &short_fx));
    EXPECT_STATUS(DDERR_INVALIDPARAMS, dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, nullptr));
    EXPECT_STATUS(DDERR_INVALIDPARAMS, dest->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT, nullptr))
        << "no source";
    EXPECT_EQ(pixels_of(dest), before);

    for (IDirectDrawSurface *locked : {source, dest}) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        ASSERT_STATUS(DD_OK, locked->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        EXPECT_STATUS(DDERR_SURFACEBUSY, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
        locked->Unlock(&desc);
    }
    DDBLTFX fx = fill_fx(3);
    standin::lose_surfaces();
    EXPECT_STATUS(DDERR_SURFACELOST, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_STATUS(DDERR_SURFACELOST, dest->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx));
    ASSERT_STATUS(DD_OK, dest->Restore());
    write_pixels(dest, before); // a restored surface holds no picture
    EXPECT_STATUS(DDERR_SURFACELOST, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr))
        << "source lost";
    ASSERT_STATUS(DD_OK, source->Restore());
    EXPECT_EQ(pixels_of(dest), before);
    EXPECT_STATUS(DD_OK, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
}

} // namespace
