// Blits, sprites and fills, all handed to the platform blitter on the destination's surface. Copies
// are clipped against the destination only; fills are passed on unclipped.
#include "gfx.h"

#include <cstring>

namespace {

// A sub-bitmap has no surface to draw on: fills on one are refused with this status, copies drop it.
constexpr HRESULT kNoSurface = static_cast<HRESULT>(0x80070057u); // E_INVALIDARG

// Coordinates add and subtract as 32-bit two's-complement numbers: extreme ones wrap around, as they do
// in the 32-bit DLL, instead of overflowing, which C++ leaves undefined.
int32_t wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
int32_t wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

void clipped_copy(GfxBitmap *source, GfxBitmap *dest, int32_t sx, int32_t sy, int32_t dx, int32_t dy,
                  int32_t w, int32_t h, DWORD flags) {
    // Without the DirectDraw object no surface is alive; a null bitmap is the screen without a mode.
    if (source == nullptr || dest == nullptr || ddraw == nullptr) return;
    // A sub-bitmap source is its parent at an offset; chains add their offsets up one parent at a time.
    while (source->parent != nullptr) {
        sx = wrap_add(sx, source->offset_x);
        sy = wrap_add(sy, source->offset_y);
        source = source->parent;
    }
    // A sub-bitmap destination has no surface, nor has a bitmap kept past the shutdown.
    if (source->surface == nullptr || dest->surface == nullptr) return;
    if (wrap_add(dx, w) <= 0 || wrap_add(dy, h) <= 0 || dx >= dest->width || dy >= dest->height) return;
    if (dx < 0) {
        sx = wrap_sub(sx, dx);
        w = wrap_add(w, dx);
        dx = 0;
    }
    if (dy < 0) {
        sy = wrap_sub(sy, dy);
        h = wrap_add(h, dy);
        dy = 0;
    }
    // From here 0 <= dx < width and 0 <= dy < height.
    if (wrap_add(dx, w) > dest->width) w = dest->width - dx;
    if (wrap_add(dy, h) > dest->height) h = dest->height - dy;
    // The source rectangle is not tested against the source: the platform refuses one that leaves it.
    RECT dest_rect = {dx, dy, wrap_add(dx, w), wrap_add(dy, h)};
    RECT source_rect = {sx, sy, wrap_add(sx, w), wrap_add(sy, h)};
    dest->surface->Blt(&dest_rect, source->surface, &source_rect, flags, nullptr);
}

HRESULT fill(GfxBitmap *bitmap, RECT *rect, int32_t color) {
    if (bitmap == nullptr || ddraw == nullptr) return DDERR_INVALIDOBJECT;
    if (bitmap->surface == nullptr) return kNoSurface;
    DDBLTFX fx;
    std::memset(&fx, 0, sizeof fx);
    fx.dwSize = sizeof fx;
    fx.dwFillColor = static_cast<DWORD>(color);
    return bitmap->surface->Blt(rect, nullptr, nullptr, DDBLT_WAIT | DDBLT_COLORFILL, &fx);
}

} // namespace

void blit(GfxBitmap *source, GfxBitmap *dest, int32_t source_x, int32_t source_y, int32_t dest_x,
          int32_t dest_y, int32_t width, int32_t height) {
    clipped_copy(source, dest, source_x, source_y, dest_x, dest_y, width, height, DDBLT_WAIT);
}

void blit_trans(GfxBitmap *source, GfxBitmap *dest, int32_t source_x, int32_t source_y, int32_t dest_x,
                int32_t dest_y, int32_t width, int32_t height) {
    clipped_copy(source, dest, source_x, source_y, dest_x, dest_y, width, height, DDBLT_WAIT | DDBLT_KEYSRC);
}

void draw_sprite(GfxBitmap *dest, GfxBitmap *sprite, int32_t x, int32_t y) {
    if (sprite == nullptr) return;
    clipped_copy(sprite, dest, 0, 0, x, y, sprite->width, sprite->height, DDBLT_WAIT | DDBLT_KEYSRC);
}

int32_t rectfill(GfxBitmap *bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t color) {
    // Column x2 and row y2 stay untouched; corners are passed on as they are.
    RECT rect = {x1, y1, x2, y2};
    return fill(bitmap, &rect, color);
}

int32_t clear(GfxBitmap *bitmap) {
    return fill(bitmap, nullptr, 0);
}

int32_t clear_to_color(GfxBitmap *bitmap, int32_t color) {
    return fill(bitmap, nullptr, color);
}
