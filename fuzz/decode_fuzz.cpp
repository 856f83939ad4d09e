// Property: any bytes after the packed magic decode without a crash or an access outside a buffer,
// however the reads are divided, into exactly what the format's plain decoding gives.
#include "fuzz_input.h"
#include "reference_decoder.h"

#include "winbriv.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    FuzzFile input(data, size, "kvt!");
    PackStream *f = pack_fopen(input.name(), "rp");
    if (f == nullptr) std::abort();
    unsigned char block[777];
    std::vector<uint8_t> out;
    for (size_t step = 1; !(f->flags & PS_EOF); step = step * 3 % 700 + 1) {
        int got = pack_fread(block, static_cast<int>(step), f);
        if (got < 0 || got > static_cast<int>(step)) std::abort();
        out.insert(out.end(), block, block + got);
        if (got < static_cast<int>(step)) break;
    }
    pack_fclose(f);
    fuzz_require(out == reference_decode(data, size), "the data differ from the plain decoding's");
    return 0;
}
