// Property: reading any bytes as a sequence of nested chunks, plain and packed, ends without a crash
// or a hang, and closing each chunk returns its enclosing stream.
#include "fuzz_input.h"

#include "winbriv.h"

#include <cstdlib>

namespace {

void read_chunks(PackStream *enclosing, int depth) {
    for (int i = 0; i < 4 && !(enclosing->flags & PS_EOF); ++i) {
        PackStream *chunk = pack_fopen_chunk(enclosing, 0);
        if (chunk == nullptr) return;
        if (depth < 3) read_chunks(chunk, depth + 1);
        unsigned char block[512];
        while (pack_fread(block, sizeof block, chunk) == static_cast<int>(sizeof block)) {
        }
        if (pack_fclose_chunk(chunk) != enclosing) std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile input(data, size);
    for (const char *mode : {"r", "rp"}) {
        PackStream *f = pack_fopen(input.name(), mode);
        if (f == nullptr) continue;
        read_chunks(f, 0);
        pack_fclose(f);
    }
    return 0;
}
