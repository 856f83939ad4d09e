// The demo's host in the native build: the stand-in's headless display by default, which records every
// frame and leaves PNG stills and an animated GIF of them; with --window, an SDL2 window of its own.
#include "host.h"

#include "standin/display_control.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace {

bool headless(const Host *host) {
    return host->window == standin::headless_window();
}

} // namespace

bool host_open(Host *host, int argc, char **argv) {
    host->window = standin::headless_window();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--window") != 0) continue;
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            std::fprintf(stderr, "demo: no window: %s\n", SDL_GetError());
            return false;
        }
        SDL_Window *window = SDL_CreateWindow("Winbriv demo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              960, 600, SDL_WINDOW_RESIZABLE);
        if (window == nullptr) {
            std::fprintf(stderr, "demo: no window: %s\n", SDL_GetError());
            return false;
        }
        host->window = window;
    }
    return true;
}

bool host_pump(Host *host) {
    if (headless(host)) return true;
    SDL_Event event;
    while (SDL_PollEvent(&event))
        if (event.type == SDL_QUIT) return false;
    return true;
}

void host_record(Host *) {
    standin::set_capture(true);
}

bool host_snapshot(Host *host, const std::string &path) {
    return headless(host) && standin::write_png(standin::visible_frame(), path);
}

bool host_save_animation(Host *host, const std::string &path) {
    return headless(host) && standin::write_gif(standin::captured_frames(), path);
}

void host_close(Host *host) {
    if (headless(host)) return;
    SDL_DestroyWindow(static_cast<SDL_Window *>(host->window));
    SDL_Quit();
}
