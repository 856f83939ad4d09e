// PCX files as the command sees them before the library loads them: the header fields, where the
// pixel data ends and whether an end palette follows, found by walking the packets without storing a
// pixel; then the load itself.
#include "cli.h"

#include <cerrno>

namespace cli {
namespace {

constexpr int kHeaderSize = 128;
constexpr int kPaletteMarker = 12;
constexpr int kPaletteBytes = 768;

int word(const Bytes &b, size_t at) {
    return b[at] | b[at + 1] << 8;
}

// The offset after `height` lines of `bytes_per_line` decoded bytes from `at`, or -1 when the file ends
// first. A packet that runs past the end of a line ends it, as the reader has it.
int64_t pixel_data_end(const Bytes &file, int64_t at, int height, int bytes_per_line) {
    const int64_t size = static_cast<int64_t>(file.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < bytes_per_line;) {
            if (at >= size) return -1;
            int b = file[static_cast<size_t>(at++)];
            if ((b & 0xC0) == 0xC0) {
                if (at >= size) return -1;
                ++at;
                x += b & 0x3F;
            } else {
                ++x;
            }
        }
    }
    return at;
}

std::string depth_text(const PcxInfo &info) {
    std::string text = std::to_string(info.bits_per_pixel * info.planes) + "-bit PCX (";
    if (info.bits_per_pixel != 8)
        text += std::to_string(info.bits_per_pixel) + (info.bits_per_pixel == 1 ? " bit" : " bits") +
                " per pixel, ";
    return text + std::to_string(info.planes) + (info.planes == 1 ? " plane)" : " planes)");
}

} // namespace

PcxInfo inspect_pcx(const Bytes &file) {
    PcxInfo info;
    info.file_size = static_cast<int64_t>(file.size());
    if (file.size() < kHeaderSize) return info;
    info.header_complete = true;
    info.version = file[1];
    info.bits_per_pixel = file[3];
    info.x_min = word(file, 4);
    info.y_min = word(file, 6);
    info.x_max = word(file, 8);
    info.y_max = word(file, 10);
    info.planes = file[65];
    info.bytes_per_line = word(file, 66);
    info.palette_info = word(file, 68);
    info.width = info.x_max - info.x_min + 1;
    info.height = info.y_max - info.y_min + 1;
    if (info.width <= 0 || info.height <= 0 || info.planes < 1) return info;
    info.pixel_end = pixel_data_end(file, kHeaderSize, info.height, info.planes * info.bytes_per_line);
    if (info.pixel_end < 0) return info;
    // The reader skips whatever lies between the pixels and the first marker.
    for (int64_t at = info.pixel_end; at < info.file_size; ++at)
        if (file[static_cast<size_t>(at)] == kPaletteMarker) {
            info.end_palette = info.file_size - at - 1 >= kPaletteBytes;
            if (info.end_palette) info.end_palette_at = at + 1;
            break;
        }
    return info;
}

std::string pcx_problem(const PcxInfo &info) {
    if (!info.header_complete)
        return "PCX header cut short (" + std::to_string(info.file_size) + " of 128 bytes)";
    if (info.width <= 0 || info.height <= 0)
        return "PCX window is empty (x " + std::to_string(info.x_min) + " to " + std::to_string(info.x_max) +
               ", y " + std::to_string(info.y_min) + " to " + std::to_string(info.y_max) + ")";
    if (library_loads(info) && info.bytes_per_line < info.width)
        return "PCX lines of " + std::to_string(info.bytes_per_line) +
               " bytes are narrower than the image (" + std::to_string(info.width) + " pixels)";
    if (info.pixel_end < 0) return "PCX pixel data ends early at byte " + std::to_string(info.file_size);
    return "";
}

bool read_pcx(const InputFile &file, Bytes &bytes, PcxInfo &info) {
    if (!file.problem.empty()) return fail(file.name, file.problem), false;
    if (!read_whole(file, bytes)) return false;
    if (kind_of(bytes) != Kind::pcx) return fail(file.name, "not a PCX file"), false;
    info = inspect_pcx(bytes);
    std::string problem = pcx_problem(info);
    if (!problem.empty()) return fail(file.name, problem), false;
    return true;
}

bool read_pcx_picture(const InputFile &file, Picture &picture) {
    Bytes bytes;
    PcxInfo info;
    if (!read_pcx(file, bytes, info)) return false;
    std::string problem;
    if (!decode_pcx(bytes, info, picture, problem)) return fail(file.name, problem), false;
    return true;
}

GfxBitmap *load_pcx_file(const InputFile &file, RgbEntry *palette) {
    Bytes bytes;
    PcxInfo info;
    return read_pcx(file, bytes, info) ? load_checked_pcx(file, info, palette) : nullptr;
}

GfxBitmap *load_checked_pcx(const InputFile &file, const PcxInfo &info, RgbEntry *palette) {
    if (!library_loads(info))
        return fail(file.name, depth_text(info) + ": load_pcx loads 8-bit single-plane images only; 'winbriv "
                                                  "png2pcx' turns it into one"),
               nullptr;
    if (!start_library()) return nullptr;
    // Colours the file does not give (no end palette) are black.
    for (int i = 0; i < 256; ++i) palette[i] = RgbEntry{0, 0, 0, 0};
    GfxBitmap *bitmap = load_pcx(file.path.c_str(), palette);
    if (bitmap == nullptr)
        fail(file.name,
             errno != 0 ? "cannot load: " + errno_text(errno) : "cannot load: no memory for the image");
    return bitmap;
}

} // namespace cli
