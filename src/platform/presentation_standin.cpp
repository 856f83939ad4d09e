// Presenting in the native build: never. The stand-in's displays (headless, an SDL window, a canvas)
// take every mode set exclusively and scale the picture themselves, so the library has nothing to show.
#include "presentation.h"

#include <cstdlib>

namespace platform {

void presentation_start(Presenter &presenter) {
    presenter = Presenter{};
    presenter.setting = display_setting_named(std::getenv("WINBRIV_DISPLAY"));
    presenter.scale = scale_setting_named(std::getenv("WINBRIV_SCALE"));
}

void presentation_stop(Presenter &presenter) {
    presenter.active = false;
}

void presentation_remember_window(Presenter &, HWND) {}

HRESULT presentation_open(Presenter &, IDirectDraw *, int32_t, int32_t, IDirectDrawSurface **,
                          IDirectDrawSurface **) {
    return DDERR_UNSUPPORTED;
}

void presentation_describe_bitmap(const Presenter &, DDSURFACEDESC &) {}

HRESULT presentation_flip(Presenter &, FramePacer &, IDirectDraw *) {
    return DDERR_UNSUPPORTED;
}

void presentation_palette_changed(Presenter &, const PALETTEENTRY *, int32_t, int32_t) {}

void presentation_keys(Presenter &, const unsigned char *) {}

} // namespace platform
