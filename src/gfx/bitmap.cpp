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
    // No pixel format is asked for: the surface takes the display's, one byte per pixel.
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface *surface = nullptr;
    if (ddraw->CreateSurface(&desc, &surface, nullptr) != 0) return nullptr;

    // Colour 0 is transparent for the blits that honour the source key; a refusal leaves it opaque.
    DDCOLORKEY key_range = {0, 0};
    surface->SetColorKey(DDCKEY_SRCBLT, &key_range);

    GfxBitmap *bitmap = bitmap_record_create(width, height, surface);
    if (bitmap == nullptr) surface->Release();
    return bitmap;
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
        if (bitmap->surface != nullptr) bitmap->surface->Release();
        if (bitmap->front_surface != nullptr) bitmap->front_surface->Release();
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
