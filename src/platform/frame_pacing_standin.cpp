// Pacing in the native build: none. The stand-in keeps its own clock (virtual when headless, the
// display's rate in a window), so its calls are made unchanged.
#include "frame_pacing.h"

namespace platform {

void pacing_start(FramePacer &pacer, IDirectDraw *display) {
    pacer = FramePacer{};
    pacer.display = display;
}

void pacing_stop(FramePacer &pacer) {
    pacer = FramePacer{};
}

HRESULT wait_for_vertical_blank(FramePacer &, IDirectDraw *ddraw) {
    return ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
}

HRESULT flip(FramePacer &, IDirectDrawSurface *front) {
    return request_flip(front);
}

} // namespace platform
