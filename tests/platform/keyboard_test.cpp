// The system keyboard through DirectInput 3: data format first, the cooperative levels a window may
// have, acquisition and the state read.
#include "platform_fixture.h"

namespace {

// Checks the system keyboard's answers for each stage of use. SetUp gives every case a fresh
// DirectInput object and device with neither a data format nor a cooperative level set, so a case
// makes those calls itself, in the order it wants to test. Both pointers start null and TearDown
// releases only what was made, the device before its parent object, because googletest runs
// TearDown even when an assertion in SetUp has failed.
class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_ANSWER(DD_OK,
                      DirectInputCreateA(static_cast<HINSTANCE>(test_instance()), 0x0300, &dinput, nullptr));
        ASSERT_ANSWER(DD_OK, dinput->CreateDevice(GUID_SysKeyboard, &device, nullptr));
    }
    void TearDown() override {
        if (device != nullptr) device->Release();
        if (dinput != nullptr) dinput->Release();
        pump_messages();
    }
    IDirectInputA *dinput = nullptr;
    IDirectInputDeviceA *device = nullptr;
    BYTE state[256] = {};
};

TEST_F(Keyboard, TheDataFormatComesBeforeAcquisition) {
    EXPECT_ANSWER(DIERR_NOTACQUIRED, device->GetDeviceState(sizeof state, state));
    // Acquiring needs a data format first, so this fails and the device stays unacquired; line
    // order matters, since the next call supplies the format.
    EXPECT_ANSWER(DIERR_INVALIDPARAM, device->Acquire());
    ASSERT_ANSWER(DD_OK, device->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_ANSWER(DIERR_NOTACQUIRED, device->GetDeviceState(sizeof state, state));
}

TEST_F(Keyboard, CooperativeLevels) {
    const LevelCase cases[] = {
        {"foreground needs a window", false, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, E_HANDLE},
        {"background without a window", false, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DD_OK},
        {"exclusive in the background", true, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {"exclusive and not", true, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND,
         DIERR_INVALIDPARAM},
        {"the library's level", true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DD_OK},
    };
    // The rows share one device, which works because it is never acquired here: an acquired device
    // answers DIERR_ACQUIRED to any change of level.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(c.expected, device->SetCooperativeLevel(c.with_window ? window() : nullptr, c.flags));
    }
}

TEST_F(Keyboard, AcquiredDevicesReadTheirStateAndKeepTheirSettings) {
    ASSERT_ANSWER(DD_OK, device->SetDataFormat(&c_dfDIKeyboard));
    ASSERT_ANSWER(DD_OK, device->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
    ASSERT_ANSWER(DD_OK, device->Acquire());
    // DI_NOEFFECT is 1, a success code that differs from DD_OK, so a plain comparison with DD_OK
    // would take a repeated Acquire for a failure.
    EXPECT_ANSWER(DI_NOEFFECT, device->Acquire());
    EXPECT_ANSWER(DIERR_ACQUIRED, device->SetDataFormat(&c_dfDIKeyboard));
    EXPECT_ANSWER(DIERR_ACQUIRED,
                  device->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
    EXPECT_ANSWER(DD_OK, device->GetDeviceState(sizeof state, state));
    // The size must match the data format exactly: c_dfDIKeyboard describes 256 bytes, so 255 is
    // refused although the device is acquired.
    EXPECT_ANSWER(DIERR_INVALIDPARAM, device->GetDeviceState(sizeof state - 1, state));
    EXPECT_ANSWER(DD_OK, device->Unacquire());
    EXPECT_ANSWER(DI_NOEFFECT, device->Unacquire());
    EXPECT_ANSWER(DIERR_NOTACQUIRED, device->GetDeviceState(sizeof state, state));
}

} // namespace
