// The fuzz targets' scratch file, one per process in the temporary directory.
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string fuzz_file(const uint8_t *data, size_t size, const char *prefix) {
    static const std::string name = [] {
        const char *dir = std::getenv("TMPDIR");
        return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/winbriv-fuzz-" +
               std::to_string(getpid());
    }();
    FILE *f = std::fopen(name.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(prefix, 1, std::strlen(prefix), f);
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
    return name;
}
