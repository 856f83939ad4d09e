// The library's side of DirectDraw: the real one's declarations in the Windows build, the stand-in's
// natively. The library calls the interfaces' methods directly; what it relies on of each call is noted
// where it makes it.
#pragma once

#if defined(_WIN32)
#include <ddraw.h>
#include <windows.h>
// The records' sizes that the platform checks in dwSize: their pointer fields take the pointer's width.
#if defined(_WIN64)
static_assert(sizeof(DDSURFACEDESC) == 120, "DDSURFACEDESC of the 64-bit platform");
static_assert(sizeof(DDBLTFX) == 128, "DDBLTFX of the 64-bit platform");
#else
static_assert(sizeof(DDSURFACEDESC) == 108, "DDSURFACEDESC of the 32-bit platform");
static_assert(sizeof(DDBLTFX) == 100, "DDBLTFX of the 32-bit platform");
#endif
#else
#include "standin/ddraw.h"
#endif
