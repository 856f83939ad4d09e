// Pacing in the Windows build, on the real clock under Wine: a platform double that waits a full
// frame gets no wait on top, one that returns at once gets the rest of each frame; and the library's
// fades and flips on Wine's DirectDraw (whose waits return at once) take their frames, unless pacing
// is turned off. The bounds are loose; the figures are printed.
#include "display.h"
#include "platform/frame_pacing.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

namespace {

constexpr double kRefresh = 1.0 / 60; // Wine's display reports 60 Hz

double seconds(int64_t ticks) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(ticks) / static_cast<double>(frequency.QuadPart);
}

// CPU time of this thread so far, in seconds.
double thread_cpu() {
    FILETIME created, exited, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
    auto value = [](FILETIME t) { return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return static_cast<double>(value(kernel) + value(user)) / 1e7;
}

class PacedDouble : public ::testing::Test {
  protected:
    void SetUp() override { platform::pacing_start(pacer, nullptr); }
    void TearDown() override { platform::pacing_stop(pacer); }
    platform::FramePacer pacer{};
    static constexpr int kCalls = 30;
};

TEST_F(PacedDouble, FullFrameWaitGetsNoWaitOnTop) {
    int64_t inside = 0; // ticks spent in the double's own waits
    const int64_t start = platform::pacing_clock();
    for (int i = 0; i < kCalls; ++i)
        platform::paced(pacer, platform::kVerticalBlankWait, [&inside] {
            const int64_t begun = platform::pacing_clock();
            Sleep(17); // a little over one refresh
            inside += platform::pacing_clock() - begun;
            return DD_OK;
        });
    const double added = seconds(platform::pacing_clock() - start - inside);
    std::printf("a double waiting 17 ms: %.3f ms added in %d calls\n", added * 1e3, kCalls);
    EXPECT_LT(added, kCalls * 0.001);
}

TEST_F(PacedDouble, AtOnceGetsTheRestOfEachFrame) {
    const double cpu = thread_cpu();
    const int64_t start = platform::pacing_clock();
    for (int i = 0; i < kCalls; ++i) platform::paced(pacer, platform::kFlip, [] { return DD_OK; });
    const double elapsed = seconds(platform::pacing_clock() - start);
    const double busy = (thread_cpu() - cpu) / elapsed;
    std::printf("a double returning at once: %.2f ms a call, %.1f %% of a core while waiting\n",
                elapsed / kCalls * 1e3, 100 * busy);
    // The first calls go by while the double shows that it does not wait.
    EXPECT_GE(elapsed, (kCalls - 6) * kRefresh);
    // The waits sleep: a wait that spun would keep the core busy the whole time.
    EXPECT_LT(busy, 0.5);
}

struct Mode {
    const char *variable; // WINBRIV_PACING, or null for none
    bool paced;
};

class PacedDisplay : public ::testing::TestWithParam<Mode> {
  protected:
    void SetUp() override {
        SetEnvironmentVariableA("WINBRIV_PACING", GetParam().variable);
        ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
        ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
        screen = export_screen();
    }
    void TearDown() override {
        brivola_exit();
        SetEnvironmentVariableA("WINBRIV_PACING", nullptr);
    }
    GfxBitmap *screen = nullptr;
};

// Loose bounds on a paced run of `count` frames that took `elapsed` seconds: at least the frames'
// refreshes, less 10 %, and less than twice that (no frame waited for twice); unpaced, less.
void expect_frames(double elapsed, int count, bool paced) {
    const double refreshes = count * kRefresh;
    if (paced) {
        EXPECT_GE(elapsed, 0.9 * refreshes);
        EXPECT_LT(elapsed, 2 * refreshes);
    } else {
        EXPECT_LT(elapsed, 0.9 * refreshes);
    }
}

TEST_P(PacedDisplay, FadeTakesItsVerticalBlanks) {
    Palette palette;
    for (int i = 0; i < 256; ++i) palette[i] = RgbEntry{63, 32, static_cast<unsigned char>(i / 4), 0};
    constexpr int kSteps = 129; // 64 blends shown for two blanks each, then the target
    const int64_t start = platform::pacing_clock();
    fade_in(palette, 1);
    const double elapsed = seconds(platform::pacing_clock() - start);
    std::printf("fade_in at speed 1 (WINBRIV_PACING=%s): %.3f s, %.3f s at 60 Hz\n",
                GetParam().variable ? GetParam().variable : "", elapsed, kSteps * kRefresh);
    expect_frames(elapsed, kSteps, GetParam().paced);
}

TEST_P(PacedDisplay, FlipsTakeAFrameEach) {
    constexpr int kFlips = 60;
    // The first flips show that the platform does not wait; the frames after them are timed.
    for (int i = 0; i < 8; ++i) flip(screen);
    const int64_t start = platform::pacing_clock();
    for (int i = 0; i < kFlips; ++i) {
        clear_to_color(screen, i);
        flip(screen);
    }
    const double elapsed = seconds(platform::pacing_clock() - start);
    std::printf("%d flips (WINBRIV_PACING=%s): %.2f ms a frame\n", kFlips,
                GetParam().variable ? GetParam().variable : "", elapsed / kFlips * 1e3);
    expect_frames(elapsed, kFlips, GetParam().paced);
}

const Mode kModes[] = {{nullptr, true}, {"on", true}, {"off", false}};
INSTANTIATE_TEST_SUITE_P(Wine, PacedDisplay, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<Mode> &info) {
                             return std::string(info.param.variable ? info.param.variable : "unset");
                         });

} // namespace
