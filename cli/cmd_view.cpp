// view: a PCX image in an SDL2 window at the largest integer scale that fits the screen, until Escape
// or the window is closed. The library loads the image; SDL shows it, loaded only for this command.
#include "cli.h"
#include "sdl_runtime.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace cli {
namespace {

// The window takes at most this part of the screen.
constexpr double kScreenShare = 0.9;

// One list feeds both the members of SdlFunctions and the lookups in load_sdl, so a function added
// here gets both. The SDL functions are called through that table, so a name absent from the list
// does not compile as sdl.NAME.
#define CLI_SDL_FUNCTIONS(X)                                                                                 \
    X(SDL_CreateRenderer)                                                                                    \
    X(SDL_CreateTexture)                                                                                     \
    X(SDL_CreateWindow)                                                                                      \
    X(SDL_DestroyRenderer)                                                                                   \
    X(SDL_DestroyTexture)                                                                                    \
    X(SDL_DestroyWindow)                                                                                     \
    X(SDL_GetCurrentVideoDriver)                                                                             \
    X(SDL_GetDisplayUsableBounds)                                                                            \
    X(SDL_GetError)                                                                                          \
    X(SDL_Init)                                                                                              \
    X(SDL_Quit)                                                                                              \
    X(SDL_RenderClear)                                                                                       \
    X(SDL_RenderCopy)                                                                                        \
    X(SDL_RenderPresent)                                                                                     \
    X(SDL_UpdateTexture)                                                                                     \
    X(SDL_WaitEvent)                                                                                         \
    X(SDL_getenv)

struct SdlFunctions {
    CLI_SDL_FUNCTIONS(WINBRIV_SDL_MEMBER)
};

// SDL2, loaded now; false with the reason in *why.
bool load_sdl(SdlFunctions *table, std::string *why) {
    const auto load = sdl_runtime::Load::kLoadIfMissing;
    // The lookups continue the expression that `true` begins, which is why the list needs no
    // separators and no special first entry.
    return true CLI_SDL_FUNCTIONS(WINBRIV_SDL_LOOK_UP);
}

// Picks the whole-number zoom for the window. With a usable area of 1920x1080 and a 320x200 image,
// the ratios are 1728 / 320 = 5.4 and 972 / 200 = 4.86; the smaller, cut to 4, gives a 1280x800
// window. Both sizes are divisors and must be positive.
int fitting_scale(const SdlFunctions &sdl, int width, int height) {
    SDL_Rect bounds;
    if (sdl.SDL_GetDisplayUsableBounds(0, &bounds) != 0) return 1;
    int scale = static_cast<int>(std::min(bounds.w * kScreenShare / width, bounds.h * kScreenShare / height));
    // An image larger than the allowed share gives 0 above; it is shown at its own size, even if
    // that exceeds the screen.
    return std::max(scale, 1);
}

// Shows the RGB pixels until the user ends it; false after a message.
bool show(const SdlFunctions &sdl, const std::string &title, int width, int height, const Bytes &rgb) {
    int scale = fitting_scale(sdl, width, height);
    SDL_Window *window = sdl.SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                              width * scale, height * scale, 0);
    // Each object is made only if the one before it exists, so a null texture stands for a failure
    // at any of the three steps, and SDL_GetError still describes the call that failed.
    SDL_Renderer *renderer = window != nullptr ? sdl.SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture *texture =
        renderer != nullptr
            ? sdl.SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STATIC, width, height)
            : nullptr;
    // RGB24 is three bytes a pixel in the order red, green, blue, as run_view fills them. Rows
    // follow each other without padding, so a row of 320 pixels is 960 bytes.
    bool shown = texture != nullptr && sdl.SDL_UpdateTexture(texture, nullptr, rgb.data(), width * 3) == 0;
    // The message is written before the clean-up below, whose SDL calls could replace the error
    // text.
    if (!shown) fail(title, std::string("cannot show it: ") + sdl.SDL_GetError());
    bool running = shown;
    while (running) {
        sdl.SDL_RenderClear(renderer);
        // Null rectangles stretch the whole texture over the whole window; this is where the scale
        // takes effect.
        sdl.SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        sdl.SDL_RenderPresent(renderer);
        SDL_Event event;
        // Blocks until an event comes, so the image is redrawn once per event and an idle window
        // costs no work. A failed wait ends the loop with `shown` still true.
        if (sdl.SDL_WaitEvent(&event) == 0) break;
        running = event.type != SDL_QUIT &&
                  !(event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) &&
                  !(event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
    }
    // Released in the reverse order of creation, since the texture belongs to the renderer and the
    // renderer to the window.
    if (texture != nullptr) sdl.SDL_DestroyTexture(texture);
    if (renderer != nullptr) sdl.SDL_DestroyRenderer(renderer);
    if (window != nullptr) sdl.SDL_DestroyWindow(window);
    return shown;
}

