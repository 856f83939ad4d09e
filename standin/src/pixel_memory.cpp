// Surface pixel memory, aligned and staggered. Copies between two blocks slow down by up to ten times
// when the destination starts a few bytes (up to about 32) past the source modulo 4096: the processor
// takes each load for one that depends on the store just before it, whose address has the same low 12
// bits. Large blocks from malloc all start 16 bytes into a page, so two surfaces made one after the other
// land just there. Here every block starts on a 64-byte boundary, at an offset within its page that
// moves on by 64 bytes (mod 4096) from one block to the next: two blocks never start less than 64
// bytes apart modulo 4096 unless 64 lie between them.
#include "pixel_memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace standin {
namespace {

constexpr size_t kPage = 4096;
constexpr size_t kStep = 64;

// The offset within the page of the next block, counted in steps.
std::atomic<unsigned> next_offset{0};

// The block's start as malloc gave it, kept just before the pixels.
void *&block_of(uint8_t *pixels) {
    return reinterpret_cast<void **>(pixels)[-1];
}

} // namespace

void PixelMemoryFree::operator()(uint8_t *pixels) const {
    if (pixels != nullptr) std::free(block_of(pixels));
}

PixelMemory allocate_pixel_memory(size_t bytes) {
    // Up to a page to the first page boundary, and a page for the stagger.
    constexpr size_t kExtra = 2 * kPage;
    if (bytes > SIZE_MAX - kExtra) return nullptr;
    void *block = std::malloc(bytes + kExtra);
    if (block == nullptr) return nullptr;
    const size_t offset = (next_offset++ % (kPage / kStep)) * kStep;
    const uintptr_t page = (reinterpret_cast<uintptr_t>(block) + kPage - 1) & ~uintptr_t{kPage - 1};
    // Offset 0 is taken in the second page, so that the block's start always fits before the pixels.
    auto *pixels = reinterpret_cast<uint8_t *>(page + (offset == 0 ? kPage : offset));
    block_of(pixels) = block;
    std::memset(pixels, 0, bytes);
    return PixelMemory(pixels);
}

} // namespace standin
