// A plain LZSS decoder: the ring starts zeroed with the first data byte at position 4078; a literal is
// output and stored at the next ring position; a match copies its bytes one by one from its absolute
// ring position on, each stored at the next position as it is output.
#include "reference_decoder.h"

std::vector<uint8_t> reference_decode(const uint8_t *body, size_t size) {
    std::vector<uint8_t> out;
    uint8_t ring[4096] = {};
    unsigned r = 4078;
    unsigned flags = 0;
    size_t at = 0;
    for (;;) {
        flags >>= 1;
        if ((flags & 0x100) == 0) {
            if (at == size) break;
            flags = body[at++] | 0xFF00u;
        }
        if (flags & 1) {
            if (at == size) break;
            const uint8_t c = body[at++];
            out.push_back(c);
            ring[r] = c;
            r = (r + 1) & 4095;
            continue;
        }
        if (size - at < 2) break;
        const unsigned pos = body[at] | ((body[at + 1] & 0xF0u) << 4);
        const unsigned length = (body[at + 1] & 0x0Fu) + 3;
        at += 2;
        for (unsigned k = 0; k < length; ++k) {
            const uint8_t c = ring[(pos + k) & 4095];
            out.push_back(c);
            ring[r] = c;
            r = (r + 1) & 4095;
        }
    }
    return out;
}
