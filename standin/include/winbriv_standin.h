/* The stand-in platform's controls, for hosts and tests of the native build, in C (C89 and later) and
 * C++: capture what the display shows (PNG stills, an animated GIF), set keys and the foreground, read
 * the vertical-blank count, name status codes, read the log of platform calls and make calls fail.
 * Outside the library's interface: the library never includes this header, and the Windows build has
 * none of it. Link with libwinbriv_standin. One display, one keyboard, one thread. */
#ifndef WINBRIV_STANDIN_H
#define WINBRIV_STANDIN_H

#include <stddef.h>
#include <stdint.h>

/* ===================================================================================================== */
/* Status codes                                                                                          */
/* ===================================================================================================== */

/* The answers of the stand-in's DirectDraw and DirectInput, with the real platform's values, from one
 * list of X(name, value): the C constants below, the C++ constants of the stand-in's platform headers
 * and the names of standin_status_name all come from it. These are the codes the library relies on: */
#define STANDIN_STATUS_CODES(X)                                                                              \
    X(DD_OK, 0x00000000)                                                                                     \
    X(DDERR_GENERIC, 0x80004005)                                                                             \
    X(DDERR_UNSUPPORTED, 0x80004001)                                                                         \
    X(DDERR_INVALIDPARAMS, 0x80070057)                                                                       \
    X(DDERR_OUTOFMEMORY, 0x8007000E)                                                                         \
    X(DDERR_INVALIDRECT, 0x88760096)                                                                         \
    X(DDERR_INVALIDOBJECT, 0x88760082)                                                                       \
    X(DDERR_NOEXCLUSIVEMODE, 0x887600E1)                                                                     \
    X(DDERR_NOTLOCKED, 0x88760248)                                                                           \
    X(DDERR_SURFACEBUSY, 0x887601AE)                                                                         \
    X(DDERR_SURFACELOST, 0x887601C2)                                                                         \
    X(DDERR_WASSTILLDRAWING, 0x8876021C)                                                                     \
    X(DDERR_NOTFLIPPABLE, 0x88760246)                                                                        \
    X(DDERR_NOPALETTEATTACHED, 0x8876023C)                                                                   \
    X(DIERR_NOTACQUIRED, 0x8007000C)                                                                         \
    X(DIERR_INPUTLOST, 0x8007001E)                                                                           \
    X(DIERR_OTHERAPPHASPRIO, 0x80070005)                                                                     \
    X(DIERR_INVALIDPARAM, 0x80070057)                                                                        \
    X(DIERR_DEVICENOTREG, 0x80040154)                                                                        \
    X(DIERR_NOTINITIALIZED, 0x80070015)

/* ... and these the stand-in answers where the real platform does, though the library never tests
 * for them (DI_NOEFFECT is a success: Acquire of an acquired keyboard, Unacquire of an unacquired one). */
#define STANDIN_MORE_STATUS_CODES(X)                                                                         \
    X(DDERR_NOTFOUND, 0x887600FF)                                                                            \
    X(DDERR_PRIMARYSURFACEALREADYEXISTS, 0x88760234)                                                         \
    X(DDERR_INVALIDCAPS, 0x88760064)                                                                         \
    X(DDERR_INVALIDMODE, 0x88760078)                                                                         \
    X(DDERR_NOCOOPERATIVELEVELSET, 0x887600D4)                                                               \
    X(DDERR_WRONGMODE, 0x8876024B)                                                                           \
    X(DI_NOEFFECT, 0x00000001)                                                                               \
    X(DIERR_ACQUIRED, 0x800700AA)                                                                            \
    X(DIERR_UNSUPPORTED, 0x80004001)                                                                         \
    X(E_HANDLE, 0x80070006)

/* STANDIN_DD_OK, STANDIN_DDERR_SURFACELOST, STANDIN_DIERR_INPUTLOST, ...: compare them with the int32_t
 * that the library's functions return (poll_keyboard, bitmap_unlock, the fills, the palette calls). */
#define STANDIN_STATUS_ENUMERATOR(name, value) , STANDIN_##name = (int32_t)value##u
enum standin_status {
    STANDIN_OK = 0 /* DD_OK, DI_OK */
    STANDIN_STATUS_CODES(STANDIN_STATUS_ENUMERATOR) STANDIN_MORE_STATUS_CODES(STANDIN_STATUS_ENUMERATOR)
};
#undef STANDIN_STATUS_ENUMERATOR

