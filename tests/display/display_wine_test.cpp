// The presented screen under Wine, read back from the host's window: each frame and palette change
// shown through the palette and scaled as WINBRIV_SCALE says, the flipping chain's behaviour kept,
// Alt+Enter, the foreground, minimising and resizing, and the window put back at the shutdown.
// WithoutADesktop runs on a plain X display (where 320 x 200 x 8 is refused), InADesktop in a Wine
// virtual desktop (where it is granted).
#include "display.h"
#include "platform/presentation.h"
#include "winbriv_keys.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

HWND host_window() {
    return static_cast<HWND>(test_window());
}

// A session of the library in a display setting: brivola_init reads the settings from the environment.
struct Session {
    int mode_status = -1;
    Session(const char *display, const char *scale = nullptr) {
        SetEnvironmentVariableA("WINBRIV_DISPLAY", display);
        SetEnvironmentVariableA("WINBRIV_SCALE", scale);
        if (brivola_init(test_instance(), test_window()) == 0)
            mode_status = _do_set_gfx_mode(1, kWidth, kHeight);
        pump_messages();
    }
    ~Session() {
        brivola_exit();
        SetEnvironmentVariableA("WINBRIV_DISPLAY", nullptr);
        SetEnvironmentVariableA("WINBRIV_SCALE", nullptr);
        pump_messages();
    }
};

// A picture that shows any misplaced pixel: colour (x * 7 + y * 3) mod 256, and a palette in which
// every colour is different.
std::vector<uint8_t> pattern() {
    std::vector<uint8_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) frame[y * kWidth + x] = static_cast<uint8_t>(x * 7 + y * 3);
    return frame;
}

// Blocks of 10 x 10 pixels: a stretched picture's pixels are checked against the block they come from.
std::vector<uint8_t> blocks() {
    std::vector<uint8_t> frame(kWidth * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            frame[y * kWidth + x] = static_cast<uint8_t>(1 + (x / 10 + y / 10 * 32) % 255);
    return frame;
}

void make_palette(RgbEntry *palette) {
    for (int i = 0; i < 256; ++i)
        palette[i] = RgbEntry{static_cast<unsigned char>(i & 63), static_cast<unsigned char>((i >> 2) ^ 21),
                              static_cast<unsigned char>(63 - (i & 63)), 0};
}

void draw(GfxBitmap *screen, const std::vector<uint8_t> &frame) {
    ASSERT_NE(bitmap_lock(screen), nullptr);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) putpixel(screen, x, y, frame[y * kWidth + x]);
    bitmap_unlock(screen);
}

// The colour a 6-bit palette entry is shown in, as a 0x00RRGGBB word.
uint32_t shown(const RgbEntry &c) {
    return uint32_t(c.r << 2) << 16 | uint32_t(c.g << 2) << 8 | uint32_t(c.b << 2);
}

struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[y * width + x]; }
};

