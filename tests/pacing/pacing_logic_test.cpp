// The pacing decision on a simulated clock: games of a hundred frames on a platform double, either a
// real display (a vertical-blank wait lasts until the next blank, a flip repeats until the last one
// was shown) or a stub that returns at once. Where the double waits, pacing adds nothing; where it
// does not, each frame lasts one refresh.
#include "platform/frame_pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

namespace {

using platform::FramePacer;
using platform::PacingMode;
using platform::PacingPoint;

constexpr int64_t kPeriod = 1000; // clock ticks of one refresh
constexpr int kFrames = 100;

// A stub's flips: all at once, one in ten slow, or three slow in a row every twenty (a loaded machine).
enum class Display { real, full_frame, stub, stub_with_slow_flips, stub_with_slow_bursts };
// What the game does each frame after its work: wait for the blank, flip, or both.
enum class Frame { wait, flip, wait_then_flip };

struct Scenario {
    const char *name;
    Display display;
    Frame frame;
    int64_t work; // ticks of the game's own work each frame
};

std::ostream &operator<<(std::ostream &out, const Scenario &s) {
    return out << s.name;
}

// The platform double and the game on one clock.
struct Simulation {
    Display display;
    FramePacer pacer{};
    int64_t now = 100 * kPeriod;
    int64_t blank_period = kPeriod; // the real display's, which may differ from the rate reported
    int64_t flip_shown_at = 0;      // blank at which the last accepted flip is shown
    int calls = 0;
    int waited = 0;    // calls in which the platform double itself waited a quarter of a refresh or more
    int64_t extra = 0; // ticks the pacing added

    int64_t next_blank(int64_t t) const { return (t / blank_period + 1) * blank_period; }

    void call(PacingPoint point) {
        const int64_t started = now;
        if (display == Display::real && point == platform::kVerticalBlankWait) now = next_blank(now);
        if (display == Display::real && point == platform::kFlip) {
            if (now < flip_shown_at) now = flip_shown_at; // DDERR_WASSTILLDRAWING until then
            flip_shown_at = next_blank(now);
        }
        if (display == Display::full_frame) now += kPeriod;
        if (display == Display::stub_with_slow_flips && point == platform::kFlip)
            now += ++calls % 10 == 0 ? kPeriod * 2 / 3 : kPeriod / 20;
        if (display == Display::stub_with_slow_bursts && point == platform::kFlip)
            now += ++calls % 20 < 3 ? kPeriod * 2 / 3 : kPeriod / 20;
        if (now - started >= kPeriod / 4) ++waited;
        const int64_t end = platform::pacing_end(pacer, point, started, now);
        extra += std::max<int64_t>(end - now, 0);
        now = std::max(now, end);
    }

    // Runs the game; its time in ticks.
    int64_t run(PacingMode mode, const Scenario &s) {
        pacer.mode = mode;
        pacer.period = kPeriod;
        const int64_t start = now;
        for (int i = 0; i < kFrames; ++i) {
            now += s.work;
            if (s.frame != Frame::flip) call(platform::kVerticalBlankWait);
            if (s.frame != Frame::wait) call(platform::kFlip);
        }
        return now - start;
    }
};

class Paced : public ::testing::TestWithParam<Scenario> {};

TEST_P(Paced, DoubleThatWaitsAFullFrameGetsNoExtraWait) {
    for (PacingMode mode : {PacingMode::automatic, PacingMode::forced}) {
        Simulation double_platform{Display::full_frame};
        double_platform.run(mode, GetParam());
        EXPECT_EQ(double_platform.extra, 0);
    }
}

TEST_P(Paced, RealDisplayKeepsItsFrameRate) {
    Simulation unpaced{Display::real};
    const int64_t alone = unpaced.run(PacingMode::off, GetParam());
    // Pacing may move the frames against the blanks once (a wait of its own in place of the
    // platform's), never make them longer.
    for (PacingMode mode : {PacingMode::automatic, PacingMode::forced}) {
        Simulation paced{Display::real};
        EXPECT_LE(paced.run(mode, GetParam()), alone + kPeriod);
    }
}

TEST_P(Paced, RealDisplayFasterThanReportedIsNotHeldBack) {
    // A display whose waits are real is never paced, so a rate reported too low holds nothing back;
    // only a game too busy for the display ever to wait looks like a stub, held to the reported rate.
    Simulation unpaced{Display::real};
    unpaced.blank_period = kPeriod * 4 / 5;
    const int64_t alone = unpaced.run(PacingMode::off, GetParam());
    Simulation automatic{Display::real};
    automatic.blank_period = kPeriod * 4 / 5;
    const int64_t paced = automatic.run(PacingMode::automatic, GetParam());
    if (unpaced.waited > 0)
        EXPECT_LE(paced, alone + 8 * kPeriod);
    else
        EXPECT_LE(paced, kFrames * std::max(kPeriod, GetParam().work) + kPeriod);
}

TEST_P(Paced, StubGetsOneRefreshAFrame) {
    const Scenario &s = GetParam();
    const int64_t frame = std::max(kPeriod, s.work);
    Simulation automatic{s.display};
    const int64_t paced = automatic.run(PacingMode::automatic, s);
    // The first few calls go by while the stub shows itself; a slower game is not made up for.
    EXPECT_GE(paced, (kFrames - 6) * frame);
    EXPECT_LE(paced, kFrames * frame + kPeriod);
    Simulation forced{s.display};
    EXPECT_GE(forced.run(PacingMode::forced, s), (kFrames - 1) * frame);
    Simulation off{s.display};
    off.run(PacingMode::off, s);
    EXPECT_EQ(off.extra, 0);
}

const Scenario kScenarios[] = {
    {"fade_waits_for_blanks", Display::stub, Frame::wait, 10},
    {"game_flips", Display::stub, Frame::flip, 300},
    {"flips_under_wine_some_slow", Display::stub_with_slow_flips, Frame::flip, 300},
    {"flips_under_wine_slow_in_bursts", Display::stub_with_slow_bursts, Frame::flip, 300},
    {"game_waits_then_flips", Display::stub, Frame::wait_then_flip, 300},
    {"game_busy_most_of_a_frame", Display::stub, Frame::flip, 900},
    {"game_slower_than_the_display", Display::stub, Frame::flip, 1500},
};
INSTANTIATE_TEST_SUITE_P(Games, Paced, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario> &info) { return info.param.name; });

TEST(PacingPeriod, FromTheReportedRate) {
    EXPECT_EQ(platform::refresh_period(6000, 60), 100);
    EXPECT_EQ(platform::refresh_period(7500, 75), 100);
    // 0 and 1 mean the hardware's default; a rate no display has is not believed.
    EXPECT_EQ(platform::refresh_period(6000, 0), 100);
    EXPECT_EQ(platform::refresh_period(6000, 1), 100);
    EXPECT_EQ(platform::refresh_period(6000, 100000), 100);
}

} // namespace
