// Shared by the fuzz targets: the input bytes as a file the library can open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes (after `prefix`, if any) to this process's scratch file and returns its name.
std::string fuzz_file(const uint8_t *data, size_t size, const char *prefix = "");