// The window's client area as it is drawn, read from its device context.
Picture window_pixels() {
    pump_messages();
    Picture picture;
    RECT client;
    HWND window = host_window();
    GetClientRect(window, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(memory, bitmap);
    HDC dc = GetDC(window);
    BitBlt(memory, 0, 0, picture.width, picture.height, dc, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    GdiFlush();
    const auto *words = static_cast<const uint32_t *>(bits);
    picture.pixels.assign(words, words + picture.width * picture.height);
    for (uint32_t &p : picture.pixels) p &= 0xFFFFFF;
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return picture;
}

// Compares the window with the frame through the palette, placed as the scale setting says: black
// around the picture; inside it, the source pixel each window pixel comes from, exactly for whole
// multiples, or one of its neighbours for a stretched picture. The number of pixels that differ.
int differences(const Picture &window, const std::vector<uint8_t> &frame, const RgbEntry *palette,
                platform::ScaleSetting scale) {
    const platform::PresentRect to =
        platform::destination_rect(scale, kWidth, kHeight, window.width, window.height);
    const bool exact = to.width % kWidth == 0 && to.height % kHeight == 0;
    int wrong = 0;
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x) {
            const uint32_t got = window.at(x, y);
            if (x < to.x || y < to.y || x >= to.x + to.width || y >= to.y + to.height) {
                wrong += got != 0;
                continue;
            }
            const int sx = (x - to.x) * kWidth / to.width, sy = (y - to.y) * kHeight / to.height;
            bool match = got == shown(palette[frame[sy * kWidth + sx]]);
            for (int dy = -1; !exact && !match && dy <= 1; ++dy)
                for (int dx = -1; !match && dx <= 1; ++dx) {
                    const int nx = sx + dx, ny = sy + dy;
                    if (nx >= 0 && ny >= 0 && nx < kWidth && ny < kHeight)
                        match = got == shown(palette[frame[ny * kWidth + nx]]);
                }
            wrong += !match;
        }
    return wrong;
}

struct Placement {
    const char *display;
    const char *scale;
    platform::ScaleSetting setting;
};

std::ostream &operator<<(std::ostream &out, const Placement &p) {
    return out << p.display << " " << (p.scale != nullptr ? p.scale : "(no scale set)");
}

class Presented : public ::testing::TestWithParam<Placement> {};

TEST_P(Presented, FramesAndPaletteChangesShowThroughThePaletteScaled) {
    const Placement &p = GetParam();
    Session session(p.display, p.scale);
    ASSERT_EQ(session.mode_status, 0);
    GfxBitmap *screen = export_screen();
    Palette palette;
    make_palette(palette);
    ASSERT_EQ(set_pallete(palette), 0);
    const std::vector<uint8_t> frame = p.setting == platform::ScaleSetting::integer ? pattern() : blocks();
    draw(screen, frame);
    EXPECT_EQ(flip(screen), 1);
    Picture window = window_pixels();
    ASSERT_GT(window.width, kWidth);
    EXPECT_EQ(differences(window, frame, palette, p.setting), 0) << "a frame";

    // A palette change shows on the visible frame without a flip: one colour, then a fade's step.
    palette[frame[0]] = RgbEntry{63, 0, 0, 0};
    EXPECT_EQ(set_color(frame[0], &palette[frame[0]]), 0);
    EXPECT_EQ(differences(window_pixels(), frame, palette, p.setting), 0) << "a colour set";
    Palette black = {}, halfway;
    fade_interpolate(palette, black, halfway, 32, 0, 255);
    EXPECT_EQ(set_pallete_range(halfway, 0, 255, 1), 0);
    EXPECT_EQ(differences(window_pixels(), frame, halfway, p.setting), 0) << "half way through a fade";
    EXPECT_EQ(fade_in(palette, 16), 0);
    EXPECT_EQ(differences(window_pixels(), frame, palette, p.setting), 0) << "after a fade";
}

const Placement kPlacements[] = {
    {"window", nullptr, platform::ScaleSetting::integer},
    {"fullscreen", "integer", platform::ScaleSetting::integer},
    {"fullscreen", "fit", platform::ScaleSetting::fit},
    {"fullscreen", "aspect43", platform::ScaleSetting::aspect43},
};
INSTANTIATE_TEST_SUITE_P(WithoutADesktop, Presented, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement> &info) {
                             return std::string(info.param.display) + "_" +
                                    (info.param.scale ? info.param.scale : "default");
                         });

TEST(WithoutADesktop, AutoPresentsFullScreenAndExclusiveIsRefused) {
    {
        Session session(nullptr);
        ASSERT_EQ(session.mode_status, 0);
        // The desktop keeps its mode; the window covers the monitor.
        EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), kWidth);
        RECT place;
        GetWindowRect(host_window(), &place);
        EXPECT_EQ(place.right - place.left, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(place.bottom - place.top, GetSystemMetrics(SM_CYSCREEN));
    }
    Session exclusive("exclusive");
    EXPECT_EQ(exclusive.mode_status, -1);
}

