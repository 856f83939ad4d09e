// A DirectDraw object of the stand-in for each test, released afterwards with everything it made; the
// control settings are reset around each test. Helpers make surfaces and read and write their pixels.
// The fixture builds on another (a scratch directory, say) through its template parameter.
#pragma once

#include "status_check.h"

#include "standin/ddraw.h"
#include "standin/display_control.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

template <typename Base = ::testing::Test> class DirectDrawFixture : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        standin::reset();
        standin::record_calls(true);
        baseline_ = standin::live_objects();
        ASSERT_STATUS(DD_OK, DirectDrawCreate(nullptr, &ddraw, nullptr));
        // Surfaces need a cooperative level: the normal one, until a test sets a mode.
        ASSERT_STATUS(DD_OK, ddraw->SetCooperativeLevel(standin::headless_window(), DDSCL_NORMAL));
    }
    void TearDown() override {
        if (ddraw != nullptr) {
            EXPECT_EQ(ddraw->Release(), 0u);
        }
        EXPECT_EQ(standin::live_objects(), baseline_) << "objects left after the DirectDraw object's release";
        EXPECT_EQ(standin::surface_memory_in_use(), 0u);
        standin::reset();
        Base::TearDown();
    }

    // The exclusive full-screen mode and its flipping chain, as the library makes them, in a mode of
    // exactly this size.
    void set_mode(int width, int height) {
        allow_mode(width, height);
        ASSERT_STATUS(DD_OK, ddraw->SetCooperativeLevel(standin::headless_window(),
                                                        DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
        ASSERT_STATUS(DD_OK, ddraw->SetDisplayMode(width, height, 8));
        DDSURFACEDESC desc = primary_desc();
        ASSERT_STATUS(DD_OK, ddraw->CreateSurface(&desc, &primary, nullptr));
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_STATUS(DD_OK, primary->GetAttachedSurface(&caps, &back));
    }

    // Makes width x height the one display mode there is.
    static void allow_mode(int width, int height) {
        const int sizes[] = {width, height};
        standin_set_display_modes(sizes, 1);
    }

    static DDSURFACEDESC primary_desc() {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
        desc.dwBackBufferCount = 1;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        return desc;
    }

    static DDSURFACEDESC offscreen_desc(DWORD width, DWORD height) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        desc.dwWidth = width;
        desc.dwHeight = height;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        return desc;
    }

    // An off-screen surface, or null (with a failure) when it cannot be made.
    IDirectDrawSurface *offscreen(int width, int height) {
        DDSURFACEDESC desc = offscreen_desc(width, height);
        IDirectDrawSurface *surface = nullptr;
        EXPECT_STATUS(DD_OK, ddraw->CreateSurface(&desc, &surface, nullptr));
        return surface;
    }

    // The pixels of a surface, row after row, width bytes of each (empty when the lock fails).
    static std::vector<uint8_t> pixels_of(IDirectDrawSurface *surface) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        std::vector<uint8_t> out;
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return out;
        const auto *base = static_cast<const uint8_t *>(desc.lpSurface);
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            out.insert(out.end(), base + y * desc.lPitch, base + y * desc.lPitch + desc.dwWidth);
        surface->Unlock(&desc);
        return out;
    }

    // Where a surface's pixels start (0 when the lock fails).
    static uintptr_t address_of(IDirectDrawSurface *surface) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        if (surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return 0;
        surface->Unlock(&desc);
        return reinterpret_cast<uintptr_t>(desc.lpSurface);
    }

    // Writes pixels (row after row, width bytes of each) into a surface.
    static void write_pixels(IDirectDrawSurface *surface, const std::vector<uint8_t> &pixels) {
        DDSURFACEDESC desc;
        std::memset(&desc, 0, sizeof desc);
        desc.dwSize = sizeof desc;
        ASSERT_STATUS(DD_OK, surface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr));
        ASSERT_EQ(pixels.size(), size_t(desc.dwWidth) * desc.dwHeight);
        auto *base = static_cast<uint8_t *>(desc.lpSurface);
        for (DWORD y = 0; y < desc.dwHeight; ++y)
            std::memcpy(base + y * desc.lPitch, pixels.data() + y * desc.dwWidth, desc.dwWidth);
        surface->Unlock(&desc);
    }

    // width x height pixels, each different from its neighbours and never 0.
    static std::vector<uint8_t> pattern(int width, int height) {
        std::vector<uint8_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(static_cast<uint8_t>(1 + (x * 7 + y * 31) % 250));
        return out;
    }

    IDirectDraw *ddraw = nullptr;
    IDirectDrawSurface *primary = nullptr;
    IDirectDrawSurface *back = nullptr;

  private:
    int baseline_ = 0;
};

using DirectDrawTest = DirectDrawFixture<>;
