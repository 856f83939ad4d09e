// Frames that the environment asks to have written as PNG files as they are shown, for tests that run a
// game as it is (a replay test of a game's own project): WINBRIV_CAPTURE_FRAMES and
// WINBRIV_CAPTURE_FOLDER. Not in the web build, which writes no PNG.
#include "display_state.h"
#include "frame_view.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace standin {

void read_capture_requests() {
    DisplayState &state = display_state();
    state.frames_wanted.clear();
    state.frames_folder.clear();
    const char *frames = std::getenv("WINBRIV_CAPTURE_FRAMES");
    const char *folder = std::getenv("WINBRIV_CAPTURE_FOLDER");
    if (frames == nullptr || folder == nullptr) return;
    state.frames_folder = folder;
    for (const char *c = frames; *c != '\0';) {
        char *end = nullptr;
        const unsigned long long number = std::strtoull(c, &end, 10);
        if (end == c) {
            ++c;
            continue;
        }
        state.frames_wanted.push_back(number);
        c = end;
    }
}

bool frame_wanted(uint64_t number) {
    const DisplayState &state = display_state();
    return std::find(state.frames_wanted.begin(), state.frames_wanted.end(), number) !=
           state.frames_wanted.end();
}

void write_wanted_frame(uint64_t number, const Frame &frame) {
#if defined(__EMSCRIPTEN__)
    (void)number;
    (void)frame;
#else
    write_png(frame, display_state().frames_folder + "/frame-" + std::to_string(number) + ".png");
#endif
}

} // namespace standin