// With no display to be had, SDL falls back by itself to a driver whose windows nobody sees, and the
// command would wait for a key that never comes. Such a driver serves only when asked for by name.
bool invisible_fallback(const SdlFunctions &sdl) {
    const char *asked = sdl.SDL_getenv("SDL_VIDEODRIVER");
    // The driver is known only once SDL_Init has started the video subsystem, so this check has to
    // follow it.
    const char *driver = sdl.SDL_GetCurrentVideoDriver();
    // An empty variable counts as unset. With SDL_VIDEODRIVER=dummy the answer is false, although
    // the driver is "dummy".
    if ((asked != nullptr && *asked != '\0') || driver == nullptr) return false;
    return std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

} // namespace

int run_view(int argc, char **argv) {
    Options options;
    int rc = parse_options("view", argc, argv, "", options);
    if (rc != kContinue) return rc;
    if (options.files.size() != 1)
        return usage_error("view", options.files.empty() ? "no file given" : "give one file");
    InputFile file = inspect_input(options.files[0]);
    Palette palette;
    GfxBitmap *bitmap = load_pcx_file(file, palette);
    if (bitmap == nullptr) return kExitBadInput;
    // Copied because the bitmap is destroyed before the window opens; from then on only `rgb`
    // holds the image.
    const int width = bitmap->width, height = bitmap->height;
    Bytes rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The pixels are read only between lock and unlock. A failed lock skips the loop but still
    // reaches destroy_bitmap, and is reported after it.
    bool locked = bitmap_lock(bitmap) != nullptr;
    for (int y = 0; locked && y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Rows in the bitmap are `pitch` apart, which need not equal the width, while the rows
            // of `rgb` are packed tightly. At width 320, pixel x = 5 of row 2 goes to offset (2 *
            // 320 + 5) * 3 = 1935.
            const RgbEntry &c = palette[bitmap->pixel_base[static_cast<ptrdiff_t>(y) * bitmap->pitch + x]];
            uint8_t *p =
                &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
            p[0] = component_to_8bit(c.r);
            p[1] = component_to_8bit(c.g);
            p[2] = component_to_8bit(c.b);
        }
    if (locked) bitmap_unlock(bitmap);
    destroy_bitmap(bitmap);
    if (!locked) return fail(file.name, "cannot lock the image");
    SdlFunctions sdl;
    std::string why;
    if (!load_sdl(&sdl, &why)) return fail(file.name, "no display to show it on: cannot load SDL2: " + why);
    if (sdl.SDL_Init(SDL_INIT_VIDEO) != 0)
        return fail(file.name, std::string("no display to show it on: ") + sdl.SDL_GetError());
    if (invisible_fallback(sdl)) {
        // SDL_Init has succeeded by now, so each way out from here on calls SDL_Quit.
        sdl.SDL_Quit();
        return fail(file.name, "no display to show it on: SDL found none (check DISPLAY or WAYLAND_DISPLAY)");
    }
    bool shown = show(sdl, "winbriv view: " + file.name, width, height, rgb);
    sdl.SDL_Quit();
    return shown ? kExitOk : kExitBadInput;
}

} // namespace cli
