// The keyboard: one DirectInput object for the library, one non-exclusive foreground device for the
// system keyboard, and the 256-byte key array that each poll refreshes.
#include "core/globals.h"

int32_t _do_install_keyboard(void) {
    // Before the start there is no host window to read keys for, and after the shutdown a stale one.
    if (ddraw == nullptr) return -1;
    // A device from an earlier install, acquired or not, is let go of rather than lost.
    remove_keyboard();
    // The DirectInput object is made once and kept, also when a later step fails.
    if (dinput == nullptr && DirectInputCreateA(app_instance, 0x0300, &dinput, nullptr) != 0) {
        dinput = nullptr;
        return -1;
    }
    if (dinput->CreateDevice(GUID_SysKeyboard, &keyboard_device, nullptr) != 0) {
        keyboard_device = nullptr;
        return -1;
    }
    // From here a failure leaves the device recorded and unacquired, for remove_keyboard to release.
    if (keyboard_device->SetDataFormat(&c_dfDIKeyboard) != 0) return -1;
    if (keyboard_device->SetCooperativeLevel(app_window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND) != 0)
        return -1;
    if (keyboard_device->Acquire() != 0) return -1;
    return 0;
}

void remove_keyboard(void) {
    if (keyboard_device == nullptr) return;
    keyboard_device->Unacquire();
    keyboard_device->Release();
    keyboard_device = nullptr;
}

int32_t poll_keyboard(void) {
    // No keyboard installed: the key array keeps what the last poll left in it. Otherwise the status
    // goes to the host unexamined: the library never acquires the device again itself.
    const int32_t status =
        keyboard_device == nullptr ? DIERR_NOTINITIALIZED : keyboard_device->GetDeviceState(sizeof key, key);
    // Alt+Enter switches a screen that the library presents between a window and full screen; it is
    // the player's own keys that do it, never a replay's.
    if (status == DD_OK) platform::presentation_keys(presenter, key);
    // A recording keeps the poll; a replay gives the recorded one in its place.
    return replay_poll(status);
}
