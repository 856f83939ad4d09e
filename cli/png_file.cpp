// PNG files through libpng: reading indexed images with their indices and palette as they are, and
// any other kind as RGBA; writing 8-bit indexed images. libpng reports errors by a long jump, so the
// functions that set the jump target hold nothing that needs destroying.
#include "cli.h"

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// The largest image the PCX format holds: its window fields are 16-bit.
constexpr uint32_t kMaxSide = 65535;
// Images are held whole as RGBA; beyond this the command refuses rather than exhaust memory.
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;

struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    FILE *file = nullptr;
    char message[256] = "";
    int error = 0; // errno when libpng gave up: a failed write's code
};

void on_error(png_structp png, png_const_charp text) {
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    job->error = errno;
    std::snprintf(job->message, sizeof job->message, "%s", text);
    png_longjmp(png, 1);
}

// An empty handler keeps warnings off standard error, where libpng's default would print them;
// reading or writing goes on.
void on_warning(png_structp, png_const_charp) {}

// Reads the header and sets the transformations; the rows come in read_rows. false with job.message.
bool read_header(PngJob &job, Picture &image) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_init_io(job.png, job.file);
    png_read_info(job.png, job.info);
    image.width = png_get_image_width(job.png, job.info);
    image.height = png_get_image_height(job.png, job.info);
    image.indexed = png_get_color_type(job.png, job.info) == PNG_COLOR_TYPE_PALETTE;
    if (image.indexed) {
        png_colorp entries = nullptr;
        int count = 0;
        png_get_PLTE(job.png, job.info, &entries, &count);
        for (int i = 0; i < count && i < 256; ++i) {
            image.palette.push_back(entries[i].red);
            image.palette.push_back(entries[i].green);
            image.palette.push_back(entries[i].blue);
        }
        png_bytep alpha = nullptr;
        int alphas = 0;
        if (png_get_tRNS(job.png, job.info, &alpha, &alphas, nullptr) != 0 && alpha != nullptr)
            image.alpha.assign(alpha, alpha + std::min(alphas, 256));
        png_set_packing(job.png);
    } else {
        png_set_expand(job.png);
        png_set_strip_16(job.png);
        png_set_gray_to_rgb(job.png);
        png_set_add_alpha(job.png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(job.png);
    png_read_update_info(job.png, job.info);
    return true;
}

bool read_rows(PngJob &job, png_bytep *rows) {
    // Set anew, because the target from read_header died when that function returned.
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_read_image(job.png, rows);
    png_read_end(job.png, nullptr);
    return true;
}

// What a PNG is written from: rows of indices with their colours (at most 256), or of RGB or RGBA pixels.
struct PngRows {
    int width, height;
    const uint8_t *pixels;
    ptrdiff_t pitch;
    int colour_type; // PNG_COLOR_TYPE_PALETTE, _RGB or _RGB_ALPHA
    std::vector<png_color> colours;
};

bool write_all_rows(PngJob &job, const PngRows &rows) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_init_io(job.png, job.file);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(rows.width),
                 static_cast<png_uint_32>(rows.height), 8, rows.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (rows.colour_type == PNG_COLOR_TYPE_PALETTE)
        png_set_PLTE(job.png, job.info, rows.colours.data(), static_cast<int>(rows.colours.size()));
    png_write_info(job.png, job.info);
    // RGBA pixels written as RGB leave out their alpha bytes.
    if (rows.colour_type == PNG_COLOR_TYPE_RGB) png_set_filler(job.png, 0, PNG_FILLER_AFTER);
    for (int y = 0; y < rows.height; ++y) png_write_row(job.png, rows.pixels + y * rows.pitch);
    png_write_end(job.png, job.info);
    return true;
}

bool write_rows(const std::string &path, const std::string &shown_name, const PngRows &rows) {
    PngJob job;
    job.file = std::fopen(path.c_str(), "wb");
    if (job.file == nullptr) return fail(shown_name, "cannot write: " + errno_text(errno)), false;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    job.info = job.png != nullptr ? png_create_info_struct(job.png) : nullptr;
    bool written = job.info != nullptr && write_all_rows(job, rows);
    png_destroy_write_struct(&job.png, &job.info);
    // libpng's "Write Error" is a failed fwrite, whose errno its error handler kept.
    bool write_failed = std::ferror(job.file) != 0;
    int error = job.error;
    if (std::fclose(job.file) != 0 && written && !write_failed) write_failed = true, error = errno;
    if (write_failed) return fail(shown_name, "cannot write: " + write_failure(path, error)), false;
    if (!written) return fail(shown_name, std::string("cannot write PNG: ") + job.message), false;
    return true;
}

} // namespace

bool read_png(const InputFile &file, Picture &image) {
    if (!file.problem.empty()) return fail(file.name, file.problem), false;
    PngJob job;
    job.file = std::fopen(file.path.c_str(), "rb");
    if (job.file == nullptr) return fail(file.name, errno_text(errno)), false;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, job.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(job.file);
        return fail(file.name, "not a PNG file"), false;
    }
    std::rewind(job.file);
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    job.info = job.png != nullptr ? png_create_info_struct(job.png) : nullptr;
    std::string problem;
    std::vector<png_bytep> rows;
    if (job.info == nullptr) {
        problem = "no memory for the PNG reader";
    } else if (!read_header(job, image)) {
        problem = std::string("PNG: ") + job.message;
    } else if (image.width > kMaxSide || image.height > kMaxSide) {
        problem = "too large for PCX: " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                  " (at most 65535 x 65535)";
    } else if (uint64_t{image.width} * image.height > kMaxPixels) {
        problem =
            "too large: " + std::to_string(image.width) + " x " + std::to_string(image.height) + " pixels";
    } else {
        size_t row = size_t{image.width} * (image.indexed ? 1 : 4);
        image.pixels.resize(row * image.height);
        for (uint32_t y = 0; y < image.height; ++y) rows.push_back(image.pixels.data() + row * y);
        if (!read_rows(job, rows.data())) problem = std::string("PNG: ") + job.message;
    }
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    std::fclose(job.file);
    if (!problem.empty()) return fail(file.name, problem), false;
    return true;
}

bool write_png(const std::string &path, const std::string &shown_name, int width, int height,
               const uint8_t *pixels, int pitch, const RgbEntry *palette) {
    PngRows rows{width, height, pixels, pitch, PNG_COLOR_TYPE_PALETTE, {}};
    for (int i = 0; i < 256; ++i)
        rows.colours.push_back({component_to_8bit(palette[i].r), component_to_8bit(palette[i].g),
                                component_to_8bit(palette[i].b)});
    return write_rows(path, shown_name, rows);
}

bool write_picture_png(const std::string &path, const std::string &shown_name, const Picture &picture) {
    const int width = static_cast<int>(picture.width);
    PngRows rows{width, static_cast<int>(picture.height), picture.pixels.data(),
                 width, PNG_COLOR_TYPE_PALETTE,           {}};
    if (picture.indexed) {
        for (size_t at = 0; at + 2 < picture.palette.size(); at += 3)
            rows.colours.push_back({picture.palette[at], picture.palette[at + 1], picture.palette[at + 2]});
    } else {
        bool opaque = true;
        for (size_t at = 3; opaque && at < picture.pixels.size(); at += 4)
            opaque = picture.pixels[at] == 0xFF;
        rows.colour_type = opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA;
        rows.pitch = ptrdiff_t{width} * 4;
    }
    return write_rows(path, shown_name, rows);
}

} // namespace cli
