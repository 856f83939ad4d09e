// Truecolour and grey images to 256 colours with libimagequant, and the key colour that takes index 0
// (the transparent colour of the library's bitmaps). The image is first taken to the colours a 6-bit
// palette can hold, as the PCX reader takes a file's 8-bit ones, so an image of 256 colours or fewer
// keeps each of them.
#include "cli.h"

#include <libimagequant.h>

#include <cstdlib>
#include <cstring>

namespace cli {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

bool parse_colour(const std::string &text, KeyColour &colour) {
    std::string t = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    uint8_t rgb[3];
    if (t.size() == 6 && t.find(',') == std::string::npos) {
        for (int i = 0; i < 3; ++i) {
            int hi = hex_digit(t[2 * i]), lo = hex_digit(t[2 * i + 1]);
            if (hi < 0 || lo < 0) return false;
            rgb[i] = static_cast<uint8_t>(hi * 16 + lo);
        }
    } else {
        size_t start = 0;
        for (int i = 0; i < 3; ++i) {
            size_t comma = i < 2 ? t.find(',', start) : t.size();
            int64_t value;
            if (comma == std::string::npos || !parse_count(t.substr(start, comma - start), value) ||
                value > 255)
                return false;
            rgb[i] = static_cast<uint8_t>(value);
            start = comma + 1;
        }
    }
    colour = {true, rgb[0], rgb[1], rgb[2]};
    return true;
}

RgbEntry index0_colour(const AlphaRules &rules) {
    const KeyColour &c = rules.key.set ? rules.key : rules.background;
    return c.set ? RgbEntry{component_to_6bit(c.r), component_to_6bit(c.g), component_to_6bit(c.b), 0}
                 : RgbEntry{0, 0, 0, 0};
}

bool quantize(const Picture &image, const AlphaRules &rules, Bytes &indices, RgbEntry *palette,
              std::string &problem) {
    const size_t n = size_t{image.width} * image.height;
    const KeyColour &key = rules.key;
    const bool reserved = rules.reserves_index0();
    // Key pixels become fully transparent, so that libimagequant gives them entries of their own; every
    // other pixel is opaque, in the 8-bit form of its 6-bit colour.
    Bytes rgba(image.pixels);
    bool any_key = false;
    for (size_t i = 0; i < n; ++i) {
        uint8_t *p = &rgba[4 * i];
        bool is_key = reserved && (p[3] == 0 || (key.set && p[0] == key.r && p[1] == key.g && p[2] == key.b));
        if (is_key) {
            std::memset(p, 0, 4);
        } else {
            for (int c = 0; c < 3; ++c) p[c] = component_to_8bit(component_to_6bit(p[c]));
            p[3] = 0xFF;
        }
        any_key = any_key || is_key;
    }
    liq_attr *attr = liq_attr_create();
    // With a key, index 0 is reserved: 255 colours besides it (one of libimagequant's entries is the
    // key's own when key pixels are there).
    liq_set_max_colors(attr, reserved && !any_key ? 255 : 256);
    liq_image *input = liq_image_create_rgba(attr, rgba.data(), static_cast<int>(image.width),
                                             static_cast<int>(image.height), 0);
    liq_result *result = nullptr;
    if (input == nullptr || liq_image_quantize(input, attr, &result) != LIQ_OK) {
        problem = "libimagequant cannot quantize the image";
    } else {
        indices.resize(n);
        liq_write_remapped_image(result, input, indices.data(), n);
        const liq_palette *colours = liq_get_palette(result);
        // Where each of libimagequant's entries goes: transparent ones to 0 (key only), the others in order.
        uint8_t place[256];
        int next = reserved ? 1 : 0;
        for (unsigned i = 0; i < colours->count; ++i) {
            const liq_color &c = colours->entries[i];
            if (reserved && c.a == 0) {
                place[i] = 0;
                continue;
            }
            if (next > 255) {
                problem = "libimagequant gave more colours than asked for";
                break;
            }
            place[i] = static_cast<uint8_t>(next);
            palette[next++] = {component_to_6bit(c.r), component_to_6bit(c.g), component_to_6bit(c.b), 0};
        }
        for (int i = next; i < 256; ++i) palette[i] = {0, 0, 0, 0};
        if (reserved) palette[0] = index0_colour(rules);
        for (size_t i = 0; i < n && problem.empty(); ++i) {
            bool is_key = rgba[4 * i + 3] == 0;
            indices[i] = place[indices[i]];
            if (reserved && (indices[i] == 0) != is_key)
                problem = "libimagequant mixed the key colour with others";
        }
    }
    if (result != nullptr) liq_result_destroy(result);
    if (input != nullptr) liq_image_destroy(input);
    liq_attr_destroy(attr);
    return problem.empty();
}

} // namespace cli
