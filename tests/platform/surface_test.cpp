// Surfaces: what creation refuses, how the rows of an 8-bit surface are laid out, and the lock's rules.
#include "platform_fixture.h"

namespace {

using Surfaces = PlatformTest;

// Each row of the table spoils one thing in a description that is otherwise good. The rows without
// a width or height flag still carry 8 in the field, which shows that the flag decides whether the
// field counts.
TEST_F(Surfaces, CreationRefusesBadDescriptions) {
    set_mode();
    const struct {
        const char *what;
        DWORD size, flags, width, height;
        HRESULT expected;
    } cases[] = {
        {"a record too short", sizeof(DDSURFACEDESC) - 4, DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 8, 8,
         DDERR_INVALIDPARAMS},
        {"a record too long", sizeof(DDSURFACEDESC) + 4, DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 8, 8,
         DDERR_INVALIDPARAMS},
        {"no width given", sizeof(DDSURFACEDESC), DDSD_CAPS | DDSD_HEIGHT, 8, 8, DDERR_INVALIDPARAMS},
        {"no height given", sizeof(DDSURFACEDESC), DDSD_CAPS | DDSD_WIDTH, 8, 8, DDERR_INVALIDPARAMS},
        {"width 0", sizeof(DDSURFACEDESC), DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 0, 8, DDERR_INVALIDPARAMS},
        {"height 0", sizeof(DDSURFACEDESC), DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT, 8, 0, DDERR_INVALIDPARAMS},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DDSURFACEDESC desc = offscreen_desc(c.width, c.height);
        // Size and flags are overwritten last, because offscreen_desc fills in valid ones.
        desc.dwSize = c.size;
        desc.dwFlags = c.flags;
        IDirectDrawSurface *surface = nullptr;
        EXPECT_ANSWER(c.expected, ddraw->CreateSurface(&desc, &surface, nullptr));
        // A refusal must leave the pointer null, so there is nothing to release.
        EXPECT_EQ(surface, nullptr);
    }
}

// No surface of a 32-bit process reaches 2 GiB.
TEST_F(Surfaces, SurfacesOfMoreThan2GiBAreRefused) {
    set_mode();
    // At one byte a pixel this is 65536 * 40000 = 2,621,440,000 bytes: above 2 GiB
    // (2,147,483,648), yet still within 32 bits, so the product does not wrap to a small size.
    DDSURFACEDESC desc = offscreen_desc(65536, 40000);
    IDirectDrawSurface *surface = nullptr;
    EXPECT_ANSWER_WINE(DDERR_OUTOFMEMORY, DD_OK, "a surface of more than 2 GiB is made",
                       ddraw->CreateSurface(&desc, &surface, nullptr));
    if (surface != nullptr) surface->Release();
}

// The fixture's chain stays alive in primary throughout, and TearDown releases it; only the second
// surface, where one is made, belongs to this case.
TEST_F(Surfaces, OnePrimarySurfaceAtATime) {
    set_mode();
    make_chain();
    DDSURFACEDESC desc = primary_desc();
    IDirectDrawSurface *second = nullptr;
    EXPECT_ANSWER_WINE(DDERR_PRIMARYSURFACEALREADYEXISTS, DD_OK, "a second primary surface is made",
                       ddraw->CreateSurface(&desc, &second, nullptr));
    EXPECT_EQ(second != nullptr, on_wine());
    if (second != nullptr) second->Release();
}

// Host code must step rows by the pitch: an 8-bit system-memory surface starts its rows at multiples of
// 8 bytes, so a narrow surface's pitch is wider than the surface.
TEST_F(Surfaces, RowsStartAtMultiplesOfEightBytes) {
    set_mode();
    const struct {
        DWORD width;
        LONG pitch;
    } cases[] = {{1, 8}, {3, 8}, {8, 8}, {9, 16}, {17, 24}, {33, 40}, {320, 320}, {321, 328}};
    // The expected pitch is the width rounded up to a multiple of 8: 9 becomes 16 and 321 becomes
    // 328, while 8 and 320 stay as they are.
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "width " << c.width);
        IDirectDrawSurface *surface = offscreen(c.width, 3);
        ASSERT_NE(surface, nullptr);
        // Lock needs a descriptor with its size filled in, so each surface gets a fresh one and no
        // value is left over from the width before.
        DDSURFACEDESC desc = sized<DDSURFACEDESC>();
        ASSERT_ANSWER(DD_OK, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        EXPECT_EQ(desc.lPitch, c.pitch);
        EXPECT_EQ(desc.dwWidth, c.width);
        EXPECT_EQ(desc.dwHeight, 3u);
        EXPECT_NE(desc.lpSurface, nullptr);
        surface->Unlock(&desc);
        surface->Release();
    }
}

