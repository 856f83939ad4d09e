// The presenter of the Windows build: where the exclusive mode cannot be had (or the player asks), the
// screen's two pages are 8-bit system-memory surfaces in the normal cooperative level, and each flip
// and palette change draws the visible page through the palette into the host's window, scaled.
//   relied on (probed under Wine on a 32-bit desktop): DDSCL_NORMAL; 8-bit offscreen surfaces in
//   system memory when the pixel format is asked for (without it they take the desktop's 32 bits);
//   their blits, colour-key blits, fills and locks; a palette object outside any display; GDI's
//   DIB sections, BitBlt and StretchBlt into a window's device context.
#include "presentation.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr LONG kFrameStyles = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_MINIMIZEBOX |
                              WS_MAXIMIZEBOX | WS_BORDER | WS_DLGFRAME | WS_MAXIMIZE | WS_MINIMIZE;
constexpr LONG kFrameExStyles =
    WS_EX_TOPMOST | WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE;

void describe_8bit(DDSURFACEDESC &desc) {
    desc.dwFlags |= DDSD_PIXELFORMAT;
    desc.ddpfPixelFormat.dwSize = sizeof desc.ddpfPixelFormat;
    desc.ddpfPixelFormat.dwFlags = DDPF_RGB | DDPF_PALETTEINDEXED8;
    desc.ddpfPixelFormat.dwRGBBitCount = 8;
}

HRESULT make_page(IDirectDraw *ddraw, int32_t width, int32_t height, IDirectDrawSurface **page) {
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    describe_8bit(desc);
    *page = nullptr;
    const HRESULT status = ddraw->CreateSurface(&desc, page, nullptr);
    if (status != DD_OK) *page = nullptr;
    return status;
}

void canvas_release(Presenter &p) {
    if (p.canvas_dc != nullptr) DeleteDC(static_cast<HDC>(p.canvas_dc));
    if (p.canvas_bitmap != nullptr) DeleteObject(static_cast<HBITMAP>(p.canvas_bitmap));
    p.canvas_dc = nullptr;
    p.canvas_bitmap = nullptr;
    p.canvas_bits = nullptr;
    p.canvas_width = p.canvas_height = 0;
}

// A 32-bit top-down DIB section of the given size, selected into a memory device context.
bool canvas_make(Presenter &p, int32_t width, int32_t height) {
    if (p.canvas_bits != nullptr && p.canvas_width == width && p.canvas_height == height) return true;
    canvas_release(p);
    BITMAPINFO info;
    std::memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC dc = CreateCompatibleDC(nullptr);
    if (bitmap == nullptr || dc == nullptr) {
        if (bitmap != nullptr) DeleteObject(bitmap);
        if (dc != nullptr) DeleteDC(dc);
        return false;
    }
    SelectObject(dc, bitmap);
    p.canvas_dc = dc;
    p.canvas_bitmap = bitmap;
    p.canvas_bits = static_cast<uint32_t *>(bits);
    p.canvas_width = width;
    p.canvas_height = height;
    return true;
}

// The visible page through the palette into the canvas, at the mode's size.
void convert(Presenter &p, const unsigned char *pixels, LONG pitch) {
    for (int32_t y = 0; y < p.height; ++y) {
        const unsigned char *in = pixels + static_cast<ptrdiff_t>(y) * pitch;
        uint32_t *out = p.canvas_bits + static_cast<ptrdiff_t>(y) * p.canvas_width;
        for (int32_t x = 0; x < p.width; ++x) out[x] = p.colours[in[x]];
    }
}

// Black around the picture, drawn when the client area's size has changed since the last time.
void fill_borders(HDC dc, const PresentRect &to, LONG width, LONG height) {
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const RECT bars[4] = {{0, 0, width, to.y},
                          {0, to.y + to.height, width, height},
                          {0, to.y, to.x, to.y + to.height},
                          {to.x + to.width, to.y, width, to.y + to.height}};
    for (const RECT &bar : bars)
        if (bar.right > bar.left && bar.bottom > bar.top) FillRect(dc, &bar, black);
}

