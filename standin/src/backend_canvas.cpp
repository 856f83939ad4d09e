// The canvas backend of the web build: the display on an HTML canvas of the host's page.
//   implements: presenting each flip and each change of the displayed colours through a 2D context's
//               ImageData at the mode's size, the canvas scaled to the page with the picture's
//               proportions (whole multiples where it fits) and drawn crisp (image-rendering: pixelated);
//               the vertical blank as the browser's animation frame, which each flip and each wait yields
//               to (the program is built with ASYNCIFY), so the page keeps running while a game's loop
//               blocks; the keyboard from the page's key events (KeyboardEvent.code through the key
//               table); the foreground as the page having the focus and being visible, where leaving it
//               loses the flipping chain as on Windows; one message on the page when the canvas or its
//               context cannot be had
//   does not:   WebGL, show blits to a primary surface without a flip, keep keys down across a focus loss
#include "backend.h"
#include "key_table.h"

#include "winbriv_standin.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

// ---- The page's side --------------------------------------------------------------------------------
//
// One record per canvas in Module.winbrivCanvases, by selector, shared by the display and the keyboard
// of that canvas: its context, the key state that the page's events keep, and the frame clock. The
// clock ticks on each animation frame while the page is visible; a hidden page gets no animation frames,
// so there it ticks on a timer, counting the refreshes of a 60 Hz display that passed since the page
// was hidden: the browser runs a hidden page's timers as seldom as once a second, so a game waiting
// for the vertical blank wakes that seldom, but the count of vertical blanks it waited through keeps
// the display's rate.

// JavaScript: kept out of clang-format, which would split its === operators.
// clang-format off
// 0 when the canvas is there with a 2D context, else 1 (no canvas, or no page at all, as under Node)
// or 2 (no context), after putting the message on the page (or the console). The key codes are the key
// table's DOM column, with their key numbers.
EM_JS(int, canvas_attach,
      (const char *selector, const char *const *codes, const unsigned char *numbers, int count), {
          var name = UTF8ToString(selector);
          var all = Module.winbrivCanvases || (Module.winbrivCanvases = {});
          if (all[name]) return all[name].status;
          if (typeof document === "undefined") {
              all[name] = {status : 1};
              console.warn("The game cannot be shown: there is no page here, so no canvas " + name + ".");
              return 1;
          }
          var say = function(text) {
              var where = document.getElementById("winbriv-message");
              if (!where) {
                  where = document.createElement("p");
                  where.id = "winbriv-message";
                  document.body.insertBefore(where, document.body.firstChild);
              }
              if (!where.textContent) where.textContent = text;
              console.warn(text);
          };
          var canvas = document.querySelector(name);
          var state = {
              status : 0,
              keys : new Uint8Array(256),
              frame : 0,
              generation : 0,
              waiters : [],
              presents : 0,
              presentMs : 0,
              foreground : false,
              lost : 0,
          };
          all[name] = state;
          if (!(canvas instanceof HTMLCanvasElement)) {
              state.status = 1;
              say("The game cannot be shown: this page has no canvas " + name + ".");
              return 1;
          }
          var context = canvas.getContext("2d", {alpha : false});
          if (!context) {
              state.status = 2;
              say("The game cannot be shown: this browser gives the canvas " + name +
                  " no 2D drawing context.");
              return 2;
          }
          state.canvas = canvas;
          state.context = context;

          var byCode = {};
          for (var i = 0; i < count; ++i)
              byCode[UTF8ToString(HEAPU32[(codes >> 2) + i])] = HEAPU8[numbers + i];
          var key = function(down) {
              return function(event) {
                  var number = byCode[event.code];
                  if (number === undefined) return;
                  state.keys[number] = down ? 0x80 : 0;
                  event.preventDefault();
              };
          };
          window.addEventListener("keydown", key(true));
          window.addEventListener("keyup", key(false));
          var foreground = function() {
              var now = document.visibilityState === "visible" && document.hasFocus();
              if (state.foreground && !now) state.lost++;
              state.foreground = now;
              if (!now) state.keys.fill(0);
          };
          window.addEventListener("focus", foreground);
          window.addEventListener("blur", foreground);

          var tick = function(generation) {
              if (generation !== state.generation) return;
              // On the timer the count goes by the time passed, at 60 a second, however seldom the
              // browser lets the timer run: the vertical blanks keep the display's rate.
              if (state.timerStart !== undefined)
                  state.frame = Math.max(state.frame + 1, state.timerFrame +
                      Math.floor((performance.now() - state.timerStart) * 60 / 1000));
              else
                  state.frame++;
              var waiting = state.waiters;
              state.waiters = [];
              waiting.forEach(function(wake) { wake(); });
              schedule();
          };
          var schedule = function() {
              var generation = ++state.generation;
              if (document.visibilityState === "visible") {
                  state.timerStart = undefined;
                  requestAnimationFrame(function() { tick(generation); });
              } else {
                  if (state.timerStart === undefined) {
                      state.timerStart = performance.now();
                      state.timerFrame = state.frame;
                  }
                  setTimeout(
                      function() { tick(generation); }, 1000 / 60);
              }
          };
          document.addEventListener(
              "visibilitychange", function() {
                  foreground();
                  schedule();
              });
          foreground();
          schedule();

          state.fit = function() {
              var width = canvas.width, height = canvas.height;
              var roomWidth = canvas.parentElement ? canvas.parentElement.clientWidth : window.innerWidth;
              var roomHeight = Math.max(window.innerHeight - 32, height);
              var scale = Math.min(roomWidth / width, roomHeight / height);
              if (scale >= 1) scale = Math.floor(scale);
              canvas.style.width = Math.round(width * scale) + "px";
              canvas.style.height = Math.round(height * scale) + "px";
          };
          window.addEventListener("resize", state.fit);
          canvas.style.imageRendering = "pixelated";
          return 0;
      });

