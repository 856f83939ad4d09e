// Surface pixel memory: zeroed, 64-byte aligned, and staggered from one surface to the next so that
// two surfaces made one after the other do not start at nearly the same offset within a 4 KiB page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace standin {

struct PixelMemoryFree {
    void operator()(uint8_t *pixels) const;
};

using PixelMemory = std::unique_ptr<uint8_t[], PixelMemoryFree>;

// `bytes` zeroed bytes, or null when they cannot be had.
PixelMemory allocate_pixel_memory(size_t bytes);

} // namespace standin
