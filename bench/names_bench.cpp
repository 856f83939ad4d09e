// The cost of reading names as Windows does (found whatever their case, in Windows' search order, with
// its wildcards) beside the POSIX calls a Linux program makes, in a directory of 500 files:
//   open/pack_fopen          pack_fopen(name, "r") and pack_fclose of a file named exactly
//   open/fopen               fopen and fclose of the same file
//   exact/exists             exists of a file named exactly
//   exact/stat               stat of the same file
//   other_case/exists        exists of the file named in upper case (DIR/FILE123.DAT for dir/file123.dat)
//   other_case/scan          what a port writes by hand for that: stat, then each directory on the way
//                            read for a name equal but for case (strcasecmp)
//   missing/exists           exists of a name that no file has, in any case (the directory is read)
//   missing/stat             stat of it
//   walk/for_each_file       for_each_file("dir/*.dat") over the 500 files, in Windows' order
//   walk/glob                glob("dir/*.dat"), sorted by name
// After the runs a summary gives the calls a second and the ratios (ours / peer, above 1x ours is faster).
#include "bench_files.h"
#include "ratio_reporter.h"
#include "winbriv.h"

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <glob.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kFiles = 500;

struct Names {
    std::string exact;      // dir/file123.dat
    std::string other_case; // DIR/FILE123.DAT
    std::string missing;    // dir/missing.dat
    std::string pattern;    // dir/*.dat
};

[[noreturn]] void fail(const char *what) {
    std::fprintf(stderr, "winbriv_names_bench: %s\n", what);
    std::exit(1);
}

std::string upper(std::string text) {
    for (char &c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void open_with_pack_fopen(benchmark::State &st, const Names *n) {
    for (auto _ : st) {
        PackStream *f = pack_fopen(n->exact.c_str(), "r");
        if (f == nullptr) return st.SkipWithError("pack_fopen failed");
        pack_fclose(f);
    }
    st.SetItemsProcessed(st.iterations());
}

void open_with_fopen(benchmark::State &st, const Names *n) {
    for (auto _ : st) {
        FILE *f = std::fopen(n->exact.c_str(), "rb");
        if (f == nullptr) return st.SkipWithError("fopen failed");
        std::fclose(f);
    }
    st.SetItemsProcessed(st.iterations());
}

void look_up_with_exists(benchmark::State &st, const std::string *name, int expected) {
    for (auto _ : st) {
        errno = 0;
        if (exists(name->c_str()) != expected) return st.SkipWithError("exists gave another answer");
    }
    st.SetItemsProcessed(st.iterations());
}

void look_up_with_stat(benchmark::State &st, const std::string *name, bool expected) {
    struct stat info;
    for (auto _ : st)
        if ((::stat(name->c_str(), &info) == 0) != expected)
            return st.SkipWithError("stat gave another answer");
    st.SetItemsProcessed(st.iterations());
}

// The entry of `dir` equal to `name` but for case, or empty.
std::string scan_for(const std::string &dir, const std::string &name) {
    std::string found;
    DIR *listing = ::opendir(dir.c_str());
    if (listing == nullptr) return found;
    while (const dirent *entry = ::readdir(listing))
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    ::closedir(listing);
    return found;
}

void look_up_by_hand(benchmark::State &st, const Names *n) {
    const std::string &name = n->other_case;
    const size_t slash = name.rfind('/');
    struct stat info;
    for (auto _ : st) {
        if (::stat(name.c_str(), &info) == 0) return st.SkipWithError("the name is there as written");
        const std::string dir_name = name.substr(0, slash);
        const size_t top = dir_name.rfind('/');
        const std::string dir =
            dir_name.substr(0, top) + "/" + scan_for(dir_name.substr(0, top), dir_name.substr(top + 1));
        const std::string file = scan_for(dir, name.substr(slash + 1));
        if (file.empty() || ::stat((dir + "/" + file).c_str(), &info) != 0)
            return st.SkipWithError("not found");
    }
    st.SetItemsProcessed(st.iterations());
}

void WINBRIV_CALL count_entry(const char *, int, int) {}

void walk_with_for_each_file(benchmark::State &st, const Names *n) {
    for (auto _ : st) {
        errno = 0; // a walk ends at its first entry when errno is set
        if (for_each_file(n->pattern.c_str(), 0, count_entry, 0) != kFiles)
            return st.SkipWithError("for_each_file missed files");
    }
    st.SetItemsProcessed(st.iterations());
}

void walk_with_glob(benchmark::State &st, const Names *n) {
    for (auto _ : st) {
        glob_t found;
        if (glob(n->pattern.c_str(), 0, nullptr, &found) != 0 || found.gl_pathc != kFiles)
            return st.SkipWithError("glob missed files");
        globfree(&found);
    }
    st.SetItemsProcessed(st.iterations());
}

void print_summary(const RatioReporter &reporter) {
    std::printf("\nCalls a second (10^3); above 1x ours is faster\n");
    const char *pairs[][3] = {
        {"pack_fopen / fopen, a name as written", "open/pack_fopen", "open/fopen"},
        {"exists / stat, a name as written", "exact/exists", "exact/stat"},
        {"exists / a hand-written scan, another case", "other_case/exists", "other_case/scan"},
        {"exists / stat, a missing name", "missing/exists", "missing/stat"},
        {"for_each_file / glob, 500 files", "walk/for_each_file", "walk/glob"},
    };
    for (const auto &p : pairs) reporter.print_ratio(p[0], p[1], p[2], 1e3, "k/s");
}

} // namespace

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ScratchDir scratch;
    const std::string dir = scratch.path("dir");
    if (::mkdir(dir.c_str(), 0777) != 0) fail("cannot make the directory");
    for (int i = 0; i < kFiles; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/file%03d.dat", i);
        FILE *f = std::fopen((dir + name).c_str(), "wb");
        if (f == nullptr) fail("cannot write the files");
        std::fputs("data", f);
        std::fclose(f);
    }
    const std::string top = scratch.path("");
    const Names names = {dir + "/file123.dat", top + upper("dir/file123.dat"), dir + "/missing.dat",
                         dir + "/*.dat"};

    benchmark::RegisterBenchmark("open/pack_fopen", open_with_pack_fopen, &names);
    benchmark::RegisterBenchmark("open/fopen", open_with_fopen, &names);
    benchmark::RegisterBenchmark("exact/exists", look_up_with_exists, &names.exact, -1);
    benchmark::RegisterBenchmark("exact/stat", look_up_with_stat, &names.exact, true);
    benchmark::RegisterBenchmark("other_case/exists", look_up_with_exists, &names.other_case, -1);
    benchmark::RegisterBenchmark("other_case/scan", look_up_by_hand, &names);
    benchmark::RegisterBenchmark("missing/exists", look_up_with_exists, &names.missing, 0);
    benchmark::RegisterBenchmark("missing/stat", look_up_with_stat, &names.missing, false);
    benchmark::RegisterBenchmark("walk/for_each_file", walk_with_for_each_file, &names);
    benchmark::RegisterBenchmark("walk/glob", walk_with_glob, &names);
    RatioReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                 : benchmark::ConsoleReporter::OO_Tabular,
                           "items_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(reporter);
    benchmark::Shutdown();
    return 0;
}
