// Frame pacing: the library's vertical-blank waits and flips go through here. In the Windows build a
// platform whose waits return at once (Wine's do) is paced on a high-resolution clock at the display's
// refresh rate; where the platform really waits, and on the stand-in, the calls are made unchanged.
#pragma once

#include "ddraw.h"

#include <cstdint>

namespace platform {

// WINBRIV_PACING, read once at brivola_init: "off" never paces, "on" paces every frame the platform
// has not already made long enough, anything else (or nothing) paces when the platform does not wait.
enum class PacingMode : uint8_t { automatic, off, forced };

// The two kinds of call that wait for the display, each paced against the previous one of its kind.
enum PacingPoint : uint8_t { kVerticalBlankWait, kFlip, kPacingPoints };

struct FramePacer {
    PacingMode mode;                 // brivola_init sets it from WINBRIV_PACING
    int64_t ticks_per_second;        // the clock's rate: pacing start
    int64_t period;                  // ticks of one refresh; 0 until the first paced call reads the rate
    unsigned recent_at_once;         // the last eight calls, newest in bit 0: set when it returned at once
    bool stub;                       // the platform's waits are taken for a stub's: they are paced
    int64_t last_end[kPacingPoints]; // clock reading at which the last call of each kind ended
    bool fine_timer;                 // the system timer was set to 1 ms for the waits (Windows)
    IDirectDraw *display;            // whose refresh rate gives the period; not owned
};

// Starts pacing for a new session on the display object (brivola_init): the mode, the clock, the timer.
void pacing_start(FramePacer &pacer, IDirectDraw *display);
// Releases what pacing_start made (brivola_exit).
void pacing_stop(FramePacer &pacer);

// IDirectDraw::WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN): returns at the start of a vertical blank.
HRESULT wait_for_vertical_blank(FramePacer &pacer, IDirectDraw *ddraw);
// IDirectDrawSurface::Flip(nullptr, 0), requested again at once while the platform answers
// DDERR_WASSTILLDRAWING: the status of the request that was accepted or failed otherwise.
HRESULT flip(FramePacer &pacer, IDirectDrawSurface *front);

// The decision, apart from any clock: a call of the given kind ran from `started` to `returned`
// (clock ticks); gives the tick at which it should end, `returned` itself when no wait is owed.
int64_t pacing_end(FramePacer &pacer, PacingPoint point, int64_t started, int64_t returned);
// The refresh period in ticks for a rate the platform reported (0 or nonsense: 60 Hz).
int64_t refresh_period(int64_t ticks_per_second, unsigned long hertz);

// The request of a flip: no wait flag, repeated at once while the platform is still drawing.
inline HRESULT request_flip(IDirectDrawSurface *front) {
    HRESULT status;
    do status = front->Flip(nullptr, 0);
    while (status == DDERR_WASSTILLDRAWING);
    return status;
}

#if defined(_WIN32)
// The clock of the pacing (QueryPerformanceCounter) and the wait until one of its readings.
int64_t pacing_clock();
void pacing_wait_until(FramePacer &pacer, int64_t end);
// Reads the display's refresh rate into the period (60 Hz when there is no display or no answer).
void pacing_read_period(FramePacer &pacer);

// Makes a call that should wait for the display, timed, and waits the rest of its frame if owed.
// The period is read on the first call, once the display mode is set.
template <typename Call> HRESULT paced(FramePacer &pacer, PacingPoint point, Call call) {
    if (pacer.period == 0) pacing_read_period(pacer);
    const int64_t started = pacing_clock();
    const HRESULT status = call();
    pacing_wait_until(pacer, pacing_end(pacer, point, started, pacing_clock()));
    return status;
}
#endif

} // namespace platform
