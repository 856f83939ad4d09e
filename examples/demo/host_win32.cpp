// The demo's host on Windows: a top-level window of its own and the message loop. The display is the
// real one, so there is nothing to record.
#include "host.h"

#include <windows.h>

namespace {

// Set by window_procedure and read by host_pump. Nothing resets it, so after one close request
// each later pump returns false.
bool window_closed = false;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CLOSE) window_closed = true;
    // WM_CLOSE is passed on like the rest: the flag only notes it, and the default handling
    // destroys the window.
    return DefWindowProcA(window, message, w, l);
}

} // namespace

bool host_open(Host *host, int, char **) {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "WinbrivDemo";
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&window_class);
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "WinbrivDemo", "Winbriv demo", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                  nullptr, window_class.hInstance, nullptr);
    if (window == nullptr) return false;
    SetForegroundWindow(window);
    host->instance = window_class.hInstance;
    host->window = window;
    // Handles what creating the window queued before the caller draws. The result can be dropped,
    // since a close seen here stays in window_closed for the next pump.
    host_pump(host);
    return true;
}

bool host_pump(Host *) {
    MSG message;
    // PeekMessageA returns at once when the queue is empty, so the caller's loop keeps running
    // between messages.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !window_closed;
}

void host_record(Host *) {}

bool host_snapshot(Host *, const std::string &) {
    return false;
}

bool host_save_animation(Host *, const std::string &) {
    return false;
}

void host_close(Host *host) {
    DestroyWindow(static_cast<HWND>(host->window));
}
