// The stand-in's DirectDraw palette: bounds-checked entry access, and the displayed colours of the
// primary surface it is attached to.
#include "ddraw_palette.h"
#include "call_log.h"
#include "ddraw_object.h"
#include "ddraw_surface.h"

#include <algorithm>

namespace standin {
namespace {

// Keeps 256 colours for 8-bit surfaces and puts changes on screen. Each palette registers its
// address in display_state(), where find() looks up pointers handed in by a caller. The public
// entry calls log first, then answer DDERR_INVALIDOBJECT once the owner is gone, else run their
// lower-case twins. One count holds the caller's references and those of attached surfaces, so a
// palette its caller has released lives on while a surface uses it.
std::string range_text(DWORD flags, DWORD start, DWORD count) {
    return "flags=" + std::to_string(flags) + " start=" + std::to_string(start) +
           " count=" + std::to_string(count);
}

// Entries start .. start + count - 1 exist, and there is at least one.
bool valid_range(DWORD start, DWORD count) {
    // The sum is made in 64 bits because a 32-bit one could wrap: start 0xFFFFFFFF with count 2
    // would give 1 and pass. Start 250 takes a count of 6 (sum 256) but not 7.
    return count >= 1 && uint64_t{start} + count <= 256;
}

} // namespace

Palette::Palette(DirectDraw &owner, const PALETTEENTRY *entries)
    : owner_(&owner), name_("palette " + std::to_string(++display_state().palettes_numbered)) {
    // The caller must supply all 256 entries; there is no count to check here.
    std::copy(entries, entries + 256, entries_.begin());
    display_state().palettes[this] = this;
}

Palette::~Palette() {
    display_state().palettes.erase(this);
}

Palette *Palette::find(const IDirectDrawPalette *palette) {
    const auto &palettes = display_state().palettes;
    auto found = palettes.find(palette);
    return found != palettes.end() && found->second->owner_ != nullptr ? found->second : nullptr;
}

HRESULT Palette::SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) {
    return logged_call(
        name_, "SetEntries", [&] { return std::string(range_text(flags, start, count)); },
        [&] { return owner_ == nullptr ? DDERR_INVALIDOBJECT : set_entries(flags, start, count, entries); });
}

HRESULT Palette::GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) {
    return logged_call(
        name_, "GetEntries", [&] { return std::string(range_text(flags, base, count)); },
        [&] { return owner_ == nullptr ? DDERR_INVALIDOBJECT : get_entries(flags, base, count, entries); });
}

ULONG Palette::Release() {
    ULONG result;
    if (release_reference(name_, &refs_, &result) && refs_ == 0) drop_last_reference();
    return result;
}

void Palette::drop_ref() {
    if (--refs_ == 0) drop_last_reference();
}

void Palette::orphan() {
    owner_ = nullptr;
    live_.end();
}

// A living owner holds the palette in its own list, so it must do the destroying; after orphan()
// nobody else will, and the palette deletes itself.
void Palette::drop_last_reference() {
    if (owner_ != nullptr)
        owner_->destroy_palette(this);
    else
        delete this;
}

HRESULT Palette::set_entries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY *entries) {
    if (flags != 0 || entries == nullptr || !valid_range(start, count)) return DDERR_INVALIDPARAMS;
    std::copy(entries, entries + count, entries_.begin() + start);
    // New colours on display: shown at once, and captured as a frame of their own.
    Surface *shown = display_state().shown;
    // Only the palette of the surface on display presents again; others just store the colours
    // until they are shown.
    if (shown != nullptr && shown->palette() == this) shown->show();
    return DD_OK;
}

HRESULT Palette::get_entries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY *entries) const {
    if (flags != 0 || entries == nullptr || !valid_range(base, count)) return DDERR_INVALIDPARAMS;
    std::copy(entries_.begin() + base, entries_.begin() + base + count, entries);
    return DD_OK;
}

} // namespace standin
