// The stand-in's DirectDraw object and DirectDrawCreate: cooperative level, display mode, surfaces and
// palettes made and owned, the vertical blank.
#include "ddraw_object.h"
#include "call_log.h"
#include "ddraw_palette.h"
#include "ddraw_surface.h"
#include "display_state.h"

#include <algorithm>
#include <cstdint>

namespace standin {
namespace {

// Recognised only so that it can be refused as unsupported instead of as an invalid flag; see
// wait_for_vertical_blank.
constexpr DWORD kDDWAITVB_BLOCKBEGINEVENT = 0x2;
constexpr DWORD kDDWAITVB_BLOCKEND = 0x4;
// The pitch is a LONG and surface sizes are passed on as int, so a width, height or row above this
// would not survive the casts.
constexpr LONG kLargestDimension = INT32_MAX;
// No surface of the real platform's 32-bit processes reaches 2 GiB; larger ones are refused before any
// allocation is tried (sanitizer allocators stop the program on such requests instead of failing them).
constexpr uint64_t kLargestSurfaceBytes = INT32_MAX;

// Rows of pixel memory start at multiples of this many bytes, as the platform lays out 8-bit surfaces.
constexpr uint64_t kRowAlignment = 8;

// The rows and bytes of a surface's pixel memory; false when they cannot be addressed. A row is the
// width rounded up to the alignment, plus the padding that tests may ask for.
bool memory_layout(DWORD width, DWORD height, LONG *pitch, size_t *bytes) {
    // A negative padding counts as none.
    const uint64_t padding = static_cast<uint64_t>(std::max(display_state().pitch_padding, 0));
    // Worked out in 64 bits, so a width near the top of DWORD cannot wrap to a small row. A width
    // of 13 gives (13 + 7) / 8 * 8 = 16; with a padding of 4 the row is 20 bytes.
    const uint64_t aligned = (uint64_t{width} + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
    const uint64_t row = aligned + padding;
    if (width > kLargestDimension || height > kLargestDimension || row > kLargestDimension) return false;
    // The same test as row * height > kLargestSurfaceBytes, put as a division. For 50000 x 50000
    // the limit is 2147483647 / 50000 = 42949 bytes a row, so a row of 50000 is refused.
    if (height != 0 && row > kLargestSurfaceBytes / height) return false;
    *pitch = static_cast<LONG>(row);
    *bytes = static_cast<size_t>(row) * height;
    return true;
}

// A cap of 0 means no limit. Comparing bytes with the cap first keeps the subtraction from
// wrapping below zero: with a cap of 1000 and 600 in use, 400 more bytes fit and 401 do not.
bool within_cap(size_t bytes) {
    const DisplayState &state = display_state();
    if (state.memory_cap == 0) return true;
    return bytes <= state.memory_cap && state.memory_in_use <= state.memory_cap - bytes;
}

// Runs before create_surface has checked anything, so it must cope with a null record and one of
// the wrong size.
std::string surface_desc_text(const DDSURFACEDESC *desc) {
    if (desc == nullptr) return "size=null";
    std::string text = "size=" + std::to_string(desc->dwSize);
    // Fields past dwSize are read only from a record of the right size.
    if (desc->dwSize != sizeof *desc) return text;
    // The caps are printed even when DDSD_CAPS is not among the flags; the count and sizes below
    // appear only when their flag says they are set.
    text += " flags=" + hex(desc->dwFlags) + " caps=" + hex(desc->ddsCaps.dwCaps);
    if (desc->dwFlags & DDSD_BACKBUFFERCOUNT)
        text += " backbuffers=" + std::to_string(desc->dwBackBufferCount);
    if (desc->dwFlags & DDSD_WIDTH) text += " width=" + std::to_string(desc->dwWidth);
    if (desc->dwFlags & DDSD_HEIGHT) text += " height=" + std::to_string(desc->dwHeight);
    return text;
}

} // namespace

// Starting with the headless backend means that waiting and focus queries have a backend to ask
// before any cooperative level is set. The list keeps a plain pointer, which the destructor has to
// take out again.
DirectDraw::DirectDraw() : backend_(make_headless_backend()) {
    display_state().ddraws.push_back(this);
}

DirectDraw::~DirectDraw() {
    auto &ddraws = display_state().ddraws;
    ddraws.erase(std::remove(ddraws.begin(), ddraws.end(), this), ddraws.end());
    // What the host still holds goes with the display object, leaving objects that answer
    // DDERR_INVALIDOBJECT until their last Release frees them. Surfaces first: they hold references to
    // the palettes attached to them.
    primary_ = nullptr;
    // release() empties each owning pointer before orphan() is called, so the clear() that follows
    // drops only null entries and frees no object the host may still hold.
    for (std::unique_ptr<Surface> &surface : surfaces_) surface.release()->orphan();
    surfaces_.clear();
    for (std::unique_ptr<Palette> &palette : palettes_) palette.release()->orphan();
    palettes_.clear();
    // Comes while backend_ still exists: members are destroyed only after this body ends.
    end_mode();
}

// The public methods only log and forward. When an answer is injected, logged_call skips the
// private method, so the object's state stays as it was.
HRESULT DirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
    return logged_call(
        "ddraw", "SetCooperativeLevel",
        [&] { return std::string("window=" + window_text(window) + " flags=" + hex(flags)); },
        [&] { return set_cooperative_level(window, flags); });
}

HRESULT DirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bits_per_pixel) {
    return logged_call(
        "ddraw", "SetDisplayMode",
        [&] {
            return std::string("width=" + std::to_string(width) + " height=" + std::to_string(height) +
                               " bpp=" + std::to_string(bits_per_pixel));
        },
        [&] { return set_display_mode(width, height, bits_per_pixel); });
}