EM_JS(void, canvas_set_size, (const char *selector, int width, int height), {
    var state = Module.winbrivCanvases[UTF8ToString(selector)];
    state.canvas.width = width;
    state.canvas.height = height;
    state.image = state.context.createImageData(width, height);
    state.fit();
});

// Shows `width` x `height` RGBA pixels; `spent_ms` is what making them took, counted in the present cost.
EM_JS(void, canvas_show,
      (const char *selector, const unsigned char *rgba, int width, int height, double spent_ms), {
          var start = performance.now();
          var state = Module.winbrivCanvases[UTF8ToString(selector)];
          if (!state.image || state.image.width !== width || state.image.height !== height)
              state.image = state.context.createImageData(width, height);
          state.image.data.set(HEAPU8.subarray(rgba, rgba + width * height * 4));
          state.context.putImageData(state.image, 0, 0);
          state.presents++;
          state.presentMs += spent_ms + (performance.now() - start);
      });

EM_JS(void, canvas_clear, (const char *selector), {
    var state = Module.winbrivCanvases[UTF8ToString(selector)];
    state.context.fillStyle = "#000";
    state.context.fillRect(0, 0, state.canvas.width, state.canvas.height);
});

// Yields to the browser until the next tick of the canvas's frame clock; the clock's count then.
EM_ASYNC_JS(double, canvas_next_frame, (const char *selector), {
    var state = Module.winbrivCanvases[UTF8ToString(selector)];
    await new Promise(function(wake) { state.waiters.push(wake); });
    return state.frame;
});

EM_JS(int, canvas_has_foreground, (const char *selector),
      { return Module.winbrivCanvases[UTF8ToString(selector)].foreground ? 1 : 0; });

// How many times the page has left the foreground since the canvas was attached.
EM_JS(int, canvas_losses, (const char *selector), { return Module.winbrivCanvases[UTF8ToString(selector)].lost; });

EM_JS(void, canvas_read_keys, (const char *selector, unsigned char *state),
      { HEAPU8.set(Module.winbrivCanvases[UTF8ToString(selector)].keys, state); });
// clang-format on

// ---- The backend ------------------------------------------------------------------------------------

// A canvas window handle: the selector it was made with. Handles live as long as the program.
struct CanvasWindow {
    std::string selector;
};

std::deque<CanvasWindow> &canvas_windows() {
    static std::deque<CanvasWindow> windows;
    return windows;
}

const CanvasWindow *canvas_window_of(HWND window) {
    for (const CanvasWindow &w : canvas_windows())
        if (reinterpret_cast<HWND>(const_cast<CanvasWindow *>(&w)) == window) return &w;
    return nullptr;
}

