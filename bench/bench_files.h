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

// The benchmark corpus: data sets made by the tests' generators, the same every run (bench/README.md).
struct NamedData {
    std::string name;
    Bytes data;
};
std::vector<NamedData> benchmark_corpus();
