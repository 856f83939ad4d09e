// The demo's host on Windows: a top-level window of its own and the message loop. The display is the
// real one, so there is nothing to record; a snapshot is the window's client area as drawn, a BMP
// file beside the name asked for (faded-in.bmp for faded-in.png).
#include "host.h"

#include <windows.h>

#include <cstdio>

namespace {

// Set by window_procedure, which is given no Host, and read by host_pump. It is not reset, so once
// the window is closed each later pump returns false.
bool window_closed = false;

LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    // Noted before the default handling, which answers WM_CLOSE by destroying the window. No quit
    // message is posted; this flag alone ends the demo's loop.
    if (message == WM_CLOSE) window_closed = true;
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
    // A borderless window over the whole primary screen, kept above the others.
    HWND window = CreateWindowExA(WS_EX_TOPMOST, "WinbrivDemo", "Winbriv demo", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                  nullptr, window_class.hInstance, nullptr);
    if (window == nullptr) return false;
    SetForegroundWindow(window);
    host->instance = window_class.hInstance;
    host->window = window;
    // Handles the messages that creating and activating the window queued, before the library is
    // given it.
    host_pump(host);
    return true;
}

bool host_pump(Host *) {
    MSG message;
    // PeekMessageA does not wait, so an empty queue returns at once and the animation goes on.
    // Dispatching runs window_procedure, so a close is seen by the return below in the same call.
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return !window_closed;
}

void host_record(Host *) {}

bool host_snapshot(Host *host, const std::string &path) {
    HWND window = static_cast<HWND>(host->window);
    RECT client;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height. An empty
    // one has no picture to save.
    if (!GetClientRect(window, &client) || client.right < 1 || client.bottom < 1) return false;
    const LONG width = client.right, height = client.bottom;
    // Bottom-up rows of 24-bit pixels, each padded to 4 bytes: what a BMP file holds.
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A positive height makes the rows bottom-up.
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rounds up to a multiple of 4: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
    const DWORD row = static_cast<DWORD>((width * 3 + 3) & ~3);
    info.bmiHeader.biSizeImage = row * static_cast<DWORD>(height);
    void *bits = nullptr;
    // The bitmap owns the memory behind bits, so it is deleted only after the file is written.
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HDC dc = GetDC(window);
    // A failure does not return early; it falls through to the clean-up, which releases just what
    // was obtained.
    bool done = picture != nullptr && memory != nullptr && dc != nullptr;
    if (done) {
        HGDIOBJ old = SelectObject(memory, picture);
        done = BitBlt(memory, 0, 0, width, height, dc, 0, 0, SRCCOPY) != 0;
        // GDI may batch its drawing, so the copy has to be finished before bits is read directly.
        GdiFlush();
        // The picture must be out of the memory DC before it can be deleted.
        SelectObject(memory, old);
    }
    if (dc != nullptr) ReleaseDC(window, dc);
    if (memory != nullptr) DeleteDC(memory);
    // Without a dot, rfind gives npos, substr keeps the whole path and .bmp is simply appended.
    const std::string name = path.substr(0, path.rfind('.')) + ".bmp";
    FILE *file = done ? std::fopen(name.c_str(), "wb") : nullptr;
    if (file != nullptr) {
        BITMAPFILEHEADER header = {};
        header.bfType = 0x4D42; // "BM"
        // The pixels follow both headers, 14 + 40 = 54 bytes in. A 320 x 200 picture has 960-byte
        // rows, so the file is 192054 bytes.
        header.bfOffBits = sizeof header + sizeof info.bmiHeader;
        header.bfSize = header.bfOffBits + info.bmiHeader.biSizeImage;
        done = std::fwrite(&header, sizeof header, 1, file) == 1 &&
               std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
               std::fwrite(bits, info.bmiHeader.biSizeImage, 1, file) == 1;
        // fclose comes first so that it runs even after a failed write; its result counts because
        // buffered data may be written only then.
        done = std::fclose(file) == 0 && done;
    }
    if (picture != nullptr) DeleteObject(picture);
    // If only the open failed, done is still true, hence the test of file as well.
    return file != nullptr && done;
}

bool host_save_animation(Host *, const std::string &) {
    return false;
}

void host_close(Host *host) {
    // Windows lets only the thread that created a window destroy it, so this runs on host_open's
    // thread.
    DestroyWindow(static_cast<HWND>(host->window));
}
