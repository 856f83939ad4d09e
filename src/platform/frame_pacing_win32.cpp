// Pacing in the Windows build: the platform's vertical-blank waits and flips are made as they are,
// timed on QueryPerformanceCounter, and followed by the rest of the frame where the platform did not
// wait (see frame_pacing.cpp). The waits sleep on a waitable timer and yield for the last moment.
#include "frame_pacing.h"

#include <windows.h>

#include <cstring>

namespace platform {
namespace {

// CreateWaitableTimerExW's flag for a timer that is not rounded to the system tick (Windows 10
// 1803 and later; Wine has it); where it is refused, an ordinary timer.
constexpr DWORD kHighResolutionTimer = 0x00000002;

// Measured under Wine: a waitable timer fires 0.1 ms after the next whole millisecond past its due
// time, so the sleep ends this much before the frame does and the rest is yielded away. It costs at
// most about a millisecond of one core a frame.
constexpr int64_t kYieldMicroseconds = 1250;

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

void pacing_wait_until(const FramePacer &pacer, int64_t end) {
    const int64_t yield_ticks = pacer.ticks_per_second * kYieldMicroseconds / 1000000;
    for (int64_t left = end - pacing_clock(); left > 0; left = end - pacing_clock()) {
        const int64_t sleep_ticks = left - yield_ticks;
        if (sleep_ticks <= 0) {
            Sleep(0);
        } else if (pacer.timer != nullptr) {
            LARGE_INTEGER due; // relative, in 100-ns units
            due.QuadPart = -(sleep_ticks * 10000000 / pacer.ticks_per_second);
            if (SetWaitableTimer(pacer.timer, &due, 0, nullptr, nullptr, FALSE))
                WaitForSingleObject(pacer.timer, INFINITE);
            else
                Sleep(0);
        } else {
            Sleep(static_cast<DWORD>(sleep_ticks * 1000 / pacer.ticks_per_second));
        }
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
    pacer.timer = CreateWaitableTimerExW(nullptr, nullptr, kHighResolutionTimer, TIMER_ALL_ACCESS);
    if (pacer.timer == nullptr) pacer.timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

void pacing_stop(FramePacer &pacer) {
    if (pacer.timer != nullptr) CloseHandle(pacer.timer);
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