HRESULT DirectDraw::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE *surface, IUnknown *outer) {
    // Cleared outside the logged call, so the caller finds null after an injected answer as well
    // as after a refusal.
    if (surface != nullptr) *surface = nullptr;
    return logged_call(
        "ddraw", "CreateSurface",
        [&] { return std::string(surface_desc_text(desc) + " outer=" + set_or_null(outer)); },
        [&] { return create_surface(desc, surface, outer); });
}

HRESULT DirectDraw::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE *palette,
                                  IUnknown *outer) {
    // As in CreateSurface, cleared first so that an injected answer leaves null too.
    if (palette != nullptr) *palette = nullptr;
    return logged_call(
        "ddraw", "CreatePalette",
        [&] { return std::string("flags=" + hex(flags) + " outer=" + set_or_null(outer)); },
        [&] { return create_palette(flags, entries, palette, outer); });
}

HRESULT DirectDraw::WaitForVerticalBlank(DWORD flags, HANDLE event) {
    return logged_call(
        "ddraw", "WaitForVerticalBlank",
        [&] { return std::string("flags=" + hex(flags) + " event=" + set_or_null(event)); },
        [&] { return wait_for_vertical_blank(flags, event); });
}

ULONG DirectDraw::Release() {
    ULONG result;
    // An injected answer makes release_reference return false, so it never destroys the object.
    // The result is a local variable and can still be returned after the delete.
    if (release_reference("ddraw", &refs_, &result) && refs_ == 0) delete this;
    return result;
}

// Frees the surface together with its back buffer, so neither pointer may be used afterwards.
void DirectDraw::destroy_surface(Surface *surface) {
    // Read now, because remove_if may free the surface while it is still scanning; from here on
    // the test compares addresses only.
    Surface *back_buffer = surface->back_buffer();
    if (surface == primary_) primary_ = nullptr;
    auto gone = [&](const std::unique_ptr<Surface> &s) {
        return s.get() == surface || s.get() == back_buffer;
    };
    surfaces_.erase(std::remove_if(surfaces_.begin(), surfaces_.end(), gone), surfaces_.end());
}

void DirectDraw::destroy_palette(Palette *palette) {
    auto gone = [&](const std::unique_ptr<Palette> &p) { return p.get() == palette; };
    palettes_.erase(std::remove_if(palettes_.begin(), palettes_.end(), gone), palettes_.end());
}

HRESULT DirectDraw::set_cooperative_level(HWND window, DWORD flags) {
    // Full-screen without exclusive is refused, as are flags naming neither normal nor exclusive,
    // and flags naming both.
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    const bool fullscreen = (flags & DDSCL_FULLSCREEN) != 0;
    const bool normal = (flags & DDSCL_NORMAL) != 0;
    // Exclusive and full-screen go together; exactly one of normal and exclusive.
    if (exclusive != fullscreen || normal == exclusive) return DDERR_INVALIDPARAMS;
    // The exclusive level belongs to a top-level window: the headless display has its token for that.
    if (exclusive && window == nullptr) {
        tell_of_null_window();
        return DDERR_INVALIDPARAMS;
    }
    // The window already in use keeps its backend, and with it any mode set at the exclusive
    // level. Another window gets a new backend, which ends the mode.
    if (window != window_ && !use_window(window)) return DDERR_INVALIDPARAMS;
    // Leaving the exclusive level gives the display its own mode back.
    if (!exclusive) end_mode();
    // Stored only after every check has passed, so a refused call leaves the earlier level in
    // force.
    exclusive_ = exclusive;
    level_set_ = true;
    return DD_OK;
}

