// The library-global state, shared by the subsystems: defined once in globals.cpp, all of it zero when
// the library is loaded.
#pragma once

#include "platform/ddraw.h"
#include "platform/dinput.h"
#include "platform/frame_pacing.h"
#include "platform/presentation.h"
#include "replay/replay.h"
#include "winbriv.h"

#include <cstdint>

extern HINSTANCE app_instance;               // host module: brivola_init writes; keyboard install reads
extern HWND app_window;                      // host window: brivola_init writes; mode set and keyboard read
extern IDirectDraw *ddraw;                   // brivola_init creates, brivola_exit releases; gfx uses
extern IDirectDrawSurface *primary_surface;  // the mode set creates, brivola_exit releases
extern IDirectDrawSurface *back_surface;     // the mode set fetches it; it goes with primary_surface
extern IDirectDrawPalette *ddraw_palette;    // the mode set creates, brivola_exit releases; palette uses
extern IDirectInputA *dinput;                // the first keyboard install creates, brivola_exit releases
extern IDirectInputDeviceA *keyboard_device; // keyboard install creates, remove_keyboard releases
extern GfxBitmap *screen;                    // the mode set makes it, brivola_init resets it; export_screen
extern RgbEntry black_palette[256];          // brivola_init fills it with black; the fades read it
extern PALETTEENTRY hw_palette[256];         // shadow of the platform palette: mode set and palette ops
extern unsigned char key[256];               // key states: poll_keyboard writes; the host reads
extern int32_t chunk_file_size;              // stored size of the chunk last opened for reading or
                                             // closed after writing: the chunk functions
extern int32_t chunk_data_size;              // data size of that chunk, positive when compressed: same
extern platform::FramePacer frame_pacer;     // pacing of the display waits: brivola_init starts it,
                                             // brivola_exit stops it; the palette waits and flip use it
extern platform::Presenter presenter;        // the screen shown without the exclusive mode: brivola_init
                                             // reads its settings, the mode set opens it, brivola_exit
                                             // stops it; flip, the palette sets and poll_keyboard use it
extern ReplaySession replay_session;         // record and replay of the keyboard: brivola_init opens the
                                             // files, brivola_exit closes them; flip counts frames into
                                             // it, the mode set resets them; poll_keyboard records or
                                             // replays through it
