// png2pcx and alpha: a PCX has none, and the library's bitmaps take index 0 as their transparent colour.
// Pixels below the alpha threshold become index 0, the others are composited on a background colour;
// an indexed image's transparent entries move to index 0, its pixels remapped to match.
#include "cli.h"

namespace cli {
namespace {

// `c` at `alpha` over `under`, rounded.
uint8_t over(uint8_t c, uint8_t under, int alpha) {
    return static_cast<uint8_t>((c * alpha + under * (255 - alpha) + 127) / 255);
}

} // namespace

void apply_alpha(Picture &image, const AlphaRules &rules) {
    const KeyColour &bg = rules.background;
    for (size_t at = 0; at + 3 < image.pixels.size(); at += 4) {
        uint8_t *p = &image.pixels[at];
        if (rules.transparent && p[3] < rules.threshold) {
            p[0] = p[1] = p[2] = p[3] = 0;
        } else if (bg.set) {
            p[0] = over(p[0], bg.r, p[3]);
            p[1] = over(p[1], bg.g, p[3]);
            p[2] = over(p[2], bg.b, p[3]);
            p[3] = 0xFF;
        }
    }
}

void indexed_palette(Picture &image, const AlphaRules &rules, RgbEntry *palette) {
    auto alpha_of = [&image](size_t i) { return i < image.alpha.size() ? int{image.alpha[i]} : 255; };
    const size_t entries = image.palette.size() / 3;
    // With --transparent: the entries that take index 0, and the first of them, whose place the old
    // entry 0 takes.
    std::vector<bool> transparent(256, false);
    int freed = -1;
    for (size_t i = 0; rules.transparent && i < entries; ++i)
        if (alpha_of(i) < rules.threshold) {
            transparent[i] = true;
            if (freed < 0) freed = static_cast<int>(i);
        }
    uint8_t place[256];
    for (int i = 0; i < 256; ++i)
        place[i] = transparent[static_cast<size_t>(i)] ? 0 : static_cast<uint8_t>(i);
    if (freed >= 0 && !transparent[0]) place[0] = static_cast<uint8_t>(freed);
    if (freed >= 0)
        for (uint8_t &index : image.pixels) index = place[index];

    // The colours as the PCX reader takes a file's, the top 6 bits; entries the image lacks are black.
    for (int i = 0; i < 256; ++i) palette[i] = RgbEntry{0, 0, 0, 0};
    const KeyColour &bg = rules.background;
    for (size_t i = 0; i < entries; ++i) {
        if (transparent[i]) continue;
        const uint8_t *c = &image.palette[3 * i];
        const int a = bg.set ? alpha_of(i) : 255;
        palette[place[i]] =
            RgbEntry{component_to_6bit(over(c[0], bg.r, a)), component_to_6bit(over(c[1], bg.g, a)),
                     component_to_6bit(over(c[2], bg.b, a)), 0};
    }
    if (freed >= 0) palette[0] = index0_colour(rules);
}

} // namespace cli
