// The stand-in's DirectDraw surface: 8-bit pixel memory with lock, blits, colour key, loss and restore,
// and for the primary surface of a flipping chain its back buffer, flips and the displayed palette.
#pragma once

#include "standin/ddraw.h"
#include "standin/display_control.h"

#include "call_log.h"
#include "display_state.h"
#include "pixel_memory.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace standin {

class DirectDraw;
class Palette;

class Surface final : public IDirectDrawSurface {
  public:
    enum Kind { kOffscreen, kPrimary, kBackBuffer };

    // `pixels`: `bytes` bytes, `pitch` * height of them rows of the picture.
    Surface(DirectDraw &owner, Kind kind, int width, int height, LONG pitch, PixelMemory pixels,
            size_t bytes);
    ~Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    HRESULT GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface **attached) override;
    HRESULT Flip(IDirectDrawSurface *target_override, DWORD flags) override;
    HRESULT Restore() override;
    HRESULT SetPalette(LPDIRECTDRAWPALETTE palette) override;
    HRESULT SetColorKey(DWORD flags, LPDDCOLORKEY key) override;
    HRESULT Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) override;
    HRESULT Unlock(LPVOID surface_data) override;
    HRESULT Blt(LPRECT dest_rect, IDirectDrawSurface *source, LPRECT source_rect, DWORD flags,
                LPDDBLTFX fx) override;
    ULONG Release() override;

    // The DirectDraw object is gone, and the surface with it: its memory and palette are let go, and
    // what is left answers DDERR_INVALIDOBJECT to every call until its last Release frees it.
    void orphan();

    // The live surface behind an interface pointer, or null for anything else (not dereferenced).
    static Surface *find(const IDirectDrawSurface *surface);
    // "surface N" for a live surface, "null", or "other".
    static std::string name_of(const IDirectDrawSurface *surface);

    Kind kind() const { return kind_; }
    const std::string &name() const { return name_; }
    Surface *back_buffer() const { return back_buffer_; }
    void attach_back_buffer(Surface *back_buffer) { back_buffer_ = back_buffer; }
    void lose() { lost_ = true; }
    const Palette *palette() const { return palette_; }
    // The picture with the displayed colours (all black without a palette).
    Frame frame() const;
    // Presents the picture to the backend, and appends it to the capture when that is on.
    void show();

  private:
    // A logged call of this surface; one of a surface whose DirectDraw object is gone does nothing.
    template <typename Args, typename Body> HRESULT call(const char *op, Args args, Body body) {
        return logged_call(name_, op, args, [&] { return owner_ == nullptr ? DDERR_INVALIDOBJECT : body(); });
    }
    // Another primary surface, if one is left (of another DirectDraw object), is shown instead of this.
    void stop_showing();
    struct Area {
        int x, y, width, height;
    };
    // The rectangle as an area of this surface (null: the whole surface); false when it leaves the
    // surface, is inverted or is empty (the platform refuses a rectangle without pixels).
    bool area_of(const RECT *rect, Area *area) const;
    uint8_t *at(int x, int y) const { return pixels_.get() + static_cast<ptrdiff_t>(y) * pitch_ + x; }
    HRESULT get_attached_surface(const DDSCAPS *caps, IDirectDrawSurface **attached);
    HRESULT flip(IDirectDrawSurface *target_override, DWORD flags);
    HRESULT restore();
    HRESULT set_palette(IDirectDrawPalette *palette);
    HRESULT set_color_key(DWORD flags, const DDCOLORKEY *key);
    HRESULT lock(const RECT *rect, DDSURFACEDESC *desc, DWORD flags, HANDLE event);
    HRESULT unlock();
    HRESULT blt(const RECT *dest_rect, IDirectDrawSurface *source, const RECT *source_rect, DWORD flags,
                const DDBLTFX *fx);
    HRESULT fill(const Area &dest, const DDBLTFX *fx);
    // Memory given back after a loss holds no picture of the host's: the stand-in's fixed pattern.
    void come_back();

    LiveCount live_;
    DirectDraw *owner_; // null once the DirectDraw object is gone
    Kind kind_;
    std::string name_;
    ULONG refs_ = 1;
    int width_;
    int height_;
    LONG pitch_;
    PixelMemory pixels_;
    size_t bytes_;
    bool lost_ = false;
    bool locked_ = false;
    // What the last Lock handed out, to tell which pointer Unlock is given.
    const void *lock_desc_ = nullptr;
    const void *lock_pixels_ = nullptr;
    bool keyed_ = false; // a source colour key is set: pixels key_low_..key_high_ are transparent
    DWORD key_low_ = 0;
    DWORD key_high_ = 0;
    Palette *palette_ = nullptr;     // attached, holding a reference
    Surface *back_buffer_ = nullptr; // of a primary surface: the other surface of its chain
    uint64_t flips_ = 0;             // of a primary surface: Flip calls made on its chain
};

} // namespace standin
