// Palette access: 6-bit colours to and from the 8-bit platform palette, through the hw_palette shadow.
// A set converts into the shadow and hands the changed part to the platform; a get has the platform
// fill the shadow and converts from there. The caller's filler bytes are never read or written.
#include "core/globals.h"

namespace {

// x 4 kept to 8 bits: 63 becomes 252, 64 wraps to 0.
void to_platform(const RgbEntry &in, PALETTEENTRY &out) {
    out.peRed = static_cast<BYTE>(in.r << 2);
    out.peGreen = static_cast<BYTE>(in.g << 2);
    out.peBlue = static_cast<BYTE>(in.b << 2);
}

// / 4: the two low bits are dropped, 255 and 252 both become 63.
void from_platform(const PALETTEENTRY &in, RgbEntry &out) {
    out.r = static_cast<unsigned char>(in.peRed >> 2);
    out.g = static_cast<unsigned char>(in.peGreen >> 2);
    out.b = static_cast<unsigned char>(in.peBlue >> 2);
}

// A range with from > to converts nothing and has nothing for the platform either: its count would
// be 0 or below, which the real platform takes as a huge count and reads past the table.
bool empty_range(int32_t from, int32_t to) {
    return from > to;
}

// The palette object exists between a successful mode set and the shutdown; without it the sets are
// refused with this status and the gets leave the caller's colours as they were.
bool no_palette() {
    return ddraw_palette == nullptr;
}
constexpr HRESULT kNoPalette = DDERR_INVALIDOBJECT;

// Hands entries from..to of the shadow to the platform palette; a screen the library presents itself
// shows the change on its visible page at once, as the hardware palette would.
HRESULT entries_set(int32_t from, int32_t to) {
    const HRESULT status = ddraw_palette->SetEntries(0, static_cast<DWORD>(from),
                                                     static_cast<DWORD>(to - from + 1), &hw_palette[from]);
    if (status == DD_OK) platform::presentation_palette_changed(presenter, hw_palette, from, to);
    return status;
}

} // namespace

int32_t set_color(int32_t index, const RgbEntry *color) {
    if (no_palette()) return kNoPalette;
    to_platform(*color, hw_palette[index]);
    return entries_set(index, index);
}

int32_t set_pallete(const RgbEntry *palette) {
    if (no_palette()) return kNoPalette;
    for (int i = 0; i < 256; ++i) to_platform(palette[i], hw_palette[i]);
    return entries_set(0, 255);
}

int32_t set_pallete_range(const RgbEntry *palette, int32_t from, int32_t to, int32_t vsync) {
    if (no_palette()) return kNoPalette;
    for (int32_t i = from; i <= to; ++i) to_platform(palette[i], hw_palette[i]);
    if (vsync != 0) platform::wait_for_vertical_blank(frame_pacer, ddraw);
    if (empty_range(from, to)) return DD_OK;
    return entries_set(from, to);
}

void get_color(int32_t index, RgbEntry *color) {
    if (no_palette()) return;
    ddraw_palette->GetEntries(0, static_cast<DWORD>(index), 1, &hw_palette[index]);
    from_platform(hw_palette[index], *color);
}

void get_pallete(RgbEntry *palette) {
    if (no_palette()) return;
    ddraw_palette->GetEntries(0, 0, 256, hw_palette);
    for (int i = 0; i < 256; ++i) from_platform(hw_palette[i], palette[i]);
}

void get_pallete_range(RgbEntry *palette, int32_t from, int32_t to) {
    if (no_palette() || empty_range(from, to)) return;
    ddraw_palette->GetEntries(0, static_cast<DWORD>(from), static_cast<DWORD>(to - from + 1),
                              &hw_palette[from]);
    for (int32_t i = from; i <= to; ++i) from_platform(hw_palette[i], palette[i]);
}
