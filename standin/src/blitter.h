// The pixel loops of Blt: fill, copy and colour-key copy of a rectangle of 8-bit pixels. Callers have
// checked the rectangles; the loops write exactly width x height pixels of the destination.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

// A rectangle of pixels: its first pixel and the distance from one row to the next.
struct PixelArea {
    uint8_t *first;
    ptrdiff_t pitch;
};

void fill_area(PixelArea dest, int width, int height, uint8_t value);
// Source and destination may overlap (rectangles of one surface): the result is as if the source were
// read whole before anything is written.
void copy_area(PixelArea dest, PixelArea source, int width, int height);
// As copy_area, but source pixels whose value v has low <= v <= high leave the destination as it was.
void copy_area_keyed(PixelArea dest, PixelArea source, int width, int height, uint8_t low, uint8_t high);

} // namespace standin
