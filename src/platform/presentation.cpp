// The presentation decision, the same in both builds so that it can be tested natively: the settings,
// when the exclusive mode is given up for a presented screen, where the picture goes in a window, the
// Alt+Enter switch and which palette changes must be shown again.
#include "presentation.h"

#include "winbriv_keys.h"

#include <algorithm>
#include <cstring>

namespace platform {

DisplaySetting display_setting_named(const char *value) {
    if (value == nullptr) return DisplaySetting::automatic;
    if (std::strcmp(value, "exclusive") == 0) return DisplaySetting::exclusive;
    if (std::strcmp(value, "fullscreen") == 0) return DisplaySetting::fullscreen;
    if (std::strcmp(value, "window") == 0) return DisplaySetting::window;
    return DisplaySetting::automatic;
}

ScaleSetting scale_setting_named(const char *value) {
    if (value == nullptr) return ScaleSetting::integer;
    if (std::strcmp(value, "fit") == 0) return ScaleSetting::fit;
    if (std::strcmp(value, "aspect43") == 0) return ScaleSetting::aspect43;
    return ScaleSetting::integer;
}

bool tries_exclusive(DisplaySetting setting) {
    return setting == DisplaySetting::automatic || setting == DisplaySetting::exclusive;
}

bool falls_back_to_presenting(DisplaySetting setting) {
    return setting == DisplaySetting::automatic;
}

PresentedWindow presented_window(DisplaySetting setting) {
    return setting == DisplaySetting::window ? PresentedWindow::framed : PresentedWindow::fullscreen;
}

namespace {

// The picture's own proportions: the mode's, or 4:3 for aspect43 (a 320 x 200 screen's pixels were 1.2
// times as tall as wide). Kept as a width and height whose ratio is the shape.
void picture_shape(ScaleSetting scale, int32_t mode_width, int32_t mode_height, int64_t &shape_width,
                   int64_t &shape_height) {
    shape_width = mode_width;
    shape_height = scale == ScaleSetting::aspect43 ? int64_t{mode_width} * 3 / 4 : mode_height;
    if (shape_height < 1) shape_height = 1;
}

// The largest picture of the shape inside the room, rounded down, at least 1 x 1.
void largest_fit(int64_t shape_width, int64_t shape_height, int64_t room_width, int64_t room_height,
                 int64_t &width, int64_t &height) {
    if (room_width * shape_height <= room_height * shape_width) {
        width = room_width;
        height = room_width * shape_height / shape_width;
    } else {
        height = room_height;
        width = room_height * shape_width / shape_height;
    }
    width = std::max<int64_t>(width, 1);
    height = std::max<int64_t>(height, 1);
}

// The size of the picture in the room: whole multiples of the mode's width (and of its height, but
// for aspect43), or the largest fit when asked for or when not even one whole multiple fits.
void picture_size(ScaleSetting scale, int32_t mode_width, int32_t mode_height, int64_t room_width,
                  int64_t room_height, int64_t &width, int64_t &height) {
    int64_t shape_width, shape_height;
    picture_shape(scale, mode_width, mode_height, shape_width, shape_height);
    const int64_t multiple = std::min(room_width / shape_width, room_height / shape_height);
    if (scale == ScaleSetting::fit || multiple < 1) {
        largest_fit(shape_width, shape_height, room_width, room_height, width, height);
        return;
    }
    width = shape_width * multiple;
    height = shape_height * multiple;
}

} // namespace

PresentRect destination_rect(ScaleSetting scale, int32_t mode_width, int32_t mode_height,
                             int32_t client_width, int32_t client_height) {
    if (mode_width < 1 || mode_height < 1 || client_width < 1 || client_height < 1)
        return PresentRect{0, 0, 0, 0};
    int64_t width, height;
    picture_size(scale, mode_width, mode_height, client_width, client_height, width, height);
    return PresentRect{static_cast<int32_t>((client_width - width) / 2),
                       static_cast<int32_t>((client_height - height) / 2), static_cast<int32_t>(width),
                       static_cast<int32_t>(height)};
}

PresentRect window_client_size(ScaleSetting scale, int32_t mode_width, int32_t mode_height,
                               int32_t room_width, int32_t room_height) {
    int64_t shape_width, shape_height;
    picture_shape(scale, std::max(mode_width, 1), std::max(mode_height, 1), shape_width, shape_height);
    const int64_t multiple = std::max<int64_t>(
        1, std::min(std::max(room_width, 0) / shape_width, std::max(room_height, 0) / shape_height));
    return PresentRect{0, 0, static_cast<int32_t>(shape_width * multiple),
                       static_cast<int32_t>(shape_height * multiple)};
}

bool alt_enter_pressed(AltEnterState &state, const unsigned char key[256]) {
    const bool alt = ((key[KEY_LALT] | key[KEY_RALT]) & 0x80) != 0;
    const bool enter = ((key[KEY_ENTER] | key[KEY_KP_ENTER]) & 0x80) != 0;
    const bool down = alt && enter;
    const bool pressed = down && !state.down;
    state.down = down;
    return pressed;
}

bool palette_update(uint32_t colours[256], const PALETTEENTRY *entries, int32_t from, int32_t to) {
    bool changed = false;
    for (int32_t i = std::max(from, 0); i <= std::min(to, 255); ++i) {
        const uint32_t colour = uint32_t{entries[i].peRed} << 16 | uint32_t{entries[i].peGreen} << 8 |
                                uint32_t{entries[i].peBlue};
        changed = changed || colours[i] != colour;
        colours[i] = colour;
    }
    return changed;
}

} // namespace platform
