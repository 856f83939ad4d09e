// The stand-in's DirectInput (interface version 0x0300): DirectInputCreateA, the system keyboard
// device, and the rules of acquisition with the foreground.
#include "dinput_keyboard.h"
#include "call_log.h"

#include <algorithm>
#include <cstring>

namespace {

// Serves the system keyboard through reference-counted DirectInput objects. DirectInputCreateA
// hands out a DirectInput, whose CreateDevice makes devices that each hold a reference on it. The
// device's public methods, Release aside, pass through logged_call to lower-case ones that hold
// the rules. Reading keys needs SetDataFormat, then Acquire; SetCooperativeLevel is optional and
// must come before Acquire. Devices are also listed in display_state(), through which
// set_foreground takes their acquisition away.
bool same_guid(const GUID &a, const GUID &b) {
    // A GUID's 16 bytes have no padding, so comparing them bytewise is exact.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

constexpr DWORD kDIDF_RELAXIS = 0x2;

} // namespace

const GUID GUID_SysKeyboard = {0x6F1D2B61, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
// set_data_format knows this object by its address, so its contents, with no object table, are
// never read there.
const DIDATAFORMAT c_dfDIKeyboard = {sizeof(DIDATAFORMAT), 0, kDIDF_RELAXIS, 256, 0, nullptr};

namespace standin {

HRESULT DirectInput::CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA *created, IUnknown *outer) {
    // Cleared before any check, so a failed call leaves the caller a null pointer.
    if (created != nullptr) *created = nullptr;
    const char *name = same_guid(device, GUID_SysKeyboard) ? "keyboard" : "other";
    return logged_call(
        "dinput", "CreateDevice",
        [&] { return std::string(std::string("device=") + name + " outer=" + set_or_null(outer)); },
        [&] {
            if (created == nullptr || outer != nullptr) return DIERR_INVALIDPARAM;
            if (!same_guid(device, GUID_SysKeyboard)) return DIERR_DEVICENOTREG;
            *created = new KeyboardDevice(*this);
            return DD_OK;
        });
}

ULONG DirectInput::Release() {
    ULONG result;
    // The count is written to a local, so it can still be returned after the object deletes
    // itself.
    if (release_reference("dinput", &refs_, &result) && refs_ == 0) delete this;
    return result;
}

// Devices share refs_ with the host: with one device the count is 2, the host's release leaves 1,
// and the device's destructor brings it to 0 here.
void DirectInput::drop_ref() {
    if (--refs_ == 0) delete this;
}

// A device keeps the DirectInput object that made it alive.
KeyboardDevice::KeyboardDevice(DirectInput &parent) : parent_(parent), backend_(make_headless_backend()) {
    parent_.add_ref();
    display_state().keyboards.push_back(this);
}

KeyboardDevice::~KeyboardDevice() {
    auto &keyboards = display_state().keyboards;
    // The list holds raw pointers, so a device must leave it before it goes, or set_foreground
    // would call a dead object.
    keyboards.erase(std::remove(keyboards.begin(), keyboards.end(), this), keyboards.end());
    // May delete the parent, so parent_ must not be used after this.
    parent_.drop_ref();
}

HRESULT KeyboardDevice::SetDataFormat(LPCDIDATAFORMAT format) {
    const char *name = format == nullptr ? "null" : format == &c_dfDIKeyboard ? "keyboard" : "other";
    return logged_call(
        "keyboard", "SetDataFormat", [&] { return std::string(std::string("format=") + name); },
        [&] { return set_data_format(format); });
}

HRESULT KeyboardDevice::SetCooperativeLevel(HWND window, DWORD flags) {
    return logged_call(
        "keyboard", "SetCooperativeLevel",
        [&] { return std::string("window=" + window_text(window) + " flags=" + hex(flags)); },
        [&] { return set_cooperative_level(window, flags); });
}

HRESULT KeyboardDevice::Acquire() {
    return logged_call(
        "keyboard", "Acquire", [&] { return std::string(""); }, [&] { return acquire(); });
}

HRESULT KeyboardDevice::Unacquire() {
    return logged_call(
        "keyboard", "Unacquire", [&] { return std::string(""); }, [&] { return unacquire(); });
}

HRESULT KeyboardDevice::GetDeviceState(DWORD size, LPVOID state) {
    return logged_call(
        "keyboard", "GetDeviceState", [&] { return std::string("size=" + std::to_string(size)); },
        [&] { return get_device_state(size, state); });
}

ULONG KeyboardDevice::Release() {
    ULONG result;
    if (release_reference("keyboard", &refs_, &result) && refs_ == 0) delete this;
    return result;
}

// Reached from set_foreground, the backend's focus callback and get_device_state; a repeated call
// finds acquired_ false and changes nothing. Background devices keep their acquisition.
void KeyboardDevice::lose_foreground() {
    if (acquired_ && foreground_only_) {
        acquired_ = false;
        loss_to_report_ = true;
    }
}

HRESULT KeyboardDevice::set_data_format(LPCDIDATAFORMAT format) {
    // Compares addresses: a copy with equal contents is refused, as is null.
    if (format != &c_dfDIKeyboard) return DIERR_INVALIDPARAM;
    if (acquired_) return DIERR_ACQUIRED;
    format_set_ = true;
    return DD_OK;
}

HRESULT KeyboardDevice::set_cooperative_level(HWND window, DWORD flags) {
    const bool exclusive = (flags & DISCL_EXCLUSIVE) != 0;
    const bool nonexclusive = (flags & DISCL_NONEXCLUSIVE) != 0;
    const bool foreground = (flags & DISCL_FOREGROUND) != 0;
    const bool background = (flags & DISCL_BACKGROUND) != 0;
    // Exactly one flag of each pair is needed: with neither or both, the two bools are equal and
    // the call fails.
    if (exclusive == nonexclusive || foreground == background) return DIERR_INVALIDPARAM;
    // Without a window only the non-exclusive background level is possible (it takes the desktop's).
    if (window == nullptr && (exclusive || foreground)) {
        tell_of_null_window();
        return E_HANDLE;
    }
    // The system keyboard is never taken exclusively in the background.
    if (exclusive && background) return DIERR_UNSUPPORTED;
    if (acquired_) return DIERR_ACQUIRED;
    // With the same window the backend stays and only foreground_only_ can change.
    if (window != window_ || backend_ == nullptr) {
        std::unique_ptr<Backend> backend = make_backend(window);
        // Checked before backend_ is replaced, so a failure leaves the old backend, window and
        // level in force.
        if (!backend->ready()) return DIERR_INVALIDPARAM;
        backend_ = std::move(backend);
        backend_->watch_focus([this] { lose_foreground(); });
        window_ = window;
    }
    foreground_only_ = foreground;
    return DD_OK;
}

HRESULT KeyboardDevice::acquire() {
    if (!format_set_) return DIERR_INVALIDPARAM;
    // Tested before acquired_, so a foreground device out of focus gets this error even if it
    // still counts as acquired.
    if (foreground_only_ && !in_foreground()) return DIERR_OTHERAPPHASPRIO;
    if (acquired_) return DI_NOEFFECT;
    acquired_ = true;
    // Acquiring again before a read drops the pending loss, and that read returns keys.
    loss_to_report_ = false;
    return DD_OK;
}

HRESULT KeyboardDevice::unacquire() {
    // Cleared even when nothing is acquired: after a loss, Unacquire returns DI_NOEFFECT and the
    // next read says DIERR_NOTACQUIRED.
    loss_to_report_ = false;
    if (!acquired_) return DI_NOEFFECT;
    acquired_ = false;
    return DD_OK;
}

HRESULT KeyboardDevice::get_device_state(DWORD size, void *state) {
    // Checked first, so a malformed call does not use up the loss report.
    if (size != 256 || state == nullptr) return DIERR_INVALIDPARAM;
    // The window may have lost the keyboard since the last call (the SDL window tells only when asked).
    if (!in_foreground()) lose_foreground();
    if (loss_to_report_) {
        // The loss is told once: the first read gives DIERR_INPUTLOST, later ones
        // DIERR_NOTACQUIRED until Acquire succeeds.
        loss_to_report_ = false;
        return DIERR_INPUTLOST;
    }
    if (!acquired_) return DIERR_NOTACQUIRED;
    auto *keys = static_cast<uint8_t *>(state);
    std::memset(keys, 0, 256);
    backend_->read_keys(keys);
    return DD_OK;
}

} // namespace standin

HRESULT DirectInputCreateA(HINSTANCE /*instance*/, DWORD version, LPDIRECTINPUTA *dinput, IUnknown *outer) {
    using namespace standin;
    if (dinput != nullptr) *dinput = nullptr;
    return logged_call(
        "", "DirectInputCreateA",
        [&] { return std::string("version=" + hex(version) + " outer=" + set_or_null(outer)); },
        [&] {
            if (dinput == nullptr || outer != nullptr || version != DIRECTINPUT_VERSION)
                return DIERR_INVALIDPARAM;
            *dinput = new DirectInput();
            return DD_OK;
        });
}
