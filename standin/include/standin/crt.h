// The stand-in's C runtime: the low-level file calls, directory search, removal, temporary names and
// memory that the library expects of the Windows C runtime, with its flag values and results, on POSIX.
#pragma once

#include <cstddef>
#include <cstdint>

namespace standin {

// Flag and permission values of the Windows runtime, which callers pass unchanged.
constexpr int kO_RDONLY = 0x0000;
constexpr int kO_WRONLY = 0x0001;
constexpr int kO_RDWR = 0x0002;
constexpr int kO_APPEND = 0x0008;
constexpr int kO_CREAT = 0x0100;
constexpr int kO_TRUNC = 0x0200;
constexpr int kO_EXCL = 0x0400;
constexpr int kO_BINARY = 0x8000;
constexpr int kS_IREAD = 0x0100;
constexpr int kS_IWRITE = 0x0080;
constexpr int kSEEK_SET = 0;
constexpr int kSEEK_CUR = 1;
constexpr int kSEEK_END = 2;

// Attribute bits of a directory entry.
constexpr unsigned kA_RDONLY = 0x01;
constexpr unsigned kA_HIDDEN = 0x02;
constexpr unsigned kA_SYSTEM = 0x04;
constexpr unsigned kA_SUBDIR = 0x10;
constexpr unsigned kA_ARCH = 0x20;

// The search record, laid out as the 32-bit runtime's: times are 32-bit, the size its low 32 bits.
struct finddata_t {
    unsigned attrib;
    int32_t time_create;
    int32_t time_access;
    int32_t time_write;
    uint32_t size;
    char name[260];
};

// Names are read as Windows reads them: '\' or '/' between directories, found whatever their case,
// "." and ".." taken textually, trailing dots and spaces dropped. Results and errno as the Windows
// runtime gives them.
int _open(const char *name, int flags, int permission);
int _read(int handle, void *buffer, unsigned n);
int _write(int handle, const void *buffer, unsigned n);
long _lseek(int handle, long offset, int origin);
int _close(int handle);
intptr_t _findfirst(const char *pattern, finddata_t *record);
int _findnext(intptr_t handle, finddata_t *record);
int _findclose(intptr_t handle);
int remove(const char *name);
// A new, empty file created exclusively in the temporary directory; its name, in a buffer that the
// next call reuses, or null with errno set.
char *tmpnam(char *buffer);
void *malloc(size_t n);
void free(void *block);

} // namespace standin
