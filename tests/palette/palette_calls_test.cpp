// The platform calls of palette access and fades, read from the stand-in's call log: entry ranges,
// flags and vertical-blank waits, and the displayed colours of every fade step.
#include "colours.h"
#include "display_fixture.h"

#include <cstring>

#include "standin/display_control.h"

namespace {

class PaletteCalls : public DisplayTest {
  protected:
    // Each case starts from a stand-in without a log, captured frames or capture of an earlier case.
    void SetUp() override {
        standin::reset();
        DisplayTest::SetUp();
        standin::record_calls(true);
        standin::clear_calls();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        standin::reset();
    }
    // Flattens each logged call to "object.operation(arguments)", in call order, so that one
    // comparison checks the operations, their arguments and their sequence.
    std::vector<std::string> palette_calls() const {
        std::vector<std::string> out;
        for (const auto &call : standin::calls())
            out.push_back(call.object + "." + call.op + "(" + call.args + ")");
        return out;
    }
    // Counts the logged waits since the last clear_calls(); the comparison adds 1 for a match and
    // 0 otherwise.
    static int waits() {
        int n = 0;
        for (const auto &call : standin::calls()) n += call.op == "WaitForVerticalBlank";
        return n;
    }
};

TEST_F(PaletteCalls, EachOperationPassesItsRange) {
    Colours p = filled(1, 2, 3);
    RgbEntry c = {63, 32, 0, 0};
    set_color(5, &c);
    // The 8-bit colour the platform received: x 4, the flags byte as the start palette left it.
    PALETTEENTRY shown = standin::visible_frame().palette[5];
    EXPECT_EQ(shown.peRed, 252);
    EXPECT_EQ(shown.peGreen, 128);
    EXPECT_EQ(shown.peBlue, 0);
    EXPECT_EQ(shown.peFlags, 0);
    set_pallete(p);
    // Ranges include both ends, so 10 to 20 reaches the platform as a count of 20 - 10 + 1 = 11.
    // The last argument asks for a vertical-blank wait: with 0 here there is none, with 1 in the
    // next call the wait is logged before its SetEntries.
    set_pallete_range(p, 10, 20, 0);
    set_pallete_range(p, 7, 7, 1);
    get_color(9, &c);
    get_pallete(p);
    get_pallete_range(p, 3, 4);
    EXPECT_EQ(palette_calls(), (std::vector<std::string>{
                                   "palette 1.SetEntries(flags=0 start=5 count=1)",
                                   "palette 1.SetEntries(flags=0 start=0 count=256)",
                                   "palette 1.SetEntries(flags=0 start=10 count=11)",
                                   "ddraw.WaitForVerticalBlank(flags=0x1 event=null)",
                                   "palette 1.SetEntries(flags=0 start=7 count=1)",
                                   "palette 1.GetEntries(flags=0 start=9 count=1)",
                                   "palette 1.GetEntries(flags=0 start=0 count=256)",
                                   "palette 1.GetEntries(flags=0 start=3 count=2)",
                               }));
}

// With first above last no entries are passed to the platform, but a requested wait still takes
// place and the call still succeeds. The read makes no platform call at all.
TEST_F(PaletteCalls, InvertedRangeOnlyWaits) {
    Colours p = filled(1, 2, 3);
    standin::set_capture(true);
    EXPECT_EQ(set_pallete_range(p, 9, 4, 1), DD_OK);
    get_pallete_range(p, 9, 4);
    EXPECT_EQ(palette_calls(),
              (std::vector<std::string>{"ddraw.WaitForVerticalBlank(flags=0x1 event=null)"}));
    EXPECT_TRUE(standin::captured_frames().empty()) << "no colour changed";
    standin::clear_calls();
    // Speed 32 makes two steps, at positions 0 and 32. Two waits for each and one at the end give
    // the 5 calls expected.
    EXPECT_EQ(fade_from_range(p, p, 32, 200, 100), DD_OK);
    EXPECT_EQ(palette_calls().size(), 5u) << "the steps still wait, and nothing else happens";
}

// The position runs from 0 in strides of speed while below 64, so the steps are 64 / speed rounded
// up, and the waits are 2 * steps + 1. Speed 3 visits 0, 3, ... 63: 22 steps and 45 waits. A speed
// of 64 or more leaves the single step at position 0.
TEST_F(PaletteCalls, FadesWaitTwiceAStepAndOnceAtTheEnd) {
    const struct {
        int speed, steps, waits;
    } cases[] = {{1, 64, 129}, {2, 32, 65}, {3, 22, 45}, {16, 4, 9}, {64, 1, 3}, {1000, 1, 3}};
    Colours target = filled(40, 50, 60);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.speed);
        standin::clear_calls();
        uint64_t before = standin::vblank_count();
        EXPECT_EQ(fade_from(filled(0, 0, 0), target, c.speed), 0);
        EXPECT_EQ(waits(), c.waits);
        EXPECT_EQ(standin::vblank_count() - before, uint64_t(c.waits));
        // The whole log is counted, not just the waits: speed 16 has 9 waits and 9 palette
        // changes, 18 calls in all. Any further platform call during a fade breaks this.
        EXPECT_EQ(standin::calls().size(), size_t(2 * c.waits)) << "one palette change after each wait";
    }
}

TEST_F(PaletteCalls, CapturedFadeShowsEveryStep) {
    Colours target = filled(63, 32, 16);
    standin::set_capture(true);
    ASSERT_EQ(fade_in(target, 8), 0);
    const auto &frames = standin::captured_frames();
    // Speed 8 gives 8 steps of two frames each, plus the final frame with the exact target: 17.
    ASSERT_EQ(frames.size(), 17u);
    for (size_t step = 0; step < 8; ++step) {
        SCOPED_TRACE(step);
        int pos = static_cast<int>(step) * 8;
        // The blend is cut to a whole 6-bit value before it is multiplied by 4, so the order of
        // the operations matters. At position 8, red is 63 * 8 / 64 = 7, shown as 28; multiplying
        // first would give 31.
        EXPECT_EQ(frames[2 * step].palette[77].peRed, ((63 * pos) / 64) * 4);
        EXPECT_EQ(frames[2 * step].palette[77].peBlue, ((16 * pos) / 64) * 4);
        EXPECT_GT(frames[2 * step + 1].vblank, frames[2 * step].vblank);
    }
    EXPECT_EQ(frames.back().palette[77].peRed, 252);
    EXPECT_EQ(frames.back().palette[77].peGreen, 128);
    EXPECT_TRUE(standin::write_gif(frames, "fade_in.gif"));
}

TEST_F(PaletteCalls, FadeOutStartsFromTheFadedInColours) {
    ASSERT_EQ(fade_in(filled(60, 40, 20), 64), 0);
    // Capture starts after the fade-in, so frame 0 is the first step of the fade-out. Speed 32
    // then gives 2 * 2 + 1 = 5 frames.
    standin::set_capture(true);
    ASSERT_EQ(fade_out(32), 0);
    const auto &frames = standin::captured_frames();
    ASSERT_EQ(frames.size(), 5u);
    // Position 0 of a fade is the source times 63/64: the faded-in colours, not the start palette's.
    EXPECT_EQ(frames[0].palette[3].peRed, (60 * 63 / 64) * 4);
    // Red is 60 * 63 / 64 = 59, shown as 236, and green is 40 * 63 / 64 = 39, shown as 156.
    EXPECT_EQ(frames[0].palette[3].peGreen, (40 * 63 / 64) * 4);
    EXPECT_EQ(frames.back().palette[3].peRed, 0);
}

} // namespace
