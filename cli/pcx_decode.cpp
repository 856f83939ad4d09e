// Every common kind of PCX decoded into a picture, for the converters: 1, 2, 4 and 8 bits a pixel in 1
// to 4 planes as palette indices (the header's 16 colours, the end palette, or the defaults the format
// gives), and 8 bits in 3 or 4 planes as RGB and RGBA. The library's own reader loads 8-bit
// single-plane files only; this lets a converter turn any of these into one it loads.
#include "cli.h"

#include <cstring>

namespace cli {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kHeaderPalette = 16; // offset of the header's 16 colours, 3 bytes each
constexpr int kEndPaletteBytes = 768;
// Pictures are held whole as RGBA at worst; beyond this the converters refuse rather than exhaust memory.
constexpr int64_t kMaxPixels = int64_t{1} << 28;

// The 16 colours of the standard EGA palette, for files whose header palette says nothing.
constexpr uint8_t kEgaPalette[16][3] = {{0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
                                        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
                                        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
                                        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

// Whether the first `n` header colours are all alike: a writer that left the header palette empty.
bool header_palette_unset(const Bytes &file, int n) {
    const uint8_t *first = file.data() + kHeaderPalette;
    for (int i = 1; i < n; ++i)
        if (std::memcmp(first, first + 3 * i, 3) != 0) return false;
    return true;
}

// The colours of an image of `bits` bits a pixel (all planes together), 8-bit r, g, b a colour.
Bytes palette_of(const Bytes &file, const PcxInfo &info, int bits) {
    const int colours = 1 << bits;
    Bytes palette;
    if (bits == 8) {
        if (info.end_palette) {
            auto from = file.begin() + info.end_palette_at;
            return Bytes(from, from + kEndPaletteBytes);
        }
        // No end palette: the grey ramp of a grey image; else the header's 16 colours and black, as the
        // library's reader gives them.
        if (info.palette_info == 2) {
            for (int i = 0; i < colours; ++i) palette.insert(palette.end(), 3, static_cast<uint8_t>(i));
            return palette;
        }
        palette.assign(file.begin() + kHeaderPalette, file.begin() + kHeaderPalette + 48);
        palette.resize(kEndPaletteBytes, 0);
        return palette;
    }
    if (bits == 1 && header_palette_unset(file, 2)) return {0, 0, 0, 255, 255, 255}; // black and white
    if (info.palette_info == 2 && header_palette_unset(file, colours)) {
        for (int i = 0; i < colours; ++i)
            palette.insert(palette.end(), 3, static_cast<uint8_t>(i * 255 / (colours - 1)));
        return palette;
    }
    const bool unset = header_palette_unset(file, colours);
    for (int i = 0; i < colours; ++i)
        for (int c = 0; c < 3; ++c)
            palette.push_back(unset ? kEgaPalette[i][c]
                                    : file[static_cast<size_t>(kHeaderPalette + 3 * i + c)]);
    return palette;
}

} // namespace

std::string pcx_kind_problem(const PcxInfo &info) {
    const int bits = info.bits_per_pixel, planes = info.planes;
    const bool indexed = (bits == 1 || bits == 2 || bits == 4 || bits == 8) && planes >= 1 && planes <= 4 &&
                         bits * planes <= 8;
    const bool truecolour = bits == 8 && (planes == 3 || planes == 4);
    if (indexed || truecolour) return "";
    return std::to_string(bits) + " bits per pixel in " + std::to_string(planes) +
           (planes == 1 ? " plane" : " planes") +
           ": not a kind of PCX (1, 2, 4 or 8 bits in 1 to 4 planes, or 8 bits in 3 or 4 planes)";
}

bool decode_pcx(const Bytes &file, const PcxInfo &info, Picture &picture, std::string &problem) {
    problem = pcx_kind_problem(info);
    if (problem.empty() && info.bytes_per_line * 8 < info.width * info.bits_per_pixel)
        problem = "PCX lines of " + std::to_string(info.bytes_per_line) +
                  " bytes are narrower than the image (" + std::to_string(info.width) + " pixels of " +
                  std::to_string(info.bits_per_pixel) + " bits)";
    if (problem.empty() && int64_t{info.width} * info.height > kMaxPixels)
        problem =
            "too large: " + std::to_string(info.width) + " x " + std::to_string(info.height) + " pixels";
    if (!problem.empty()) return false;

    const int bits = info.bits_per_pixel, planes = info.planes, bpl = info.bytes_per_line;
    const size_t width = static_cast<size_t>(info.width), line = static_cast<size_t>(planes) * bpl;
    picture.width = static_cast<uint32_t>(info.width);
    picture.height = static_cast<uint32_t>(info.height);
    picture.indexed = bits * planes <= 8;
    picture.pixels.assign(width * picture.height * (picture.indexed ? 1 : 4), 0xFF);
    // Each line holds the planes one after the other; a run that goes past the end of a line ends it,
    // as the library's reader has it.
    Bytes row(line);
    size_t at = kHeaderSize;
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (size_t x = 0; x < line;) {
            if (at >= file.size())
                return problem = "PCX pixel data ends early at byte " + std::to_string(file.size()), false;
            uint8_t b = file[at++];
            size_t count = 1;
            if ((b & 0xC0) == 0xC0) {
                if (at >= file.size())
                    return problem = "PCX pixel data ends early at byte " + std::to_string(file.size()),
                           false;
                count = b & 0x3F;
                b = file[at++];
            }
            for (; count > 0 && x < line; --count) row[x++] = b;
        }
        uint8_t *out = picture.pixels.data() + y * width * (picture.indexed ? 1 : 4);
        if (!picture.indexed) {
            // 8 bits in each plane: red, green, blue and, with a fourth plane, alpha.
            for (size_t x = 0; x < width; ++x)
                for (int p = 0; p < planes; ++p) out[4 * x + p] = row[p * bpl + x];
            continue;
        }
        // Plane p gives bits p * bits up of each index; in a plane, pixels lie from the high bits down.
        const int per_byte = 8 / bits, mask = (1 << bits) - 1;
        for (size_t x = 0; x < width; ++x) {
            int index = 0;
            for (int p = 0; p < planes; ++p) {
                const uint8_t byte = row[p * bpl + x / per_byte];
                const int shift = 8 - bits * (static_cast<int>(x % per_byte) + 1);
                index |= (byte >> shift & mask) << (p * bits);
            }
            out[x] = static_cast<uint8_t>(index);
        }
    }
    if (picture.indexed) picture.palette = palette_of(file, info, bits * planes);
    return true;
}

} // namespace cli
