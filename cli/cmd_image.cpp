// pcx2png and png2pcx: PCX images loaded and saved by the library, PNG files through libpng. Indices
// and palette survive both ways: a PCX saved by the library comes back byte for byte.
#include "cli.h"

#include <strings.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

// FILE.pcx -> FILE.png: the extension replaced (in any case), or added when it is another.
std::string with_extension(const std::string &path, const char *from, const char *to) {
    if (path == "-") return path; // standard input to standard output
    size_t n = std::strlen(from);
    size_t slash = path.rfind('/');
    size_t base = slash == std::string::npos ? 0 : slash + 1;
    if (path.size() > base + n && strcasecmp(path.c_str() + path.size() - n, from) == 0)
        return path.substr(0, path.size() - n) + to;
    return path + to;
}

// Reports the usage error itself, so a caller only has to return kExitUsage.
bool one_input(const char *command, const Options &options) {
    if (options.files.size() == 1) return true;
    usage_error(command, options.files.empty() ? "no file given" : "give one file");
    return false;
}

// A bitmap to save as PCX, filled from one index a pixel.
GfxBitmap *bitmap_of(const Bytes &indices, int width, int height) {
    // The caller owns the bitmap and must destroy it. Null means that creating or locking failed,
    // and nothing is left to free. `indices` must hold at least width * height bytes.
    GfxBitmap *bitmap = create_bitmap(width, height);
    if (bitmap == nullptr) return nullptr;
    if (bitmap_lock(bitmap) == nullptr) {
        destroy_bitmap(bitmap);
        return nullptr;
    }
    // Rows are copied one at a time because the bitmap's pitch can differ from its width, while
    // the indices have no padding. With width 5 and pitch 8, row 2 goes from index 10 to offset
    // 16.
    for (int y = 0; y < height; ++y)
        std::memcpy(bitmap->pixel_base + static_cast<ptrdiff_t>(y) * bitmap->pitch,
                    indices.data() + static_cast<size_t>(y) * static_cast<size_t>(width),
                    static_cast<size_t>(width));
    bitmap_unlock(bitmap);
    return bitmap;
}

bool write_bitmap_png(const std::string &temp, const std::string &out, GfxBitmap *bitmap,
                      const RgbEntry *palette) {
    // The pixels are read only between lock and unlock, so the result is kept until the bitmap is
    // unlocked, whether or not the write worked.
    if (bitmap_lock(bitmap) == nullptr) return fail(out, "cannot lock the image"), false;
    bool written =
        write_png(temp, out, bitmap->width, bitmap->height, bitmap->pixel_base, bitmap->pitch, palette);
    bitmap_unlock(bitmap);
    return written;
}

} // namespace

int run_pcx2png(int argc, char **argv) {
    Options options;
    int rc = parse_options("pcx2png", argc, argv, "of", options);
    if (rc != kContinue) return rc;
    if (!one_input("pcx2png", options)) return kExitUsage;
    InputFile file = inspect_input(options.files[0]);
    std::string out =
        !options.output.empty() ? options.output : with_extension(options.files[0], ".pcx", ".png");
    Bytes bytes;
    PcxInfo info;
    if (!read_pcx(file, bytes, info)) return kExitBadInput;
    OutputFile output;
    if (!library_loads(info)) {
        // Other kinds are decoded here, with the colours the file gives them or the format's defaults.
        Picture picture;
        std::string problem;
        if (!decode_pcx(bytes, info, picture, problem)) return fail(file.name, problem);
        bool done = output.create(out, options.force, &file) &&
                    write_picture_png(output.temp_name(), output.name(), picture);
        return done && output.commit() ? kExitOk : kExitBadInput;
    }
    Palette palette;
    GfxBitmap *bitmap = load_checked_pcx(file, info, palette);
    if (bitmap == nullptr) return kExitBadInput;
    // A grey image without an end palette: the format's grey ramp, where the library leaves black.
    if (!info.end_palette && info.palette_info == 2)
        for (int i = 0; i < 256; ++i) {
            const uint8_t grey = component_to_6bit(static_cast<uint8_t>(i));
            palette[i] = RgbEntry{grey, grey, grey, 0};
        }
    bool done = output.create(out, options.force, &file) &&
                write_bitmap_png(output.temp_name(), output.name(), bitmap, palette);
    destroy_bitmap(bitmap);
    return done && output.commit() ? kExitOk : kExitBadInput;
}

int run_png2pcx(int argc, char **argv) {
    Options options;
    int rc = parse_options("png2pcx", argc, argv, "ofktTb", options);
    if (rc != kContinue) return rc;
    if (!one_input("png2pcx", options)) return kExitUsage;
    AlphaRules rules;
    rules.transparent = options.transparent;
    int64_t threshold = rules.threshold;
    if (!options.keep_index0.empty() && !parse_colour(options.keep_index0, rules.key))
        return usage_error("png2pcx",
                           "--keep-index0 takes a colour as rrggbb or r,g,b, not " + options.keep_index0);
    if (!options.background.empty() && !parse_colour(options.background, rules.background))
        return usage_error("png2pcx",
                           "--background takes a colour as rrggbb or r,g,b, not " + options.background);
    if (!options.threshold.empty() && (!parse_count(options.threshold, threshold) || threshold > 256))
        return usage_error("png2pcx", "--threshold takes an alpha from 0 to 256, not " + options.threshold);
    if (!options.threshold.empty() && !rules.transparent)
        return usage_error("png2pcx", "--threshold goes with --transparent");
    rules.threshold = static_cast<int>(threshold);
    InputFile file = inspect_input(options.files[0]);
    std::string out =
        !options.output.empty() ? options.output : with_extension(options.files[0], ".png", ".pcx");
    // A PCX of any kind is taken as a PNG would be, so that one the library cannot load becomes one it can.
    Picture image;
    const bool is_pcx = file.problem.empty() && kind_of(read_head(file.path, 4)) == Kind::pcx;
    if (!(is_pcx ? read_pcx_picture(file, image) : read_png(file, image))) return kExitBadInput;

    Palette palette;
    Bytes indices;
    if (image.indexed) {
        if (rules.key.set)
            return fail(
                file.name,
                "an indexed image keeps its indices; --keep-index0 is for truecolour and grey images");
        indexed_palette(image, rules, palette);
        indices = std::move(image.pixels);
    } else {
        apply_alpha(image, rules);
        std::string problem;
        if (!quantize(image, rules, indices, palette, problem)) return fail(file.name, problem);
    }

    OutputFile output;
    if (!output.create(out, options.force, &file)) return kExitBadInput;
    if (!start_library()) return kExitBadInput;
    GfxBitmap *bitmap = bitmap_of(indices, static_cast<int>(image.width), static_cast<int>(image.height));
    if (bitmap == nullptr) return fail(file.name, "no memory for the image");
    int error = save_pcx(output.temp_name().c_str(), bitmap, palette);
    destroy_bitmap(bitmap);
    if (error != 0) return fail(output.name(), "cannot write: " + write_failure(output.temp_name(), error));
    return output.commit() ? kExitOk : kExitBadInput;
}

} // namespace cli
