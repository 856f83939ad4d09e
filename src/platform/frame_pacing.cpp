// The pacing decision, the same in both builds so that it can be tested natively: when a call that
// should wait for the display has returned at once, and how long the rest of its frame is.
#include "frame_pacing.h"

#include <bitset>

namespace platform {
namespace {

// How the rule was chosen. Measured under Wine 8.0 (virtual desktop on Xvfb, 60 Hz reported, a
// loaded machine): WaitForVerticalBlank returns in 0.0001-0.002 ms, never later; Flip, once a frame,
// in 0.04 ms (median), 2 in 300 taking more than a quarter of a frame, up to 5 ms; back to back, as
// an unpaced game flips, in 1.3 ms (median), one in four taking more than a quarter of a frame, as
// Wine's queue of frames fills; never DDERR_WASSTILLDRAWING. A real display makes a vertical-blank
// wait last until the next blank and a flip requested while the last one is still waiting for its
// blank repeat until then, so most of its calls take a good part of a frame.
// - A call returned at once when it took less than a quarter of a refresh.
// - Pacing starts when six of the last eight calls returned at once, and stops only when six of
//   the last eight waited: Wine's slow flips delay the start a few frames at most and, on a loaded
//   machine, come in bursts that must not stop it (measured: with pacing that stopped at three slow
//   calls in eight, 62 frames a second in place of 60); a real display that waits on every other
//   call never starts it.
// - A paced call ends one refresh after the previous call of its kind ended, never earlier than it
//   returned: a platform that took the whole frame itself is owed nothing, so a real display that
//   happens to look like a stub is not waited for twice, and a late frame is not made up later.
//   (A game so busy that a real display never makes it wait does look like a stub: it is held to
//   the reported rate, the display's own when the platform reports it. Pacing from the start, to
//   keep the first frames of a session too, would hide a real display's waits behind its own and
//   hold every game to the reported rate: it was tried and left.)
// The two kinds keep their own previous end: a game that waits for the blank and then flips does
// both in one frame, as on a real display, where such a flip returns at once.
constexpr int kCallsRemembered = 8;
constexpr size_t kAtOnceToStart = 6;
constexpr size_t kAtOnceToStop = kCallsRemembered - 6;
constexpr unsigned kRememberedMask = (1u << kCallsRemembered) - 1;

} // namespace

int64_t pacing_end(FramePacer &pacer, PacingPoint point, int64_t started, int64_t returned) {
    const bool at_once = returned - started < pacer.period / 4;
    pacer.recent_at_once = ((pacer.recent_at_once << 1) | (at_once ? 1u : 0u)) & kRememberedMask;
    const size_t at_once_count = std::bitset<kCallsRemembered>(pacer.recent_at_once).count();
    if (at_once_count >= kAtOnceToStart) pacer.stub = true;
    if (at_once_count <= kAtOnceToStop) pacer.stub = false;
    const bool pace = pacer.mode == PacingMode::forced || (pacer.mode == PacingMode::automatic && pacer.stub);
    int64_t end = returned;
    const int64_t due = pacer.last_end[point] + pacer.period;
    if (pace && due > returned) end = due;
    pacer.last_end[point] = end;
    return end;
}

int64_t refresh_period(int64_t ticks_per_second, unsigned long hertz) {
    // 0 and 1 stand for the hardware's default rate; anything outside what displays do is not believed.
    if (hertz < 24 || hertz > 500) hertz = 60;
    return ticks_per_second / static_cast<int64_t>(hertz);
}

} // namespace platform
