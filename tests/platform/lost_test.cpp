// Losing the display: another program takes the foreground from the exclusive window. The flipping
// chain is lost (flips and locks refused) while system-memory surfaces keep their memory; Restore fails
// while the other program has the display and succeeds once the window is back. The keyboard loses its
// acquisition the same way.
#include "platform_fixture.h"

namespace {

// Takes the foreground away from the exclusive window and gives it back, checking what DirectDraw
// and DirectInput answer before, during and after. Each case sets up working objects first, calls
// leave(), checks the refusals, then calls come_back() and restores or reacquires. The away flag
// records which side of that path the case is on, so that TearDown can bring the window back when
// an assertion ends a case early. It does so before the base class releases the DirectDraw
// objects, and with EXPECT, so that the release still happens if the return fails.
class LostDisplay : public PlatformTest {
  protected:
    void TearDown() override {
        if (away) {
            EXPECT_TRUE(return_to_foreground());
        }
        PlatformTest::TearDown();
    }
    void leave() {
        ASSERT_TRUE(leave_foreground()) << "no other program took the foreground";
        // Set only after the foreground has really gone; the assertion above returns from the
        // helper first when it has not.
        away = true;
    }
    void come_back() {
        ASSERT_TRUE(return_to_foreground()) << "the window did not get the foreground back";
        away = false;
    }
    bool away = false;
};

TEST_F(LostDisplay, TheChainIsLostWithTheForegroundAndRestoredOnlyOnceBack) {
    set_mode();
    make_chain();
    IDirectDrawSurface *memory = offscreen(16, 16);
    ASSERT_NE(memory, nullptr);
    const std::vector<uint8_t> picture = pattern(16, 16);
    ASSERT_ANSWER(DD_OK, write_pixels(memory, picture));
    // A flip that works before leaving shows that the refusals below come from the loss and not
    // from a badly made chain.
    ASSERT_ANSWER(DD_OK, primary->Flip(nullptr, 0));

    leave();
    EXPECT_ANSWER(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    EXPECT_ANSWER(DDERR_SURFACELOST, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_ANSWER(DDERR_SURFACELOST, primary->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    DDBLTFX fx = fill_fx(7);
    EXPECT_ANSWER_WINE(DDERR_SURFACELOST, DD_OK, "fills a lost surface",
                       back->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    EXPECT_EQ(pixels_of(memory), picture) << "system memory is not lost";
    // Restore is refused while the other program has the display, and the flip after it confirms
    // that the failed attempt left the chain lost.
    EXPECT_ANSWER(DDERR_WRONGMODE, primary->Restore());
    EXPECT_ANSWER(DDERR_SURFACELOST, primary->Flip(nullptr, 0));

    come_back();
    EXPECT_ANSWER(DDERR_SURFACELOST, primary->Flip(nullptr, 0)) << "lost until restored";
    ASSERT_ANSWER(DD_OK, primary->Restore());
    EXPECT_ANSWER(DD_OK, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    back->Unlock(&desc);
    EXPECT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
    // The restored chain shows what is drawn into it again.
    ASSERT_ANSWER(DD_OK, back->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    ASSERT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
    // The fill went to the back buffer, so the flip must bring it to the primary: 320 * 200 =
    // 64000 pixels of colour 7.
    EXPECT_EQ(pixels_of(primary), std::vector<uint8_t>(320 * 200, 7));
    memory->Release();
}

TEST_F(LostDisplay, TheKeyboardLosesItsAcquisition) {
    IDirectInputA *dinput = nullptr;
    ASSERT_ANSWER(DD_OK,
                  DirectInputCreateA(static_cast<HINSTANCE>(test_instance()), 0x0300, &dinput, nullptr));
    IDirectInputDeviceA *device = nullptr;
    ASSERT_ANSWER(DD_OK, dinput->CreateDevice(GUID_SysKeyboard, &device, nullptr));
    ASSERT_ANSWER(DD_OK, device->SetDataFormat(&c_dfDIKeyboard));
    ASSERT_ANSWER(DD_OK, device->SetCooperativeLevel(window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
    ASSERT_ANSWER(DD_OK, device->Acquire());
    BYTE state[256];
    ASSERT_ANSWER(DD_OK, device->GetDeviceState(sizeof state, state));

    leave();
    // The loss is reported once, by the first read after it; the read that follows gets the
    // ordinary DIERR_NOTACQUIRED. Swapping the two expectations would fail on Windows.
    EXPECT_ANSWER_WINE(DIERR_INPUTLOST, DIERR_NOTACQUIRED, "tells no loss, only that it is not acquired",
                       device->GetDeviceState(sizeof state, state));
    EXPECT_ANSWER(DIERR_NOTACQUIRED, device->GetDeviceState(sizeof state, state));
    // The device was given the foreground level, so it cannot be acquired while another program is
    // in front.
    EXPECT_ANSWER(DIERR_OTHERAPPHASPRIO, device->Acquire());

    come_back();
    // Getting the foreground back does not reacquire the device; the program must call Acquire
    // itself before reading again.
    EXPECT_ANSWER(DIERR_NOTACQUIRED, device->GetDeviceState(sizeof state, state)) << "until acquired again";
    ASSERT_ANSWER(DD_OK, device->Acquire());
    EXPECT_ANSWER(DD_OK, device->GetDeviceState(sizeof state, state));
    device->Release();
    dinput->Release();
}

} // namespace
