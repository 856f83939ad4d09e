// The stand-in's DirectDraw surface: lock, blits, colour key, loss and restore, and the flipping chain
// of the primary surface with the palette on display.
#include "ddraw_surface.h"
#include "blitter.h"
#include "call_log.h"
#include "ddraw_object.h"
#include "ddraw_palette.h"

#include <algorithm>
#include <cstring>

namespace standin {
namespace {

// Any bit outside this set makes blt answer DDERR_UNSUPPORTED. DDBLT_WAIT is accepted but nothing
// here waits on it: a locked surface is reported as DDERR_SURFACEBUSY at once.
constexpr DWORD kBltFlags = DDBLT_WAIT | DDBLT_KEYSRC | DDBLT_COLORFILL;
constexpr DWORD kDDCKEY_COLORSPACE = 0x1;
// Restored pixel (x, y) is this XOR (3 x + 5 y), in its low 8 bits.
constexpr int kRestoredPattern = 0xA5;

// The fill colour is read only when dwSize matches the full record, so logging a shorter or
// uninitialised record does not reach past what the caller declared.
std::string fx_text(const DDBLTFX *fx) {
    if (fx == nullptr) return "null";
    std::string text = "size=" + std::to_string(fx->dwSize);
    if (fx->dwSize == sizeof *fx) text += ",fill=" + std::to_string(fx->dwFillColor);
    return text;
}

// The pointer is looked up by address before its name is read, so a stale or foreign pointer is
// logged as "other" without being dereferenced.
std::string palette_text(const IDirectDrawPalette *palette) {
    if (palette == nullptr) return "null";
    const Palette *known = Palette::find(palette);
    return known != nullptr ? known->name() : "other";
}

} // namespace

Surface::Surface(DirectDraw &owner, Kind kind, int width, int height, LONG pitch, PixelMemory pixels,
                 size_t bytes)
    : owner_(&owner), kind_(kind), name_("surface " + std::to_string(++display_state().surfaces_numbered)),
      width_(width), height_(height), pitch_(pitch), pixels_(std::move(pixels)), bytes_(bytes) {
    DisplayState &state = display_state();
    // The interface address is the key that find() looks up, so a pointer handed in by the host
    // can be recognised without touching its memory. The entry stays until the destructor, even
    // after orphan().
    state.surfaces[this] = this;
    state.memory_in_use += bytes_;
}

// Also runs for a surface that was orphaned earlier. By then bytes_ is 0 and palette_ is null, so
// neither the memory count nor the palette reference is given back twice.
Surface::~Surface() {
    DisplayState &state = display_state();
    state.surfaces.erase(this);
    state.memory_in_use -= bytes_;
    stop_showing();
    if (palette_ != nullptr) palette_->drop_ref();
}

// Does nothing unless this surface is the one on display. The search runs to the end of the map,
// so with several other primaries the last one in map order is shown; orphaned ones are skipped
// because their pixels are gone.
void Surface::stop_showing() {
    DisplayState &state = display_state();
    if (state.shown != this) return;
    state.shown = nullptr;
    for (const auto &live : state.surfaces)
        if (live.second != this && live.second->kind_ == kPrimary && live.second->owner_ != nullptr)
            state.shown = live.second;
}

// The object itself survives, because the host may still hold references to it. A null owner_
// makes call() refuse every operation and find() overlook the surface; zeroing bytes_ and palette_
// keeps the destructor from releasing them again.
void Surface::orphan() {
    owner_ = nullptr;
    live_.end();
    display_state().memory_in_use -= bytes_;
    bytes_ = 0;
    pixels_.reset();
    stop_showing();
    if (palette_ != nullptr) palette_->drop_ref();
    palette_ = nullptr;
}

Surface *Surface::find(const IDirectDrawSurface *surface) {
    const auto &surfaces = display_state().surfaces;
    auto found = surfaces.find(surface);
    // An orphaned surface is still in the map, hence the second test: it must not serve as a blit
    // source or a named surface any more.
    return found != surfaces.end() && found->second->owner_ != nullptr ? found->second : nullptr;
}

std::string Surface::name_of(const IDirectDrawSurface *surface) {
    if (surface == nullptr) return "null";
    const Surface *known = find(surface);
    return known != nullptr ? known->name() : "other";
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface **attached) {
    // Cleared before the call is dispatched, so the host sees null after every failure, including
    // the refusal by an orphaned surface, where get_attached_surface never runs.
    if (attached != nullptr) *attached = nullptr;
    return call(
        "GetAttachedSurface",
        [&] { return std::string("caps=" + (caps != nullptr ? hex(caps->dwCaps) : "null")); },
        [&] { return get_attached_surface(caps, attached); });
}

HRESULT Surface::Flip(IDirectDrawSurface *target_override, DWORD flags) {
    return call(
        "Flip", [&] { return std::string("target=" + name_of(target_override) + " flags=" + hex(flags)); },
        [&] { return flip(target_override, flags); });
}

HRESULT Surface::Restore() {
    return call(
        "Restore", [&] { return std::string(""); }, [&] { return restore(); });
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE palette) {
    return call(
        "SetPalette", [&] { return std::string("palette=" + palette_text(palette)); },
        [&] { return set_palette(palette); });
}

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key) {
    std::string args = "flags=" + hex(flags);
    args += key == nullptr ? " key=null"
                           : " low=" + std::to_string(key->dwColorSpaceLowValue) +
                                 " high=" + std::to_string(key->dwColorSpaceHighValue);
    // The text is moved out of args, so the lambda yields it once; a second call would not give
    // the same text.
    return call(
        "SetColorKey", [&] { return std::string(std::move(args)); },
        [&] { return set_color_key(flags, key); });
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) {
    return call(
        "Lock",
        [&] {
            const std::string size = desc != nullptr ? std::to_string(desc->dwSize) : "null";
            return std::string("rect=" + rect_text(rect) + " size=" + size + " flags=" + hex(flags) +
                               " event=" + set_or_null(event));
        },
        [&] { return lock(rect, desc, flags, event); });
}

