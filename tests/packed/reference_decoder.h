// A plain LZSS decoder for the tests and the decoding fuzz target: the format's decoding model, a byte
// at a time through the ring, written for reading, not speed, so that the library's decoder can be
// checked against it byte for byte on any body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The data of `body` (size bytes), up to the last whole item: a truncated item gives nothing.
std::vector<uint8_t> reference_decode(const uint8_t *body, size_t size);
