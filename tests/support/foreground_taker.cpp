// A program of its own for the Windows tests: it shows a window and takes the foreground from the test's
// window, as a user switching to another program does, until the test ends it (or 60 s have passed).
#include <windows.h>

namespace {

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    return DefWindowProcA(window, message, w, l);
}

} // namespace

int main() {
    WNDCLASSA window_class = {};
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "WinbrivForegroundTaker";
    RegisterClassA(&window_class);
    HWND window =
        CreateWindowExA(WS_EX_TOPMOST, "WinbrivForegroundTaker", "Another program", WS_POPUP | WS_VISIBLE, 0,
                        0, 200, 200, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    SetForegroundWindow(window);
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 60000) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
    return 0;
}
