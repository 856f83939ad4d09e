// The control interface of the stand-in's display and keyboard: surface memory settings, loss, the
// visible frame and its capture, the vertical-blank count, keys, foreground and reset.
#include "call_log.h"
#include "ddraw_object.h"
#include "ddraw_surface.h"
#include "dinput_keyboard.h"
#include "display_state.h"

#include "standin/display_control.h"
#include "standin/library_limits.h"

#include <algorithm>

namespace standin {

std::vector<DisplayMode> usual_display_modes() {
    return {{320, 200}, {320, 240}, {400, 300}, {512, 384}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
}

DisplayState &display_state() {
    // Never destroyed: objects that went with their DirectDraw object but that a host never released
    // stay reachable through it to the end of the program, as the live ones do through their owner.
    static DisplayState *state = new DisplayState;
    return *state;
}

void set_surface_memory_cap(size_t bytes) {
    display_state().memory_cap = bytes;
}

void set_pitch_padding(int bytes) {
    display_state().pitch_padding = std::max(bytes, 0);
}

void lose_surfaces() {
    for (const auto &live : display_state().surfaces) live.second->lose();
}

size_t surface_memory_in_use() {
    return display_state().memory_in_use;
}

int live_objects() {
    return display_state().live_objects;
}

Frame visible_frame() {
    const Surface *shown = display_state().shown;
    if (shown != nullptr) return shown->frame();
    Frame none;
    none.palette.fill(PALETTEENTRY{0, 0, 0, 0});
    none.vblank = display_state().vblank;
    return none;
}

void set_capture(bool on) {
    display_state().capture = on;
}

const std::vector<Frame> &captured_frames() {
    return display_state().frames;
}

void clear_captured_frames() {
    display_state().frames.clear();
}

uint64_t vblank_count() {
    return display_state().vblank;
}

void set_key(int key_number, bool down) {
    if (key_number < 0 || key_number > 255) return;
    display_state().keys[static_cast<size_t>(key_number)] = down ? 0x80 : 0;
}

void set_foreground(bool foreground) {
    DisplayState &state = display_state();
    state.foreground = foreground;
    if (foreground) return;
    for (DirectDraw *ddraw : state.ddraws) ddraw->lose_foreground();
    for (KeyboardDevice *keyboard : state.keyboards) keyboard->lose_foreground();
}

void reset() {
    reset_call_log();
    DisplayState &state = display_state();
    state.modes = usual_display_modes();
    state.memory_cap = 0;
    state.pitch_padding = 0;
    state.foreground = true;
    state.keys.fill(0);
    state.capture = false;
    state.frames.clear();
    state.surfaces_numbered = 0;
    state.palettes_numbered = 0;
    set_pcx_pixel_limit(0);
}

} // namespace standin

void standin_set_display_modes(const int *sizes, int count) {
    using namespace standin;
    std::vector<DisplayMode> &modes = display_state().modes;
    if (sizes == nullptr || count <= 0) {
        modes = usual_display_modes();
        return;
    }
    modes.clear();
    for (int i = 0; i < count; ++i)
        if (sizes[2 * i] > 0 && sizes[2 * i + 1] > 0)
            modes.push_back({static_cast<DWORD>(sizes[2 * i]), static_cast<DWORD>(sizes[2 * i + 1])});
}
