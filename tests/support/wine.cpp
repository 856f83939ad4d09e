// The Wine check: Wine's ntdll exports a function that Windows' does not.
#include "wine.h"

#if defined(_WIN32)
#include <windows.h>
#endif

bool on_wine() {
#if defined(_WIN32)
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
#else
    return false;
#endif
}
