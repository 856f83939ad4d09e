// The library's side of DirectInput, interface version 0x0300: the real one's declarations in the
// Windows build, the stand-in's natively.
#pragma once

#if defined(_WIN32)
#define DIRECTINPUT_VERSION 0x0300
#include <dinput.h>
#include <windows.h>
#else
#include "standin/dinput.h"
#endif
