// The flipping chain and what goes with it: flips exchange the two buffers, only the primary surface
// flips, the palette object on the primary surface, and the wait for the vertical blank.
#include "platform_fixture.h"

namespace {

using Chain = PlatformTest;

TEST_F(Chain, FlipsExchangeTheBuffers) {
    set_mode();
    make_chain();
    DDBLTFX fx = fill_fx(5);
    ASSERT_ANSWER(DD_OK, back->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    ASSERT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
    EXPECT_EQ(pixels_of(primary), std::vector<uint8_t>(320 * 200, 5)) << "the back buffer is shown";
    EXPECT_EQ(pixels_of(back), std::vector<uint8_t>(320 * 200, 0)) << "the back buffer holds what was shown";
    fx = fill_fx(9);
    ASSERT_ANSWER(DD_OK, back->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
    ASSERT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
    EXPECT_EQ(pixels_of(primary), std::vector<uint8_t>(320 * 200, 9));
    EXPECT_EQ(pixels_of(back), std::vector<uint8_t>(320 * 200, 5));
}

TEST_F(Chain, OnlyThePrimarySurfaceFlips) {
    set_mode();
    make_chain();
    IDirectDrawSurface *memory = offscreen(8, 8);
    ASSERT_NE(memory, nullptr);
    EXPECT_ANSWER(DDERR_NOTFLIPPABLE, memory->Flip(nullptr, 0));
    DDSCAPS caps = {DDSCAPS_BACKBUFFER};
    IDirectDrawSurface *attached = nullptr;
    EXPECT_ANSWER(DDERR_NOTFOUND, memory->GetAttachedSurface(&caps, &attached));
    EXPECT_EQ(attached, nullptr);
    // The chain gives its back buffer each time it is asked.
    ASSERT_ANSWER(DD_OK, primary->GetAttachedSurface(&caps, &attached));
    EXPECT_EQ(attached, back);
    attached->Release();
    memory->Release();
}

TEST_F(Chain, TheBackBufferIsBusyWhileLocked) {
    set_mode();
    make_chain();
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    ASSERT_ANSWER(DD_OK, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_ANSWER(DDERR_SURFACEBUSY, primary->Flip(nullptr, 0));
    EXPECT_ANSWER_WINE(DDERR_SURFACEBUSY, DD_OK,
                       "a flip with DDFLIP_WAIT is made with the back buffer locked",
                       primary->Flip(nullptr, DDFLIP_WAIT));
    back->Unlock(&desc);
    EXPECT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
}

TEST_F(Chain, PaletteEntriesAreTheHostsAll256) {
    set_mode();
    make_chain();
    PALETTEENTRY entries[256];
    for (int i = 0; i < 256; ++i)
        entries[i] =
            PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 3), 0};
    IDirectDrawPalette *palette = nullptr;
    ASSERT_ANSWER(DD_OK, ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr));
    ASSERT_ANSWER(DD_OK, primary->SetPalette(palette));
    PALETTEENTRY read[256] = {};
    ASSERT_ANSWER(DD_OK, palette->GetEntries(0, 0, 256, read));
    EXPECT_EQ(std::memcmp(read, entries, sizeof read), 0) << "entries 0 and 255 belong to the host too";

    const PALETTEENTRY changed = {1, 2, 3, 0};
    ASSERT_ANSWER(DD_OK, palette->SetEntries(0, 5, 1, const_cast<PALETTEENTRY *>(&changed)));
    PALETTEENTRY around[3] = {};
    ASSERT_ANSWER(DD_OK, palette->GetEntries(0, 4, 3, around));
    EXPECT_EQ(std::memcmp(&around[0], &entries[4], sizeof around[0]), 0);
    EXPECT_EQ(std::memcmp(&around[1], &changed, sizeof changed), 0);
    EXPECT_EQ(std::memcmp(&around[2], &entries[6], sizeof around[2]), 0);
    // The primary surface keeps its own reference to the palette.
    palette->Release();
    EXPECT_ANSWER(DD_OK, primary->Flip(nullptr, 0));
}

// The DirectDraw object goes, and the surfaces and palettes it made go with it: what the host still
// holds answers DDERR_INVALIDOBJECT, and releasing it is harmless.
TEST_F(Chain, ObjectsGoWithTheirDirectDrawObject) {
    set_mode();
    IDirectDrawSurface *memory = offscreen(8, 8);
    ASSERT_NE(memory, nullptr);
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette *palette = nullptr;
    ASSERT_ANSWER(DD_OK, ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr));
    EXPECT_EQ(ddraw->Release(), 0u);
    ddraw = nullptr;
    // Wine differs: there only Release of such an object is safe, every other call crashes.
    if (!on_wine()) {
        DDSURFACEDESC desc = sized<DDSURFACEDESC>();
        EXPECT_ANSWER(DDERR_INVALIDOBJECT, memory->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        DDBLTFX fx = fill_fx(1);
        EXPECT_ANSWER(DDERR_INVALIDOBJECT,
                      memory->Blt(nullptr, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx));
        EXPECT_ANSWER(DDERR_INVALIDOBJECT, palette->SetEntries(0, 0, 1, entries));
        EXPECT_ANSWER(DDERR_INVALIDOBJECT, palette->GetEntries(0, 0, 1, entries));
    }
    // Wine differs too: a palette released after such a surface crashes, so the palette goes first.
    EXPECT_EQ(palette->Release(), 0u);
    EXPECT_EQ(memory->Release(), 0u);
}

TEST_F(Chain, WaitingForTheVerticalBlank) {
    // The platform's DDWAITVB_BLOCKEND and DDWAITVB_BLOCKBEGINEVENT, which the library never passes.
    constexpr DWORD kBlockEnd = 0x4;
    constexpr DWORD kBlockBeginEvent = 0x2;
    set_mode();
    const struct {
        const char *what;
        DWORD flags;
        HRESULT expected;
    } cases[] = {
        {"its beginning, as the library waits", DDWAITVB_BLOCKBEGIN, DD_OK},
        {"its end", kBlockEnd, DD_OK},
        {"an event to signal", kBlockBeginEvent, DDERR_UNSUPPORTED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_ANSWER(c.expected, ddraw->WaitForVerticalBlank(c.flags, nullptr));
    }
}

} // namespace