// Draws the visible page into the window: nothing while it is minimised or has no client area.
void present(Presenter &p) {
    HWND window = p.window;
    RECT client;
    if (IsIconic(window) || !GetClientRect(window, &client) || client.right < 1 || client.bottom < 1) return;
    const PresentRect to = destination_rect(p.scale, p.width, p.height, client.right, client.bottom);
    // Converted once at the mode's size and stretched by GDI (nearest neighbour): under Wine about as
    // fast as a plain StretchDIBits of the 8-bit picture at 320 x 200, faster at 640 x 480. Copying a
    // picture scaled by whole multiples while converting took two to three times as long, and an
    // 8-bit section with the palette as its colour table was no faster (bench/README.md).
    if (!canvas_make(p, p.width, p.height)) return;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    if (p.front->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr) != DD_OK) return;
    convert(p, static_cast<const unsigned char *>(desc.lpSurface), desc.lPitch);
    p.front->Unlock(nullptr);

    HDC dc = GetDC(window);
    if (dc == nullptr) return;
    if (client.right != p.client_width || client.bottom != p.client_height) {
        fill_borders(dc, to, client.right, client.bottom);
        p.client_width = client.right;
        p.client_height = client.bottom;
    }
    HDC canvas = static_cast<HDC>(p.canvas_dc);
    if (p.canvas_width == to.width && p.canvas_height == to.height) {
        BitBlt(dc, to.x, to.y, to.width, to.height, canvas, 0, 0, SRCCOPY);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR); // nearest neighbour: crisp
        StretchBlt(dc, to.x, to.y, to.width, to.height, canvas, 0, 0, p.canvas_width, p.canvas_height,
                   SRCCOPY);
    }
    ReleaseDC(window, dc);
    // The whole client area is drawn: a paint the host's window is owed (after a restore or a resize)
    // would only erase it.
    ValidateRect(window, nullptr);
}

// Puts the window as its setting or Alt+Enter says, from its look before the mode set, and shows the
// visible page in it.
void show_window(Presenter &p) {
    HWND window = p.window;
    const LONG base = p.saved_style & ~kFrameStyles;
    const LONG ex_style = p.saved_ex_style & ~kFrameExStyles;
    MONITORINFO monitor;
    monitor.cbSize = sizeof monitor;
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &monitor)) return;
    if (IsIconic(window) || IsZoomed(window)) ShowWindow(window, SW_RESTORE);
    RECT place = monitor.rcMonitor;
    LONG style = base | WS_POPUP | WS_VISIBLE;
    HWND order = HWND_TOP;
    if (p.shown_as == PresentedWindow::framed) {
        style = base | WS_OVERLAPPEDWINDOW | WS_VISIBLE;
        order = HWND_NOTOPMOST;
        RECT frame = {0, 0, 0, 0};
        AdjustWindowRectEx(&frame, static_cast<DWORD>(style), FALSE, static_cast<DWORD>(ex_style));
        const RECT work = monitor.rcWork;
        const LONG frame_width = frame.right - frame.left, frame_height = frame.bottom - frame.top;
        const PresentRect client =
            window_client_size(p.scale, p.width, p.height, work.right - work.left - frame_width,
                               work.bottom - work.top - frame_height);
        const LONG width = client.width + frame_width, height = client.height + frame_height;
        place.left = work.left + std::max<LONG>(0, (work.right - work.left - width) / 2);
        place.top = work.top + std::max<LONG>(0, (work.bottom - work.top - height) / 2);
        place.right = place.left + width;
        place.bottom = place.top + height;
    }
    SetWindowLongA(window, GWL_STYLE, style);
    SetWindowLongA(window, GWL_EXSTYLE, ex_style);
    SetWindowPos(window, order, place.left, place.top, place.right - place.left, place.bottom - place.top,
                 SWP_FRAMECHANGED | SWP_SHOWWINDOW);
    p.client_width = p.client_height = -1;
    present(p);
}

void restore_window(Presenter &p) {
    HWND window = p.window;
    SetWindowLongA(window, GWL_STYLE, p.saved_style);
    SetWindowLongA(window, GWL_EXSTYLE, p.saved_ex_style);
    const int32_t *r = p.saved_rect;
    SetWindowPos(window, (p.saved_ex_style & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, r[0], r[1],
                 r[2] - r[0], r[3] - r[1], SWP_FRAMECHANGED | SWP_NOACTIVATE);
}

} // namespace

void presentation_start(Presenter &presenter) {
    presenter = Presenter{};
    char value[16] = {};
    DWORD n = GetEnvironmentVariableA("WINBRIV_DISPLAY", value, sizeof value);
    presenter.setting = display_setting_named(n > 0 && n < sizeof value ? value : nullptr);
    n = GetEnvironmentVariableA("WINBRIV_SCALE", value, sizeof value);
    presenter.scale = scale_setting_named(n > 0 && n < sizeof value ? value : nullptr);
}

