// Definitions of the library-global state declared in globals.h.
#include "globals.h"

// Gives the library's shared state static storage without initialisers, so the pointers start
// null, as the tests in brivola_init and brivola_exit need.
HINSTANCE app_instance;
HWND app_window;
IDirectDraw *ddraw;
IDirectDrawSurface *primary_surface;
IDirectDrawSurface *back_surface;
IDirectDrawPalette *ddraw_palette;
IDirectInputA *dinput;
IDirectInputDeviceA *keyboard_device;
GfxBitmap *screen;
RgbEntry black_palette[256];
PALETTEENTRY hw_palette[256];
// export_key returns this array itself, not a copy, so a host may keep the pointer.
unsigned char key[256];
int32_t chunk_file_size;
int32_t chunk_data_size;
platform::FramePacer frame_pacer;
platform::Presenter presenter;
ReplaySession replay_session;
