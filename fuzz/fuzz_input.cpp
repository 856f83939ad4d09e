// The fuzz targets' scratch files, named after the process, in the temporary directory, and the
// helpers they share.
#include "fuzz_input.h"

#include "winbriv.h"
#include "winbriv_standin.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace {

// Reads TMPDIR afresh on each call, so names made after fuzz_use_private_tmpdir lie in the private
// directory. Unset or empty means /tmp.
std::string temp_dir() {
    const char *dir = std::getenv("TMPDIR");
    return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

} // namespace

// The same suffix gives the same name throughout a process, so files that exist together need
// different ones; FuzzFile takes the empty suffix. Process 42 with ".pcx" and no TMPDIR gets
// /tmp/winbriv-fuzz-42.pcx.
std::string fuzz_scratch_name(const char *suffix) {
    return temp_dir() + "/winbriv-fuzz-" + std::to_string(getpid()) + suffix;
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

void fuzz_use_private_tmpdir() {
    // Static, so a later call finds it filled and returns, and the exit handler can use it without
    // a capture. It is constructed before the handler is registered, hence destroyed after it has
    // run.
    static std::string dir;
    if (!dir.empty()) return;
    std::string pattern = temp_dir() + "/winbriv-fuzz-" + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    dir = pattern;
    setenv("TMPDIR", dir.c_str(), 1);
    std::atexit([] { rmdir(dir.c_str()); });
}

std::string fuzz_foreign_temp_files() {
    std::string out;
    for (const auto &entry : std::filesystem::directory_iterator(temp_dir())) {
        std::string name = entry.path().filename().string();
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        if (name.rfind("winbriv-fuzz-", 0) != 0) out += (out.empty() ? "" : " ") + name;
    }
    return out;
}

void fuzz_start_library() {
    // The initializer runs on the first call only; a failed brivola_init skips the mode setting.
    static const bool started =
        brivola_init(nullptr, standin_headless_window()) == 0 && _do_set_gfx_mode(1, 320, 200) == 0;
    fuzz_require(started, "the library starts with a 320 x 200 display mode");
}

void fuzz_require(bool ok, const char *what) {
    if (ok) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

std::string fuzz_read_file(const std::string &name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fuzz_write_file(const std::string &name, const std::string &bytes) {
    std::ofstream out(name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    fuzz_require(out.good(), "a scratch file is written");
}
