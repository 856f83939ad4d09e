// The display for tests in the Windows build: a top-level window of our own, and the visible surface
// read back through a lock.
#include "display.h"

#define DIRECTINPUT_VERSION 0x0300
#include <ddraw.h>
#include <windows.h>

#include <cstring>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

} // namespace

void *test_instance() {
    return GetModuleHandleA(nullptr);
}

void *test_window() {
    static HWND window = [] {
        WNDCLASSA window_class = {};
        window_class.lpfnWndProc = window_procedure;
        window_class.hInstance = GetModuleHandleA(nullptr);
        window_class.lpszClassName = "WinbrivTest";
        RegisterClassA(&window_class);
        HWND w = CreateWindowExA(WS_EX_TOPMOST, "WinbrivTest", "Winbriv test", WS_POPUP | WS_VISIBLE, 0, 0,
                                 640, 480, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        SetForegroundWindow(w);
        return w;
    }();
    pump_messages();
    return window;
}

void pump_messages() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

bool press_key(int key_number, bool down) {
    const char *name = key_number == 0x01   ? "Escape"
                       : key_number == 0x1E ? "a"
                       : key_number == 0x39 ? "space"
                       : key_number == 0xCB ? "Left"
                       : key_number == 0x38 ? "Alt_L"
                       : key_number == 0x1C ? "Return"
                                            : nullptr;
    if (name == nullptr) return false;
    // Wine starts a Unix program named by its path on drive Z: as it would a Windows one.
    char command[128];
    wsprintfA(command, "Z:\\usr\\bin\\xdotool %s %s", down ? "keydown" : "keyup", name);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, 5000);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return true;
}

namespace {

// The program that has the foreground while the test's window is away.
PROCESS_INFORMATION foreground_taker = {};

// Waits, letting the window handle its messages, until the foreground is (or is not) the test's
// window; false after 10 s. The activation messages that make DirectDraw lose or keep its surfaces
// can reach the window a little after the foreground has changed (later on a loaded machine), so
// the window goes on handling its messages for a while once it has.
bool wait_for_foreground(bool ours) {
    const HWND window = static_cast<HWND>(test_window());
    for (int i = 0; i < 500; ++i) {
        pump_messages();
        if ((GetForegroundWindow() == window) == ours) {
            for (int settle = 0; settle < 25; ++settle) {
                Sleep(20);
                pump_messages();
            }
            return true;
        }
        Sleep(20);
    }
    return false;
}

} // namespace

bool leave_foreground() {
    // foreground_taker.exe lies beside the test program.
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
    char *slash = std::strrchr(path, '\\');
    if (length == 0 || length >= sizeof path || slash == nullptr) return false;
    std::strcpy(slash + 1, "foreground_taker.exe");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessA(path, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &foreground_taker))
        return false;
    return wait_for_foreground(false);
}

bool return_to_foreground() {
    if (foreground_taker.hProcess != nullptr) {
        TerminateProcess(foreground_taker.hProcess, 0);
        WaitForSingleObject(foreground_taker.hProcess, 5000);
        CloseHandle(foreground_taker.hProcess);
        CloseHandle(foreground_taker.hThread);
        foreground_taker = PROCESS_INFORMATION{};
    }
    SetForegroundWindow(static_cast<HWND>(test_window()));
    return wait_for_foreground(true);
}

std::vector<uint8_t> visible_pixels(GfxBitmap *screen) {
    std::vector<uint8_t> pixels;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    IDirectDrawSurface *front = screen->front_surface;
    if (front->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return pixels;
    const auto *base = static_cast<const uint8_t *>(desc.lpSurface);
    for (int y = 0; y < screen->height; ++y)
        pixels.insert(pixels.end(), base + y * desc.lPitch, base + y * desc.lPitch + screen->width);
    front->Unlock(desc.lpSurface);
    return pixels;
}
