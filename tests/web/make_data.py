#!/usr/bin/env python3
"""Writes the data files that the web build's preload test finds in its file system, made by other
programs than the library: a PCX image by Pillow and a stored packed file by hand.

Usage: make_data.py FOLDER
  sprite.pcx   16 x 8, 8 bits, pixel (x, y) = x + 16 * y, colour i = (4 * i, 255 - i, i // 2)
  notes.kvt    "kvt." and then the text "Preloaded, not compiled in.\\n"
"""
import os
import sys

from PIL import Image

folder = sys.argv[1]
os.makedirs(folder, exist_ok=True)
image = Image.frombytes("P", (16, 8), bytes(range(128)))
image.putpalette([c for i in range(256) for c in ((4 * i) % 256, 255 - i, i // 2)])
image.save(os.path.join(folder, "sprite.pcx"))
with open(os.path.join(folder, "notes.kvt"), "wb") as f:
    f.write(b"kvt.Preloaded, not compiled in.\n")
