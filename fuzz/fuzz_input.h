// Shared by the fuzz targets: the input bytes as a file the library can open, and scratch names beside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The bytes (after `prefix`, if any) written to this process's input file in the temporary directory,
// which is removed again when this goes out of scope: a fuzzing run leaves the directory as it was.
class FuzzFile {
  public:
    FuzzFile(const uint8_t *data, size_t size, const char *prefix = "");
    ~FuzzFile();
    FuzzFile(const FuzzFile &) = delete;
    FuzzFile &operator=(const FuzzFile &) = delete;
    const char *name() const { return name_.c_str(); }

  private:
    std::string name_;
};

// The name of a scratch file of this process in the temporary directory, ending with `suffix`; the
// caller removes the file.
std::string fuzz_scratch_name(const char *suffix);