// The 13 pixel width makes rows with padding, which pixels_of leaves out: only the 65 visible
// pixels must be 0. The back buffer has the 320 x 200 of set_mode's defaults.
TEST_F(Surfaces, NewSurfacesAreColourZero) {
    set_mode();
    make_chain();
    IDirectDrawSurface *memory = offscreen(13, 5);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(pixels_of(memory), std::vector<uint8_t>(13 * 5, 0));
    EXPECT_EQ(pixels_of(back), std::vector<uint8_t>(320 * 200, 0));
    memory->Release();
}

TEST_F(Surfaces, LockAndUnlockPair) {
    set_mode();
    IDirectDrawSurface *surface = offscreen(8, 4);
    ASSERT_NE(surface, nullptr);
    DDSURFACEDESC desc = sized<DDSURFACEDESC>();
    EXPECT_ANSWER(DDERR_NOTLOCKED, surface->Unlock(nullptr));
    DDSURFACEDESC short_desc = sized<DDSURFACEDESC>();
    short_desc.dwSize -= 4;
    // The refused lock must not leave the surface locked; the good lock that follows would
    // otherwise answer busy.
    EXPECT_ANSWER(DDERR_INVALIDPARAMS, surface->Lock(nullptr, &short_desc, DDLOCK_WAIT, nullptr));
    ASSERT_ANSWER(DD_OK, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
    DDSURFACEDESC again = sized<DDSURFACEDESC>();
    // DDLOCK_WAIT does not wait for a lock that is already held, and the refused second lock
    // leaves the first in force, so the next Unlock succeeds.
    EXPECT_ANSWER(DDERR_SURFACEBUSY, surface->Lock(nullptr, &again, DDLOCK_WAIT, nullptr));
    // The library hands Unlock the descriptor its lock filled.
    EXPECT_ANSWER(DD_OK, surface->Unlock(&desc));
    // Locks do not nest: one Unlock ended the lock, and another finds none.
    EXPECT_ANSWER(DDERR_NOTLOCKED, surface->Unlock(&desc));
    surface->Release();
}

// What a lock writes is what blits read: pixel (x, y) is at lpSurface + y * lPitch + x.
TEST_F(Surfaces, LockedPixelsAreThePicture) {
    set_mode();
    IDirectDrawSurface *source = offscreen(11, 4);
    IDirectDrawSurface *dest = offscreen(11, 4);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(dest, nullptr);
    // The pattern has no 0, the colour of a new surface, so a pixel that the blit missed shows up.
    // Width 11 also makes rows with padding, so a mix-up of width and pitch would shift the
    // picture.
    const std::vector<uint8_t> picture = pattern(11, 4);
    ASSERT_ANSWER(DD_OK, write_pixels(source, picture));
    // Null rectangles mean the whole of both surfaces, which have the same size, so nothing is
    // stretched.
    ASSERT_ANSWER(DD_OK, dest->Blt(nullptr, source, nullptr, DDBLT_WAIT, nullptr));
    EXPECT_EQ(pixels_of(dest), picture);
    source->Release();
    dest->Release();
}

} // namespace
