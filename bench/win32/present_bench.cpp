// Presenting the screen without the exclusive mode, per frame: flip (the pages exchanged, the visible
// one drawn through the palette into the window, whole multiples) and a palette change (the visible
// page drawn again), beside a plain StretchDIBits of the same 8-bit picture with its colour table to
// the same place, each with a new picture every frame. Run under Wine on a 1920 x 1080 X display without a
// virtual desktop:
//   wine winbriv_present_bench.exe [frames]
// and then, paced as a game is, the share of a core the game's thread takes at 60 frames a second.
#include "winbriv.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

void pump() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
}

double now_ms() {
    LARGE_INTEGER t, f;
    QueryPerformanceCounter(&t);
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// The picture every contender shows: a gradient with the frame number in it, so that no frame is the
// same as the last.
void fill_frame(std::vector<uint8_t> &pixels, int width, int height, int frame) {
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) pixels[y * width + x] = static_cast<uint8_t>(x + y + frame);
}

struct Figures {
    double flip_ms, palette_ms, peer_ms;
};

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Each contender runs blocks of frames, its window's messages handled after each frame as a game's
// loop does (Wine sends the window's picture to the X server there), and the three take turns block
// by block, so that a busy moment of the machine falls on all of them alike; the medians of the blocks'
// times a frame.
Figures measure(HWND window, int width, int height, int frames) {
    constexpr int kRounds = 9;
    const int block = std::max(1, frames / kRounds);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    RECT client;
    GetClientRect(window, &client);
    const int multiple = std::min(client.right / width, client.bottom / height);
    const int to_width = width * multiple, to_height = height * multiple;
    const int to_x = (client.right - to_width) / 2, to_y = (client.bottom - to_height) / 2;

    if (brivola_init(GetModuleHandleA(nullptr), window) != 0 || _do_set_gfx_mode(1, width, height) != 0) {
        std::fprintf(stderr, "present_bench: no presented %d x %d screen\n", width, height);
        std::exit(1);
    }
    GfxBitmap *screen = export_screen();
    Palette palettes[2];
    for (int i = 0; i < 256; ++i) {
        palettes[0][i] =
            RgbEntry{static_cast<unsigned char>(i / 4), static_cast<unsigned char>(63 - i / 4), 20, 0};
        palettes[1][i] =
            RgbEntry{20, static_cast<unsigned char>(i / 4), static_cast<unsigned char>(63 - i / 4), 0};
    }
    set_pallete(palettes[0]);

    // The peer: the 8-bit picture and its colour table, stretched by GDI into the same place.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    info.header.biHeight = -height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i)
        info.colours[i] =
            RGBQUAD{static_cast<BYTE>(palettes[0][i].b * 4), static_cast<BYTE>(palettes[0][i].g * 4),
                    static_cast<BYTE>(palettes[0][i].r * 4), 0};

    std::vector<double> flips, palette_changes, peers;
    int frame = 0;
    for (int round = 0; round < kRounds; ++round) {
        double start = now_ms();
        for (int i = 0; i < block; ++i, ++frame) {
            fill_frame(pixels, width, height, frame);
            bitmap_lock(screen);
            for (int y = 0; y < height; ++y)
                std::memcpy(screen->pixel_base + y * screen->pitch, &pixels[y * width], width);
            bitmap_unlock(screen);
            flip(screen);
            pump();
        }
        flips.push_back((now_ms() - start) / block);

        start = now_ms();
        for (int i = 0; i < block; ++i) {
            set_pallete(palettes[(i + 1) % 2]);
            pump();
        }
        palette_changes.push_back((now_ms() - start) / block);

        start = now_ms();
        for (int i = 0; i < block; ++i, ++frame) {
            fill_frame(pixels, width, height, frame);
            HDC dc = GetDC(window);
            SetStretchBltMode(dc, COLORONCOLOR);
            StretchDIBits(dc, to_x, to_y, to_width, to_height, 0, 0, width, height, pixels.data(),
                          reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, SRCCOPY);
            ReleaseDC(window, dc);
            pump();
        }
        peers.push_back((now_ms() - start) / block);
    }
    brivola_exit();
    pump();
    return Figures{median(flips), median(palette_changes), median(peers)};
}

double thread_cpu_ms() {
    FILETIME created, ended, kernel, user;
    GetThreadTimes(GetCurrentThread(), &created, &ended, &kernel, &user);
    auto ms = [](const FILETIME &t) {
        return static_cast<double>((uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
}

// A paced game at the display's rate: the share of one core that the game's thread takes, flipping a
// new 320 x 200 frame each refresh.
double paced_core_share(HWND window, int frames) {
    SetEnvironmentVariableA("WINBRIV_PACING", nullptr);
    std::vector<uint8_t> pixels(320 * 200);
    if (brivola_init(GetModuleHandleA(nullptr), window) != 0 || _do_set_gfx_mode(1, 320, 200) != 0) return -1;
    GfxBitmap *screen = export_screen();
    const double wall = now_ms(), cpu = thread_cpu_ms();
    for (int frame = 0; frame < frames; ++frame) {
        fill_frame(pixels, 320, 200, frame);
        bitmap_lock(screen);
        for (int y = 0; y < 200; ++y)
            std::memcpy(screen->pixel_base + y * screen->pitch, &pixels[y * 320], 320);
        bitmap_unlock(screen);
        flip(screen);
        pump();
    }
    const double share = (thread_cpu_ms() - cpu) / (now_ms() - wall);
    brivola_exit();
    return share;
}

} // namespace

int main(int argc, char **argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    // Full screen, presented, and not held to the refresh rate: the work of a frame alone is measured.
    SetEnvironmentVariableA("WINBRIV_DISPLAY", "fullscreen");
    SetEnvironmentVariableA("WINBRIV_PACING", "off");
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "WinbrivPresentBench";
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(0, "WinbrivPresentBench", "present bench", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                  nullptr, window_class.hInstance, nullptr);
    SetForegroundWindow(window);
    pump();
    RECT client;
    GetClientRect(window, &client);
    std::printf("client area %ld x %ld, %d frames each\n", client.right, client.bottom, frames);
    // The ratios are the peer's time over ours: above 1x ours is faster.
    std::printf("%-10s %12s %14s %18s %12s %14s\n", "mode", "flip ms", "palette ms", "StretchDIBits ms",
                "flip", "palette");
    const int modes[2][2] = {{320, 200}, {640, 480}};
    for (const auto &mode : modes) {
        const Figures f = measure(window, mode[0], mode[1], frames);
        char name[16];
        std::snprintf(name, sizeof name, "%dx%d", mode[0], mode[1]);
        std::printf("%-10s %12.3f %14.3f %18.3f %11.2fx %13.2fx\n", name, f.flip_ms, f.palette_ms, f.peer_ms,
                    f.peer_ms / f.flip_ms, f.peer_ms / f.palette_ms);
    }
    const int paced_frames = std::min(frames, 240);
    const double wall = now_ms();
    const double share = paced_core_share(window, paced_frames);
    std::printf(
        "paced 320x200 at the display's rate: %d frames in %.0f ms, the game's thread %.1f %% of a core\n",
        paced_frames, now_ms() - wall, share * 100);
    DestroyWindow(window);
    return 0;
}
