// The stand-in's control interface for the display, palette, vertical blank and keyboard: what hosts and
// tests use to watch and steer the platform. Outside the library's interface; the library never includes it.
#pragma once

#include "standin/ddraw.h"
#include "winbriv_standin.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace standin {

// The headless display's window handle (standin_headless_window), for brivola_init and SetCooperativeLevel.
inline HWND headless_window() {
    return standin_headless_window();
}

// ---- Status names -----------------------------------------------------------------------------------

// "DDERR_SURFACELOST" for a known code, else "0x887601C2".
std::string status_name(HRESULT status);

// ---- The call log -----------------------------------------------------------------------------------
//
// Every call the library makes on a DirectDraw or DirectInput object, and the two creation functions,
// in order. `object` names the object called: "ddraw", "surface N", "palette N", "dinput", "keyboard"
// (N counts the objects of its kind made since the last reset, from 1; the back buffer of a flipping
// chain is numbered when the chain is made, right after its primary surface), or "" for a creation
// function. `args` is the call's arguments in this form (numbers in decimal, flags in hex with 0x):
//
//   DirectDrawCreate       "guid=null outer=null"               (guid=set when a GUID was passed)
//   SetCooperativeLevel    "window=headless flags=0x11"         (window=null, or window=set for a host's)
//   SetDisplayMode         "width=320 height=200 bpp=8"
//   CreateSurface          "size=S flags=0x21 caps=0x218 backbuffers=1 outer=null"
//                          "size=S flags=0x7 caps=0x840 width=W height=H outer=null"
//                          (backbuffers given when DDSD_BACKBUFFERCOUNT is set, width and height when
//                          DDSD_WIDTH / DDSD_HEIGHT are; S is the dwSize the caller filled in)
//   GetAttachedSurface     "caps=0x4"
//   CreatePalette          "flags=0x44 outer=null"
//   SetPalette             "palette=palette N"                  (or palette=null)
//   SetColorKey            "flags=0x8 low=0 high=0"
//   Lock                   "rect=null size=S flags=0x1 event=null"   (rect=L,T,R,B when given)
//   Unlock                 "data=desc"    when passed the descriptor the last Lock filled,
//                          "data=pixels"  when passed that lock's lpSurface, "data=null", else "data=other"
//   Blt                    "dest=L,T,R,B source=surface N src=L,T,R,B flags=0x1000000 fx=null"
//                          (dest=null, source=null, src=null when null; fx=size=S,fill=C when given)
//   Flip                   "target=null flags=0x0"
//   Restore                ""
//   SetEntries, GetEntries "flags=0 start=5 count=1"            (start for both)
//   WaitForVerticalBlank   "flags=0x1 event=null"
//   Release                "refs=R"                             (R: references left after the call)
//   DirectInputCreateA     "version=0x300 outer=null"
//   CreateDevice           "device=keyboard outer=null"         (device=other for another GUID)
//   SetDataFormat          "format=keyboard"                    (format=other for another format)
//   SetCooperativeLevel    "window=headless flags=0x6"          (on the keyboard)
//   Acquire, Unacquire     ""
//   GetDeviceState         "size=256"
//
// `result` is what the call returned (for Release, 0).
struct PlatformCall {
    std::string object;
    std::string op;
    std::string args;
    HRESULT result;
};

// Starts or stops recording calls. Off by default and after reset: a host that never reads the log
// (a game, a benchmark) pays nothing for it and its memory does not grow.
void record_calls(bool on);
// The calls recorded since the last reset or clear_calls.
const std::vector<PlatformCall> &calls();
void clear_calls();
// "surface 2.Blt(dest=0,0,10,10 ...) -> DD_OK", for test messages.
std::string describe(const PlatformCall &call);

// ---- Injected answers -------------------------------------------------------------------------------

// After `skip` more calls of the operation named `op` (as in the log: "Flip", "CreateSurface", ...)
// answer normally, the following `count` calls do nothing and answer `result`. Injections for the same
// operation queue up: a later one starts (counting its skip) once the earlier ones are used up.
void inject(const std::string &op, int skip, int count, HRESULT result);

// ---- Surfaces ---------------------------------------------------------------------------------------

// Surfaces created from now on may take this many bytes of pixel memory in all; CreateSurface answers
// DDERR_OUTOFMEMORY beyond it. 0 lifts the cap (the default).
void set_surface_memory_cap(size_t bytes);
// Surfaces created from now on have rows this many bytes wider than their width (default 0).
void set_pitch_padding(int bytes);
// Every surface loses its memory: Blt, Lock and Flip answer DDERR_SURFACELOST until Restore is called
// on it (Restore of a primary surface restores its back buffer too). Restored memory holds no picture:
// every restore fills it with the same pattern of the stand-in's, so a host that does not draw again
// shows that pattern.
void lose_surfaces();
// Bytes of pixel memory held by the surfaces that exist now.
size_t surface_memory_in_use();
// Objects alive now, of all kinds.
int live_objects();

// ---- The display ------------------------------------------------------------------------------------

struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;           // width * height colour numbers, row after row
    std::array<PALETTEENTRY, 256> palette; // the displayed colours
    uint64_t vblank = 0;                   // the vertical-blank count when the frame was shown
};

// What the display shows now: the visible surface of the primary flipping chain with the palette
// attached to it; a 0 x 0 frame when there is no primary surface.
Frame visible_frame();
// When on, every flip and every palette change of the attached palette appends the frame then shown.
void set_capture(bool on);
const std::vector<Frame> &captured_frames();
void clear_captured_frames();
// Writes a frame as an 8-bit PNG (palette image), or frames as an animated GIF in which each frame
// lasts from its vblank to the next one's at 60 Hz (the last 1 s; frames less than 2/100 s apart are
// thinned out so that the GIF keeps the display's clock). False on failure.
bool write_png(const Frame &frame, const std::string &path);
bool write_gif(const std::vector<Frame> &frames, const std::string &path);

// Vertical blanks counted so far: headless, WaitForVerticalBlank returns at once and adds one; with a
// window it waits for the next 1/60 s.
uint64_t vblank_count();

// ---- The keyboard -----------------------------------------------------------------------------------

// Headless key state: the key with this DirectInput number is down (0x80) or up (0).
void set_key(int key_number, bool down);
// Whether the host's window is in the foreground (headless default: true). Leaving the foreground
// loses the keyboard's acquisition, as on Windows: GetDeviceState then answers DIERR_INPUTLOST once and
// DIERR_NOTACQUIRED afterwards until Acquire succeeds again; Acquire is refused with
// DIERR_OTHERAPPHASPRIO while in the background. An exclusive display loses its flipping chain too
// (Flip, Lock and Blt answer DDERR_SURFACELOST): Restore answers DDERR_WRONGMODE while in the background
// and restores it, as lose_surfaces says, once back. An SDL window leaves the foreground when it loses
// the keyboard focus or is minimised, as the host's event loop pumps the news.
void set_foreground(bool foreground);

// ---- Everything -------------------------------------------------------------------------------------

// Forgets the log (and stops recording), injections, captured frames, caps, padding and keys, and
// restarts object numbering. Live objects are left alone.
void reset();

} // namespace standin
