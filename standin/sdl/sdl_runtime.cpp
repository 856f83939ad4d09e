// SDL2's functions looked up in the process, or in SDL2 loaded when first needed.
#include "sdl_runtime.h"

#include <dlfcn.h>

namespace sdl_runtime {
namespace {

// The name of SDL2's shared library on Linux, which every SDL2 2.x answers to.
constexpr const char *kLibraryName = "libSDL2-2.0.so.0";

std::string last_error() {
    const char *error = dlerror();
    return error != nullptr ? error : "unknown error";
}

} // namespace

void *function(const char *name, Load load, std::string *why) {
    // A program linked with SDL2 has it in its global scope; one that loaded it itself, privately, is
    // found by the library's name. Loading another copy would give a second SDL2 that knows nothing of
    // the host's window, so only the command's own viewer may load it.
    if (void *found = dlsym(RTLD_DEFAULT, name)) return found;
    const int flags = RTLD_NOW | RTLD_LOCAL | (load == Load::kInProcess ? RTLD_NOLOAD : 0);
    void *library = dlopen(kLibraryName, flags);
    if (library == nullptr) {
        *why = load == Load::kInProcess ? std::string("the program has no SDL2 loaded") : last_error();
        return nullptr;
    }
    void *found = dlsym(library, name);
    if (found == nullptr) *why = last_error();
    // The library stays loaded: its functions are used for as long as the program runs.
    return found;
}

} // namespace sdl_runtime
