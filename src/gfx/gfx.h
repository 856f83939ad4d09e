// Graphics inside the library: what the display mode, shutdown and the image code share.
#pragma once

#include "core/globals.h"

// A new screen or memory bitmap record with its lock descriptor, both zero-filled; null when memory
// for either cannot be had (nothing is left allocated).
GfxBitmap *bitmap_record_create(int32_t width, int32_t height, IDirectDrawSurface *surface);
// Frees a record made by bitmap_record_create, without touching its surfaces.
void bitmap_record_free(GfxBitmap *bitmap);
// The shutdown's part for memory bitmaps: releases the surface of every one alive and leaves each record
// without it, so that destroy_bitmap only frees the record afterwards and every other call refuses it.
void bitmaps_release_surfaces();
// Releases the screen's pages (the flipping chain, or the presented pages) and ends a presentation,
// putting the host's window back: a new mode set and the shutdown.
void screen_pages_release();
