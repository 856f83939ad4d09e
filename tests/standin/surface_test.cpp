// Surfaces: creation rules and the memory cap, the lock and its pitch, where pixel memory starts, loss
// and restore, flipping, and reference counts with what the DirectDraw object's release destroys; a
// window handle in a program without SDL2.
#include "ddraw_fixture.h"

#include <dlfcn.h>

#include <algorithm>
#include <set>

namespace {

using Surfaces = DirectDrawTest;

TEST_F(Surfaces, ModeAndCreationRules) {
    DDSURFACEDESC primary_description = primary_desc();
    IDirectDrawSurface *surface = reinterpret_cast<IDirectDrawSurface *>(1);
    EXPECT_STATUS(DDERR_NOEXCLUSIVEMODE, ddraw->CreateSurface(&primary_description, &surface, nullptr));
    EXPECT_EQ(surface, nullptr) << "a refused creation leaves no surface";
    EXPECT_STATUS(DDERR_NOEXCLUSIVEMODE, ddraw->SetDisplayMode(320, 200, 8));
    ASSERT_STATUS(DDERR_INVALIDPARAMS, ddraw->SetCooperativeLevel(nullptr, DDSCL_EXCLUSIVE));
    ASSERT_STATUS(DD_OK,
                  ddraw->SetCooperativeLevel(standin::headless_window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    EXPECT_STATUS(DDERR_UNSUPPORTED, ddraw->SetDisplayMode(320, 200, 16));
    EXPECT_STATUS(DDERR_INVALIDMODE, ddraw->SetDisplayMode(0, 200, 8));

    const struct {
        DWORD size, width, height;
        HRESULT expected;
    } cases[] = {
        {sizeof(DDSURFACEDESC) - 4, 8, 8, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC), 0, 8, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC), 8, 0, DDERR_INVALIDPARAMS},
        {sizeof(DDSURFACEDESC), 0x80000000u, 1, DDERR_OUTOFMEMORY},
        {sizeof(DDSURFACEDESC), 0xFFFFFFFFu, 0xFFFFFFFFu, DDERR_OUTOFMEMORY},
        {sizeof(DDSURFACEDESC), 1u << 16, 1u << 16, DDERR_OUTOFMEMORY}, // 4 GiB, beyond a 32-bit process
        {sizeof(DDSURFACEDESC), 1u << 30, 1u << 30, DDERR_OUTOFMEMORY},
    };
    const int live = standin::live_objects();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.width << "x" << c.height);
        DDSURFACEDESC desc = offscreen_desc(c.width, c.height);
        desc.dwSize = c.size;
        surface = reinterpret_cast<IDirectDrawSurface *>(1);
        EXPECT_STATUS(c.expected, ddraw->CreateSurface(&desc, &surface, nullptr));
        EXPECT_EQ(surface, nullptr);
    }
    EXPECT_EQ(standin::live_objects(), live);
    EXPECT_EQ(standin::surface_memory_in_use(), 0u);

    // A new off-screen surface is all colour 0.
    IDirectDrawSurface *fresh = offscreen(5, 3);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(pixels_of(fresh), std::vector<uint8_t>(15, 0));
}