HRESULT DirectDraw::set_display_mode(DWORD width, DWORD height, DWORD bits_per_pixel) {
    // Level, depth and size are checked in this order, which decides the answer when several are
    // wrong. An empty list of modes refuses every size.
    if (!exclusive_) return DDERR_NOEXCLUSIVEMODE;
    if (bits_per_pixel != 8) return DDERR_UNSUPPORTED;
    const auto &modes = display_state().modes;
    auto same = [&](const DisplayMode &m) { return m.width == width && m.height == height; };
    if (std::none_of(modes.begin(), modes.end(), same)) return DDERR_INVALIDMODE;
    mode_width_ = width;
    mode_height_ = height;
    backend_->set_mode(static_cast<int>(width), static_cast<int>(height));
    return DD_OK;
}

HRESULT DirectDraw::create_surface(const DDSURFACEDESC *desc, LPDIRECTDRAWSURFACE *surface, IUnknown *outer) {
    if (desc == nullptr || surface == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    // The size is checked before any other field is read, since a record of another size may not
    // hold them.
    if (desc->dwSize != sizeof *desc) return DDERR_INVALIDPARAMS;
    if (!level_set_) return DDERR_NOCOOPERATIVELEVELSET;
    // Caps count only when DDSD_CAPS is set; without it the request is taken as off-screen.
    const bool primary = (desc->dwFlags & DDSD_CAPS) && (desc->ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE);
    return primary ? create_primary(*desc, surface) : create_offscreen(*desc, surface);
}

HRESULT DirectDraw::create_primary(const DDSURFACEDESC &desc, LPDIRECTDRAWSURFACE *surface) {
    // A width of 0 stands for no mode set, and the primary surface takes its size from the mode.
    if (mode_width_ == 0) return DDERR_NOEXCLUSIVEMODE;
    if (primary_ != nullptr) return DDERR_PRIMARYSURFACEALREADYEXISTS;
    const DWORD caps = desc.ddsCaps.dwCaps;
    const DWORD back_buffers = (desc.dwFlags & DDSD_BACKBUFFERCOUNT) ? desc.dwBackBufferCount : 0;
    // The primary surface has the mode's size and place; a flipping one is a complex surface with
    // exactly one back buffer here.
    if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
    if (caps & (DDSCAPS_OFFSCREENPLAIN | DDSCAPS_BACKBUFFER | DDSCAPS_SYSTEMMEMORY))
        return DDERR_INVALIDPARAMS;
    const bool flipping = (caps & DDSCAPS_FLIP) != 0;
    // With DDSCAPS_FLIP and DDSCAPS_COMPLEX, one back buffer passes, none is invalid, and two get
    // as far as the unsupported answer below.
    if (flipping && ((caps & DDSCAPS_COMPLEX) == 0 || back_buffers == 0)) return DDERR_INVALIDPARAMS;
    if (!flipping && back_buffers != 0) return DDERR_INVALIDPARAMS;
    if (back_buffers > 1) return DDERR_UNSUPPORTED;

    LONG pitch = 0;
    size_t bytes = 0;
    // The cap is asked for both buffers at once: a flipping 640 x 480 surface needs 2 * 307200 =
    // 614400 bytes.
    const size_t count = flipping ? 2 : 1;
    if (!memory_layout(mode_width_, mode_height_, &pitch, &bytes) || bytes > SIZE_MAX / count ||
        !within_cap(bytes * count))
        return DDERR_OUTOFMEMORY;
    // Both blocks are obtained before any surface is added, so a failed second allocation leaves
    // surfaces_ and primary_ unchanged.
    PixelMemory front = allocate_pixel_memory(bytes);
    PixelMemory back = flipping ? allocate_pixel_memory(bytes) : nullptr;
    if (front == nullptr || (flipping && back == nullptr)) return DDERR_OUTOFMEMORY;

    // The pointer stays good when the back buffer is added: surfaces_ may move its owning
    // pointers, but not the surfaces themselves.
    Surface *made = add_surface(Surface::kPrimary, mode_width_, mode_height_, pitch, std::move(front), bytes);
    if (flipping)
        made->attach_back_buffer(
            add_surface(Surface::kBackBuffer, mode_width_, mode_height_, pitch, std::move(back), bytes));
    primary_ = made;
    display_state().shown = made;
    // Replaces the list of wanted frames from the environment each time a flipping primary surface
    // is made.
    if (flipping) read_capture_requests();
    *surface = made;
    return DD_OK;
}

HRESULT DirectDraw::create_offscreen(const DDSURFACEDESC &desc, LPDIRECTDRAWSURFACE *surface) {
    constexpr DWORD kOffscreenCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY;
    // A request without caps is treated as a plain off-screen surface.
    const DWORD caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : DDSCAPS_OFFSCREENPLAIN;
    if ((caps & ~kOffscreenCaps) != 0) return DDERR_INVALIDPARAMS;
    if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY)) return DDERR_INVALIDPARAMS;
    if ((desc.dwFlags & DDSD_WIDTH) == 0 || (desc.dwFlags & DDSD_HEIGHT) == 0) return DDERR_INVALIDPARAMS;
    // Tested here because memory_layout accepts zero sizes.
    if (desc.dwWidth < 1 || desc.dwHeight < 1) return DDERR_INVALIDPARAMS;

    LONG pitch = 0;
    size_t bytes = 0;
    if (!memory_layout(desc.dwWidth, desc.dwHeight, &pitch, &bytes) || !within_cap(bytes))
        return DDERR_OUTOFMEMORY;
    PixelMemory pixels = allocate_pixel_memory(bytes);
    if (pixels == nullptr) return DDERR_OUTOFMEMORY;
    *surface = add_surface(Surface::kOffscreen, desc.dwWidth, desc.dwHeight, pitch, std::move(pixels), bytes);
    return DD_OK;
}

