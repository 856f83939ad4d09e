// Property: whatever the data, packing it and unpacking it gives it back.
#include "fuzz_input.h"

#include "winbriv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string name = fuzz_scratch_name(".packed");
    PackStream *out = pack_fopen(name.c_str(), "wp");
    if (out == nullptr) std::abort();
    // The first byte chooses how the data is divided among writes.
    size_t step = size > 0 ? data[0] % 97 + 1 : 1;
    for (size_t at = 0; at < size; at += step) {
        int n = static_cast<int>(at + step <= size ? step : size - at);
        if (pack_fwrite(data + at, n, out) != n) std::abort();
    }
    if (pack_fclose(out) != 0) std::abort();
    PackStream *in = pack_fopen(name.c_str(), "rp");
    if (in == nullptr) std::abort();
    std::vector<unsigned char> back(size + 1);
    int got = pack_fread(back.data(), static_cast<int>(size + 1), in);
    pack_fclose(in);
    std::remove(name.c_str());
    if (got != static_cast<int>(size) || (size > 0 && std::memcmp(back.data(), data, size) != 0))
        std::abort();
    return 0;
}
