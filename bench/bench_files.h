// A scratch directory for the benchmarks' files, file sizes, and the data sets they run on.
#pragma once

#include "bytes.h"

#include <cstdint>
#include <string>
#include <vector>

// A fresh directory under $TMPDIR (or /tmp), removed with everything in it on destruction.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir &) = delete;
    ScratchDir &operator=(const ScratchDir &) = delete;

    std::string path(const std::string &name) const { return dir_ + "/" + name; }

  private:
    std::string dir_;
};

// The size of a file in bytes, or -1 when it cannot be found.
int64_t file_size(const std::string &path);

// The benchmark corpus (bench/README.md): the real corpus first, files of Debian's packages that
// bench/make-real-corpus.sh gathered into a directory, then the data sets made by the tests' generators,
// the same every run, named "gen-...".
struct NamedData {
    std::string name;
    Bytes data;
};
// The directory of the real corpus: $WINBRIV_REAL_CORPUS, else the one the build's winbriv_bench_corpus
// target makes.
std::string real_corpus_dir();
// The real corpus's sets from `dir`; ends the program with a message saying how to make them when one
// is missing.
std::vector<NamedData> real_corpus(const std::string &dir);
std::vector<NamedData> generated_corpus();
// Both, the real corpus (from `real_dir`) first.
std::vector<NamedData> benchmark_corpus(const std::string &real_dir = real_corpus_dir());