void presentation_stop(Presenter &presenter) {
    if (presenter.active) restore_window(presenter);
    canvas_release(presenter);
    presenter.active = false;
    presenter.front = presenter.back = nullptr;
    presenter.window_saved = false;
}

void presentation_remember_window(Presenter &presenter, HWND window) {
    presenter.window = window;
    if (presenter.window_saved || !IsWindow(window)) return;
    RECT place;
    GetWindowRect(window, &place);
    presenter.saved_style = GetWindowLongA(window, GWL_STYLE);
    presenter.saved_ex_style = GetWindowLongA(window, GWL_EXSTYLE);
    presenter.saved_rect[0] = place.left;
    presenter.saved_rect[1] = place.top;
    presenter.saved_rect[2] = place.right;
    presenter.saved_rect[3] = place.bottom;
    presenter.window_saved = true;
}

HRESULT presentation_open(Presenter &presenter, IDirectDraw *ddraw, int32_t width, int32_t height,
                          IDirectDrawSurface **front, IDirectDrawSurface **back) {
    if (!presenter.window_saved) return DDERR_INVALIDPARAMS; // no window of the host's to draw into
    HRESULT status = ddraw->SetCooperativeLevel(presenter.window, DDSCL_NORMAL);
    if (status == DD_OK) status = make_page(ddraw, width, height, front);
    if (status == DD_OK) status = make_page(ddraw, width, height, back);
    if (status != DD_OK) {
        if (*front != nullptr) (*front)->Release();
        *front = nullptr;
        // The exclusive level, given and taken back, may have changed the window's look.
        restore_window(presenter);
        return status;
    }
    presenter.active = true;
    presenter.shown_as = presented_window(presenter.setting);
    presenter.width = width;
    presenter.height = height;
    presenter.front = *front;
    presenter.back = *back;
    std::memset(presenter.colours, 0, sizeof presenter.colours);
    presenter.alt_enter = AltEnterState{};
    show_window(presenter);
    return DD_OK;
}

void presentation_describe_bitmap(const Presenter &presenter, DDSURFACEDESC &desc) {
    if (presenter.active) describe_8bit(desc);
}

HRESULT presentation_flip(Presenter &presenter, FramePacer &pacer, IDirectDraw *ddraw) {
    // The blank as the exclusive flip waits for it, paced where the platform's wait returns at once.
    paced(pacer, kFlip, [ddraw] { return ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr); });
    DDSURFACEDESC front, back;
    std::memset(&front, 0, sizeof front);
    front.dwSize = sizeof front;
    back = front;
    HRESULT status = presenter.front->Lock(nullptr, &front, DDLOCK_WAIT, nullptr);
    if (status != DD_OK) return status;
    status = presenter.back->Lock(nullptr, &back, DDLOCK_WAIT, nullptr);
    if (status == DD_OK) {
        // The pictures change places, as a flipping chain's pages do: the earlier frame is drawn on next.
        auto *a = static_cast<unsigned char *>(front.lpSurface);
        auto *b = static_cast<unsigned char *>(back.lpSurface);
        for (int32_t y = 0; y < presenter.height; ++y)
            std::swap_ranges(a + static_cast<ptrdiff_t>(y) * front.lPitch,
                             a + static_cast<ptrdiff_t>(y) * front.lPitch + presenter.width,
                             b + static_cast<ptrdiff_t>(y) * back.lPitch);
        presenter.back->Unlock(nullptr);
    }
    presenter.front->Unlock(nullptr);
    if (status == DD_OK) present(presenter);
    return status;
}

void presentation_palette_changed(Presenter &presenter, const PALETTEENTRY *entries, int32_t from,
                                  int32_t to) {
    if (presenter.active && palette_update(presenter.colours, entries, from, to)) present(presenter);
}

void presentation_keys(Presenter &presenter, const unsigned char key[256]) {
    if (!presenter.active || !alt_enter_pressed(presenter.alt_enter, key)) return;
    presenter.shown_as =
        presenter.shown_as == PresentedWindow::framed ? PresentedWindow::fullscreen : PresentedWindow::framed;
    show_window(presenter);
}

} // namespace platform
