// The cost of record and replay to a game's frame loop: a minute of play (3600 frames of a poll and a
// flip on the headless display, four keys changing every 12 frames) as it runs plainly, while it is
// recorded (WINBRIV_RECORD) and while the recording is replayed (WINBRIV_REPLAY). The whole session is
// timed in real time, its start and shutdown (which open, check and close the files) and the file
// system's work included. Rates are in polls per second; the ratios follow the runs (above 1x the plain
// loop is faster), and what each costs a minute of play, in milliseconds.
#include "ratio_reporter.h"

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kFrames = 3600;
constexpr const char *kRecording = "replay-bench.rec";

// One session: the library started, a minute of frames, shut down.
void play_a_minute(bool press_keys) {
    brivola_init(nullptr, standin_headless_window());
    _do_set_gfx_mode(1, 320, 200);
    _do_install_keyboard();
    GfxBitmap *screen = export_screen();
    unsigned seed = 1;
    for (int frame = 0; frame < kFrames; ++frame) {
        if (press_keys && frame % 12 == 0) {
            seed = seed * 1103515245u + 12345u;
            standin_set_key(KEY_LEFT, (seed >> 16) & 1);
            standin_set_key(KEY_RIGHT, (seed >> 17) & 1);
            standin_set_key(KEY_UP, (seed >> 18) & 1);
            standin_set_key(KEY_SPACE, (seed >> 19) & 1);
        }
        benchmark::DoNotOptimize(poll_keyboard());
        flip(screen);
    }
    brivola_exit();
}

void run(benchmark::State &state, const char *variable, bool press_keys) {
    unsetenv("WINBRIV_RECORD");
    unsetenv("WINBRIV_REPLAY");
    if (variable != nullptr) setenv(variable, kRecording, 1);
    for (auto _ : state) play_a_minute(press_keys);
    unsetenv(variable != nullptr ? variable : "WINBRIV_RECORD");
    state.counters["polls"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kFrames, benchmark::Counter::kIsRate);
}

void session_plain(benchmark::State &state) {
    run(state, nullptr, true);
}
void session_recorded(benchmark::State &state) {
    run(state, "WINBRIV_RECORD", true);
}
void session_replayed(benchmark::State &state) {
    run(state, "WINBRIV_REPLAY", false);
}

BENCHMARK(session_plain)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(session_recorded)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(session_replayed)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(benchmark::ConsoleReporter::OO_Defaults, "polls");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nRatios (polls/s; a minute of play is 3600 polls)\n");
    reporter.print_ratio("plain frame loop / recorded", "session_plain", "session_recorded", 1e3, "kpoll/s");
    reporter.print_ratio("plain frame loop / replayed", "session_plain", "session_replayed", 1e3, "kpoll/s");
    std::printf("  (a minute of play: %.1f ms plain, %.1f ms recorded, %.1f ms replayed)\n",
                1e3 * kFrames / reporter.rate("session_plain"),
                1e3 * kFrames / reporter.rate("session_recorded"),
                1e3 * kFrames / reporter.rate("session_replayed"));
    std::remove(kRecording);
    return 0;
}
