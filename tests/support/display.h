// The display for tests: the host window a test passes to brivola_init (a real top-level window on
// Windows, the headless display's window token on the stand-in), and what the display shows.
#pragma once

#include "winbriv.h"

#include <cstdint>
#include <vector>

void *test_instance();
void *test_window();
// Lets the window handle its messages, as a host's message loop would.
void pump_messages();
// Presses or releases a key, named by its DirectInput number (a few: 0x01 Escape, 0x1E A, 0x39 Space,
// 0xCB cursor left, 0x38 left Alt, 0x1C Enter), the way a user would: on Windows through the X server
// under Wine (xdotool), on the stand-in through its headless key state. False when the key cannot be pressed.
bool press_key(int key_number, bool down);
// Another program takes the foreground from the test's window, as a user switching away would, and
// keeps it until return_to_foreground gives it back: on Windows a program of its own shows a window
// and is ended again; on the stand-in the control interface switches. False when the switch did not
// happen in a few seconds.
bool leave_foreground();
bool return_to_foreground();
// The pixels of the visible surface of the screen (width * height colour numbers, row after row).
std::vector<uint8_t> visible_pixels(GfxBitmap *screen);
