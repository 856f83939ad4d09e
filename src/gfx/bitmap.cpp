// Memory bitmaps and sub-bitmaps: making and destroying them, and the lock that gives direct access
// to a bitmap's pixel memory.
#include "gfx.h"

#include "platform/crt.h"

#include <cstring>

namespace {

// Lock and unlock of a sub-bitmap, which has no surface of its own: refused with this status.
constexpr HRESULT kNoSurface = static_cast<HRESULT>(0x80070057u); // E_INVALIDARG

// A zero-filled block of the runtime's memory, or null.
template <typename T> T *zeroed() {
    void *block = crt::malloc(sizeof(T));
    if (block != nullptr) std::memset(block, 0, sizeof(T));
    return static_cast<T *>(block);
}

// The memory bitmaps alive, so that the shutdown can release their surfaces while the DirectDraw object
// that made them still exists (the platform takes them away with it). Kept in the runtime's memory, so
// a refused allocation fails create_bitmap like any other.
struct LiveBitmaps {
    GfxBitmap **items;
    size_t count, capacity;
};
LiveBitmaps live;

bool remember(GfxBitmap *bitmap) {
    if (live.count == live.capacity) {
        size_t capacity = live.capacity == 0 ? 16 : live.capacity * 2;
        auto **items = static_cast<GfxBitmap **>(crt::malloc(capacity * sizeof(GfxBitmap *)));
        if (items == nullptr) return false;
        if (live.count != 0) std::memcpy(items, live.items, live.count * sizeof(GfxBitmap *));
        crt::free(live.items);
        live.items = items;
        live.capacity = capacity;
    }
    live.items[live.count++] = bitmap;
    return true;
}

// Takes a bitmap off the list; one kept past a shutdown is no longer on it.
void forget(GfxBitmap *bitmap) {
    // From the end: a game destroys its latest bitmaps first, as often as not.
    for (size_t i = live.count; i-- > 0;) {
        if (live.items[i] != bitmap) continue;
        live.items[i] = live.items[--live.count];
        return;
    }
}

} // namespace

GfxBitmap *bitmap_record_create(int32_t width, int32_t height, IDirectDrawSurface *surface) {
    auto *bitmap = zeroed<GfxBitmap>();
    auto *desc = zeroed<DDSURFACEDESC>();
    if (bitmap == nullptr || desc == nullptr) {
        crt::free(bitmap);
        crt::free(desc);
        return nullptr;
    }
    bitmap->width = width;
    bitmap->height = height;
    bitmap->surface = surface;
    bitmap->lock_desc = desc;
    return bitmap;
}

void bitmap_record_free(GfxBitmap *bitmap) {
    crt::free(bitmap->lock_desc);
    crt::free(bitmap);
}

GfxBitmap *create_bitmap(int32_t width, int32_t height) {
    if (ddraw == nullptr || width <= 0 || height <= 0) return nullptr;
    DDSURFACEDESC desc;
    std::memset(&desc, 0, sizeof desc);
    desc.dwSize = sizeof desc;
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwHeight = static_cast<DWORD>(height);
    desc.dwWidth = static_cast<DWORD>(width);
    // In the exclusive mode no pixel format is asked for: the surface takes the display's, one byte per
    // pixel. A presented screen asks for the screen's 8-bit format, which the desktop's is not.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    platform::presentation_describe_bitmap(presenter, desc);
    IDirectDrawSurface *surface = nullptr;
    if (ddraw->CreateSurface(&desc, &surface, nullptr) != 0) return nullptr;

    // Colour 0 is transparent for the blits that honour the source key; a refusal leaves it opaque.
    DDCOLORKEY key_range = {0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &key_range);

    GfxBitmap *bitmap = bitmap_record_create(width, height, surface);
    if (bitmap == nullptr || !remember(bitmap)) {
        if (bitmap != nullptr) bitmap_record_free(bitmap);
        surface->Release();
        return nullptr;
    }
    return bitmap;
}

void bitmaps_release_surfaces() {
    for (size_t i = 0; i < live.count; ++i) {
        GfxBitmap *bitmap = live.items[i];
        bitmap->surface->Release();
        bitmap->surface = nullptr;
        bitmap->pixel_base = nullptr;
    }
    crt::free(live.items);
    live = LiveBitmaps{};
}

GfxBitmap *create_sub_bitmap(GfxBitmap *parent, int32_t x, int32_t y, int32_t width, int32_t height) {
    // A null parent (the screen before a mode is set) would make a record that reads as a memory bitmap.
    if (parent == nullptr) return nullptr;
    auto *bitmap = zeroed<GfxBitmap>();
    if (bitmap == nullptr) return nullptr;
    bitmap->width = width;
    bitmap->height = height;
    bitmap->parent = parent;
    bitmap->offset_x = x;
    bitmap->offset_y = y;
    return bitmap;
}

void destroy_bitmap(GfxBitmap *bitmap) {
    // The screen belongs to the display mode, which still clears and flips it at shutdown.
    if (bitmap == nullptr || bitmap == screen) return;
    if (bitmap->parent == nullptr) {
        // A bitmap kept past the shutdown is off the list, and its surface went with the shutdown.
        forget(bitmap);
        if (bitmap->surface != nullptr) bitmap->surface->Release();
        crt::free(bitmap->lock_desc);
    }
    crt::free(bitmap);
}

GfxBitmap *bitmap_lock(GfxBitmap *bitmap) {
    // Without the DirectDraw object (before the start, after the shutdown) no surface is alive.
    if (bitmap == nullptr || ddraw == nullptr) return nullptr;
    auto *desc = static_cast<DDSURFACEDESC *>(bitmap->lock_desc);
    if (bitmap->surface == nullptr || desc == nullptr) {
        bitmap->pixel_base = nullptr;
        bitmap->pitch = 0;
        return nullptr;
    }
    std::memset(desc, 0, sizeof *desc);
    desc->dwSize = sizeof *desc;
    // DDLOCK_WAIT: wait while the platform is busy with the surface instead of failing at once.
    if (bitmap->surface->Lock(nullptr, desc, DDLOCK_WAIT, nullptr) != 0) {
        bitmap->pixel_base = nullptr;
        bitmap->pitch = 0;
        return nullptr;
    }
    bitmap->pixel_base = static_cast<unsigned char *>(desc->lpSurface);
    bitmap->pitch = desc->lPitch;
    return bitmap;
}

int32_t bitmap_unlock(GfxBitmap *bitmap) {
    if (bitmap == nullptr || ddraw == nullptr) return DDERR_INVALIDOBJECT;
    if (bitmap->surface == nullptr) return kNoSurface;
    // The platform is handed the descriptor that the lock filled, not the pixel address.
    HRESULT status = bitmap->surface->Unlock(bitmap->lock_desc);
    bitmap->pixel_base = nullptr;
    return status;
}
