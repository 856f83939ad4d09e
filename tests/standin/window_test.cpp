// The SDL2 window backend, on SDL's dummy video driver: flips shown scaled in the host's window with
// the displayed colours, the vertical blank counted, flips paced while the window is away, and the
// keyboard refused without the focus.
#include "ddraw_fixture.h"

#include "standin/dinput.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>

namespace {

class Window : public DirectDrawTest {
  protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
        window = SDL_CreateWindow("stand-in test", 0, 0, 2 * kW, 2 * kH + 20, 0);
        if (window == nullptr) GTEST_SKIP() << "no SDL window: " << SDL_GetError();
        DirectDrawTest::SetUp();
    }
    void TearDown() override {
        if (window == nullptr) return;
        DirectDrawTest::TearDown(); // ends the mode and lets go of the renderer first
        SDL_DestroyWindow(window);
        SDL_Quit();
    }
    HWND handle() const { return reinterpret_cast<HWND>(window); }

    // The window's pixel at (x, y) as 0xRRGGBB.
    uint32_t window_pixel(int x, int y) {
        SDL_Renderer *renderer = SDL_GetRenderer(window);
        if (renderer == nullptr) return 0xDEADBEEF;
        uint32_t pixel = 0;
        SDL_Rect one = {x, y, 1, 1};
        if (SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0) return 0xDEADBEEF;
        return pixel & 0xFFFFFF;
    }

    // Sets the kW x kH mode with its flipping chain and a palette whose colour 3 is 0x0AC81E, fills the
    // rectangle of the back buffer (null: all of it) with colour 3 and flips.
    void show_colour_3(const RECT *rect, IDirectDrawPalette **palette) {
        ASSERT_STATUS(DD_OK, ddraw->SetCooperativeLevel(handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
        allow_mode(kW, kH);
        ASSERT_STATUS(DD_OK, ddraw->SetDisplayMode(kW, kH, 8));
        DDSURFACEDESC desc = primary_desc();
        ASSERT_STATUS(DD_OK, ddraw->CreateSurface(&desc, &primary, nullptr));
        DDSCAPS caps = {DDSCAPS_BACKBUFFER};
        ASSERT_STATUS(DD_OK, primary->GetAttachedSurface(&caps, &back));
        PALETTEENTRY entries[256] = {};
        entries[3] = PALETTEENTRY{10, 200, 30, 0};
        ASSERT_STATUS(DD_OK,
                      ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, palette, nullptr));
        ASSERT_STATUS(DD_OK, primary->SetPalette(*palette));
        DDBLTFX fx;
        std::memset(&fx, 0, sizeof fx);
        fx.dwSize = sizeof fx;
        fx.dwFillColor = 3;
        RECT area = rect != nullptr ? *rect : RECT{0, 0, kW, kH};
        ASSERT_STATUS(DD_OK, back->Blt(&area, nullptr, nullptr, DDBLT_COLORFILL, &fx));
        ASSERT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    }

    static constexpr int kW = 32;
    static constexpr int kH = 20;
    SDL_Window *window = nullptr;
};

TEST_F(Window, FlipsAreShownScaledWithTheDisplayedColours) {
    // Colour 3 in the left half of the frame.
    RECT left = {0, 0, kW / 2, kH};
    IDirectDrawPalette *palette = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_colour_3(&left, &palette));
    // The window is 2 x 2 frame pixels a pixel, with a bar of 10 rows above and below.
    EXPECT_EQ(window_pixel(2 * 3, 10 + 2 * 5), 0x0AC81Eu);
    EXPECT_EQ(window_pixel(2 * kW - 1, 10 + 2 * kH - 1), 0x000000u) << "colour 0 is black";
    EXPECT_EQ(window_pixel(kW / 2 * 2 - 1, 10 + 2 * kH - 1), 0x0AC81Eu);
    EXPECT_EQ(window_pixel(0, 5), 0x000000u) << "the bar";

    // A change of the displayed colours is shown at once.
    PALETTEENTRY blue = {0, 0, 250, 0};
    ASSERT_STATUS(DD_OK, palette->SetEntries(0, 3, 1, &blue));
    EXPECT_EQ(window_pixel(2 * 3, 10 + 2 * 5), 0x0000FAu);

