// The fuzz targets' scratch files, named after the process, in the temporary directory.
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

std::string fuzz_scratch_name(const char *suffix) {
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr && *dir != '\0' ? dir : "/tmp") + "/winbriv-fuzz-" +
           std::to_string(getpid()) + suffix;
}

FuzzFile::FuzzFile(const uint8_t *data, size_t size, const char *prefix) : name_(fuzz_scratch_name("")) {
    FILE *f = std::fopen(name_.c_str(), "wb");
    if (f == nullptr) std::abort();
    std::fwrite(prefix, 1, std::strlen(prefix), f);
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
}

FuzzFile::~FuzzFile() {
    std::remove(name_.c_str());
}
