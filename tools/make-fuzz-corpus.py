#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/<name>), each file named after what it
exercises. Run from the repository root; the files are committed, this script is how they were made."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fuzz", "corpus")


def chunk(data, stored=None, size=None):
    return struct.pack(">ii", len(data) if stored is None else stored, len(data) if size is None else size) + data


def pcx(width, height, bpl, pixels=b"", bits=8, planes=1, palette=True):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, bits])
    struct.pack_into("<HHHH", header, 4, 0, 0, (width - 1) & 0xFFFF, (height - 1) & 0xFFFF)
    header[65] = planes
    struct.pack_into("<H", header, 66, bpl & 0xFFFF)
    tail = b"\x0c" + bytes(range(256)) * 3 if palette else b""
    return bytes(header) + pixels + tail


SEEDS = {
    "decode": {
        "empty-body": b"",
        "one-literal": b"\x01a",
        "match-over-its-own-output": b"\x01a\xee\xf6",
        "match-cut-after-first-byte": b"\x01a\xee",
        "matches-into-the-zeroed-area": b"\x00\xdc\xff\xdc\xff\xdc\xff\xdc\xff",
        "flag-byte-alone": b"\xff",
    },
    "roundtrip": {
        "text": b"the sprite and the palette of a game level, the sprite and the palette\n" * 20,
        "zeros": bytes(5000),
        "stored-magic-first": b"kvt.kvt!kvt." + bytes(range(256)),
    },
    "chunk": {
        "stored-abc": chunk(b"abc"),
        "packed-a": chunk(b"\x01a", size=-1),
        "empty": chunk(b""),
        "nested": chunk(chunk(b"inner") + chunk(b"\x01z", size=-1)),
        "size-runs-past-the-end": chunk(b"abc", size=0x7FFFFFFF),
        "most-negative-size": chunk(b"\x01a", size=-0x80000000),
        "header-cut-short": b"\x00\x00\x00",
    },
    "pcx": {
        "one-pixel": pcx(1, 1, 1, b"\xc1\xc8"),
        "odd-width-padded": pcx(3, 2, 4, b"\x01\x02\x03\x00\x04\x05\x06\x00"),
        "cut-in-the-pixels": pcx(16, 16, 16, b"\xc5\x07" * 10, palette=False),
        "header-only": pcx(320, 200, 320, palette=False),
        "huge-size": pcx(65535, 65535, 65535, b"\xff" * 64),
        "zero-bytes-per-line": pcx(4, 4, 0, b"\x01" * 16),
        "three-planes": pcx(4, 4, 4, b"\x01" * 48, planes=3),
        "junk-before-the-marker": pcx(2, 1, 2, b"\x05\x06" + b"\x00\x07\xc8"),
    },
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
