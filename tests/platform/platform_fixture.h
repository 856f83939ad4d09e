// The conformance suite's frame: the platform's DirectDraw and DirectInput (the stand-in natively, the
// real ones in the Windows build), the answers each case expects, and a DirectDraw object per case.
//
// A case states the answer of Windows. Where Wine answers otherwise and we cannot follow it, the case
// says so with EXPECT_ANSWER_WINE in one line: under Wine that answer is accepted, everywhere else the
// Windows one is required (the stand-in gives the Windows answer).
#pragma once

#include "platform/ddraw.h"
#include "platform/dinput.h"

#include "display.h"
#include "wine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// "DDERR_SURFACELOST" for a status of the suite's table, else the number in hex.
std::string answer_name(HRESULT status);
// A picture's pixels in hex, row after row, for the answers that are pictures.
std::string answer_name(const std::vector<uint8_t> &pixels);

#define EXPECT_ANSWER(windows, call) EXPECT_EQ(answer_name(call), answer_name(windows))
#define ASSERT_ANSWER(windows, call) ASSERT_EQ(answer_name(call), answer_name(windows))
#define EXPECT_ANSWER_WINE(windows, wine, why, call)                                                         \
    EXPECT_EQ(answer_name(call), answer_name(on_wine() ? (wine) : (windows))) << "Wine differs: " why

// The records as the platform wants them: zeroed, with their size filled in.
template <typename Record> Record sized() {
    Record record;
    std::memset(&record, 0, sizeof record);
    record.dwSize = sizeof record;
    return record;
}

DDSURFACEDESC offscreen_desc(DWORD width, DWORD height);
// The library's flipping chain: a primary surface with one back buffer.
DDSURFACEDESC primary_desc();
DDBLTFX fill_fx(DWORD colour);
HWND window();

// A cooperative level asked for, with or without the test's window, and the answer it gets.
struct LevelCase {
    const char *what;
    bool with_window;
    DWORD flags;
    HRESULT expected;
};

class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // The exclusive level and a display mode, then the flipping chain with its back buffer.
    void set_mode(DWORD width = 320, DWORD height = 200);
    void make_chain();
    // A system-memory off-screen surface (a failure of the case when it cannot be made).
    IDirectDrawSurface *offscreen(DWORD width, DWORD height);
    // Pixels of a surface, row after row, width bytes each (empty when the lock fails); and writing them.
    static std::vector<uint8_t> pixels_of(IDirectDrawSurface *surface);
    static HRESULT write_pixels(IDirectDrawSurface *surface, const std::vector<uint8_t> &pixels);
    // width x height pixels, each unlike its neighbours and never 0.
    static std::vector<uint8_t> pattern(int width, int height, int seed = 0);

    IDirectDraw *ddraw = nullptr;
    IDirectDrawSurface *primary = nullptr;
    IDirectDrawSurface *back = nullptr;
};