#ifdef __cplusplus
extern "C" {
#endif

/* "DDERR_SURFACELOST" for a code of the lists above (codes that share a value, DDERR_INVALIDPARAMS and
 * DIERR_INVALIDPARAM, take the first name), else the code in hex, "0x887601C2". A name is a constant
 * string; a hex text is valid until the next call. */
const char *standin_status_name(int32_t status);

/* ===================================================================================================== */
/* The display                                                                                           */
/* ===================================================================================================== */

/* The headless display's window: pass it to brivola_init (or SetCooperativeLevel) where a Windows host
 * passes its top-level window. A real, non-null handle that is never one of SDL's windows. A null window
 * is refused for the display mode and the foreground keyboard, as on Windows, and the first refusal in
 * a process puts one line on standard error naming this function. */
struct HWND__ *standin_headless_window(void);

/* The display modes that a display mode may be set to from now on: `count` modes, sizes[2 i] x
 * sizes[2 i + 1]; any other size is refused with STANDIN_DDERR_INVALIDMODE (and _do_set_gfx_mode with
 * -1). A count of 0 (or standin_reset) gives back the usual list: 320 x 200, 320 x 240, 400 x 300,
 * 512 x 384, 640 x 400, 640 x 480, 800 x 600 and 1024 x 768. */
void standin_set_display_modes(const int *sizes, int count);

/* One displayed colour, 0..255 a component (flags: the platform's, unused). */
typedef struct standin_colour {
    unsigned char red, green, blue, flags;
} standin_colour;

/* A frame as the display showed it: width * height colour numbers row after row, the 256 colours they
 * stood for, and the vertical-blank count when it was shown. A 0 x 0 frame with no pixels when there
 * is no display mode. */
typedef struct standin_frame {
    int width;
    int height;
    const unsigned char *pixels;
    const standin_colour *palette;
    uint64_t vblank;
} standin_frame;

/* What the display shows now: the visible surface of the primary flipping chain with the palette
 * attached to it. The frame's pointers are valid until the next call of standin_visible_frame. */
void standin_visible_frame(standin_frame *frame);
#ifndef __EMSCRIPTEN__
/* Writes the visible frame, or any frame, as an 8-bit PNG (palette image). 0 on success, -1 when the
 * file cannot be written or there is no frame. Not in the web build, whose page reads its canvas. */
int standin_write_png(const char *path);
int standin_write_frame_png(const standin_frame *frame, const char *path);
#endif

/* Recording: while on, every flip and every change of the attached palette's colours appends the frame
 * then shown. Off by default and after standin_reset; standin_set_capture(1) starts a recording,
 * standin_set_capture(0) stops it, standin_write_gif writes it, standin_clear_captured_frames forgets it. */
void standin_set_capture(int on);
int standin_captured_frame_count(void);
/* Frame `index` (0 first) of the recording; 0, or -1 for an index out of range. Its pointers are valid
 * until the recording changes. */
int standin_captured_frame(int index, standin_frame *frame);
void standin_clear_captured_frames(void);
#ifndef __EMSCRIPTEN__
/* Writes the recording as an animated GIF in which each frame lasts from its vertical blank to the next
 * one's at 60 Hz (the last one 1 s). A GIF shows a frame for 2/100 s at least, so of frames closer
 * together some are left out, and every frame shown starts within 1/100 s of its blank's time. 0 on
 * success, -1 on failure or when nothing was recorded. Not in the web build. */
int standin_write_gif(const char *path);
#endif

/* Frames written as they are shown, for a test that runs a game as it is (the replay test kit): when a
 * flipping chain is made, WINBRIV_CAPTURE_FRAMES (frame numbers apart by spaces or commas) and
 * WINBRIV_CAPTURE_FOLDER (a folder) are read from the environment, and each frame named is written
 * there as frame-N.png as its flip shows it. Frame 0 is the one the chain's first flip shows (the
 * display mode set's), frame N the one its N-th flip after that shows, counting the flips asked for,
 * shown or not, as record and replay count frames. Not in the web build. */

/* Vertical blanks counted so far: headless, each wait for the vertical blank returns at once and counts
 * one; in an SDL window each waits for the next 1/60 s, and so does each flip. */
uint64_t standin_vblank_count(void);

/* ===================================================================================================== */
/* The keyboard                                                                                          */
/* ===================================================================================================== */

/* The headless keyboard: the key with this number (winbriv_keys.h: KEY_ESC, KEY_A, ...) is down while
 * `down` is nonzero, up otherwise; numbers outside 0..255 are ignored. standin_release_keys lets every
 * key up. The library sees a change at its next poll_keyboard. */
void standin_set_key(int key, int down);
void standin_release_keys(void);
/* Whether the host's window is in the foreground (the default, and after standin_reset). Leaving it
 * loses the keyboard, as on Windows: poll_keyboard then answers STANDIN_DIERR_INPUTLOST once and
 * STANDIN_DIERR_NOTACQUIRED afterwards, and a keyboard cannot be installed while in the background.
 * Once back, remove_keyboard and _do_install_keyboard acquire it again. It loses the display too: the
 * screen cannot be locked or drawn on, flip cannot restore it while in the background, and the first
 * flip back in the foreground restores it without showing a frame; the restored screen holds the
 * stand-in's pattern until the host draws its next frame. In an SDL window the foreground is the
 * window's keyboard focus (losing it, or minimising the window, leaves the foreground), and this
 * setting has no effect. */
void standin_set_foreground(int foreground);

/* ===================================================================================================== */
/* Surfaces                                                                                              */
/* ===================================================================================================== */

/* Surfaces created from now on may take this many bytes of pixel memory in all; creating one answers
 * STANDIN_DDERR_OUTOFMEMORY beyond it. 0 lifts the cap (the default). */
void standin_set_surface_memory_cap(size_t bytes);
/* The most pixels (width x height) of a bitmap that load_pcx makes: a file that describes a larger
 * image loads as null before anything is allocated. For hosts that load files they do not trust. It
 * lowers the library's built limit (WINBRIV_PCX_MAX_PIXELS, 2^28 unless the build chose another) and
 * never raises it; 0 restores the built limit, as does standin_reset. */
void standin_set_pcx_pixel_limit(int64_t pixels);
/* Surfaces created from now on have rows this many bytes wider than their width (default 0). */
void standin_set_pitch_padding(int bytes);
/* Every surface loses its memory: blits, locks and flips answer STANDIN_DDERR_SURFACELOST until the
 * surface is restored, which fills it with the stand-in's pattern (the same every time, never the
 * picture it had). */
void standin_lose_surfaces(void);
/* Bytes of pixel memory held by the surfaces that exist now, and the platform objects alive now. */
size_t standin_surface_memory_in_use(void);
int standin_live_objects(void);

/* ===================================================================================================== */
/* The call log and injected answers                                                                     */
/* ===================================================================================================== */

/* One call the library made on a DirectDraw or DirectInput object, or of a creation function: the
 * object called ("ddraw", "surface 2", "keyboard", ... or "" for a creation function), the operation
 * ("Flip", "GetDeviceState", ...), its arguments in the form the C++ header standin/display_control.h
 * lists, and what it returned. */
typedef struct standin_call {
    const char *object;
    const char *op;
    const char *args;
    int32_t result;
} standin_call;

/* Starts (nonzero) or stops recording calls; off by default and after standin_reset. */
void standin_record_calls(int on);
int standin_call_count(void);
/* Call `index` (0 first) of the log; 0, or -1 for an index out of range. Its strings are valid until
 * the log changes. */
int standin_call_at(int index, standin_call *call);
void standin_clear_calls(void);
/* After `skip` more calls of the operation `op` (as in the log) answer normally, the following `count`
 * calls do nothing and answer `result`. Injections for the same operation queue up. */
void standin_inject(const char *op, int skip, int count, int32_t result);

/* The C runtime's calls: after `skip` more calls of `op` succeed, the following `count` fail (open,
 * findfirst, findnext, remove and tmpnam with `error` in errno; malloc with null; read and write move
 * fewer bytes than asked). */
enum standin_crt_op {
    STANDIN_CRT_OPEN,
    STANDIN_CRT_READ,
    STANDIN_CRT_WRITE,
    STANDIN_CRT_FINDFIRST,
    STANDIN_CRT_FINDNEXT,
    STANDIN_CRT_REMOVE,
    STANDIN_CRT_TMPNAM,
    STANDIN_CRT_MALLOC
};
void standin_crt_inject_failure(enum standin_crt_op op, int skip, int count, int error);
void standin_crt_reset(void);
/* Calls of `op` made since the last standin_crt_reset. */
long standin_crt_call_count(enum standin_crt_op op);

#ifdef __EMSCRIPTEN__
/* ===================================================================================================== */
/* The web build: the page's canvas, and files kept across visits                                        */
/* ===================================================================================================== */

struct HWND__;

/* The window handle of the page's canvas that the CSS selector names ("#canvas"): pass it to
 * brivola_init where a Windows host passes its top-level window. The same selector gives the same
 * handle. The canvas is looked up when the display is set up: a selector that names no canvas, a canvas
 * that gives no 2D context, or no page at all (under Node) makes _do_set_gfx_mode and
 * _do_install_keyboard fail (-1) and puts one message on the page (or the console). */
struct HWND__ *standin_canvas_window(const char *selector);

/* Keeps the files under `folder` (an absolute path such as "/save") across page loads, in the browser's
 * IndexedDB: makes the folder, brings back what an earlier visit left there, and from then on writes each
 * file back when it is closed after writing, or removed. 0 on success, -1 when the browser keeps no
 * files (the folder then works for this visit only). Call it once, before the files are used. */
int standin_persist_folder(const char *folder);
#endif

/* ===================================================================================================== */
/* Everything                                                                                            */
/* ===================================================================================================== */

/* Forgets the log (and stops recording), injected answers, the recording, caps (surface memory, PCX
 * pixels), padding and keys, sets the foreground and restarts the numbering of objects. Live objects
 * are left alone. */
void standin_reset(void);

#ifdef __cplusplus
}
#endif

#endif /* WINBRIV_STANDIN_H */
