// The stand-in's DirectDraw palette: 256 colour entries; changing those of the palette on display
// presents the frame again.
#pragma once

#include "standin/ddraw.h"

#include "display_state.h"

#include <array>
#include <string>

namespace standin {

class DirectDraw;

class Palette final : public IDirectDrawPalette {
  public:
    Palette(DirectDraw &owner, const PALETTEENTRY *entries);
    ~Palette();
    Palette(const Palette &) = delete;
    Palette &operator=(const Palette &) = delete;

    HRESULT SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries) override;
    HRESULT GetEntries(DWORD flags, DWORD base, DWORD count, LPPALETTEENTRY entries) override;
    ULONG Release() override;

    // The DirectDraw object is gone, and the palette with it: what is left answers DDERR_INVALIDOBJECT
    // until its last reference goes.
    void orphan();

    // The live palette behind an interface pointer, or null for anything else (not dereferenced).
    static Palette *find(const IDirectDrawPalette *palette);
    const std::string &name() const { return name_; }
    const PALETTEENTRY *entries() const { return entries_.data(); }
    // References held by surfaces the palette is attached to.
    void add_ref() { ++refs_; }
    void drop_ref();

  private:
    void drop_last_reference();
    HRESULT set_entries(DWORD flags, DWORD start, DWORD count, const PALETTEENTRY *entries);
    HRESULT get_entries(DWORD flags, DWORD base, DWORD count, PALETTEENTRY *entries) const;

    LiveCount live_;
    DirectDraw *owner_; // null once the DirectDraw object is gone
    std::string name_;
    ULONG refs_ = 1;
    std::array<PALETTEENTRY, 256> entries_;
};

} // namespace standin
