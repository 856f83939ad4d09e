// A captured frame seen through the C control header's record, which borrows its pixels and colours.
#pragma once

#include "standin/display_control.h"

namespace standin {

static_assert(sizeof(standin_colour) == sizeof(PALETTEENTRY), "a displayed colour is four bytes in both");

inline standin_frame frame_view(const Frame &frame) {
    standin_frame view;
    view.width = frame.width;
    view.height = frame.height;
    view.pixels = frame.pixels.empty() ? nullptr : frame.pixels.data();
    view.palette = reinterpret_cast<const standin_colour *>(frame.palette.data());
    view.vblank = frame.vblank;
    return view;
}

// Writes a frame as an 8-bit palette PNG; false on failure or for a frame without pixels.
bool write_png(const standin_frame &frame, const char *path);

} // namespace standin
