// The library's side of the C runtime: the low-level file calls, directory search, removal, temporary
// names and memory it relies on, as thin wrappers over the Microsoft runtime (Windows build) or the
// stand-in's (native build). errno is the runtime's own in both.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <cstdio>
#include <cstdlib>
#include <io.h>
#else
#include "standin/crt.h"
#endif

namespace crt {

// Flag and permission values as the Windows runtime defines them.
constexpr int kOpenReadFlags = 0x8000;  // O_RDONLY | O_BINARY
constexpr int kOpenWriteFlags = 0x8301; // O_WRONLY | O_CREAT | O_TRUNC | O_BINARY
constexpr int kOpenPermission = 0x180;  // S_IREAD | S_IWRITE
constexpr int kSeekCur = 1;

// The error codes the library sets, which the Windows and Linux runtimes define with these values. The
// web build's runtime numbers the same names its own way (ENOMEM is 48 there); a program built for
// the web compares errno with that runtime's names, so the library sets those.
#if !defined(__EMSCRIPTEN__)
static_assert(ENOENT == 2 && ENOMEM == 12 && EFAULT == 14 && EDOM == 33, "errno values of the library");
#endif

#if defined(_WIN32)
// The directory search whose record has a 32-bit size (the low 32 bits of larger files): the 32-bit
// runtime's _findfirst32, and the 64-bit runtime's own _findfirst, which takes a 64-bit time_write
// (_findfirst64i32; the 64-bit msvcrt.dll has no _findfirst32).
#if defined(_WIN64)
using FindData = struct _finddata64i32_t; // attrib, time_write, size, name
#else
using FindData = struct _finddata32_t; // attrib, time_write, size, name
#endif
using FindHandle = intptr_t;

// _open: a handle of 0 or more, negative with errno set; binary mode passes bytes untranslated.
inline int open(const char *name, int flags, int permission) {
    return ::_open(name, flags, permission);
}
// _read: n bytes whenever n remain.
inline int read(int handle, void *buffer, unsigned n) {
    return ::_read(handle, buffer, n);
}
// _write: n on success.
inline int write(int handle, const void *buffer, unsigned n) {
    return ::_write(handle, buffer, n);
}
// _lseek: moves the file position; the library does not examine the result.
inline void lseek(int handle, long offset, int origin) {
    ::_lseek(handle, offset, origin);
}
// _close: the library does not examine the result.
inline void close(int handle) {
    ::_close(handle);
}
// _findfirst: a search handle and the first match, -1 with errno set (ENOENT when nothing matches).
inline FindHandle findfirst(const char *name, FindData *record) {
#if defined(_WIN64)
    return ::_findfirst64i32(name, record);
#else
    return ::_findfirst32(name, record);
#endif
}
// _findnext: 0 and the next match, -1 with errno set when there is none.
inline int findnext(FindHandle handle, FindData *record) {
#if defined(_WIN64)
    return ::_findnext64i32(handle, record);
#else
    return ::_findnext32(handle, record);
#endif
}
// _findclose: releases a search.
inline void findclose(FindHandle handle) {
    ::_findclose(handle);
}
// remove: 0 when the file is gone, -1 with errno set; errno untouched on success.
inline int remove(const char *name) {
    return std::remove(name);
}
inline void *malloc(size_t n) {
    return std::malloc(n);
}
inline void free(void *block) {
    std::free(block);
}
#else
using FindData = standin::finddata_t;
using FindHandle = intptr_t;

inline int open(const char *name, int flags, int permission) {
    return standin::_open(name, flags, permission);
}
inline int read(int handle, void *buffer, unsigned n) {
    return standin::_read(handle, buffer, n);
}
inline int write(int handle, const void *buffer, unsigned n) {
    return standin::_write(handle, buffer, n);
}
inline void lseek(int handle, long offset, int origin) {
    standin::_lseek(handle, offset, origin);
}
inline void close(int handle) {
    standin::_close(handle);
}
inline FindHandle findfirst(const char *name, FindData *record) {
    return standin::_findfirst(name, record);
}
inline int findnext(FindHandle handle, FindData *record) {
    return standin::_findnext(handle, record);
}
inline void findclose(FindHandle handle) {
    standin::_findclose(handle);
}
inline int remove(const char *name) {
    return standin::remove(name);
}
inline void *malloc(size_t n) {
    return standin::malloc(n);
}
inline void free(void *block) {
    standin::free(block);
}
#endif

// A temporary file created exclusively in the platform's temporary directory: its name, in a buffer
// that the next call reuses, or null with errno set.
char *tmpnam();

} // namespace crt
