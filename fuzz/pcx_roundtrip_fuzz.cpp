// Property: a bitmap of any size up to 700 x 48 (odd widths included) and any palette, saved with
// save_pcx, is a well-formed file (the header's fields, runs of at most 63 that never cross a line's
// end, the end palette) that load_pcx gives back unchanged; and the same image written with lines
// narrower or wider than the bitmap, a last packet that runs past the line's end, and an end palette
// present, missing or behind stray bytes, loads as those rules say: columns past the line's bytes stay
// 0, padding columns are dropped, and only a found end palette replaces entries 16..255.
//
// Input: width - 1 (a word, taken modulo 700), height - 1 (a byte, modulo 48), a layout byte (bits 0-1:
// 1 narrow lines, 2 wide lines, else as saved; bit 2: an overlong last packet; bits 3-4: 1 the end
// palette behind stray bytes, 2 no end palette), a line-length byte, 768 palette bytes (6 bits used),
// then pixels as (run length - 1, colour) pairs.
#include "fuzz_input.h"

#include "winbriv.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Image {
    int width, height;
    std::vector<uint8_t> pixels; // row after row
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// What the caller's palette holds before a load: the entries a load leaves alone keep it.
RgbEntry before_load(int i) {
    return {static_cast<uint8_t>(i & 63), 7, 9, 0};
}

uint8_t to_file(uint8_t component) {
    return static_cast<uint8_t>(component * 255 / 63);
}

unsigned word_at(const std::string &file, size_t at) {
    return static_cast<uint8_t>(file[at]) | static_cast<uint8_t>(file[at + 1]) << 8;
}

// Runs of one colour, at most 63 long, inside the line; a run of one pixel below 192 is its byte alone.
// With `overlong`, the last packet announces 63 pixels however many the line still holds. What a load
// makes of the packets goes to `row`, `width` pixels: a packet's pixels are stored from its column on
// up to the bitmap's width, past the line's end too, and the next line starts afresh.
void encode_line(std::string &out, const std::vector<uint8_t> &line, bool overlong, uint8_t *row, int width) {
    for (size_t x = 0; x < line.size();) {
        size_t n = 1;
        while (x + n < line.size() && n < 63 && line[x + n] == line[x]) ++n;
        if (overlong && x + n == line.size()) n = 63;
        if (n > 1 || line[x] >= 192) out += static_cast<char>(0xC0 | n);
        out += static_cast<char>(line[x]);
        for (size_t i = x; i < x + n && i < static_cast<size_t>(width); ++i) row[i] = line[x];
        x += n;
    }
}

// Checks a file as save_pcx must write it, decoding its lines packet by packet.
void check_saved_file(const std::string &file, const Image &image, const Palette palette) {
    fuzz_require(file.size() >= 128 + 769, "a saved file holds a header and an end palette");
    const unsigned w = static_cast<unsigned>(image.width), h = static_cast<unsigned>(image.height);
    fuzz_require(file.compare(0, 4, "\x0a\x05\x01\x08") == 0 && word_at(file, 4) == 0 &&
                     word_at(file, 6) == 0 && word_at(file, 8) == w - 1 && word_at(file, 10) == h - 1 &&
                     file[65] == 1 && word_at(file, 66) == w && word_at(file, 70) == w &&
                     word_at(file, 72) == h,
                 "a saved header gives the size, one plane and the width as bytes per line");
    for (int i = 0; i < 16; ++i) {
        const RgbEntry &c = palette[i];
        fuzz_require(static_cast<uint8_t>(file[16 + 3 * i]) == to_file(c.r) &&
                         static_cast<uint8_t>(file[17 + 3 * i]) == to_file(c.g) &&
                         static_cast<uint8_t>(file[18 + 3 * i]) == to_file(c.b),
                     "a saved header holds colours 0..15 in 8 bits");
    }
    size_t at = 128;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width;) {
            fuzz_require(at + 1 < file.size(), "a saved line is complete");
            uint8_t b = static_cast<uint8_t>(file[at++]);
            int n = 1;
            if ((b & 0xC0) == 0xC0) {
                n = b & 0x3F;
                b = static_cast<uint8_t>(file[at++]);
            }
            fuzz_require(n >= 1 && x + n <= image.width, "a saved run is not empty and stays in its line");
            for (; n > 0; --n, ++x) fuzz_require(b == image.at(x, y), "a saved run holds the pixels");
        }
    }
    fuzz_require(file.size() == at + 769 && file[at] == 12,
                 "the lines are followed by the end palette alone");
    for (int i = 0; i < 256; ++i) {
        const RgbEntry &c = palette[i];
        const size_t e = at + 1 + 3 * i;
        fuzz_require(static_cast<uint8_t>(file[e]) == to_file(c.r) &&
                         static_cast<uint8_t>(file[e + 1]) == to_file(c.g) &&
                         static_cast<uint8_t>(file[e + 2]) == to_file(c.b),
                     "the end palette holds every colour in 8 bits");
    }
}

