/* Winbriv: a small game-programming library for 8-bit palettised games.
 * This header is the whole exported interface (68 functions and the records they share) and its manual.
 * Usable from C and C++. Every function uses the C calling convention and sets no errno unless it says so. */
#ifndef WINBRIV_H
#define WINBRIV_H

#include <stddef.h>
#include <stdint.h>

/* The release this header belongs to (the build reads its version from these lines). The major
 * number changes when a program built against an earlier header may no longer work. */
#define WINBRIV_VERSION_MAJOR 0
#define WINBRIV_VERSION_MINOR 3
#define WINBRIV_VERSION_PATCH 0
#define WINBRIV_VERSION_STRING "0.3.0"

#if defined(_WIN32)
#define WINBRIV_CALL __cdecl
#define WINBRIV_API
#elif defined(__GNUC__)
#define WINBRIV_CALL
#define WINBRIV_API __attribute__((visibility("default")))
#else
#define WINBRIV_CALL
#define WINBRIV_API
#endif

/* The header's own inline functions: C89 has no inline keyword. */
#if defined(__cplusplus) || (defined(__STDC_VERSION__) && __STDC_VERSION__ >= 199901L)
#define WINBRIV_INLINE static inline
#elif defined(__GNUC__)
#define WINBRIV_INLINE static __inline__
#else
#define WINBRIV_INLINE static
#endif

