// SDL2 found at run time. The stand-in's window backend and the command's viewer call SDL2 through
// tables of its functions looked up here, so that a program that shows no window never loads it: linked,
// SDL2 brings some fifty libraries (X11, Wayland, the sound servers) into every program's start.
#pragma once

#include <string>

namespace sdl_runtime {

enum class Load {
    kInProcess,     // only an SDL2 the process has already: the one that made the host's window
    kLoadIfMissing, // that one, or else the installed SDL2, loaded now
};

// SDL2's function `name`, or null with the reason in *why.
void *function(const char *name, Load load, std::string *why);

// Sets `entry` to SDL2's function `name`, of the entry's own type; false (and entry null) without it.
template <typename Function> bool look_up(Function *&entry, const char *name, Load load, std::string *why) {
    entry = reinterpret_cast<Function *>(function(name, load, why));
    return entry != nullptr;
}

} // namespace sdl_runtime

// A table of SDL2's functions comes from a list macro of their names, LIST(X), applied twice:
// - `struct Table { LIST(WINBRIV_SDL_MEMBER) };` declares a member of each function's own type and name;
// - `true LIST(WINBRIV_SDL_LOOK_UP)` looks them all up, with `table` (a Table *), `load` and `why` in
//   scope, and is true when every one was found.
#define WINBRIV_SDL_MEMBER(name) decltype(&::name) name = nullptr;
#define WINBRIV_SDL_LOOK_UP(name) &&sdl_runtime::look_up(table->name, #name, load, why)