HRESULT Surface::Unlock(LPVOID surface_data) {
    // This serves the log alone: unlock() is not given the pointer and accepts whatever was
    // passed. Null is tested first, so it cannot match the lock fields, which are null before the
    // first Lock.
    const char *data = surface_data == nullptr        ? "null"
                       : surface_data == lock_desc_   ? "desc"
                       : surface_data == lock_pixels_ ? "pixels"
                                                      : "other";
    return call(
        "Unlock", [&] { return std::string(std::string("data=") + data); }, [&] { return unlock(); });
}

HRESULT Surface::Blt(LPRECT dest_rect, IDirectDrawSurface *source, LPRECT source_rect, DWORD flags,
                     LPDDBLTFX fx) {
    return call(
        "Blt",
        [&] {
            return std::string("dest=" + rect_text(dest_rect) + " source=" + name_of(source) + " src=" +
                               rect_text(source_rect) + " flags=" + hex(flags) + " fx=" + fx_text(fx));
        },
        [&] { return blt(dest_rect, source, source_rect, flags, fx); });
}

ULONG Surface::Release() {
    // A back buffer lives as long as its chain: the chain's own reference is not the caller's to drop.
    ULONG result;
    if (!release_reference(name_, &refs_, &result, kind_ == kBackBuffer ? 1 : 0) || refs_ != 0) return result;
    // With a living owner the surface sits in the owner's list and must be removed through it. An
    // orphan has no list to leave, so it deletes itself.
    if (owner_ != nullptr) {
        owner_->destroy_surface(this);
    } else {
        // What is left of a chain goes whole, as the chain would have.
        delete back_buffer_;
        delete this;
    }
    // The count was copied to a local because the object, refs_ included, may already be destroyed
    // here.
    return result;
}

Frame Surface::frame() const {
    Frame frame;
    frame.width = width_;
    frame.height = height_;
    frame.pixels.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    // Rows are copied one at a time because the frame is packed while the surface may have padding
    // after each row. With width 640 and pitch 1024, row 2 is read from byte 2048 and written at
    // byte 1280.
    for (int y = 0; y < height_; ++y)
        std::memcpy(frame.pixels.data() + static_cast<size_t>(y) * width_, at(0, y),
                    static_cast<size_t>(width_));
    if (palette_ != nullptr)
        std::copy(palette_->entries(), palette_->entries() + 256, frame.palette.begin());
    else
        frame.palette.fill(PALETTEENTRY{0, 0, 0, 0});
    frame.vblank = display_state().vblank;
    return frame;
}

// The view borrows the pixel and palette pointers without copying, whereas frame() makes an
// independent copy for the capture. owner_ is used unchecked, so the surface must not be orphaned.
void Surface::show() {
    FrameView view;
    view.pixels = pixels_.get();
    view.pitch = pitch_;
    view.width = width_;
    view.height = height_;
    view.palette = palette_ != nullptr ? palette_->entries() : nullptr;
    owner_->backend().present(view);
    DisplayState &state = display_state();
    if (state.capture) state.frames.push_back(frame());
}

bool Surface::area_of(const RECT *rect, Area *area) const {
    if (rect == nullptr) {
        *area = Area{0, 0, width_, height_};
        return true;
    }
    // The right and bottom edges are exclusive, so right may equal the width. For example, {10,
    // 20, 30, 50} becomes an area at (10, 20) of 20 by 30 pixels. On refusal *area is left
    // unwritten.
    if (rect->left < 0 || rect->top < 0 || rect->right > width_ || rect->bottom > height_ ||
        rect->left >= rect->right || rect->top >= rect->bottom)
        return false;
    *area = Area{rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top};
    return true;
}