TEST(WithoutADesktop, FlipExchangesThePagesAsAFlippingChainDoes) {
    Session session("window");
    ASSERT_EQ(session.mode_status, 0);
    GfxBitmap *screen = export_screen();
    // The first visible frame is all colour 0.
    EXPECT_EQ(visible_pixels(screen), std::vector<uint8_t>(kWidth * kHeight, 0));
    const std::vector<uint8_t> first = pattern();
    draw(screen, first);
    flip(screen);
    clear_to_color(screen, 9);
    flip(screen);
    EXPECT_EQ(visible_pixels(screen), std::vector<uint8_t>(kWidth * kHeight, 9));
    // The back buffer holds the frame shown before.
    ASSERT_NE(bitmap_lock(screen), nullptr);
    EXPECT_EQ(getpixel(screen, 10, 20) & 0xFF, first[20 * kWidth + 10]);
    EXPECT_EQ(getpixel(screen, 319, 199) & 0xFF, first[199 * kWidth + 319]);
    bitmap_unlock(screen);
}

TEST(WithoutADesktop, MemoryBitmapsAndSubBitmapsOfTheScreenWorkAsInTheExclusiveMode) {
    Session session("fullscreen");
    ASSERT_EQ(session.mode_status, 0);
    GfxBitmap *screen = export_screen();
    GfxBitmap *sprite = create_bitmap(16, 16);
    ASSERT_NE(sprite, nullptr);
    clear(sprite);
    rectfill(sprite, 4, 4, 11, 11, 200);
    clear_to_color(screen, 3);
    draw_sprite(screen, sprite, 100, 50);
    // A sub-bitmap of the screen reads the screen's pixels at its offset.
    GfxBitmap *part = create_sub_bitmap(screen, 100, 50, 16, 16);
    GfxBitmap *copy = create_bitmap(16, 16);
    ASSERT_NE(part, nullptr);
    ASSERT_NE(copy, nullptr);
    blit(part, copy, 0, 0, 0, 0, 16, 16);
    flip(screen);
    const std::vector<uint8_t> shown_frame = visible_pixels(screen);
    EXPECT_EQ(shown_frame[50 * kWidth + 100], 3) << "colour 0 of the sprite is transparent";
    EXPECT_EQ(shown_frame[58 * kWidth + 108], 200);
    ASSERT_NE(bitmap_lock(copy), nullptr);
    EXPECT_EQ(getpixel(copy, 0, 0), 3);
    EXPECT_EQ(getpixel(copy, 8, 8) & 0xFF, 200);
    bitmap_unlock(copy);
    destroy_bitmap(copy);
    destroy_bitmap(part);
    destroy_bitmap(sprite);
}

TEST(WithoutADesktop, ShutdownPutsTheHostWindowBack) {
    HWND window = host_window();
    RECT before;
    GetWindowRect(window, &before);
    const LONG style = GetWindowLongA(window, GWL_STYLE), ex_style = GetWindowLongA(window, GWL_EXSTYLE);
    for (const char *display : {"window", "fullscreen", "auto"}) {
        {
            Session session(display);
            ASSERT_EQ(session.mode_status, 0) << display;
        }
        RECT after;
        GetWindowRect(window, &after);
        EXPECT_EQ(GetWindowLongA(window, GWL_STYLE), style) << display;
        EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE), ex_style) << display;
        EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0)
            << display << ": " << after.left << "," << after.top << " " << after.right << "," << after.bottom;
    }
}

bool framed() {
    return (GetWindowLongA(host_window(), GWL_STYLE) & WS_CAPTION) == WS_CAPTION;
}

// Polls the keyboard for a while, as a game's frames would, until the window's frame is as wanted.
bool poll_until_framed(bool wanted) {
    for (int i = 0; i < 100 && framed() != wanted; ++i) {
        pump_messages();
        poll_keyboard();
        Sleep(20);
    }
    return framed() == wanted;
}

