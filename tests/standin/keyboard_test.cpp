// The keyboard device: creation, data format and cooperative level rules, the key state, and the loss
// of acquisition with the foreground.
#include "status_check.h"

#include "standin/dinput.h"
#include "standin/display_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

class Keyboard : public ::testing::Test {
  protected:
    void SetUp() override {
        standin::reset();
        standin::record_calls(true);
        // Counted after the reset and before the first creation, so the comparison in TearDown
        // covers just what this test made.
        baseline_ = standin::live_objects();
        ASSERT_STATUS(DD_OK, DirectInputCreateA(nullptr, 0x0300, &dinput, nullptr));
        ASSERT_STATUS(DD_OK, dinput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr));
    }
    void TearDown() override {
        // The null checks serve a set-up that stopped early and the test that releases both
        // objects itself.
        if (keyboard != nullptr) keyboard->Release();
        if (dinput != nullptr) dinput->Release();
        EXPECT_EQ(standin::live_objects(), baseline_);
        standin::reset();
    }
    // The library's set-up: keyboard format, non-exclusive foreground, acquired.
    void set_up_as_library() {
        // The format comes first because Acquire answers DIERR_INVALIDPARAM without one.
        ASSERT_STATUS(DD_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
        ASSERT_STATUS(DD_OK, keyboard->SetCooperativeLevel(standin::headless_window(),
                                                           DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
        ASSERT_STATUS(DD_OK, keyboard->Acquire());
    }
    // Returns the status instead of asserting it, so tests can expect failures too. The 256 is
    // both the format's data size and the length of state.
    HRESULT poll() { return keyboard->GetDeviceState(256, state.data()); }

    IDirectInputA *dinput = nullptr;
    IDirectInputDeviceA *keyboard = nullptr;
    std::array<uint8_t, 256> state{};

  private:
    int baseline_ = 0;
};

TEST_F(Keyboard, SetUpRules) {
    // Starts at a non-null value that is not dereferenced: finding null afterwards proves that the
    // refused call cleared it.
    IDirectInputDeviceA *other = reinterpret_cast<IDirectInputDeviceA *>(1);
    const GUID mouse = {0x6F1D2B60, 0xD5A0, 0x11CF, {0xBF, 0xC7, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};
    EXPECT_STATUS(DIERR_DEVICENOTREG, dinput->CreateDevice(mouse, &other, nullptr));
    EXPECT_EQ(other, nullptr);
    IDirectInputA *newer = nullptr;
    EXPECT_STATUS(DIERR_INVALIDPARAM, DirectInputCreateA(nullptr, 0x0500, &newer, nullptr));
    EXPECT_EQ(newer, nullptr);

    EXPECT_STATUS(DIERR_INVALIDPARAM, keyboard->Acquire()) << "no data format yet";
    // The copy has the same contents at another address, so its refusal shows that equal contents
    // are not enough.
    DIDATAFORMAT copy = c_dfDIKeyboard;
    EXPECT_STATUS(DIERR_INVALIDPARAM, keyboard->SetDataFormat(&copy)) << "only the keyboard format itself";
    EXPECT_EQ(c_dfDIKeyboard.dwDataSize, 256u);

    // A level needs exactly one of exclusive and non-exclusive, and exactly one of foreground and
    // background. Exclusive with background is well formed by that rule but has its own answer,
    // DIERR_UNSUPPORTED.
    const struct {
        DWORD flags;
        HRESULT expected;
    } levels[] = {
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DD_OK},
        {DISCL_EXCLUSIVE | DISCL_FOREGROUND, DD_OK},
        {DISCL_EXCLUSIVE | DISCL_BACKGROUND, DIERR_UNSUPPORTED},
        {DISCL_NONEXCLUSIVE, DIERR_INVALIDPARAM},
        {DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DIERR_INVALIDPARAM},
        {DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_BACKGROUND, DIERR_INVALIDPARAM},
        {0, DIERR_INVALIDPARAM},
    };
    for (const auto &level : levels) {
        SCOPED_TRACE(level.flags);
        EXPECT_STATUS(level.expected, keyboard->SetCooperativeLevel(standin::headless_window(), level.flags));
    }
}

TEST_F(Keyboard, StateOfTheKeysDown) {
    ASSERT_STATUS(DD_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
    // A format alone does not make the device readable; it must also be acquired.
    EXPECT_STATUS(DIERR_NOTACQUIRED, poll());
    set_up_as_library();
    // A wrong size is refused before anything is written.
    std::array<uint8_t, 300> guard;
    // The buffer holds 300 bytes so that even the oversized request fits in it, and all 300 must
    // still be 0xAA afterwards.
    guard.fill(0xAA);
    EXPECT_STATUS(DIERR_INVALIDPARAM, keyboard->GetDeviceState(255, guard.data()));
    EXPECT_STATUS(DIERR_INVALIDPARAM, keyboard->GetDeviceState(300, guard.data()));
    EXPECT_EQ(std::count(guard.begin(), guard.end(), 0xAA), 300);

    standin::set_key(0x1E, true);  // A
    standin::set_key(0xC8, true);  // cursor up
    standin::set_key(0x01, true);  // Escape
    standin::set_key(0x01, false); // and up again
    // 0x55 is neither of the two expected values, so a byte that the poll leaves unwritten fails
    // the loop below. Escape went down and up before the poll and must read 0: the state is what
    // is down now, not a history.
    state.fill(0x55);
    ASSERT_STATUS(DD_OK, poll());
    for (int k = 0; k < 256; ++k) EXPECT_EQ(state[k], (k == 0x1E || k == 0xC8) ? 0x80 : 0) << "key " << k;
}

TEST_F(Keyboard, LeavingTheForegroundLosesAcquisition) {
    set_up_as_library();
    standin::set_key(0x39, true);
    ASSERT_STATUS(DD_OK, poll());

    standin::set_foreground(false);
    // The loss is reported once as DIERR_INPUTLOST; later polls say DIERR_NOTACQUIRED until
    // Acquire succeeds, which it cannot while the window is in the background.
    EXPECT_STATUS(DIERR_INPUTLOST, poll());
    EXPECT_STATUS(DIERR_NOTACQUIRED, poll());
    EXPECT_STATUS(DIERR_OTHERAPPHASPRIO, keyboard->Acquire());
    standin::set_foreground(true);
    EXPECT_STATUS(DIERR_NOTACQUIRED, poll()) << "coming back does not acquire";
    ASSERT_STATUS(DD_OK, keyboard->Acquire());
    // Cleared so that the 0x80 below comes from this poll. The key was held throughout, and its
    // state survives the loss.
    state.fill(0);
    ASSERT_STATUS(DD_OK, poll());
    EXPECT_EQ(state[0x39], 0x80);

    // A loss is reported even when the window is back before the next poll.
    standin::set_foreground(false);
    standin::set_foreground(true);
    EXPECT_STATUS(DIERR_INPUTLOST, poll());
    ASSERT_STATUS(DD_OK, keyboard->Acquire());

    // A background device keeps its acquisition.
    ASSERT_STATUS(DD_OK, keyboard->Unacquire());
    // DirectInput does not change the level of an acquired device, hence the Unacquire before
    // this.
    ASSERT_STATUS(DD_OK, keyboard->SetCooperativeLevel(standin::headless_window(),
                                                       DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    ASSERT_STATUS(DD_OK, keyboard->Acquire());
    standin::set_foreground(false);
    EXPECT_STATUS(DD_OK, poll());
}

TEST_F(Keyboard, DeviceKeepsItsDirectInputObject) {
    // Release returns the references left, here the device's own. The pointer is then nulled so
    // that TearDown does not release it again.
    EXPECT_EQ(dinput->Release(), 1u) << "the device holds a reference";
    dinput = nullptr;
    set_up_as_library();
    EXPECT_STATUS(DD_OK, poll());
    // Zero is the device's count; that the DirectInput object went with it shows in TearDown's
    // count of live objects.
    EXPECT_EQ(keyboard->Release(), 0u);
    keyboard = nullptr;
}

} // namespace
