// Shared by the fuzz targets: the input bytes as a file the library can open, scratch names beside it,
// a reader that takes the input apart, and the checks that end a run on a broken property.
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

// Gives this process a temporary directory of its own, below the one it was started with, and points
// TMPDIR at it, so that what the library leaves there can be told from other processes' files. The
// directory is removed at exit (if it is empty: a file left behind stays for whoever looks).
void fuzz_use_private_tmpdir();
// The names in the temporary directory that do not begin with "winbriv-fuzz-" (the targets' own
// files): the library's temporary files that are still there.
std::string fuzz_foreign_temp_files();

// Starts the library with a display mode, once per process, so that memory bitmaps can be made.
void fuzz_start_library();

// Ends the run with a message naming the broken property when `ok` is false.
void fuzz_require(bool ok, const char *what);

// Whole files as bytes.
std::string fuzz_read_file(const std::string &name);
void fuzz_write_file(const std::string &name, const std::string &bytes);

// Takes the input apart from the front: past its end every byte reads as 0.
class FuzzReader {
  public:
    FuzzReader(const uint8_t *data, size_t size) : at_(data), end_(data + size) {}
    bool empty() const { return at_ == end_; }
    size_t left() const { return static_cast<size_t>(end_ - at_); }
    uint8_t byte() { return at_ == end_ ? 0 : *at_++; }
    unsigned word() { return byte() | static_cast<unsigned>(byte()) << 8; }
    // Up to n bytes, fewer at the end of the input.
    std::string bytes(size_t n) {
        if (n > left()) n = left();
        std::string out(reinterpret_cast<const char *>(at_), n);
        at_ += n;
        return out;
    }

  private:
    const uint8_t *at_;
    const uint8_t *end_;
};
