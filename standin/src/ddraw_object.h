// The stand-in's DirectDraw object: cooperative level and display mode, the factory of surfaces and
// palettes, and their owner (its final Release takes those still alive along).
#pragma once

#include "backend.h"
#include "ddraw_surface.h"
#include "display_state.h"

#include "standin/ddraw.h"

#include <memory>
#include <vector>

namespace standin {

class Palette;

class DirectDraw final : public IDirectDraw {
  public:
    DirectDraw();
    ~DirectDraw();
    DirectDraw(const DirectDraw &) = delete;
    DirectDraw &operator=(const DirectDraw &) = delete;

    HRESULT SetCooperativeLevel(HWND window, DWORD flags) override;
    HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) override;
    HRESULT CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE *surface, IUnknown *outer) override;
    HRESULT CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE *palette,
                          IUnknown *outer) override;
    HRESULT WaitForVerticalBlank(DWORD flags, HANDLE event) override;
    ULONG Release() override;

    Backend &backend() { return *backend_; }
    // The window left the foreground: an exclusive display loses its flipping chain, whose memory the
    // platform gives to the program that took the display.
    void lose_foreground();
    // Whether the host's window is in the foreground now; a chain lost while it was not comes back
    // only then.
    bool in_foreground();
    // Called when the last reference to one of its objects goes: a primary takes its back buffer along.
    void destroy_surface(Surface *surface);
    void destroy_palette(Palette *palette);

  private:
    HRESULT set_cooperative_level(HWND window, DWORD flags);
    HRESULT set_display_mode(DWORD width, DWORD height, DWORD bits_per_pixel);
    HRESULT create_surface(const DDSURFACEDESC *desc, LPDIRECTDRAWSURFACE *surface, IUnknown *outer);
    HRESULT create_primary(const DDSURFACEDESC &desc, LPDIRECTDRAWSURFACE *surface);
    HRESULT create_offscreen(const DDSURFACEDESC &desc, LPDIRECTDRAWSURFACE *surface);
    Surface *add_surface(Surface::Kind kind, DWORD width, DWORD height, LONG pitch, PixelMemory pixels,
                         size_t bytes);
    HRESULT create_palette(DWORD flags, const PALETTEENTRY *entries, LPDIRECTDRAWPALETTE *palette,
                           IUnknown *outer);
    HRESULT wait_for_vertical_blank(DWORD flags, HANDLE event);
    void end_mode();
    // Takes the backend of this window; false when the window has no display.
    bool use_window(HWND window);

    LiveCount live_;
    ULONG refs_ = 1;
    std::unique_ptr<Backend> backend_;
    HWND window_ = nullptr;
    bool level_set_ = false; // surfaces are made only once a cooperative level is set
    bool exclusive_ = false;
    DWORD mode_width_ = 0; // 0: no display mode set
    DWORD mode_height_ = 0;
    Surface *primary_ = nullptr;
    std::vector<std::unique_ptr<Surface>> surfaces_;
    std::vector<std::unique_ptr<Palette>> palettes_;
};

} // namespace standin
