// A scratch directory for the benchmarks' files, and file sizes.
#pragma once

#include <cstdint>
#include <string>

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
