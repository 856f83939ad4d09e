// Byte strings for tests: files read and written whole, data generators and readable printing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;

Bytes read_file(const std::string &path);
void write_file(const std::string &path, const Bytes &data);
Bytes bytes_of(const std::string &text);
// "01 61 EE F6" for short strings; a length and the first bytes for long ones.
std::string hex(const Bytes &data);

// Data generators, deterministic for a given seed.
Bytes random_bytes(size_t n, uint32_t seed);
Bytes repeated_bytes(size_t n, uint8_t value);
// English-like text with repeated words and line ends.
Bytes text_bytes(size_t n, uint32_t seed);
// An 8-bit image: horizontal gradients, flat areas and noisy sprites, row after row.
Bytes image_bytes(size_t width, size_t height, uint32_t seed);
// An 8-bit image drawn in the old way: bands of a checkerboard of two colours, of a gradient by a 4 x 4
// ordered dither, and of a 16 x 16 tile repeated along the rows, with noisy sprites over them.
Bytes dither_bytes(size_t width, size_t height, uint32_t seed);
// Machine-code-like binary data: short repeated opcodes with random operands.
Bytes binary_bytes(size_t n, uint32_t seed);
// A mix of the three above, in blocks, n bytes long.
Bytes mixed_bytes(size_t n, uint32_t seed);