HRESULT Surface::get_attached_surface(const DDSCAPS *caps, IDirectDrawSurface **attached) {
    if (caps == nullptr || attached == nullptr) return DDERR_INVALIDPARAMS;
    if (back_buffer_ == nullptr || (caps->dwCaps & DDSCAPS_BACKBUFFER) == 0) return DDERR_NOTFOUND;
    // The host receives a reference of its own, besides the one the chain holds, and has to
    // Release it.
    ++back_buffer_->refs_;
    *attached = back_buffer_;
    return DD_OK;
}

HRESULT Surface::flip(IDirectDrawSurface *target_override, DWORD flags) {
    if (back_buffer_ == nullptr) return DDERR_NOTFLIPPABLE;
    // Null and the chain's own back buffer mean the same flip. Calls refused up to the flags test
    // do not use up a frame number; those refused below as busy or lost do.
    if (target_override != nullptr && target_override != back_buffer_) return DDERR_INVALIDPARAMS;
    if ((flags & ~DDFLIP_WAIT) != 0) return DDERR_INVALIDPARAMS;
    // Frames are numbered by the flips asked for, shown or not: the first flip shows frame 0.
    const uint64_t frame_number = flips_++;
    // A locked surface has handed out a pointer to its pixels, and the swap would move that memory
    // to the other surface. This is tested before loss, so a chain both locked and lost answers
    // DDERR_SURFACEBUSY.
    if (locked_ || back_buffer_->locked_) return DDERR_SURFACEBUSY;
    if (lost_ || back_buffer_->lost_) {
        owner_->backend().refused_flip();
        return DDERR_SURFACELOST;
    }
    // The back buffer's picture becomes the visible one; the back buffer gets what was visible.
    owner_->backend().wait_for_flip();
    // The window may have left the foreground while the flip waited for the vertical blank.
    if (lost_ || back_buffer_->lost_) return DDERR_SURFACELOST;
    // Only ownership of the two buffers changes; no pixels are copied. Size and pitch stay with
    // each surface, so both must have the same layout. A pixel pointer from a Lock before the flip
    // now addresses the other surface's picture, so the host has to lock again.
    std::swap(pixels_, back_buffer_->pixels_);
    show();
    if (frame_wanted(frame_number)) write_wanted_frame(frame_number, frame());
    return DD_OK;
}

HRESULT Surface::restore() {
    // Restoring a surface that has not been lost succeeds and leaves its picture alone. Called on
    // a primary, this covers the back buffer too; each of the two is refilled only if it was
    // itself lost.
    if (!lost_ && (back_buffer_ == nullptr || !back_buffer_->lost_)) return DD_OK;
    // While another program has the display, the chain's memory is its mode's, not ours.
    if (kind_ != kOffscreen && !owner_->in_foreground()) return DDERR_WRONGMODE;
    if (lost_) come_back();
    if (back_buffer_ != nullptr && back_buffer_->lost_) back_buffer_->come_back();
    return DD_OK;
}

// The picture depends only on the position: pixel (2, 1) gives 0xA5 XOR 11 = 0xAE, and (100, 0)
// gives 0xA5 XOR 300, cut to 0x89. Padding beyond the width is not written.
void Surface::come_back() {
    lost_ = false;
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) *at(x, y) = static_cast<uint8_t>(kRestoredPattern ^ (x * 3 + y * 5));
}

HRESULT Surface::set_palette(IDirectDrawPalette *palette) {
    Palette *attached = nullptr;
    if (palette != nullptr) {
        attached = Palette::find(palette);
        if (attached == nullptr) return DDERR_INVALIDOBJECT;
        // The new reference is taken before the old one is dropped. Attaching the same palette
        // again when this surface holds its last reference goes 1, 2, 1; the other order would
        // pass through 0 and end the palette. An unknown palette returns earlier and leaves the
        // old one attached.
        attached->add_ref();
    }
    if (palette_ != nullptr) palette_->drop_ref();
    palette_ = attached;
    // The displayed colours change: the backend shows them (a capture records only flips and entry changes).
    if (display_state().shown == this) {
        FrameView view{pixels_.get(), pitch_, width_, height_,
                       palette_ != nullptr ? palette_->entries() : nullptr};
        owner_->backend().present(view);
    }
    return DD_OK;
}