// This program, like a game on the headless display, does not link SDL2, and the stand-in loads none of
// its own: a window handle can only be a window of an SDL2 the program has, so here it is refused, and
// the headless display still serves.
TEST_F(Surfaces, WithoutSDL2InTheProgramAWindowHandleIsRefused) {
    EXPECT_EQ(dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr) << "the stand-in brought SDL2 in";
    int not_a_window = 0;
    EXPECT_STATUS(DDERR_INVALIDPARAMS, ddraw->SetCooperativeLevel(reinterpret_cast<HWND>(&not_a_window),
                                                                  DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    EXPECT_STATUS(DD_OK,
                  ddraw->SetCooperativeLevel(standin::headless_window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    EXPECT_EQ(dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST_F(Surfaces, MemoryCapRefusesWhatGoesBeyondIt) {
    // Rows of 10 pixels take 16 bytes: 160 bytes in all.
    standin::set_surface_memory_cap(160);
    IDirectDrawSurface *first = offscreen(10, 10);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(standin::surface_memory_in_use(), 160u);
    const int live = standin::live_objects();
    DDSURFACEDESC desc = offscreen_desc(1, 1);
    IDirectDrawSurface *refused = nullptr;
    EXPECT_STATUS(DDERR_OUTOFMEMORY, ddraw->CreateSurface(&desc, &refused, nullptr));
    EXPECT_EQ(refused, nullptr);
    EXPECT_EQ(standin::live_objects(), live);
    EXPECT_EQ(standin::surface_memory_in_use(), 160u);

    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(standin::surface_memory_in_use(), 0u);
    // The flipping chain counts both its surfaces: 2 x 64 bytes over a cap of 100.
    standin::set_surface_memory_cap(100);
    ASSERT_STATUS(DD_OK,
                  ddraw->SetCooperativeLevel(standin::headless_window(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    allow_mode(8, 8);
    ASSERT_STATUS(DD_OK, ddraw->SetDisplayMode(8, 8, 8));
    DDSURFACEDESC chain = primary_desc();
    EXPECT_STATUS(DDERR_OUTOFMEMORY, ddraw->CreateSurface(&chain, &refused, nullptr));
    standin::set_surface_memory_cap(128);
    EXPECT_STATUS(DD_OK, ddraw->CreateSurface(&chain, &primary, nullptr));
    EXPECT_EQ(standin::surface_memory_in_use(), 128u);
}

TEST_F(Surfaces, LockGivesRowsOfThePitch) {
    // Rows are the width rounded up to 8 bytes, and the padding that tests ask for on top.
    standin::set_pitch_padding(5);
    set_mode(7, 3);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    ASSERT_STATUS(DD_OK, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_EQ(desc.dwFlags, DDSD_PITCH | DDSD_LPSURFACE | DDSD_WIDTH | DDSD_HEIGHT);
    EXPECT_EQ(desc.dwWidth, 7u);
    EXPECT_EQ(desc.dwHeight, 3u);
    EXPECT_EQ(desc.lPitch, 13);
    static_cast<uint8_t *>(desc.lpSurface)[desc.lPitch] = 42;         // pixel (0, 1)
    static_cast<uint8_t *>(desc.lpSurface)[2 * desc.lPitch + 6] = 43; // pixel (6, 2), the last

    DDSURFACEDESC second = desc;
    EXPECT_STATUS(DDERR_SURFACEBUSY, back->Lock(nullptr, &second, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DDERR_SURFACEBUSY, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DD_OK, back->Unlock(&desc));
    EXPECT_STATUS(DDERR_NOTLOCKED, back->Unlock(&desc));

    ASSERT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    const standin::Frame shown = standin::visible_frame();
    ASSERT_EQ(shown.pixels.size(), 21u);
    EXPECT_EQ(shown.pixels[7], 42);
    EXPECT_EQ(shown.pixels[20], 43);
    EXPECT_EQ(std::count(shown.pixels.begin(), shown.pixels.end(), 0), 19);

    RECT whole = {0, 0, 7, 3};
    RECT part = {1, 0, 7, 3};
    RECT outside = {0, 0, 8, 3};
    EXPECT_STATUS(DD_OK, back->Lock(&whole, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DD_OK, back->Unlock(desc.lpSurface));
    EXPECT_STATUS(DDERR_UNSUPPORTED, back->Lock(&part, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DDERR_INVALIDRECT, back->Lock(&outside, &desc, DDLOCK_WAIT, nullptr));
    desc.dwSize = sizeof desc + 1;
    EXPECT_STATUS(DDERR_INVALIDPARAMS, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DDERR_NOTLOCKED, back->Unlock(nullptr)) << "refused locks leave the surface unlocked";
}

TEST_F(Surfaces, PixelMemoryIsAlignedAndStartsElsewhereInThePageForEachSurface) {
    // Copies between two blocks that start a few bytes apart modulo 4096 run ten times slower, and
    // large blocks from malloc all start at the same offset within a page.
    set_mode(640, 480);
    std::vector<uintptr_t> starts = {address_of(primary), address_of(back)};
    for (int i = 0; i < 6; ++i) {
        IDirectDrawSurface *surface = offscreen(640, 480);
        ASSERT_NE(surface, nullptr);
        starts.push_back(address_of(surface));
    }
    for (size_t i = 0; i < starts.size(); ++i) {
        EXPECT_EQ(starts[i] % 64, 0u) << "surface " << i;
        for (size_t j = 0; j < i; ++j) {
            const uintptr_t gap = (starts[i] - starts[j]) % 4096;
            EXPECT_NE(gap, 0u) << "surfaces " << j << " and " << i << " start at the same offset in a page";
        }
    }
}

TEST_F(Surfaces, FlipExchangesTheBuffers) {
    set_mode(16, 4);
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    for (DWORD colour : {5u, 9u}) {
        SCOPED_TRACE(colour);
        const std::vector<uint8_t> was_shown = standin::visible_frame().pixels;
        fx.dwFillColor = colour;
        ASSERT_STATUS(DD_OK, back->Blt(nullptr, nullptr, nullptr, DDBLT_COLORFILL, &fx));
        ASSERT_STATUS(DD_OK, primary->Flip(nullptr, DDFLIP_WAIT));
        EXPECT_EQ(standin::visible_frame().pixels, std::vector<uint8_t>(64, static_cast<uint8_t>(colour)));
        EXPECT_EQ(pixels_of(back), was_shown) << "the back buffer holds what was visible";
    }
    IDirectDrawSurface *memory = offscreen(4, 4);
    EXPECT_STATUS(DDERR_NOTFLIPPABLE, back->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_NOTFLIPPABLE, memory->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_INVALIDPARAMS, primary->Flip(memory, 0));
}

TEST_F(Surfaces, LostSurfacesRefuseUntilRestored) {
    set_mode(8, 8);
    IDirectDrawSurface *memory = offscreen(8, 8);
    ASSERT_NE(memory, nullptr);
    standin::lose_surfaces();
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    for (IDirectDrawSurface *surface : {primary, back, memory}) {
        EXPECT_STATUS(DDERR_SURFACELOST, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        EXPECT_STATUS(DDERR_SURFACELOST, surface->Blt(nullptr, memory, nullptr, DDBLT_WAIT, nullptr));
    }
    EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    // Restoring the primary surface restores its back buffer, and nothing else.
    ASSERT_STATUS(DD_OK, primary->Restore());
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DD_OK, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DD_OK, back->Unlock(&desc));
    EXPECT_STATUS(DDERR_SURFACELOST, memory->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    ASSERT_STATUS(DD_OK, memory->Restore());
    EXPECT_STATUS(DD_OK, back->Blt(nullptr, memory, nullptr, DDBLT_WAIT, nullptr));
}

// Restored memory holds the stand-in's own pattern, the same every time and never a flat colour, so a
// host that does not draw again after a restore shows it.
TEST_F(Surfaces, RestoredMemoryHoldsAFixedPatternNotThePicture) {
    set_mode(8, 8);
    IDirectDrawSurface *memory = offscreen(8, 8);
    ASSERT_NE(memory, nullptr);
    const std::vector<uint8_t> picture = pattern(8, 8);
    std::vector<std::vector<uint8_t>> restored;
    for (int round = 0; round < 2; ++round) {
        for (IDirectDrawSurface *surface : {back, primary, memory}) write_pixels(surface, picture);
        standin::lose_surfaces();
        ASSERT_STATUS(DD_OK, primary->Restore());
        ASSERT_STATUS(DD_OK, memory->Restore());
        for (IDirectDrawSurface *surface : {back, primary, memory}) restored.push_back(pixels_of(surface));
    }
    for (const std::vector<uint8_t> &pixels : restored) {
        EXPECT_EQ(pixels, restored[0]);
        EXPECT_NE(pixels, picture);
        EXPECT_GT(std::set<uint8_t>(pixels.begin(), pixels.end()).size(), 8u);
    }
}

// The window leaves the foreground: an exclusive display's chain is lost, and comes back only with the
// foreground; system-memory surfaces and displays of the normal level keep theirs.
TEST_F(Surfaces, LeavingTheForegroundLosesTheExclusiveChain) {
    IDirectDrawSurface *normal_level = offscreen(8, 8);
    ASSERT_NE(normal_level, nullptr);
    set_mode(8, 8);
    IDirectDrawSurface *memory = offscreen(8, 8);
    ASSERT_NE(memory, nullptr);
    standin::set_foreground(false);
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_SURFACELOST, back->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    for (IDirectDrawSurface *kept : {memory, normal_level}) {
        ASSERT_STATUS(DD_OK, kept->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        EXPECT_STATUS(DD_OK, kept->Unlock(&desc));
    }
    EXPECT_STATUS(DDERR_WRONGMODE, primary->Restore());
    EXPECT_STATUS(DDERR_WRONGMODE, primary->Restore()) << "as often as it is asked";
    standin::set_foreground(true);
    EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0)) << "lost until restored";
    ASSERT_STATUS(DD_OK, primary->Restore());
    EXPECT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    // Away and back between two calls: the chain is lost all the same.
    standin::set_foreground(false);
    standin::set_foreground(true);
    EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    normal_level->Release();
}

TEST_F(Surfaces, ReferenceCountsAndWhatReleaseDestroys) {
    const int before = standin::live_objects();
    set_mode(8, 8);
    EXPECT_EQ(standin::live_objects(), before + 2) << "the chain is two surfaces";
    // The back buffer goes with its chain only.
    EXPECT_EQ(back->Release(), 1u);
    EXPECT_EQ(standin::live_objects(), before + 2);
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(standin::live_objects(), before);
    EXPECT_EQ(standin::visible_frame().width, 0) << "no primary surface, nothing shown";

    set_mode(8, 8);
    PALETTEENTRY entries[256] = {};
    IDirectDrawPalette *palette = nullptr;
    ASSERT_STATUS(DD_OK, ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr));
    ASSERT_STATUS(DD_OK, primary->SetPalette(palette));
    EXPECT_EQ(palette->Release(), 1u) << "the primary surface holds the palette it shows";
    IDirectDrawSurface *memory = offscreen(4, 4);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(standin::live_objects(), before + 4);
    // The final release of the DirectDraw object takes everything it made (checked again in TearDown).
    EXPECT_EQ(ddraw->Release(), 0u);
    ddraw = nullptr;
    EXPECT_EQ(standin::live_objects(), before - 1);
    EXPECT_EQ(standin::surface_memory_in_use(), 0u);
    EXPECT_EQ(standin::visible_frame().width, 0);
    ASSERT_STATUS(DD_OK, DirectDrawCreate(nullptr, &ddraw, nullptr));
}

// What the host still holds when the DirectDraw object goes holds no memory and answers
// DDERR_INVALIDOBJECT, also as the source of a blit; its last Release frees it, a chain's with its
// back buffer. Another DirectDraw object's surfaces stay as they were.
TEST_F(Surfaces, WhatOutlivesItsDirectDrawObject) {
    IDirectDraw *other = nullptr;
    ASSERT_STATUS(DD_OK, DirectDrawCreate(nullptr, &other, nullptr));
    ASSERT_STATUS(DD_OK, other->SetCooperativeLevel(standin::headless_window(), DDSCL_NORMAL));
    DDSURFACEDESC desc = offscreen_desc(4, 4);
    IDirectDrawSurface *elsewhere = nullptr;
    ASSERT_STATUS(DD_OK, other->CreateSurface(&desc, &elsewhere, nullptr));
    const int live_before = standin::live_objects(); // this test's DirectDraw object among them
    set_mode(8, 8);
    IDirectDrawSurface *memory = offscreen(4, 4);
    ASSERT_NE(memory, nullptr);

    EXPECT_EQ(ddraw->Release(), 0u);
    ddraw = nullptr;
    EXPECT_EQ(standin::live_objects(), live_before - 1) << "only the other object and its surface";
    EXPECT_EQ(standin::surface_memory_in_use(), 8u * 4) << "only the other object's surface";
    EXPECT_STATUS(DDERR_INVALIDOBJECT, primary->Flip(nullptr, 0));
    EXPECT_STATUS(DDERR_INVALIDOBJECT, back->Restore());
    EXPECT_STATUS(DDERR_INVALIDOBJECT, memory->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    EXPECT_STATUS(DDERR_INVALIDOBJECT, elsewhere->Blt(nullptr, memory, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_STATUS(DD_OK, elsewhere->Blt(nullptr, elsewhere, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(back->Release(), 1u) << "the back buffer still goes with its chain";
    EXPECT_EQ(primary->Release(), 0u);
    EXPECT_EQ(memory->Release(), 0u);
    EXPECT_EQ(elsewhere->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    ASSERT_STATUS(DD_OK, DirectDrawCreate(nullptr, &ddraw, nullptr));
}

} // namespace