    const uint64_t before = standin::vblank_count();
    ASSERT_STATUS(DD_OK, ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
    EXPECT_GT(standin::vblank_count(), before);
}

// In a window that is not a whole multiple of the frame, the largest whole multiple is shown in the
// middle with black around it, as the DLL presents its screen.
TEST_F(Window, FramesAreShownAtWholeMultiples) {
    SDL_SetWindowSize(window, 2 * kW + 30, 2 * kH + 11);
    IDirectDrawPalette *palette = nullptr;
    ASSERT_NO_FATAL_FAILURE(show_colour_3(nullptr, &palette));
    // 2 x, at (15, 5): a fit would have filled the height with a picture 2.55 times the frame.
    EXPECT_EQ(window_pixel(15, 5), 0x0AC81Eu);
    EXPECT_EQ(window_pixel(15 + 2 * kW - 1, 5 + 2 * kH - 1), 0x0AC81Eu);
    EXPECT_EQ(window_pixel(14, 5), 0x000000u);
    EXPECT_EQ(window_pixel(15 + 2 * kW, 5), 0x000000u);
    EXPECT_EQ(window_pixel(15, 4), 0x000000u);
    EXPECT_EQ(window_pixel(15, 5 + 2 * kH), 0x000000u);
}

// The host's event loop learns that its window lost the focus or was minimised: the display's flipping
// chain is lost, and cannot be restored while the window is not in the foreground (the dummy driver
// never gives it the focus back). News of another window changes nothing.
TEST_F(Window, FocusLossAndMinimisingLoseTheChain) {
    ASSERT_STATUS(DD_OK, ddraw->SetCooperativeLevel(handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    allow_mode(kW, kH);
    ASSERT_STATUS(DD_OK, ddraw->SetDisplayMode(kW, kH, 8));
    const struct {
        const char *what;
        Uint8 event;
        bool ours;
        HRESULT flip;
    } cases[] = {
        {"our window lost the focus", SDL_WINDOWEVENT_FOCUS_LOST, true, DDERR_SURFACELOST},
        {"our window was minimised", SDL_WINDOWEVENT_MINIMIZED, true, DDERR_SURFACELOST},
        {"another window lost the focus", SDL_WINDOWEVENT_FOCUS_LOST, false, DD_OK},
        {"our window was moved", SDL_WINDOWEVENT_MOVED, true, DD_OK},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DDSURFACEDESC desc = primary_desc();
        ASSERT_STATUS(DD_OK, ddraw->CreateSurface(&desc, &primary, nullptr));
        ASSERT_STATUS(DD_OK, primary->Flip(nullptr, 0));
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window) + (c.ours ? 0 : 1);
        event.window.event = c.event;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        SDL_PumpEvents();
        EXPECT_STATUS(c.flip, primary->Flip(nullptr, 0));
        if (c.flip == DDERR_SURFACELOST) {
            EXPECT_STATUS(DDERR_WRONGMODE, primary->Restore());
        }
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EXPECT_EQ(primary->Release(), 0u);
        primary = nullptr;
    }
}

// A game that flips in a loop while its window is away keeps the display's rate: each refused flip
// takes one refresh of the clock, as each flip in the foreground does, instead of returning at once.
TEST_F(Window, RefusedFlipsTakeARefreshEach) {
    ASSERT_STATUS(DD_OK, ddraw->SetCooperativeLevel(handle(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN));
    allow_mode(kW, kH);
    ASSERT_STATUS(DD_OK, ddraw->SetDisplayMode(kW, kH, 8));
    DDSURFACEDESC desc = primary_desc();
    ASSERT_STATUS(DD_OK, ddraw->CreateSurface(&desc, &primary, nullptr));
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = SDL_WINDOWEVENT_MINIMIZED;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    SDL_PumpEvents();
    constexpr int kFlips = 12;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kFlips; ++i) EXPECT_STATUS(DDERR_SURFACELOST, primary->Flip(nullptr, 0));
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    // The first flip may end at the next boundary of the 60 Hz clock, the others a refresh apart.
    EXPECT_GE(spent.count(), (kFlips - 1) / 60.0);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

TEST_F(Window, KeyboardNeedsTheWindowsFocus) {
    if (SDL_GetKeyboardFocus() == window) GTEST_SKIP() << "the dummy driver gave the window the focus";
    IDirectInputA *dinput = nullptr;
    ASSERT_STATUS(DD_OK, DirectInputCreateA(nullptr, 0x0300, &dinput, nullptr));
    IDirectInputDeviceA *keyboard = nullptr;
    ASSERT_STATUS(DD_OK, dinput->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr));
    ASSERT_STATUS(DD_OK, keyboard->SetDataFormat(&c_dfDIKeyboard));
    ASSERT_STATUS(DD_OK, keyboard->SetCooperativeLevel(handle(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND));
    EXPECT_STATUS(DIERR_OTHERAPPHASPRIO, keyboard->Acquire());
    // In the background the device reads, but no key is down without the focus.
    ASSERT_STATUS(DD_OK, keyboard->SetCooperativeLevel(handle(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND));
    ASSERT_STATUS(DD_OK, keyboard->Acquire());
    uint8_t state[256];
    std::memset(state, 0x55, sizeof state);
    EXPECT_STATUS(DD_OK, keyboard->GetDeviceState(sizeof state, state));
    EXPECT_EQ(std::count(state, state + 256, 0), 256);
    keyboard->Release();
    dinput->Release();
}

} // namespace
