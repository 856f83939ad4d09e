// The SDL2 window backend: the display in a window that the host made and whose events it handles.
//   implements: presenting each flip and each change of the displayed colours, scaled to the window
//               by whole multiples (black bars around), through an SDL_Renderer and a
//               streaming texture; the vertical blank as the next 1/60 s boundary of a steady clock,
//               which each flip waits for too, and each flip refused while the window is away (so a
//               frame-locked game runs at 60 frames a second, and idles, while minimised);
//               the keyboard from SDL_GetKeyboardState while the window has the keyboard focus; the
//               foreground as that focus, after pumping the events that have arrived (so the host
//               polls the keyboard on the thread that made the window, as SDL wants); leaving the
//               foreground when the window loses the focus or is minimised, seen as the host's
//               event loop pumps the event
//   does not:   change the window or the screen's mode, take events off the queue, show blits to a
//               primary surface without a flip, load SDL2 (it calls the SDL2 that made the window)
#include "backend.h"
#include "key_table.h"
#include "sdl_runtime.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace standin {
namespace {

using Clock = std::chrono::steady_clock;

#define STANDIN_SDL_FUNCTIONS(X)                                                                             \
    X(SDL_AddEventWatch)                                                                                     \
    X(SDL_CreateRenderer)                                                                                    \
    X(SDL_CreateTexture)                                                                                     \
    X(SDL_DelEventWatch)                                                                                     \
    X(SDL_DestroyRenderer)                                                                                   \
    X(SDL_DestroyTexture)                                                                                    \
    X(SDL_GetError)                                                                                          \
    X(SDL_GetKeyboardFocus)                                                                                  \
    X(SDL_GetKeyboardState)                                                                                  \
    X(SDL_GetRenderer)                                                                                       \
    X(SDL_GetRendererOutputSize)                                                                             \
    X(SDL_GetWindowFlags)                                                                                    \
    X(SDL_GetWindowID)                                                                                       \
    X(SDL_LockTexture)                                                                                       \
    X(SDL_PumpEvents)                                                                                        \
    X(SDL_RenderClear)                                                                                       \
    X(SDL_RenderCopy)                                                                                        \
    X(SDL_RenderPresent)                                                                                     \
    X(SDL_SetRenderDrawColor)                                                                                \
    X(SDL_UnlockTexture)

struct SdlFunctions {
    STANDIN_SDL_FUNCTIONS(WINBRIV_SDL_MEMBER)
};

// The host's SDL2, looked up at the first window. Not found when the process has none, as when the
// handle is no SDL window at all.
struct SdlLookup {
    SdlFunctions functions;
    bool found = false;
    std::string why;
};

const SdlLookup &sdl_lookup() {
    static const SdlLookup lookup = [] {
        SdlLookup l;
        SdlFunctions *table = &l.functions;
        const auto load = sdl_runtime::Load::kInProcess;
        std::string *why = &l.why;
        l.found = true STANDIN_SDL_FUNCTIONS(WINBRIV_SDL_LOOK_UP);
        // Said once, as the look-up is made once.
        if (!l.found)
            std::fprintf(stderr, "winbriv stand-in: a window handle needs the SDL2 that made it: %s\n",
                         l.why.c_str());
        return l;
    }();
    return lookup;
}

// A window handle that no SDL2 in the process can serve: refused when a program names it.
class NoSdlBackend final : public Backend {
  public:
    bool ready() override { return false; }
};

class SdlWindowBackend final : public Backend {
  public:
    SdlWindowBackend(const SdlFunctions &sdl, SDL_Window *window)
        : sdl_(sdl), window_(window), epoch_(Clock::now()) {}
    ~SdlWindowBackend() override {
        if (focus_lost_) sdl_.SDL_DelEventWatch(&SdlWindowBackend::watch_event, this);
        drop_renderer();
    }
    SdlWindowBackend(const SdlWindowBackend &) = delete;
    SdlWindowBackend &operator=(const SdlWindowBackend &) = delete;

    void end_mode() override {
        if (renderer_ != nullptr) {
            sdl_.SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            sdl_.SDL_RenderClear(renderer_);
            sdl_.SDL_RenderPresent(renderer_);
        }
        drop_renderer();
    }

    void present(const FrameView &frame) override {
        if (frame.width <= 0 || frame.height <= 0 || !texture_for(frame.width, frame.height)) return;
        void *texels = nullptr;
        int texel_pitch = 0;
        if (sdl_.SDL_LockTexture(texture_, nullptr, &texels, &texel_pitch) != 0) {
            report("SDL_LockTexture");
            return;
        }
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY c = frame.palette != nullptr ? frame.palette[i] : PALETTEENTRY{0, 0, 0, 0};
            colours[i] = 0xFF000000u | uint32_t{c.peRed} << 16 | uint32_t{c.peGreen} << 8 | c.peBlue;
        }
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t *from = frame.pixels + y * frame.pitch;
            auto *to = reinterpret_cast<uint32_t *>(static_cast<uint8_t *>(texels) + y * texel_pitch);
            for (int x = 0; x < frame.width; ++x) to[x] = colours[from[x]];
        }
        sdl_.SDL_UnlockTexture(texture_);

