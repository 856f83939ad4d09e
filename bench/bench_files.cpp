// A scratch directory for the benchmarks' files, file sizes, and the data sets they run on.
#include "bench_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <vector>

namespace {

// The scratch directories alive now, removed at exit too: the benchmarks end with std::exit on a
// failure, which runs no destructor of a local.
std::vector<std::string> &live_dirs() {
    static std::vector<std::string> dirs;
    return dirs;
}

void remove_dir(const std::string &dir) {
    // The error_code overload reports a failure without throwing. This runs in a destructor and in
    // an exit handler, where an escaping exception would end the program through std::terminate.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

void remove_live_dirs() {
    for (const std::string &dir : live_dirs()) remove_dir(dir);
}

} // namespace

ScratchDir::ScratchDir() {
    const char *tmp = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; otherwise the directory would be made in the root.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/winbriv-bench-XXXXXX";
    // mkdtemp writes the unique name over the six X's in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    dir_ = name.data();
    // The list is made before the handler is registered, so that it outlives the handler's run.
    live_dirs().push_back(dir_);
    // A static's initializer runs once, so later ScratchDirs add to the list without registering
    // the handler again.
    static const bool registered = std::atexit(remove_live_dirs) == 0;
    (void)registered;
}

ScratchDir::~ScratchDir() {
    remove_dir(dir_);
    auto &dirs = live_dirs();
    // The constructor listed dir_, so find succeeds here; erasing end() would be undefined.
    dirs.erase(std::find(dirs.begin(), dirs.end(), dir_));
}

int64_t file_size(const std::string &path) {
    std::error_code error;
    auto size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<int64_t>(size);
}

std::string real_corpus_dir() {
    const char *dir = std::getenv("WINBRIV_REAL_CORPUS");
    return dir != nullptr && *dir != '\0' ? dir : WINBRIV_REAL_CORPUS_DIR;
}

std::vector<NamedData> real_corpus(const std::string &dir) {
    std::vector<NamedData> sets;
    for (const char *name : {"text.txt", "program", "library", "docs.tar", "pixels", "image.pcx"}) {
        const std::string path = dir + "/" + name;
        // Stops on -1 (not found) and on 0 alike: an empty set would make cli_bench divide by zero
        // in its size ratios.
        if (file_size(path) <= 0) {
            std::fprintf(stderr,
                         "The real corpus has no %s. Make it with\n"
                         "  cmake --build build/native-release --target winbriv_bench_corpus\n"
                         "or bench/make-real-corpus.sh DIR with WINBRIV_REAL_CORPUS=DIR.\n",
                         path.c_str());
            std::exit(1);
        }
        sets.push_back({name, read_file(path)});
    }
    return sets;
}

std::vector<NamedData> generated_corpus() {
    constexpr size_t kMiB = 1024 * 1024;
    std::vector<NamedData> sets;
    // cli_bench looks this set up by name for its memory table and dereferences the result
    // unchecked, so the name must stay.
    sets.push_back({"gen-mixed", mixed_bytes(4 * kMiB, 1)});
    sets.push_back({"gen-text", text_bytes(3 * kMiB, 2)});
    sets.push_back({"gen-binary", binary_bytes(3 * kMiB, 3)});
    sets.push_back({"gen-image", image_bytes(2048, 1536, 4)});
    sets.push_back({"gen-dither", dither_bytes(1024, 1024, 5)});
    return sets;
}

std::vector<NamedData> benchmark_corpus(const std::string &real_dir) {
    std::vector<NamedData> sets = real_corpus(real_dir);
    // The temporary vector lives until the loop ends, so its sets can be moved out rather than
    // copied, megabytes each.
    for (NamedData &set : generated_corpus()) sets.push_back(std::move(set));
    return sets;
}