HRESULT Surface::set_color_key(DWORD flags, const DDCOLORKEY *key) {
    // The source key flag is required and the colour space flag is optional. Both forms store the
    // same low and high values.
    if ((flags & ~kDDCKEY_COLORSPACE) != DDCKEY_SRCBLT) return DDERR_INVALIDPARAMS;
    // No key record removes the key.
    if (key == nullptr) {
        keyed_ = false;
        return DD_OK;
    }
    // An inverted range is a single key colour, its low value.
    keyed_ = true;
    key_low_ = key->dwColorSpaceLowValue;
    // For example, low 10 and high 3 are stored as 10 to 10, so key_low_ never exceeds key_high_
    // and the blitter gets an ordered range.
    key_high_ = std::max(key_low_, key->dwColorSpaceHighValue);
    return DD_OK;
}

// The flags are ignored, so a request to wait has no effect and a second Lock gets
// DDERR_SURFACEBUSY immediately. A rectangle that spans the whole surface is treated like null.
HRESULT Surface::lock(const RECT *rect, DDSURFACEDESC *desc, DWORD /*flags*/, HANDLE event) {
    if (desc == nullptr || desc->dwSize != sizeof *desc || event != nullptr) return DDERR_INVALIDPARAMS;
    Area area;
    if (!area_of(rect, &area)) return DDERR_INVALIDRECT;
    // Only the whole surface is locked here.
    if (area.x != 0 || area.y != 0 || area.width != width_ || area.height != height_)
        return DDERR_UNSUPPORTED;
    if (locked_) return DDERR_SURFACEBUSY;
    if (lost_) return DDERR_SURFACELOST;
    desc->dwFlags = DDSD_PITCH | DDSD_LPSURFACE | DDSD_WIDTH | DDSD_HEIGHT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    // The host has to step from row to row by this value, not by the width.
    desc->lPitch = pitch_;
    desc->lpSurface = pixels_.get();
    // Until Unlock, this blocks flips of the chain and blits that read or write the surface.
    locked_ = true;
    lock_desc_ = desc;
    lock_pixels_ = pixels_.get();
    return DD_OK;
}

// Loss is not tested, so a surface lost while locked can still be unlocked. Locks do not nest: one
// Unlock ends the lock, and another answers DDERR_NOTLOCKED.
HRESULT Surface::unlock() {
    if (!locked_) return DDERR_NOTLOCKED;
    locked_ = false;
    return DD_OK;
}

HRESULT Surface::blt(const RECT *dest_rect, IDirectDrawSurface *source_surface, const RECT *source_rect,
                     DWORD flags, const DDBLTFX *fx) {
    if ((flags & ~kBltFlags) != 0) return DDERR_UNSUPPORTED;
    Area dest;
    if (!area_of(dest_rect, &dest)) return DDERR_INVALIDRECT;
    // A fill is chosen before the source is looked at, so a source pointer or DDBLT_KEYSRC passed
    // along with it has no effect.
    if (flags & DDBLT_COLORFILL) return fill(dest, fx);

    if (source_surface == nullptr) return DDERR_INVALIDPARAMS;
    Surface *source = find(source_surface);
    if (source == nullptr) return DDERR_INVALIDOBJECT;
    Area from;
    if (!source->area_of(source_rect, &from)) return DDERR_INVALIDRECT;
    // There is no scaling: the two areas may lie at different positions but must match in size.
    if (from.width != dest.width || from.height != dest.height) return DDERR_UNSUPPORTED;
    const bool keyed = (flags & DDBLT_KEYSRC) != 0;
    // The key belongs to the source surface; asking for a keyed copy without one set there is an
    // error, not a plain copy.
    if (keyed && !source->keyed_) return DDERR_INVALIDPARAMS;
    if (locked_ || source->locked_) return DDERR_SURFACEBUSY;
    if (lost_ || source->lost_) return DDERR_SURFACELOST;

    PixelArea to_pixels{at(dest.x, dest.y), pitch_};
    PixelArea from_pixels{source->at(from.x, from.y), source->pitch_};
    // Pixels are 8-bit: a key range that starts above 255 leaves every pixel opaque.
    if (keyed && source->key_low_ <= 255)
        copy_area_keyed(to_pixels, from_pixels, dest.width, dest.height,
                        static_cast<uint8_t>(source->key_low_),
                        static_cast<uint8_t>(std::min<DWORD>(source->key_high_, 255)));
    else
        copy_area(to_pixels, from_pixels, dest.width, dest.height);
    return DD_OK;
}

// Only the low byte of the colour is used, so 0x1FF fills with 0xFF. The size test comes first
// because dwFillColor can be relied on only in a full record.
HRESULT Surface::fill(const Area &dest, const DDBLTFX *fx) {
    if (fx == nullptr || fx->dwSize != sizeof *fx) return DDERR_INVALIDPARAMS;
    if (locked_) return DDERR_SURFACEBUSY;
    if (lost_) return DDERR_SURFACELOST;
    fill_area(PixelArea{at(dest.x, dest.y), pitch_}, dest.width, dest.height,
              static_cast<uint8_t>(fx->dwFillColor & 0xFF));
    return DD_OK;
}

} // namespace standin
