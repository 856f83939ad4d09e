// The stand-in's DirectInput object and its system keyboard device: data format, cooperative level,
// acquisition and its loss with the foreground, and the 256-byte key state.
#pragma once

#include "backend.h"
#include "display_state.h"

#include "standin/dinput.h"

#include <memory>

namespace standin {

class DirectInput final : public IDirectInputA {
  public:
    HRESULT CreateDevice(REFGUID device, LPDIRECTINPUTDEVICEA *created, IUnknown *outer) override;
    ULONG Release() override;

    // References held by the devices it made.
    void add_ref() { ++refs_; }
    void drop_ref();

  private:
    ~DirectInput() = default;
    LiveCount live_;
    ULONG refs_ = 1;
};

class KeyboardDevice final : public IDirectInputDeviceA {
  public:
    explicit KeyboardDevice(DirectInput &parent);
    KeyboardDevice(const KeyboardDevice &) = delete;
    KeyboardDevice &operator=(const KeyboardDevice &) = delete;

    HRESULT SetDataFormat(LPCDIDATAFORMAT format) override;
    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT Acquire() override;
    HRESULT Unacquire() override;
    HRESULT GetDeviceState(DWORD size, LPVOID state) override;
    ULONG Release() override;

    // The window left the foreground: a foreground device loses its acquisition.
    void lose_foreground();

  private:
    ~KeyboardDevice();
    bool in_foreground() { return display_state().foreground && backend_->has_focus(); }
    HRESULT set_data_format(LPCDIDATAFORMAT format);
    HRESULT set_cooperative_level(HWND window, DWORD flags);
    HRESULT acquire();
    HRESULT unacquire();
    HRESULT get_device_state(DWORD size, void *state);

    LiveCount live_;
    DirectInput &parent_;
    ULONG refs_ = 1;
    std::unique_ptr<Backend> backend_;
    HWND window_ = nullptr;
    bool format_set_ = false;
    bool foreground_only_ = false; // DISCL_FOREGROUND; the default level is non-exclusive background
    bool acquired_ = false;
    bool loss_to_report_ = false; // acquisition was lost: the next GetDeviceState says DIERR_INPUTLOST
};

} // namespace standin