class CanvasBackend final : public standin::Backend {
  public:
    explicit CanvasBackend(const CanvasWindow *window) : window_(window) {
        if (window_ == nullptr) return;
        std::vector<const char *> codes;
        std::vector<unsigned char> numbers;
        for (const standin::KeyEntry &k : standin::kKeyTable) {
            codes.push_back(k.dom_code);
            numbers.push_back(k.number);
        }
        ready_ = canvas_attach(selector(), codes.data(), numbers.data(), static_cast<int>(codes.size())) == 0;
    }

    bool ready() override { return ready_; }

    void set_mode(int width, int height) override {
        if (!ready_) return;
        canvas_set_size(selector(), width, height);
        rgba_.assign(static_cast<size_t>(width) * height * 4, 0);
    }

    void end_mode() override {
        if (ready_) canvas_clear(selector());
    }

    void present(const standin::FrameView &frame) override {
        if (!ready_ || frame.width <= 0 || frame.height <= 0) return;
        const double start = emscripten_get_now();
        uint32_t colours[256];
        for (int i = 0; i < 256; ++i) {
            const PALETTEENTRY c = frame.palette != nullptr ? frame.palette[i] : PALETTEENTRY{0, 0, 0, 0};
            // ImageData is R, G, B, A in memory order: little-endian words with red lowest.
            colours[i] = 0xFF000000u | uint32_t{c.peBlue} << 16 | uint32_t{c.peGreen} << 8 | c.peRed;
        }
        rgba_.resize(static_cast<size_t>(frame.width) * frame.height * 4);
        auto *to = reinterpret_cast<uint32_t *>(rgba_.data());
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t *from = frame.pixels + y * frame.pitch;
            for (int x = 0; x < frame.width; ++x) *to++ = colours[from[x]];
        }
        canvas_show(selector(), rgba_.data(), frame.width, frame.height, emscripten_get_now() - start);
    }

    void wait_for_flip() override { wait_vertical_blank(); }

    uint64_t wait_vertical_blank() override {
        if (!ready_) return 1;
        const auto frame = static_cast<uint64_t>(canvas_next_frame(selector()));
        take_in_losses();
        const uint64_t passed = last_frame_ == 0 ? 1 : std::max<uint64_t>(frame - last_frame_, 1);
        last_frame_ = frame;
        return passed;
    }

    // The page runs only while the program waits: a game flipping a lost chain gives it a frame each
    // time, so that the page can come back (the frame is not counted as a vertical blank waited for).
    void refused_flip() override {
        if (!ready_) return;
        canvas_next_frame(selector());
        take_in_losses();
    }

    void read_keys(uint8_t *state) override {
        if (ready_ && has_focus()) canvas_read_keys(selector(), state);
    }

    bool has_focus() override {
        take_in_losses();
        return ready_ && canvas_has_foreground(selector()) != 0;
    }

    void watch_focus(std::function<void()> lost) override {
        focus_lost_ = std::move(lost);
        if (ready_) seen_losses_ = canvas_losses(selector());
    }

  private:
    const char *selector() const { return window_->selector.c_str(); }

    // The page's focus and visibility change while the program yields to the browser: a wait, or a
    // look at the foreground, takes in a loss since the last one, as a window's event loop would.
    void take_in_losses() {
        if (!ready_ || !focus_lost_) return;
        const int losses = canvas_losses(selector());
        if (losses == seen_losses_) return;
        seen_losses_ = losses;
        focus_lost_();
    }

    const CanvasWindow *window_;
    bool ready_ = false;
    std::vector<uint8_t> rgba_;
    uint64_t last_frame_ = 0;
    std::function<void()> focus_lost_;
    int seen_losses_ = 0;
};

} // namespace

namespace standin {

std::unique_ptr<Backend> make_canvas_backend(HWND window) {
    return std::make_unique<CanvasBackend>(canvas_window_of(window));
}

} // namespace standin

HWND standin_canvas_window(const char *selector) {
    const std::string wanted = selector != nullptr ? selector : "";
    for (CanvasWindow &w : canvas_windows())
        if (w.selector == wanted) return reinterpret_cast<HWND>(&w);
    canvas_windows().push_back(CanvasWindow{wanted});
    return reinterpret_cast<HWND>(&canvas_windows().back());
}
