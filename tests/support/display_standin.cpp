// The display for tests in the native build: the stand-in's headless display, by its window token.
#include "display.h"

#include "standin/display_control.h"

void *test_instance() {
    return nullptr;
}

void *test_window() {
    return standin::headless_window();
}

void pump_messages() {}

bool press_key(int key_number, bool down) {
    standin::set_key(key_number, down);
    return true;
}

bool leave_foreground() {
    standin::set_foreground(false);
    return true;
}

bool return_to_foreground() {
    standin::set_foreground(true);
    return true;
}

std::vector<uint8_t> visible_pixels(GfxBitmap *) {
    return standin::visible_frame().pixels;
}