        int out_width = 0, out_height = 0;
        sdl_.SDL_GetRendererOutputSize(renderer_, &out_width, &out_height);
        // Whole multiples, as the DLL and the web canvas scale; a window smaller than the frame gets the
        // largest fit.
        const int multiple = std::min(out_width / frame.width, out_height / frame.height);
        const double scale =
            multiple >= 1 ? multiple
                          : std::min(double(out_width) / frame.width, double(out_height) / frame.height);
        SDL_Rect place;
        place.w = static_cast<int>(frame.width * scale);
        place.h = static_cast<int>(frame.height * scale);
        place.x = (out_width - place.w) / 2;
        place.y = (out_height - place.h) / 2;
        sdl_.SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        sdl_.SDL_RenderClear(renderer_);
        sdl_.SDL_RenderCopy(renderer_, texture_, nullptr, &place);
        sdl_.SDL_RenderPresent(renderer_);
    }

    void wait_for_flip() override { wait_vertical_blank(); }

    // While the window is away, its game's flips are refused at once; each still takes one refresh, so
    // a game that flips in a loop keeps the display's rate instead of running a core flat out.
    void refused_flip() override { wait_vertical_blank(); }

    uint64_t wait_vertical_blank() override {
        // Blank n falls at epoch + n / 60 s; wait for the first one after now.
        const auto since =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - epoch_).count();
        const uint64_t next = static_cast<uint64_t>(since) * 60 / 1000000000 + 1;
        std::this_thread::sleep_until(epoch_ + std::chrono::nanoseconds(next * 1000000000 / 60));
        const uint64_t passed = std::max<uint64_t>(next - last_blank_, 1);
        last_blank_ = next;
        return passed;
    }

    void read_keys(uint8_t *state) override {
        if (sdl_.SDL_GetKeyboardFocus() != window_) return;
        int count = 0;
        const Uint8 *down = sdl_.SDL_GetKeyboardState(&count);
        for (const KeyEntry &key : kKeyTable)
            if (key.sdl_scancode < count && down[key.sdl_scancode]) state[key.number] = 0x80;
    }

    // SDL learns of focus changes and key presses only when events are pumped: pumping first takes in
    // what the host has not pumped yet (the events stay queued for it), so a window just shown, which
    // the window system has given the focus, is seen in the foreground as it is on Windows.
    bool has_focus() override {
        sdl_.SDL_PumpEvents();
        return sdl_.SDL_GetKeyboardFocus() == window_ &&
               (sdl_.SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) == 0;
    }

    void watch_focus(std::function<void()> lost) override {
        if (!focus_lost_) sdl_.SDL_AddEventWatch(&SdlWindowBackend::watch_event, this);
        focus_lost_ = std::move(lost);
    }

  private:
    // Called by SDL for each event as it is queued (inside the host's SDL_PollEvent or SDL_PumpEvents).
    static int SDLCALL watch_event(void *self, SDL_Event *event) {
        auto *backend = static_cast<SdlWindowBackend *>(self);
        if (event->type != SDL_WINDOWEVENT ||
            event->window.windowID != backend->sdl_.SDL_GetWindowID(backend->window_))
            return 1;
        switch (event->window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
        case SDL_WINDOWEVENT_MINIMIZED: backend->focus_lost_(); break;
        default: break;
        }
        return 1;
    }

    // A texture of the frame's size on the window's renderer (the host's, or one made here).
    bool texture_for(int width, int height) {
        if (renderer_ == nullptr) {
            renderer_ = sdl_.SDL_GetRenderer(window_);
            own_renderer_ = renderer_ == nullptr;
            if (own_renderer_) renderer_ = sdl_.SDL_CreateRenderer(window_, -1, 0);
            if (renderer_ == nullptr) {
                report("SDL_CreateRenderer");
                return false;
            }
        }
        if (texture_ != nullptr && texture_width_ == width && texture_height_ == height) return true;
        if (texture_ != nullptr) sdl_.SDL_DestroyTexture(texture_);
        texture_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          width, height);
        if (texture_ == nullptr) {
            report("SDL_CreateTexture");
            return false;
        }
        texture_width_ = width;
        texture_height_ = height;
        return true;
    }

    void drop_renderer() {
        if (texture_ != nullptr) sdl_.SDL_DestroyTexture(texture_);
        texture_ = nullptr;
        if (renderer_ != nullptr && own_renderer_) sdl_.SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }

    // The one message the stand-in prints: SDL refused, and the display stays dark. Once a backend.
    void report(const char *call) {
        if (reported_) return;
        reported_ = true;
        std::fprintf(stderr, "winbriv stand-in: %s failed, nothing is shown: %s\n", call,
                     sdl_.SDL_GetError());
    }

    const SdlFunctions &sdl_;
    SDL_Window *window_;
    SDL_Renderer *renderer_ = nullptr;
    bool own_renderer_ = false;
    SDL_Texture *texture_ = nullptr;
    int texture_width_ = 0;
    int texture_height_ = 0;
    Clock::time_point epoch_;
    uint64_t last_blank_ = 0;
    bool reported_ = false;
    std::function<void()> focus_lost_;
};

} // namespace

std::unique_ptr<Backend> make_sdl_window_backend(void *window) {
    const SdlLookup &sdl = sdl_lookup();
    if (!sdl.found) return std::make_unique<NoSdlBackend>();
    return std::make_unique<SdlWindowBackend>(sdl.functions, static_cast<SDL_Window *>(window));
}

} // namespace standin