// Loads the file, which must give the image and the palette `want`.
void check_loads(const std::string &name, const Image &image, const Palette want) {
    Palette got;
    for (int i = 0; i < 256; ++i) got[i] = before_load(i);
    GfxBitmap *b = load_pcx(name.c_str(), got);
    fuzz_require(b != nullptr, "a complete file loads");
    fuzz_require(b->width == image.width && b->height == image.height, "a loaded bitmap has the file's size");
    fuzz_require(bitmap_lock(b) != nullptr, "a loaded bitmap locks");
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            fuzz_require((getpixel(b, x, y) & 0xFF) == image.at(x, y), "a loaded pixel is the file's");
    bitmap_unlock(b);
    destroy_bitmap(b);
    for (int i = 0; i < 256; ++i)
        fuzz_require(got[i].r == want[i].r && got[i].g == want[i].g && got[i].b == want[i].b,
                     "a loaded palette holds the file's colours");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzz_start_library();
    FuzzReader in(data, size);
    Image image{static_cast<int>(in.word() % 700 + 1), in.byte() % 48 + 1, {}};
    const uint8_t layout = in.byte();
    const uint8_t line_byte = in.byte();
    Palette palette;
    for (RgbEntry &c : palette)
        c = {static_cast<uint8_t>(in.byte() & 63), static_cast<uint8_t>(in.byte() & 63),
             static_cast<uint8_t>(in.byte() & 63), 0};
    while (image.pixels.size() < static_cast<size_t>(image.width) * image.height) {
        size_t n = in.byte() % 80 + 1;
        image.pixels.insert(image.pixels.end(), n, in.byte());
    }
    image.pixels.resize(static_cast<size_t>(image.width) * image.height);

    GfxBitmap *bitmap = create_bitmap(image.width, image.height);
    fuzz_require(bitmap != nullptr && bitmap_lock(bitmap) != nullptr, "a memory bitmap is made and locked");
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) putpixel(bitmap, x, y, image.at(x, y));
    bitmap_unlock(bitmap);
    const std::string name = fuzz_scratch_name(".pcx");
    fuzz_require(save_pcx(name.c_str(), bitmap, palette) == 0, "save_pcx succeeds");
    destroy_bitmap(bitmap);
    const std::string saved = fuzz_read_file(name);
    check_saved_file(saved, image, palette);
    check_loads(name, image, palette);

    // The same image with other lines: narrower than the bitmap or padded wider.
    // A file with no bytes per line is refused, so a narrow line holds one byte at least.
    const bool narrow = (layout & 3) == 1 && image.width > 1;
    if (narrow || (layout & 3) == 2) {
        const int line = narrow ? 1 + line_byte % (image.width - 1) : image.width + 1 + line_byte % 8;
        const bool overlong = layout & 4;
        std::string file = saved.substr(0, 128);
        file[66] = static_cast<char>(line & 0xFF);
        file[67] = static_cast<char>(line >> 8);
        // Columns a line does not reach stay as the bitmap was made: 0.
        Image loaded{image.width, image.height, std::vector<uint8_t>(image.pixels.size(), 0)};
        for (int y = 0; y < image.height; ++y) {
            std::vector<uint8_t> pixels(static_cast<size_t>(line), static_cast<uint8_t>(line_byte ^ y));
            for (int x = 0; x < std::min(line, image.width); ++x) pixels[x] = image.at(x, y);
            encode_line(file, pixels, overlong, &loaded.pixels[static_cast<size_t>(y) * image.width],
                        image.width);
        }
        // An end palette of other colours, so that where each entry came from shows.
        Palette end, want;
        for (int i = 0; i < 256; ++i) {
            end[i] = {palette[255 - i].g, palette[255 - i].b, palette[255 - i].r, 0};
            want[i] = i < 16 ? palette[i] : before_load(i);
        }
        switch (layout >> 3 & 3) {
        case 2: break;
        case 1: file += "\x01\xc3\x00"; [[fallthrough]];
        default:
            file += '\x0c';
            for (const RgbEntry &c : end)
                file += {static_cast<char>(to_file(c.r)), static_cast<char>(to_file(c.g)),
                         static_cast<char>(to_file(c.b))};
            for (int i = 0; i < 256; ++i) want[i] = end[i];
        }
        fuzz_write_file(name, file);
        check_loads(name, loaded, want);
    }
    std::remove(name.c_str());
    return 0;
}
