// Pacing in the Windows build: the platform's vertical-blank waits and flips are made as they are,
// timed on QueryPerformanceCounter, and followed by the rest of the frame where the platform did not
// wait (see frame_pacing.cpp). The waits sleep with a 1 ms system timer and yield for the last moment.
#include "frame_pacing.h"

#include <windows.h>

#include <timeapi.h> // timeBeginPeriod, in WINMM

#include <cstring>

namespace platform {
namespace {

// How a wait is made, measured under Wine on a loaded machine (60 Hz frames, 180 of them): a
// high-resolution waitable timer wakes a median 0.002 ms but at the 90th percentile 3 ms late (its
// timeouts go through the Wine server), Sleep with a 1 ms system timer period wakes within 0.1 ms.
// So the wait sleeps whole milliseconds but the last kSleepMargin, then single milliseconds while
// more than kYield is left, and yields the processor for the rest: 0.003 ms late at
// the 90th percentile, 1.2 ms at worst, for 3 % of a core.
constexpr int64_t kSleepMarginMilliseconds = 2;
constexpr int64_t kYieldMicroseconds = 1200;

PacingMode mode_from_environment() {
    char value[8] = {};
    DWORD n = GetEnvironmentVariableA("WINBRIV_PACING", value, sizeof value);
    if (n == 0 || n >= sizeof value) return PacingMode::automatic;
    if (std::strcmp(value, "off") == 0) return PacingMode::off;
    if (std::strcmp(value, "on") == 0) return PacingMode::forced;
    return PacingMode::automatic;
}

} // namespace

int64_t pacing_clock() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void pacing_wait_until(FramePacer &pacer, int64_t end) {
    if (end <= pacing_clock()) return;
    // The system timer runs at 1 ms from the first wait on, so that Sleep keeps to the millisecond;
    // a platform whose waits are real is never paced and keeps its usual timer.
    if (!pacer.fine_timer) pacer.fine_timer = timeBeginPeriod(1) == TIMERR_NOERROR;
    const int64_t per_millisecond = pacer.ticks_per_second / 1000;
    const int64_t yield_ticks = pacer.ticks_per_second * kYieldMicroseconds / 1000000;
    for (int64_t left = end - pacing_clock(); left > 0; left = end - pacing_clock()) {
        const int64_t whole_ms = left / per_millisecond - kSleepMarginMilliseconds;
        if (whole_ms >= 1)
            Sleep(static_cast<DWORD>(whole_ms));
        else
            Sleep(left > yield_ticks ? 1 : 0);
    }
}

void pacing_read_period(FramePacer &pacer) {
    DWORD hertz = 0;
    if (pacer.display == nullptr || pacer.display->GetMonitorFrequency(&hertz) != DD_OK) hertz = 0;
    pacer.period = refresh_period(pacer.ticks_per_second, hertz);
}

void pacing_start(FramePacer &pacer, IDirectDraw *display) {
    pacing_stop(pacer);
    pacer.mode = mode_from_environment();
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    pacer.ticks_per_second = frequency.QuadPart;
    pacer.display = display;
}

void pacing_stop(FramePacer &pacer) {
    if (pacer.fine_timer) timeEndPeriod(1);
    pacer = FramePacer{};
}

HRESULT wait_for_vertical_blank(FramePacer &pacer, IDirectDraw *ddraw) {
    return paced(pacer, kVerticalBlankWait,
                 [ddraw] { return ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr); });
}

HRESULT flip(FramePacer &pacer, IDirectDrawSurface *front) {
    return paced(pacer, kFlip, [front] { return request_flip(front); });
}

} // namespace platform
