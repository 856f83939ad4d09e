// Palette fades as the display shows them: the blend, the exact target at the end, the entries outside
// the range, and fading out from what a fade left on the display.
#include "colours.h"
#include "display_fixture.h"

#include <cstring>

namespace {

using Fades = DisplayTest;

// Each row gives source, target, position and expected blend. The source weighs 63 - pos, the
// target pos, and the sum is divided by 64: 40 to 20 at 16 is (40 * 47 + 20 * 16) / 64 = 2200 / 64
// = 34. The weights add up to 63, so a blend stays below a target of 63 even at position 63, where
// it gives 62.
TEST(FadeInterpolate, BlendsOverSixtyFour) {
    const struct {
        int source, target, pos, blend;
    } cases[] = {
        {63, 0, 0, 62}, {0, 63, 63, 62}, {63, 0, 32, 30}, {0, 63, 32, 31}, {40, 20, 16, 34}, {0, 0, 63, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.source) + " to " + std::to_string(c.target) + " at " +
                     std::to_string(c.pos));
        Colours s = filled(static_cast<unsigned char>(c.source), 0, static_cast<unsigned char>(c.source));
        Colours t = filled(static_cast<unsigned char>(c.target), 0, static_cast<unsigned char>(c.target));
        Colours out = filled(1, 2, 3);
        out[7].filler = 0x99;
        // First and last are both inclusive, so 7, 7 blends just one entry; its neighbours keep
        // the 1, 2, 3 they were filled with.
        fade_interpolate(s, t, out, c.pos, 7, 7);
        EXPECT_EQ(out[7].r, c.blend);
        EXPECT_EQ(out[7].b, c.blend);
        EXPECT_EQ(out[7].filler, 0x99);
        EXPECT_EQ(out[6].r, 1) << "outside the range nothing is written";
        EXPECT_EQ(out[8].g, 2);
    }
    Colours s = filled(63, 63, 63), t = filled(0, 0, 0), out = filled(5, 5, 5);
    // A first entry above the last is an empty range: neither end is written.
    fade_interpolate(s, t, out, 10, 9, 8);
    EXPECT_EQ(out[8].r, 5);
    EXPECT_EQ(out[9].r, 5);
}

TEST_F(Fades, EveryFadeEndsOnItsTargetAndLeavesTheRestAlone) {
    Colours start = filled(10, 20, 30);
    ASSERT_EQ(set_pallete(start), 0);
    Colours target = filled(63, 0, 41);
    for (int speed : {1, 3, 7, 64, 200}) {
        SCOPED_TRACE(speed);
        ASSERT_EQ(set_pallete(start), 0);
        // The blend alone reaches at most 62 for a target of 63, so red passes only if the fade
        // finishes by setting the target itself. Speeds 3, 7 and 200 do not divide 64 and must
        // still end there.
        EXPECT_EQ(fade_from_range(start, target, speed, 16, 31), 0);
        Palette shown;
        get_pallete(shown);
        for (int i = 0; i < 256; ++i) {
            const RgbEntry &want = (i >= 16 && i <= 31) ? target[i] : start[i];
            ASSERT_EQ(shown[i].r, want.r) << i;
            ASSERT_EQ(shown[i].g, want.g) << i;
            ASSERT_EQ(shown[i].b, want.b) << i;
        }
    }
}

// A step of 0 would never advance and a negative one would move backwards, so the calls returning
// at all is part of what is tested.
TEST_F(Fades, SpeedBelowOneStillEnds) {
    Colours target = filled(33, 44, 55);
    for (int speed : {0, -1, -64}) {
        SCOPED_TRACE(speed);
        ASSERT_EQ(set_pallete(filled(0, 0, 0)), 0);
        EXPECT_EQ(fade_from(filled(1, 1, 1), target, speed), 0);
        RgbEntry got;
        get_color(100, &got);
        EXPECT_EQ(got.r, 33);
        EXPECT_EQ(got.b, 55);
    }
}

TEST_F(Fades, FadeOutStartsFromWhatIsShown) {
    Colours target = filled(50, 40, 30);
    ASSERT_EQ(fade_in(target, 16), 0);
    RgbEntry got;
    get_color(0, &got);
    EXPECT_EQ(got.r, 50);
    // Only the lower half goes black here, so the full fade-out below starts from a mixed palette:
    // 0 to 127 black, 128 to 255 still 50, 40, 30.
    ASSERT_EQ(fade_out_range(64, 0, 127), 0);
    get_color(127, &got);
    EXPECT_EQ(got.r, 0);
    get_color(128, &got);
    EXPECT_EQ(got.r, 50) << "entries outside the range keep the faded-in colour";
    ASSERT_EQ(fade_out(32), 0);
    Palette shown;
    get_pallete(shown);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(shown[i].r + shown[i].g + shown[i].b, 0) << i;
}

} // namespace