#ifdef __cplusplus
extern "C" {
#endif

struct IDirectDrawSurface;

/* ===================================================================================================== */
/* Records                                                                                               */
/* ===================================================================================================== */

/* The records keep their field order in every build; pointer fields take the pointer's width, so two
 * records change size with it: GfxBitmap is 40 bytes on 32-bit Windows and 64 on 64-bit Windows and
 * Linux, PackStream 4128 and 4144 (count at offset 12 and 16). RgbEntry and Palette are the same
 * everywhere. A 64-bit program needs the 64-bit Winbriv.dll, a 32-bit one the 32-bit DLL. */

/* A drawing target: the screen, a memory bitmap or a sub-bitmap (a window onto another bitmap).
 * Hosts read width and height; pixel_base and pitch are valid between bitmap_lock and bitmap_unlock,
 * and pixel (x, y) is the byte at pixel_base + y * pitch + x. The other fields belong to the library. */
typedef struct GfxBitmap {
    int32_t width;                            /* width in pixels */
    int32_t height;                           /* height in pixels */
    unsigned char *pixel_base;                /* pixel (0, 0) while locked, else null */
    int32_t pitch;                            /* bytes from one row to the next, as the last lock gave it */
    struct GfxBitmap *parent;                 /* sub-bitmap: the bitmap it views; else null */
    int32_t offset_x;                         /* sub-bitmap: the parent's column of its column 0 */
    int32_t offset_y;                         /* sub-bitmap: the parent's row of its row 0 */
    struct IDirectDrawSurface *surface;       /* the surface drawn into (the back buffer for the screen) */
    struct IDirectDrawSurface *front_surface; /* the screen's visible surface; null for other kinds */
    void *lock_desc; /* the surface descriptor each lock fills; null for sub-bitmaps */
} GfxBitmap;

/* Stream flags, in PackStream.flags. PS_EOF and PS_ERROR, once set, stay set. */
#define PS_WRITE 1  /* opened for writing */
#define PS_PACKED 2 /* data passes through the LZSS codec */
#define PS_CHUNK 4  /* the stream is a chunk inside an enclosing stream */
#define PS_EOF 8    /* reading: the last byte has been delivered */
#define PS_ERROR 16 /* a load or a flush failed */

#define PACK_BUFFER_SIZE 4096

/* One open stream of any kind. The field order is part of the interface: a caller may run the byte
 * fast paths itself on count and cursor (see pack_getc and pack_putc) and call _sort_out_getc or
 * _sort_out_putc only when the buffer runs out. Everything else belongs to the library. */
typedef struct PackStream {
    int handle;                /* file handle, for a stream that owns a file */
    int flags;                 /* PS_ bits */
    unsigned char *cursor;     /* next byte to deliver (reading) or to fill (writing) */
    int count;                 /* reading: bytes not yet delivered; writing: bytes waiting */
    int remaining;             /* reading: source bytes not yet loaded; writing: bytes handed on */
    struct PackStream *parent; /* the stream read from or written through; null for a file */
    void *codec;               /* packed streams: the LZSS state */
    char *temp_name;           /* chunks being written: the temporary file's name */
    unsigned char buffer[PACK_BUFFER_SIZE]; /* data buffer */
} PackStream;

/* One colour: r, g and b are 0..63; the filler byte is never read or written by the library. */
typedef struct RgbEntry {
    unsigned char r, g, b;
    unsigned char filler;
} RgbEntry;

/* A palette of 256 colours, passed as a pointer to its first entry; element i is palette entry i. */
typedef RgbEntry Palette[256];

/* The walk callback of for_each_file: the entry's path, its attribute bits and the caller's int. */
typedef void(WINBRIV_CALL *FileCallback)(const char *path, int attrib, int param);

/* ===================================================================================================== */
/* What each call needs                                                                                  */
/* ===================================================================================================== */

/* The library's states, in the order a game goes through them:
 *
 *   loaded       nothing exists. Packed files, PCX file names and the file utilities work already.
 *   started      after brivola_init: the display object exists; a mode and the keyboard can be set up.
 *   mode set     after _do_set_gfx_mode: the screen, flip, memory bitmaps (create_bitmap, load_pcx: the
 *                platform makes surfaces only under the mode's cooperative level), the palette calls and
 *                the fades work.
 *   keyboard     after _do_install_keyboard: poll_keyboard fills the key array.
 *   shut down    after brivola_exit: as loaded; brivola_init starts again.
 *
 * Each function below says what it needs ("Needs: ..."). A call made without it does nothing and
 * returns its failure value: null, -1 or 0 as the function says, DDERR_INVALIDOBJECT (0x88760082) for
 * the display and palette calls that return a status, DIERR_NOTINITIALIZED (0x80070015) for
 * poll_keyboard. It never touches what the host drew or wrote: pixels, palettes, the key array and
 * files are left as they were. The native build's winbriv_standin.h names these codes
 * (STANDIN_DDERR_INVALIDOBJECT, standin_status_name).
 *
 * Ownership: the host destroys every bitmap it made (destroy_bitmap) before brivola_exit, and ends
 * every lock with bitmap_unlock before it. brivola_exit releases the surfaces behind the screen and
 * every memory bitmap still alive (the platform takes them away with its display object); a bitmap kept
 * past it is a record without pixels, which every call refuses, in the next session too, and which a
 * later destroy_bitmap frees without harm. A sub-bitmap must not outlive its parent. */

/* ===================================================================================================== */
/* Library frame                                                                                         */
/* ===================================================================================================== */

/* Starts the library with the host's module instance and top-level window handles and creates the
 * display object. 0 on success, -1 when it cannot be created. On Windows the window is the game's
 * top-level HWND; on Linux standin_headless_window() (winbriv_standin.h) is the stand-in's headless
 * display and an SDL_Window * the host's SDL2 window. A null window starts the library, but the display
 * mode and the keyboard refuse it, as on Windows. The Windows build reads WINBRIV_PACING here ("off",
 * "on"; README, "Running under Wine"): the pacing of vertical-blank waits and flips on platforms whose
 * waits return at once; and WINBRIV_DISPLAY and WINBRIV_SCALE (at _do_set_gfx_mode below).
 * Every build reads WINBRIV_RECORD and WINBRIV_REPLAY here (README, "Record and replay"): a file named
 * there that cannot be written, or that is no whole recording, makes the call fail with -1 after one
 * line on standard error saying what and where.
 * Needs: loaded or shut down (a second start without brivola_exit leaks the first display object). */
WINBRIV_API int32_t WINBRIV_CALL brivola_init(void *instance, void *window);
/* Shows a last frame cleared to colour 0 and releases every platform object: the display mode, the
 * palette, the keyboard. Completes and closes a recording (WINBRIV_RECORD). Safe in every state, also
 * twice. Destroy your bitmaps first. */
WINBRIV_API void WINBRIV_CALL brivola_exit(void);
/* The screen bitmap after a successful _do_set_gfx_mode, else null. After brivola_exit it still
 * returns the old record, which nothing may be drawn to any more (the calls refuse it); the next
 * brivola_init forgets it. Never pass it to destroy_bitmap. Needs: nothing. */
WINBRIV_API GfxBitmap *WINBRIV_CALL export_screen(void);
/* The 256-byte key array, indexed by the key numbers of winbriv_keys.h (KEY_ESC, KEY_A, ...): the
 * high bit is set while a key is down. The address never changes; poll_keyboard refreshes it.
 * Needs: nothing. */
WINBRIV_API unsigned char *WINBRIV_CALL export_key(void);

/* ===================================================================================================== */
/* Display mode                                                                                          */
/* ===================================================================================================== */

/* Enters width x height x 8 full-screen with one back buffer and a 3-3-2 start palette; the first
 * frame shown is colour 0. Driver must be 1. 0 on success, -1 on failure. A second call replaces the
 * first mode (and its screen record). Frames count from here for record and replay; a replay of a
 * recording made in another mode fails its first mode set (-1, after a line on standard error).
 * Where the exclusive 8-bit mode cannot be had, the Windows build shows the same screen itself in the
 * host's window, as brivola_init read WINBRIV_DISPLAY: "auto" (the default, and any value not listed)
 * tries the exclusive mode and falls back to full screen when the cooperative level or the mode is
 * refused; "exclusive" the mode or -1; "fullscreen" the window over its monitor without a frame, the
 * display's mode unchanged; "window" a framed, resizable window at the largest whole multiple of the
 * mode that fits the desktop. Alt+Enter (seen by poll_keyboard) switches between the last two. The
 * screen is the same 8-bit bitmap with a back buffer that flip exchanges, each palette change shows at
 * once, and nothing is ever lost with the foreground. WINBRIV_SCALE: "integer" (the default) whole
 * multiples with black around, "fit" the largest picture with the mode's proportions, "aspect43" the
 * picture 4:3 (320 x 200 as on the monitors of its day). brivola_exit puts the window's size, style
 * and place back. The native build's displays take every mode themselves (README, "Display modes").
 * Needs: started. */
WINBRIV_API int32_t WINBRIV_CALL _do_set_gfx_mode(int32_t driver, int32_t width, int32_t height);
/* Shows the screen's back buffer, waiting while the platform is still drawing; the back buffer then
 * holds the frame shown before. 1 for the screen (whether or not the platform flipped), 0 for any
 * other bitmap, for null and without a mode. Needs: mode set. */
WINBRIV_API int32_t WINBRIV_CALL flip(GfxBitmap *bitmap);

/* ===================================================================================================== */
/* Bitmaps and pixel access                                                                              */
/* ===================================================================================================== */

/* A new memory bitmap, colour 0 transparent; null when it cannot be made (also before brivola_init
 * and after brivola_exit). Free with destroy_bitmap, before brivola_exit. Needs: mode set. */
WINBRIV_API GfxBitmap *WINBRIV_CALL create_bitmap(int32_t width, int32_t height);
/* A window onto a rectangle of parent, usable as a blit source; it must not outlive parent. Nothing
 * is tested but the parent: null for a null parent (the screen without a mode). Needs: nothing. */
WINBRIV_API GfxBitmap *WINBRIV_CALL create_sub_bitmap(GfxBitmap *parent, int32_t x, int32_t y, int32_t width,
                                                      int32_t height);
/* Frees a memory bitmap or sub-bitmap; null is allowed, the screen is left alone. Needs: nothing: a
 * memory bitmap belongs before brivola_exit, but one kept past it is freed all the same. */
WINBRIV_API void WINBRIV_CALL destroy_bitmap(GfxBitmap *bitmap);
/* Locks the bitmap's pixels: the bitmap on success (pixel_base and pitch valid), null on failure (a
 * sub-bitmap, a lost surface, null, or no display object). One lock, then one unlock, then the next
 * lock. Needs: mode set. */
WINBRIV_API GfxBitmap *WINBRIV_CALL bitmap_lock(GfxBitmap *bitmap);
/* Ends a lock; returns the platform's status, 0 on success (DDERR_INVALIDOBJECT for null or without a
 * display object, DDERR_INVALIDPARAMS (0x80070057) for a sub-bitmap or a bitmap kept past brivola_exit).
 * pixel_base is null afterwards. Needs: as bitmap_lock. */
WINBRIV_API int32_t WINBRIV_CALL bitmap_unlock(GfxBitmap *bitmap);
/* Pixel primitives on a locked screen or memory bitmap, with no test of the coordinates: x, y (and x1
 * to x2) must lie inside it. getpixel returns the pixel as a signed byte (200 reads back as -56); take
 * the low 8 bits for 0..255. hline fills x1..x2 inclusive. On a bitmap that is not locked (or null)
 * putpixel and hline do nothing and getpixel returns -256, outside -128..127, whose low 8 bits are
 * colour 0. Needs: a lock. */
WINBRIV_API void WINBRIV_CALL putpixel(GfxBitmap *bitmap, int32_t x, int32_t y, int32_t color);
WINBRIV_API int32_t WINBRIV_CALL getpixel(GfxBitmap *bitmap, int32_t x, int32_t y);
WINBRIV_API void WINBRIV_CALL hline(GfxBitmap *bitmap, int32_t x1, int32_t y, int32_t x2, int32_t color);

/* ===================================================================================================== */
/* Blits and fills                                                                                       */
/* ===================================================================================================== */

/* Copies w x h pixels, clipped against the destination; blit_trans and draw_sprite leave colour 0 out.
 * A source may be a sub-bitmap; a destination may not. Nothing is drawn with a null bitmap or without
 * a display object. Needs: mode set; no lock on either bitmap. */
WINBRIV_API void WINBRIV_CALL blit(GfxBitmap *source, GfxBitmap *dest, int32_t source_x, int32_t source_y,
                                   int32_t dest_x, int32_t dest_y, int32_t width, int32_t height);
WINBRIV_API void WINBRIV_CALL blit_trans(GfxBitmap *source, GfxBitmap *dest, int32_t source_x,
                                         int32_t source_y, int32_t dest_x, int32_t dest_y, int32_t width,
                                         int32_t height);
WINBRIV_API void WINBRIV_CALL draw_sprite(GfxBitmap *dest, GfxBitmap *sprite, int32_t x, int32_t y);
/* Fills x1 <= x < x2, y1 <= y < y2 (not clipped: a rectangle that leaves the bitmap is refused by the
 * platform); the fills return the platform's status, DDERR_INVALIDOBJECT for null or without a display
 * object, DDERR_INVALIDPARAMS (0x80070057) for a sub-bitmap or a bitmap kept past brivola_exit. Needs: as
 * blit. */
WINBRIV_API int32_t WINBRIV_CALL rectfill(GfxBitmap *bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                          int32_t color);
WINBRIV_API int32_t WINBRIV_CALL clear(GfxBitmap *bitmap);
WINBRIV_API int32_t WINBRIV_CALL clear_to_color(GfxBitmap *bitmap, int32_t color);

/* ===================================================================================================== */
/* Palette access                                                                                        */
/* ===================================================================================================== */

/* Set operations return the platform's status; set_pallete_range waits for the vertical blank when
 * vsync is nonzero. Ranges from..to include both ends and lie in 0..255. Without a mode the sets
 * return DDERR_INVALIDOBJECT and the gets leave the caller's colours as they were. Needs: mode set. */
WINBRIV_API int32_t WINBRIV_CALL set_color(int32_t index, const RgbEntry *color);
WINBRIV_API int32_t WINBRIV_CALL set_pallete(const RgbEntry *palette);
WINBRIV_API int32_t WINBRIV_CALL set_pallete_range(const RgbEntry *palette, int32_t from, int32_t to,
                                                   int32_t vsync);
WINBRIV_API void WINBRIV_CALL get_color(int32_t index, RgbEntry *color);
WINBRIV_API void WINBRIV_CALL get_pallete(RgbEntry *palette);
WINBRIV_API void WINBRIV_CALL get_pallete_range(RgbEntry *palette, int32_t from, int32_t to);

/* ===================================================================================================== */
/* Palette fades                                                                                         */
/* ===================================================================================================== */

/* Writes the blend of source and target at pos (0..63: source x (63 - pos) + target x pos, over 64)
 * into entries from..to of output; nothing when from > to. Needs: nothing. */
WINBRIV_API void WINBRIV_CALL fade_interpolate(const RgbEntry *source, const RgbEntry *target,
                                               RgbEntry *output, int32_t pos, int32_t from, int32_t to);
/* Fades entries from..to of the display in time with the vertical blank, then sets the target
 * exactly; each returns the status of its last palette change. fade_in starts from black, fade_out
 * from the colours on the display and ends in black.
 *
 * speed is the step of the blend position, which runs 0, speed, 2 x speed, ... below 64; each step
 * stays on the display for two vertical blanks, and the exact target takes one more: a fade waits for
 * 2 x ceil(64 / speed) + 1 vertical blanks and holds the calling thread meanwhile. At 60 Hz:
 *
 *   speed    1       2       4       8       16      32      64 or more
 *   blanks   129     65      33      17      9       5       3
 *   time     2.15 s  1.08 s  0.55 s  0.28 s  0.15 s  0.08 s  0.05 s
 *
 * A speed below 1 fades as 1. On the stand-in's headless display the vertical blank is counted, not
 * waited for, so a fade returns at once. Without a mode a fade returns DDERR_INVALIDOBJECT at once.
 * Needs: mode set. */
WINBRIV_API int32_t WINBRIV_CALL fade_from_range(const RgbEntry *source, const RgbEntry *target,
                                                 int32_t speed, int32_t from, int32_t to);
WINBRIV_API int32_t WINBRIV_CALL fade_in_range(const RgbEntry *target, int32_t speed, int32_t from,
                                               int32_t to);
WINBRIV_API int32_t WINBRIV_CALL fade_out_range(int32_t speed, int32_t from, int32_t to);
WINBRIV_API int32_t WINBRIV_CALL fade_from(const RgbEntry *source, const RgbEntry *target, int32_t speed);
WINBRIV_API int32_t WINBRIV_CALL fade_in(const RgbEntry *target, int32_t speed);
WINBRIV_API int32_t WINBRIV_CALL fade_out(int32_t speed);

/* ===================================================================================================== */
/* Keyboard                                                                                              */
/* ===================================================================================================== */

/* The keyboard is read while the host's window is in the foreground. 0 when the keyboard is installed
 * and acquired, -1 otherwise (for example while the window is in the background, and always before
 * brivola_init and after brivola_exit). A second install lets go of the first device before it makes
 * the next. Needs: started. */
WINBRIV_API int32_t WINBRIV_CALL _do_install_keyboard(void);
/* Lets go of the keyboard: the key array keeps its last contents, and poll_keyboard fails until the
 * next _do_install_keyboard. Safe in every state, also twice. */
WINBRIV_API void WINBRIV_CALL remove_keyboard(void);
/* Refreshes the key array; returns the platform's status, 0 on success. When the window leaves the
 * foreground the keyboard is lost: the next poll returns DIERR_INPUTLOST (0x8007001E), later ones
 * DIERR_NOTACQUIRED (0x8007000C), and the key array keeps what it had. The host then calls
 * remove_keyboard and _do_install_keyboard, which succeeds once the window is back in front:
 *
 *     if (poll_keyboard() != 0) { remove_keyboard(); _do_install_keyboard(); }   (each frame)
 *
 * Without a keyboard it returns DIERR_NOTINITIALIZED (0x80070015). On a screen the Windows build shows
 * in a window (WINBRIV_DISPLAY, at _do_set_gfx_mode), a poll that sees Alt+Enter switches between the
 * window and full screen; the key array holds the keys as they are. While a recording is made
 * (WINBRIV_RECORD) each poll goes into it; while one is replayed (WINBRIV_REPLAY) each poll gives the
 * recorded result and key array instead of the keyboard's. Needs: keyboard installed. */
WINBRIV_API int32_t WINBRIV_CALL poll_keyboard(void);

/* ===================================================================================================== */
/* Packed file streams                                                                                   */
/* ===================================================================================================== */

/* Streams, chunks and the file utilities need no start: they work in every state. */

/* Sizes. A stream's counts are signed 32-bit, so a stream holds at most 2^31 - 1 bytes (INT_MAX); a
 * packed stream's data counts its 4-byte magic number, so it holds at most 2^31 - 5 data bytes, as does
 * a chunk (its temporary file holds the magic number too). A write that would take a stream past its
 * limit fails: the flush that would cross it writes nothing, the put gives EOF, PS_ERROR is set and
 * errno is EFBIG (27), kept apart from the EFAULT of a failing device so that a host can tell a full
 * stream from a broken disk; pack_fclose then returns EFBIG. A chunk that grows past its limit, or whose
 * copy would take its enclosing stream past that stream's limit, fails the enclosing stream with EFBIG;
 * nothing of the chunk is written then. Bytes that reached the file before stay as they were.
 * Reading files written elsewhere: a plain file's size is the low 32 bits that the directory lookup
 * gives, taken up to 2^31 - 1, so a file of 2 to 4 GiB reads as its first 2^31 - 1 bytes and a larger
 * one as its size modulo 4 GiB (capped in the same way); a packed file delivers at most 2^31 - 1 data
 * bytes and then ends (PS_EOF, no error) whatever its body holds; chunk sizes are signed 32-bit fields,
 * so a chunk read holds at most 2^31 - 1 bytes. */

/* Opens a stream; null on failure with errno set (ENOMEM, ENOENT, EDOM for a packed read of a file
 * with neither magic number, -1 when a found file cannot be opened). Clears errno on entry.
 * Modes, read left to right: r read, w write, p packed, ! stored (writes the "kvt." magic);
 * "r" plain read, "rp" read a packed or stored file, "w" plain write, "wp" packed, "w!" stored. */
WINBRIV_API PackStream *WINBRIV_CALL pack_fopen(const char *name, const char *mode);
/* Closes the stream and every stream below it; returns errno afterwards (0 for null). */
WINBRIV_API int WINBRIV_CALL pack_fclose(PackStream *stream);
/* Skips offset bytes forward on a read stream; -1 for a write stream, else errno (cleared on entry). */
WINBRIV_API int WINBRIV_CALL pack_fseek(PackStream *stream, int offset);
/* The next byte 0..255, or -1 (EOF) at the end of the data or on a failure. Fast path: if
 * --count > 0 take *cursor++, else call _sort_out_getc. */
WINBRIV_API int WINBRIV_CALL pack_getc(PackStream *stream);
/* Puts the low 8 bits of c; returns c & 0xFF, or EOF when a flush failed. Fast path: if
 * ++count < 4096 store at *cursor++, else call _sort_out_putc. */
WINBRIV_API int WINBRIV_CALL pack_putc(int c, PackStream *stream);
WINBRIV_API int WINBRIV_CALL _sort_out_getc(PackStream *stream);
WINBRIV_API int WINBRIV_CALL _sort_out_putc(int c, PackStream *stream);
/* The same two fast paths, inline in the caller for byte-at-a-time loops: identical results. */
WINBRIV_INLINE int pack_getc_inline(PackStream *stream) {
    return --stream->count > 0 ? *stream->cursor++ : _sort_out_getc(stream);
}
WINBRIV_INLINE int pack_putc_inline(int c, PackStream *stream) {
    if (++stream->count < PACK_BUFFER_SIZE) {
        *stream->cursor++ = (unsigned char)c;
        return c & 0xFF;
    }
    return _sort_out_putc(c, stream);
}
/* Words and long words, i = Intel order (low byte first), m = Motorola order (high byte first).
 * Readers give EOF when any byte is missing; writers return their argument, or EOF on a failure. */
WINBRIV_API int WINBRIV_CALL pack_igetw(PackStream *stream);
WINBRIV_API int32_t WINBRIV_CALL pack_igetl(PackStream *stream);
WINBRIV_API int WINBRIV_CALL pack_iputw(int w, PackStream *stream);
WINBRIV_API int32_t WINBRIV_CALL pack_iputl(int32_t l, PackStream *stream);
WINBRIV_API int WINBRIV_CALL pack_mgetw(PackStream *stream);
WINBRIV_API int32_t WINBRIV_CALL pack_mgetl(PackStream *stream);
WINBRIV_API int WINBRIV_CALL pack_mputw(int w, PackStream *stream);
WINBRIV_API int32_t WINBRIV_CALL pack_mputl(int32_t l, PackStream *stream);
/* Block transfers: the number of bytes moved, n when all were; n <= 0 returns n at once. On a plain
 * file, whole blocks of a large request go between the file and the caller's memory in one call of the
 * runtime, with the same results as block by block. pack_fread never writes past the count it returns:
 * when a load fails (PS_ERROR, errno EFAULT) the caller's bytes beyond it stay as they were; a read that
 * the device cuts short in the middle of a large request delivers the bytes that came. */
WINBRIV_API int WINBRIV_CALL pack_fread(void *dest, int n, PackStream *stream);
WINBRIV_API int WINBRIV_CALL pack_fwrite(const void *source, int n, PackStream *stream);
/* Reads a line (CR dropped, LF ends it, at most max - 1 bytes); null at the end or when errno is set. */
WINBRIV_API char *WINBRIV_CALL pack_fgets(char *dest, int max, PackStream *stream);
/* Writes a string, each LF as CR LF; 0, or -1 when errno is nonzero afterwards. */
WINBRIV_API int WINBRIV_CALL pack_fputs(const char *string, PackStream *stream);

/* ===================================================================================================== */
/* Nested chunks                                                                                         */
/* ===================================================================================================== */

/* Opens a chunk in an enclosing stream: written (compressed when packed is nonzero) if the stream
 * writes, else read. Null on failure with errno set. */
WINBRIV_API PackStream *WINBRIV_CALL pack_fopen_chunk(PackStream *stream, int packed);
/* Closes a chunk and returns the enclosing stream, positioned just after the chunk. */
WINBRIV_API PackStream *WINBRIV_CALL pack_fclose_chunk(PackStream *stream);

/* ===================================================================================================== */
/* PCX images                                                                                            */
/* ===================================================================================================== */

/* Loads an 8-bit PCX into a new memory bitmap and its colours into palette; null on failure (also
 * before brivola_init and after brivola_exit, when no bitmap can be made). Needs: mode set.
 * Sizes: the header's 16-bit fields allow up to 65536 x 65536 pixels. A file of N bytes loads only when
 * its lines' decoded bytes (bytes per line x height) are at most (N - 128) x 126, what its pixel data
 * could describe (a 2-byte packet stands for up to 63 pixels, and a file cut short past its middle
 * still loads). The width may exceed bytes per line (those columns are left as create_bitmap made them),
 * so the file's size does not bound the bitmap: the pixel limit does. No bitmap of more than
 * WINBRIV_PCX_MAX_PIXELS pixels (width x height; a build option, 2^28 by default: 256 MiB) is made. A
 * DLL takes the limit from its build; native hosts that load files they do not trust can lower it with
 * standin_set_pcx_pixel_limit (winbriv_standin.h).
 * Like create_bitmap, it needs a display mode set first. */
WINBRIV_API GfxBitmap *WINBRIV_CALL load_pcx(const char *name, RgbEntry *palette);
/* Saves a screen or memory bitmap with palette; returns errno after closing the file, 0 on success.
 * Refused before any file is created or opened, so a file of that name stays as it was: a bitmap that
 * cannot be locked (a null bitmap, a sub-bitmap, no display object) gives EFAULT; one wider or taller
 * than 65535 pixels, which the header cannot describe, gives EINVAL (22). Needs: mode set. */
WINBRIV_API int WINBRIV_CALL save_pcx(const char *name, GfxBitmap *bitmap, const RgbEntry *palette);

/* ===================================================================================================== */
/* File names and directory queries                                                                      */
/* ===================================================================================================== */

/* Names, the same in every build. Both '\\' and '/' separate directories, and every function that
 * takes a name (these, pack_fopen, load_pcx, save_pcx, and the temporary files of chunks) reads it as
 * Windows does, natively and in the web build too:
 * - a name is found whatever its case: DATA\\LEVEL1.PAK opens data/level1.pak, and writing A.PCX where
 *   a.pcx is writes a.pcx; on a native file system that holds names differing only in case, the first
 *   of them in the search order below is the one found;
 * - "." and ".." are taken textually, before anything is looked up: nofolder/../up.dat is up.dat;
 * - the last component loses its trailing dots and spaces, a directory one trailing dot: writing
 *   "name." or "name " writes "name".
 * Patterns: the queries (file_exists, exists, file_size, file_time) and for_each_file take wildcards
 * in the last component (elsewhere they make an invalid name: EINVAL), matched whatever the case:
 * '*' stands for any run of characters and '?' for any one but a dot, or for none before a dot or at
 * the end ("a?" matches "a" and "ab"); "*.*" is every name, "*." every name without a dot, "*.b"
 * matches "a.b" and "a..b" but not "a.b.c", and "a.*" matches "a" too. A pattern queries the first
 * entry it matches, and the walk goes, in the order of Windows' file systems: by names with the
 * letters folded to upper case, then by their bytes ("." and ".." first, then "a.dat" before "B.dat",
 * "Z" before "_a"). delete_file, pack_fopen, load_pcx and save_pcx take names only: a wildcard makes
 * an invalid name (EINVAL; pack_fopen's "r" gives -1 as for any file it finds but cannot open).
 * What still differs: only the letters A-Z fold natively, where Windows folds those of its code page
 * too; Windows also matches patterns against the short 8.3 names its file systems may keep ("*.htm"
 * finding "page.html"), and the native build keeps none; and Wine's own search takes "*." for every
 * name and '?' for exactly one character. */
/* The character after the last separator of path, or path itself. */
WINBRIV_API char *WINBRIV_CALL get_filename(const char *path);
/* The character after the extension's dot, or the terminating NUL when there is none. */
WINBRIV_API char *WINBRIV_CALL get_extension(const char *path);
/* Appends a backslash unless path already ends with a separator; needs two bytes of room. */
WINBRIV_API void WINBRIV_CALL put_backslash(char *path);
/* -1 when the name or pattern matches an entry (directories included) and errno was 0, else 0.
 * attr selects nothing; a non-null attr_out receives attr back. */
WINBRIV_API int WINBRIV_CALL file_exists(const char *name, int attr, int *attr_out);
WINBRIV_API int WINBRIV_CALL exists(const char *name);
/* Size in bytes and last-write time of the first match, 0 when none matches or errno was set. The
 * time is a time_t: seconds since 1970-01-01 00:00 UTC, -1 when the entry has no recorded time. */
WINBRIV_API int WINBRIV_CALL file_size(const char *name);
WINBRIV_API int32_t WINBRIV_CALL file_time(const char *name);
/* Removes one file; returns errno afterwards: ENOENT for a missing file, EACCES for a directory, a
 * read-only file or a file that a stream holds open (it stays), EINVAL for a name with a wildcard
 * (nothing is removed). */
WINBRIV_API int WINBRIV_CALL delete_file(const char *name);
/* Calls callback with the full path of every entry the pattern matches until the callback sets
 * errno; returns the number of entries after which errno was still 0. A walk that finds an entry
 * clears errno at its end; one that matches nothing returns 0 and leaves the search's code (ENOENT).
 * errno is not cleared first: set on entry (after such a walk, say), it ends the walk after the first
 * callback with 0, so clear errno before a walk whose count matters. param is an int in every build:
 * a 64-bit program cannot pass a pointer through it. */
WINBRIV_API int WINBRIV_CALL for_each_file(const char *pattern, int attr, FileCallback callback, int param);

#ifdef __cplusplus
}
#endif

#endif /* WINBRIV_H */