TEST(WithoutADesktop, AltEnterSwitchesBetweenWindowAndFullScreen) {
    Session session("window");
    ASSERT_EQ(session.mode_status, 0);
    ASSERT_EQ(_do_install_keyboard(), 0);
    GfxBitmap *screen = export_screen();
    const std::vector<uint8_t> frame = pattern();
    Palette palette;
    make_palette(palette);
    set_pallete(palette);
    draw(screen, frame);
    flip(screen);
    EXPECT_TRUE(framed());
    for (bool to_framed : {false, true}) {
        ASSERT_TRUE(press_key(KEY_LALT, true) && press_key(KEY_ENTER, true));
        EXPECT_TRUE(poll_until_framed(to_framed)) << "to " << (to_framed ? "a window" : "full screen");
        ASSERT_TRUE(press_key(KEY_ENTER, false) && press_key(KEY_LALT, false));
        // The game goes on: its frame is shown again in the new place.
        EXPECT_EQ(poll_keyboard(), 0);
        Picture window = window_pixels();
        if (!to_framed) {
            EXPECT_EQ(window.width, GetSystemMetrics(SM_CXSCREEN));
        }
        EXPECT_EQ(differences(window, frame, palette, platform::ScaleSetting::integer), 0);
    }
}

TEST(WithoutADesktop, ForegroundLossTakesTheKeyboardNeverTheScreen) {
    Session session("window");
    ASSERT_EQ(session.mode_status, 0);
    ASSERT_EQ(_do_install_keyboard(), 0);
    GfxBitmap *screen = export_screen();
    ASSERT_TRUE(leave_foreground());
    EXPECT_NE(poll_keyboard(), 0);
    clear_to_color(screen, 42);
    EXPECT_EQ(flip(screen), 1);
    EXPECT_EQ(visible_pixels(screen), std::vector<uint8_t>(kWidth * kHeight, 42));
    ASSERT_TRUE(return_to_foreground());
    remove_keyboard();
    EXPECT_EQ(_do_install_keyboard(), 0);
    EXPECT_EQ(poll_keyboard(), 0);
    // The screen kept its picture throughout: nothing to restore.
    EXPECT_EQ(visible_pixels(screen), std::vector<uint8_t>(kWidth * kHeight, 42));
}

TEST(WithoutADesktop, MinimisedRestoredAndResizedWindowsKeepEveryFrame) {
    Session session("window");
    ASSERT_EQ(session.mode_status, 0);
    GfxBitmap *screen = export_screen();
    HWND window = host_window();
    Palette palette;
    make_palette(palette);
    set_pallete(palette);
    const std::vector<uint8_t> frame = pattern();
    ShowWindow(window, SW_MINIMIZE);
    pump_messages();
    draw(screen, frame);
    EXPECT_EQ(flip(screen), 1);
    set_color(5, &palette[5]);
    ShowWindow(window, SW_RESTORE);
    pump_messages();
    flip(screen);
    flip(screen); // the same frame again, on the page drawn before
    // An odd client size: the picture at a whole multiple in the middle, black around it.
    RECT frame_size = {0, 0, 703, 457};
    AdjustWindowRectEx(&frame_size, static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, 0, 0, frame_size.right - frame_size.left,
                 frame_size.bottom - frame_size.top, SWP_NOMOVE | SWP_NOZORDER);
    pump_messages();
    flip(screen);
    flip(screen);
    const Picture shown_now = window_pixels();
    EXPECT_EQ(shown_now.width, 703);
    EXPECT_EQ(shown_now.height, 457);
    EXPECT_EQ(differences(shown_now, frame, palette, platform::ScaleSetting::integer), 0);
}

TEST(InADesktop, AutoTakesTheExclusiveModeAndWindowStillPresents) {
    {
        Session session(nullptr);
        ASSERT_EQ(session.mode_status, 0);
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), kWidth);
    }
    Session window("window");
    ASSERT_EQ(window.mode_status, 0);
    EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), kWidth);
    GfxBitmap *screen = export_screen();
    Palette palette;
    make_palette(palette);
    set_pallete(palette);
    const std::vector<uint8_t> frame = pattern();
    draw(screen, frame);
    flip(screen);
    EXPECT_EQ(differences(window_pixels(), frame, palette, platform::ScaleSetting::integer), 0);
}

} // namespace
