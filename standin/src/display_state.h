// The state the stand-in's objects share with its control interface: settings made by hosts and tests,
// and the book-keeping of what exists. One display, one keyboard state, one thread.
#pragma once

#include "standin/display_control.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace standin {

class DirectDraw;
class Surface;
class Palette;
class KeyboardDevice;

struct DisplayMode {
    DWORD width, height;
};

// The modes SetDisplayMode grants unless a host or test sets others.
std::vector<DisplayMode> usual_display_modes();

struct DisplayState {
    // Settings of the control interface.
    std::vector<DisplayMode> modes = usual_display_modes();
    size_t memory_cap = 0; // 0: no cap
    int pitch_padding = 0;
    bool foreground = true;
    std::array<uint8_t, 256> keys{};
    bool capture = false;
    std::vector<Frame> frames;
    // Frames of the flipping chain to write as PNG files, from the environment (capture_requests.cpp).
    std::vector<uint64_t> frames_wanted;
    std::string frames_folder;
    uint64_t vblank = 0;

    // What exists now.
    int live_objects = 0;
    size_t memory_in_use = 0;
    // By interface pointer, to check pointers handed in without dereferencing them.
    std::unordered_map<const IDirectDrawSurface *, Surface *> surfaces;
    std::unordered_map<const IDirectDrawPalette *, Palette *> palettes;
    std::vector<DirectDraw *> ddraws;
    std::vector<KeyboardDevice *> keyboards;
    Surface *shown = nullptr; // the primary surface on display, or null

    // Numbers given to objects since the last reset.
    int surfaces_numbered = 0;
    int palettes_numbered = 0;
};

DisplayState &display_state();

// Reads which frames the environment asks to have written (WINBRIV_CAPTURE_FRAMES, numbers apart by
// spaces or commas, and WINBRIV_CAPTURE_FOLDER, where frame-N.png files go): when a flipping chain is
// made, so that a test kit can capture a game it does not build itself.
void read_capture_requests();
// Whether frame `number` of the flipping chain (0: the one its first flip shows) was asked for, and
// writing it.
bool frame_wanted(uint64_t number);
void write_wanted_frame(uint64_t number, const Frame &frame);

// A member of every platform object: counts it in live_objects while it exists, or until it went with
// the DirectDraw object that made it (end).
class LiveCount {
  public:
    LiveCount() { ++display_state().live_objects; }
    ~LiveCount() { end(); }
    LiveCount(const LiveCount &) = delete;
    LiveCount &operator=(const LiveCount &) = delete;
    void end() {
        if (counted_) --display_state().live_objects;
        counted_ = false;
    }

  private:
    bool counted_ = true;
};

} // namespace standin
