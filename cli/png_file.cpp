// PNG files through libpng: reading indexed images with their indices and palette as they are, and
// any other kind as RGBA; writing 8-bit indexed images. libpng reports errors by a long jump, so the
// functions that set the jump target hold nothing that needs destroying.
#include "cli.h"

#include <png.h>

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

void on_warning(png_structp, png_const_charp) {}

// Reads the header and sets the transformations; the rows come in read_rows. false with job.message.
bool read_header(PngJob &job, PngImage &image) {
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
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_read_image(job.png, rows);
    png_read_end(job.png, nullptr);
    return true;
}

bool write_all_rows(PngJob &job, int width, int height, const uint8_t *pixels, int pitch,
                    const png_color *colours) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_init_io(job.png, job.file);
    png_set_IHDR(job.png, job.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(job.png, job.info, colours, 256);
    png_write_info(job.png, job.info);
    for (int y = 0; y < height; ++y) png_write_row(job.png, pixels + static_cast<ptrdiff_t>(y) * pitch);
    png_write_end(job.png, job.info);
    return true;
}

} // namespace

bool read_png(const InputFile &file, PngImage &image) {
    if (!file.problem.empty()) return fail(file.path, file.problem), false;
    PngJob job;
    job.file = std::fopen(file.path.c_str(), "rb");
    if (job.file == nullptr) return fail(file.path, errno_text(errno)), false;
    png_byte signature[8];
    if (std::fread(signature, 1, 8, job.file) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        std::fclose(job.file);
        return fail(file.path, "not a PNG file"), false;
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
    if (!problem.empty()) return fail(file.path, problem), false;
    return true;
}

bool write_png(const std::string &path, const std::string &shown_name, int width, int height,
               const uint8_t *pixels, int pitch, const RgbEntry *palette) {
    png_color colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {component_to_8bit(palette[i].r), component_to_8bit(palette[i].g),
                      component_to_8bit(palette[i].b)};
    PngJob job;
    job.file = std::fopen(path.c_str(), "wb");
    if (job.file == nullptr) return fail(shown_name, "cannot write: " + errno_text(errno)), false;
    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    job.info = job.png != nullptr ? png_create_info_struct(job.png) : nullptr;
    bool written = job.info != nullptr && write_all_rows(job, width, height, pixels, pitch, colours);
    png_destroy_write_struct(&job.png, &job.info);
    // libpng's "Write Error" is a failed fwrite, whose errno its error handler kept.
    bool write_failed = std::ferror(job.file) != 0;
    int error = job.error;
    if (std::fclose(job.file) != 0 && written && !write_failed) write_failed = true, error = errno;
    if (write_failed) return fail(shown_name, "cannot write: " + write_failure(path, error)), false;
    if (!written) return fail(shown_name, std::string("cannot write PNG: ") + job.message), false;
    return true;
}

} // namespace cli
