// Property: any bytes after the packed magic decode without a crash or an access outside a buffer,
// however the reads are divided, and give no more than 18 data bytes per body byte.
#include "fuzz_input.h"

#include "winbriv.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile input(data, size, "kvt!");
    PackStream *f = pack_fopen(input.name(), "rp");
    if (f == nullptr) std::abort();
    unsigned char block[777];
    size_t total = 0;
    for (size_t step = 1; !(f->flags & PS_EOF); step = step * 3 % 700 + 1) {
        int got = pack_fread(block, static_cast<int>(step), f);
        if (got < 0 || got > static_cast<int>(step)) std::abort();
        total += static_cast<size_t>(got);
        if (got < static_cast<int>(step)) break;
    }
    if (total > size * 18) std::abort();
    pack_fclose(f);
    return 0;
}
