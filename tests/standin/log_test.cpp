// The call log's formats, injected answers, and status names.
#include "ddraw_fixture.h"

#include "standin/dinput.h"

#include <string>

namespace {

using CallLog = DirectDrawTest;

// Checks the call log as text, the effect of injected answers, and the naming of status codes. The
// fixture turns recording on before it creates the DirectDraw object, so the log begins with that
// creation. Each recorded call is turned into one line by standin::describe, and the first test
// compares all the lines with a list. The second test injects failures and looks at statuses, the
// visible frame, the log and the count of live objects; the third needs no fixture.
std::vector<std::string> described() {
    std::vector<std::string> out;
    for (const standin::PlatformCall &call : standin::calls()) out.push_back(standin::describe(call));
    return out;
}

// The calls below and the expected list run in step, one line for each logged call. A call added,
// dropped or moved here needs the same change there.
TEST_F(CallLog, RecordsEachCallInItsFormat) {
    // The structure holds a pointer, so its size differs between 32-bit and 64-bit builds and
    // cannot be written into the expected text.
    const std::string size = std::to_string(sizeof(DDSURFACEDESC));
    // Logs four calls: level, mode, surface creation and attached surface. The primary becomes
    // surface 1 and the back buffer surface 2, which is why the off-screen surface below is
    // surface 3.
    set_mode(320, 200);
    IDirectDrawSurface *memory = offscreen(8, 4);
    ASSERT_NE(memory, nullptr);
    DDCOLORKEY key = {0, 0};
    memory->SetColorKey(DDCKEY_SRCBLT, &key);
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette *palette = nullptr;
    ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr);
    primary->SetPalette(palette);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    // Locked twice because each successful Unlock ends a lock: the first is given the descriptor,
    // the second the pixel address, and the log tells them apart.
    back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    back->Unlock(&desc);
    back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr);
    back->Unlock(desc.lpSurface);
    // Nothing is locked any more, so this and the next call answer DDERR_NOTLOCKED. The colour key
    // only lends an address that is neither the descriptor nor the pixels, logged as "other".
    back->Unlock(nullptr);
    back->Unlock(&key);
    RECT rect = {0, 0, 8, 4};
    // The two flags are logged as one number: 0x1000000 for the wait and 0x8000 for the source key
    // give 0x1008000.
    back->Blt(&rect, memory, &rect, DDBLT_WAIT | DDBLT_KEYSRC, nullptr);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 7;
    back->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx);
    primary->Flip(nullptr, 0);
    // The pointer is to the first entry transferred, not to the start of a table, so entry 5 is
    // passed directly.
    palette->SetEntries(0, 5, 1, &entries[5]);
    palette->GetEntries(0, 5, 1, &entries[5]);
    ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr);
    memory->Restore();
    memory->Release();
    // One reference remains because the primary surface still holds the palette, so the log says
    // refs=1; the off-screen surface above goes to 0.
    palette->Release();

    IDirectInputA *dinput = nullptr;
    DirectInputCreateA(nullptr, 0x0300, &dinput, nullptr);
    ASSERT_NE(dinput, nullptr);
    IDirectInputDeviceA *keyboard = nullptr;
    dinput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr);
    ASSERT_NE(keyboard, nullptr);
    keyboard->SetDataFormat(&c_dfDIKeyboard);
    keyboard->SetCooperativeLevel(standin::headless_window(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
    keyboard->Acquire();
    uint8_t state[256];
    keyboard->GetDeviceState(sizeof state, state);
    keyboard->Unacquire();
    // The keyboard goes before its DirectInput object. In the other order the object's release
    // would log refs=1, as the device holds a reference.
    keyboard->Release();
    dinput->Release();

    // Descriptor fields appear according to their flags: 0x21 is caps plus back buffer count, so
    // no width or height is printed, while 0x7 is caps, height and width. Caps 0x218 is 0x200
    // primary, 0x10 flip and 0x8 complex.
    const std::vector<std::string> expected = {
        "DirectDrawCreate(guid=null outer=null) -> DD_OK",
        "ddraw.SetCooperativeLevel(window=headless flags=0x8) -> DD_OK",
        "ddraw.SetCooperativeLevel(window=headless flags=0x11) -> DD_OK",
        "ddraw.SetDisplayMode(width=320 height=200 bpp=8) -> DD_OK",
        "ddraw.CreateSurface(size=" + size + " flags=0x21 caps=0x218 backbuffers=1 outer=null) -> DD_OK",
        "surface 1.GetAttachedSurface(caps=0x4) -> DD_OK",
        "ddraw.CreateSurface(size=" + size + " flags=0x7 caps=0x840 width=8 height=4 outer=null) -> DD_OK",
        "surface 3.SetColorKey(flags=0x8 low=0 high=0) -> DD_OK",
        "ddraw.CreatePalette(flags=0x44 outer=null) -> DD_OK",
        "surface 1.SetPalette(palette=palette 1) -> DD_OK",
        "surface 2.Lock(rect=null size=" + size + " flags=0x1 event=null) -> DD_OK",
        "surface 2.Unlock(data=desc) -> DD_OK",
        "surface 2.Lock(rect=null size=" + size + " flags=0x1 event=null) -> DD_OK",
        "surface 2.Unlock(data=pixels) -> DD_OK",
        "surface 2.Unlock(data=null) -> DDERR_NOTLOCKED",
        "surface 2.Unlock(data=other) -> DDERR_NOTLOCKED",
        "surface 2.Blt(dest=0,0,8,4 source=surface 3 src=0,0,8,4 flags=0x1008000 fx=null) -> DD_OK",
        "surface 2.Blt(dest=null source=null src=null flags=0x1000400 fx=size=" + std::to_string(sizeof fx) +
            ",fill=7) -> DD_OK",
        "surface 1.Flip(target=null flags=0x0) -> DD_OK",
        "palette 1.SetEntries(flags=0 start=5 count=1) -> DD_OK",
        "palette 1.GetEntries(flags=0 start=5 count=1) -> DD_OK",
        "ddraw.WaitForVerticalBlank(flags=0x1 event=null) -> DD_OK",
        "surface 3.Restore() -> DD_OK",
        "surface 3.Release(refs=0) -> DD_OK",
        "palette 1.Release(refs=1) -> DD_OK",
        "DirectInputCreateA(version=0x300 outer=null) -> DD_OK",
        "dinput.CreateDevice(device=keyboard outer=null) -> DD_OK",
        "keyboard.SetDataFormat(format=keyboard) -> DD_OK",
        "keyboard.SetCooperativeLevel(window=headless flags=0x6) -> DD_OK",
        "keyboard.Acquire() -> DD_OK",
        "keyboard.GetDeviceState(size=256) -> DD_OK",
        "keyboard.Unacquire() -> DD_OK",
        "keyboard.Release(refs=0) -> DD_OK",
        "dinput.Release(refs=0) -> DD_OK",
    };
    EXPECT_EQ(described(), expected);
    standin::clear_calls();
    EXPECT_TRUE(standin::calls().empty());
}

TEST_F(CallLog, InjectedAnswersReplaceTheCall) {
    set_mode(4, 4);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = 5;
    // Fills only the back buffer, so front and back differ and a flip that really happens can be
    // seen.
    back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx);
    // Drops the set-up calls, so that the log's size and index below count from the first flip.
    standin::clear_calls();
    // One flip goes through, the next two answer "still drawing" and show nothing.
    standin::inject("Flip", 1, 2, DDERR_WASSTILLDRAWING);
    const std::vector<uint8_t> shown_first = standin::visible_frame().pixels;
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    // One byte of value 5 for each of the 4 x 4 pixels.
    const std::vector<uint8_t> fives(16, 5);
    EXPECT_EQ(standin::visible_frame().pixels, fives);
    EXPECT_STATUS(DDERR_WASSTILLDRAWING, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_WASSTILLDRAWING, primary->Flip(nullptr, 0));
    EXPECT_EQ(standin::visible_frame().pixels, fives);
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    // Two flips have now succeeded, and with one back buffer the second brings the first picture
    // back. Had a refused flip swapped the buffers, the pictures would be out of step.
    EXPECT_EQ(standin::visible_frame().pixels, shown_first);
    // Refused flips are logged too: four calls in all, with index 1 the first refusal.
    ASSERT_EQ(standin::calls().size(), 4u);
    EXPECT_STATUS(DDERR_WASSTILLDRAWING, standin::calls()[1].result) << "logged with the injected answer";

    // An injected creation makes nothing and leaves the out pointer null.
    const int live = standin::live_objects();
    standin::inject("CreateSurface", 0, 1, DDERR_OUTOFMEMORY);
    DDSURFACEDESC desc = offscreen_desc(4, 4);
    // Non-null at the start, here and for the two creations below, so that null afterwards shows
    // the out pointer was written.
    IDirectDrawSurface *surface = reinterpret_cast<IDirectDrawSurface *>(1);
    EXPECT_STATUS(DDERR_OUTOFMEMORY, ddraw->CreateSurface(&desc, &surface, nullptr));
    EXPECT_EQ(surface, nullptr);
    standin::inject("DirectDrawCreate", 0, 1, DDERR_GENERIC);
    IDirectDraw *second = reinterpret_cast<IDirectDraw *>(1);
    EXPECT_STATUS(DDERR_GENERIC, DirectDrawCreate(nullptr, &second, nullptr));
    EXPECT_EQ(second, nullptr);
    standin::inject("DirectInputCreateA", 0, 1, DIERR_NOTINITIALIZED);
    IDirectInputA *dinput = reinterpret_cast<IDirectInputA *>(1);
    EXPECT_STATUS(DIERR_NOTINITIALIZED, DirectInputCreateA(nullptr, 0x0300, &dinput, nullptr));
    EXPECT_EQ(dinput, nullptr);
    // Covers all three refused creations at once.
    EXPECT_EQ(standin::live_objects(), live);

    // Injections for one operation queue up, each starting once the earlier ones are used up; reset
    // forgets them.
    standin::inject("Flip", 0, 2, DDERR_WASSTILLDRAWING);
    // The one call let through is counted after the first injection's two answers: flips 1 and 2
    // are still drawing, 3 succeeds, 4 reports the lost surface and 5 succeeds.
    standin::inject("Flip", 1, 1, DDERR_SURFACELOST);
    EXPECT_STATUS(DDERR_WASSTILLDRAWING, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_WASSTILLDRAWING, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    // Five refusals are waiting when reset is called. If one were left, the lock in pixels_of
    // would fail and give an empty vector instead of 4 x 4 = 16 bytes.
    standin::inject("Lock", 0, 5, DDERR_SURFACEBUSY);
    standin::reset();
    EXPECT_EQ(pixels_of(back).size(), 16u);
}

TEST(StatusNames, KnownCodesByNameOthersInHex) {
    EXPECT_EQ(standin::status_name(DD_OK), "DD_OK");
    EXPECT_EQ(standin::status_name(DDERR_SURFACELOST), "DDERR_SURFACELOST");
    EXPECT_EQ(standin::status_name(DIERR_OTHERAPPHASPRIO), "DIERR_OTHERAPPHASPRIO");
    // A code without a name is printed as unsigned hex, although HRESULT is signed and this value
    // is negative.
    EXPECT_EQ(standin::status_name(static_cast<HRESULT>(0x88760001u)), "0x88760001");
}

} // namespace