// surfaces_ owns the new surface and the returned pointer is borrowed. Callers have passed the
// sizes through memory_layout, so they fit in an int.
Surface *DirectDraw::add_surface(Surface::Kind kind, DWORD width, DWORD height, LONG pitch,
                                 PixelMemory pixels, size_t bytes) {
    surfaces_.push_back(std::make_unique<Surface>(*this, kind, static_cast<int>(width),
                                                  static_cast<int>(height), pitch, std::move(pixels), bytes));
    return surfaces_.back().get();
}

HRESULT DirectDraw::create_palette(DWORD flags, const PALETTEENTRY *entries, LPDIRECTDRAWPALETTE *palette,
                                   IUnknown *outer) {
    if (entries == nullptr || palette == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
    // Only the 8-bit flag is required; other flags are accepted without effect.
    if ((flags & DDPCAPS_8BIT) == 0) return DDERR_INVALIDPARAMS;
    palettes_.push_back(std::make_unique<Palette>(*this, entries));
    *palette = palettes_.back().get();
    return DD_OK;
}

HRESULT DirectDraw::wait_for_vertical_blank(DWORD flags, HANDLE event) {
    if (event != nullptr) return DDERR_INVALIDPARAMS;
    if (flags == kDDWAITVB_BLOCKBEGINEVENT) return DDERR_UNSUPPORTED;
    // The flags are compared whole, so a combination of two waits is invalid. Both accepted waits
    // do the same thing.
    if (flags != DDWAITVB_BLOCKBEGIN && flags != kDDWAITVB_BLOCKEND) return DDERR_INVALIDPARAMS;
    // The backend's return value is added to the display-wide count of blanks.
    display_state().vblank += backend_->wait_vertical_blank();
    return DD_OK;
}

// Called by the backend's focus watch. Only the primary surface and its back buffer are lost;
// off-screen surfaces are left alone.
void DirectDraw::lose_foreground() {
    if (!exclusive_ || primary_ == nullptr) return;
    primary_->lose();
    if (primary_->back_buffer() != nullptr) primary_->back_buffer()->lose();
}

bool DirectDraw::in_foreground() {
    // Both the shared foreground setting and the backend's own focus must agree.
    return display_state().foreground && backend_->has_focus();
}

bool DirectDraw::use_window(HWND window) {
    std::unique_ptr<Backend> backend = make_backend(window);
    // Checked before anything is given up, so a window that cannot be used leaves the present
    // backend, window and mode in place.
    if (!backend->ready()) return false;
    // Has to come before backend_ is replaced, since the mode was set on the old backend.
    end_mode();
    backend_ = std::move(backend);
    backend_->watch_focus([this] { lose_foreground(); });
    window_ = window;
    return true;
}

void DirectDraw::end_mode() {
    // The backend is told only when a mode is set, so repeated calls do no harm.
    if (mode_width_ != 0) backend_->end_mode();
    mode_width_ = 0;
    mode_height_ = 0;
}

} // namespace standin

HRESULT DirectDrawCreate(GUID *driver, LPDIRECTDRAW *ddraw, IUnknown *outer) {
    using namespace standin;
    if (ddraw != nullptr) *ddraw = nullptr;
    return logged_call(
        "", "DirectDrawCreate",
        [&] { return std::string("guid=" + set_or_null(driver) + " outer=" + set_or_null(outer)); },
        [&] {
            // The driver GUID is logged but does not affect the result.
            if (ddraw == nullptr || outer != nullptr) return DDERR_INVALIDPARAMS;
            *ddraw = new DirectDraw();
            return DD_OK;
        });
}
