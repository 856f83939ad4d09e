// A captured frame written as an 8-bit palette PNG, through libpng's simplified writer.
#include "frame_view.h"

#include <png.h>

#include <cstring>

namespace standin {

bool write_png(const Frame &frame, const std::string &path) {
    if (frame.pixels.size() != static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height))
        return false;
    return write_png(frame_view(frame), path.c_str());
}

bool write_png(const standin_frame &frame, const char *path) {
    if (frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr || frame.palette == nullptr ||
        path == nullptr)
        return false;
    png_byte colours[256 * 3];
    for (int i = 0; i < 256; ++i) {
        colours[i * 3] = frame.palette[i].red;
        colours[i * 3 + 1] = frame.palette[i].green;
        colours[i * 3 + 2] = frame.palette[i].blue;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(frame.width);
    image.height = static_cast<png_uint_32>(frame.height);
    // Colour numbers with a 256-entry colour map: a palette image of 8 bits a pixel.
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = 256;
    const int written = png_image_write_to_file(&image, path, 0, frame.pixels, frame.width, colours);
    png_image_free(&image);
    return written != 0;
}

} // namespace standin
