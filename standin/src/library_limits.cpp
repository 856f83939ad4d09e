// The limits hosts set for the library through the control interface, kept here for it to read.
#include "standin/library_limits.h"

namespace standin {

namespace {
int64_t lowered_pcx_pixel_limit = 0; // set by the host through the control header; read by the library
} // namespace

int64_t pcx_pixel_limit() {
    return lowered_pcx_pixel_limit;
}

void set_pcx_pixel_limit(int64_t pixels) {
    lowered_pcx_pixel_limit = pixels > 0 ? pixels : 0;
}

} // namespace standin
