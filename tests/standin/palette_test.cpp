// Palettes: bounds of SetEntries and GetEntries, and the displayed colours of the palette attached to
// the primary surface.
#include "ddraw_fixture.h"

#include <array>

namespace {

// Tests a palette first as a table of 256 entries with checked ranges, then as the source of the
// displayed colours. Each test starts with a palette made from the known table in start, which
// stays unchanged as the reference. Results are read back through GetEntries, or through the
// visible and captured frames once the palette is attached to the primary surface.
class Palettes : public DirectDrawTest {
  protected:
    void SetUp() override {
        // The base set-up comes first because it creates the DirectDraw object used below.
        DirectDrawTest::SetUp();
        // The channels differ so that a mix-up shows: entry 7 is red 7, green 248, blue 3.
        for (int i = 0; i < 256; ++i)
            start[i] =
                PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i / 2), 0};
        ASSERT_STATUS(DD_OK,
                      ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, start.data(), &palette, nullptr));
    }
    std::array<PALETTEENTRY, 256> entries() {
        std::array<PALETTEENTRY, 256> out{};
        EXPECT_STATUS(DD_OK, palette->GetEntries(0, 0, 256, out.data()));
        return out;
    }
    static bool same(const std::array<PALETTEENTRY, 256> &a, const std::array<PALETTEENTRY, 256> &b) {
        return std::memcmp(a.data(), b.data(), sizeof a) == 0;
    }

    std::array<PALETTEENTRY, 256> start;
    IDirectDrawPalette *palette = nullptr;
};

TEST_F(Palettes, RangesOutsideTheTableAreRefusedWithoutTouchingAnything) {
    // The last two cases wrap in 32 bits: 0xFFFFFFFF + 2 is 1 and 1 + 0xFFFFFFFF is 0, so testing
    // the sum alone would accept them. An empty range is refused as well.
    const struct {
        DWORD start, count;
    } bad[] = {{0, 0}, {255, 2}, {256, 1}, {250, 10}, {0xFFFFFFFFu, 2}, {1, 0xFFFFFFFFu}};
    for (const auto &r : bad) {
        SCOPED_TRACE(testing::Message() << "start " << r.start << " count " << r.count);
        // Buffers of one entry: reading or writing more would leave them (and show under the sanitizers).
        PALETTEENTRY one = {1, 2, 3, 4};
        EXPECT_STATUS(DDERR_INVALIDPARAMS, palette->SetEntries(0, r.start, r.count, &one));
        EXPECT_STATUS(DDERR_INVALIDPARAMS, palette->GetEntries(0, r.start, r.count, &one));
        EXPECT_EQ(one.peRed + one.peGreen + one.peBlue + one.peFlags, 10) << "nothing written";
        EXPECT_TRUE(same(entries(), start));
    }
    // The last range that fits: 254 + 2 is exactly 256. Reading from 253 also shows that the entry
    // below is untouched.
    PALETTEENTRY two[2] = {{9, 8, 7, 6}, {5, 4, 3, 2}};
    ASSERT_STATUS(DD_OK, palette->SetEntries(0, 254, 2, two));
    PALETTEENTRY back[3] = {};
    ASSERT_STATUS(DD_OK, palette->GetEntries(0, 253, 3, back));
    EXPECT_EQ(std::memcmp(&back[0], &start[253], sizeof back[0]), 0);
    EXPECT_EQ(std::memcmp(&back[1], two, sizeof two), 0) << "whole entries, flags included";
}

TEST_F(Palettes, TheAttachedPaletteIsTheDisplayedOne) {
    set_mode(4, 4);
    EXPECT_EQ(standin::visible_frame().palette[7].peGreen, 0) << "no palette attached: all black";
    ASSERT_STATUS(DD_OK, primary->SetPalette(palette));
    EXPECT_EQ(standin::visible_frame().palette[7].peGreen, 248);

    // Each change of the displayed colours is a frame of the capture; a detached palette's are not.
    standin::set_capture(true);
    PALETTEENTRY red = {255, 0, 0, 0};
    // Three calls give three frames, each with the colours of its moment: in frame 0 entry 7 is
    // already red, while entry 8 still has its old red of 8.
    for (DWORD step = 0; step < 3; ++step) ASSERT_STATUS(DD_OK, palette->SetEntries(0, 7 + step, 1, &red));
    ASSERT_EQ(standin::captured_frames().size(), 3u);
    EXPECT_EQ(standin::captured_frames()[0].palette[8].peRed, 8)
        << "the first step shows only the first change";
    EXPECT_EQ(standin::captured_frames()[2].palette[9].peRed, 255);
    EXPECT_EQ(standin::visible_frame().palette[9].peRed, 255);

    IDirectDrawPalette *other = nullptr;
    ASSERT_STATUS(DD_OK, ddraw->CreatePalette(DDPCAPS_8BIT, start.data(), &other, nullptr));
    // This palette is not attached, so the change adds no frame and the display keeps red 20 from
    // the attached one.
    ASSERT_STATUS(DD_OK, other->SetEntries(0, 20, 1, &red));
    EXPECT_EQ(standin::captured_frames().size(), 3u);
    EXPECT_EQ(standin::visible_frame().palette[20].peRed, 20);
    // Detaching returns the display to black: entry 9 falls from red 255 to 0.
    ASSERT_STATUS(DD_OK, primary->SetPalette(nullptr));
    EXPECT_EQ(standin::visible_frame().palette[9].peRed, 0);
}

} // namespace
