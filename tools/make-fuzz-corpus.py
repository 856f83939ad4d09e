#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus (fuzz/corpus/<target>/<name>), each file named after what it
exercises. Run from the repository root; the files are committed, this script is how they were made."""
import os
import struct
import zlib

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


# stream_ops: a kind (0 plain, 1 stored, 2 packed, 3 raw packed, 4 raw stored, 5 stored chunk, 6 packed
# chunk), a repeat count - 1, the data's length and bytes, then operations with their operands.
GETC, GETC_INLINE, FREAD, FGETS, FSEEK, IGETW, MGETW, IGETL, MGETL = range(9)
# Count operands: INT_MAX, INT_MIN, -1, 0, what is left, one more, one less, 4095, 4096, 4097, small n.
N_MAX, N_MIN, N_MINUS_1, N_0, N_LEFT, N_LEFT_PLUS_1, N_LEFT_MINUS_1, N_4095, N_4096, N_4097 = range(10)


def small(n):
    return [10, n]


def stream_ops(kind, repeat, data, *ops):
    script = bytearray()
    for op in ops:
        script += bytes(op if isinstance(op, list) else [op])
    return bytes([kind, repeat - 1]) + struct.pack("<H", len(data)) + data + bytes(script)


# chunk_tree: a file mode (0 plain, 1 stored, 2 stored read raw, 3 packed, 4 packed with the stored magic
# first), a cut position, then items of two bytes (what, how) and their payload. Items: OPEN(packed)
# holds the items up to END; BYTES(data) up to 64 bytes; RUN(k, seed) (k + 1) * 257 bytes from a seed.
# `how` picks the writing functions (how % 4, pieces of how / 4 + 1), the reading ones (how / 16 % 5,
# pieces of how % 16 + 1), an early close of the chunk (how % 16 == 15) or of every stream (how == 14).
def OPEN(packed, *items, how=0):
    return ("open", packed, how, items)


def BYTES(data, how=0):
    return ("bytes", data, how)


def RUN(k, seed, how=0):
    return ("run", k, seed, how)


def tree_items(items):
    out, count = bytearray(), 0
    for item in items:
        count += 1
        if item[0] == "open":
            _, packed, how, inner = item
            body, n = tree_items(inner)
            out += bytes([4 if packed else 0, how]) + body + bytes([1, 0])
            count += n
        elif item[0] == "bytes":
            _, data, how = item
            out += bytes([(len(data) - 1) * 4 + 2, how]) + data
        else:
            _, k, seed, how = item
            out += bytes([k * 4 + 3, how, seed])
    return out, count


PLAIN, STORED, STORED_RAW, PACKED, PACKED_MAGIC_FIRST = range(5)


def chunk_tree(mode, *items, cut=None):
    body, count = tree_items(items)
    return struct.pack("<BH", mode, count if cut is None else cut) + bytes(body)


def nested(depth, packed_from=0):
    """Chunks nested `depth` deep, each with bytes before and after the next, compressed from level
    `packed_from` on, read in turn byte by byte, in blocks, in pieces and skipped."""
    if depth == 0:
        return ()
    level = 12 - depth
    return (OPEN(level >= packed_from, BYTES(b"level %d" % level, how=level * 16 + level % 4),
                 *nested(depth - 1, packed_from), BYTES(b"end", how=(level % 5) * 16 + 1), how=level),)


# pcx_roundtrip: width - 1 (16 bits), height - 1, a layout (0 as saved, 1 narrow lines, 2 wide lines;
# + 4 a last packet running past each line; + 8 end palette behind stray bytes, + 16 none), a line
# length byte, 768 palette bytes (6 bits used), then (run length - 1, colour) pairs of pixels.
AS_SAVED, NARROW, WIDE, OVERLONG, JUNK_PALETTE, NO_PALETTE = 0, 1, 2, 4, 8, 16


def recording(polls, width=320, height=200, blocks=None):
    """A recording with stored chunks: a header, then blocks of `polls` (frame advance, status, changes)."""
    build = b"Winbriv 0.3.0 native"
    out = b"kvt." + chunk(b"WBRC" + struct.pack(">HHHB", 1, width, height, len(build)) + build)
    first = 0
    for block in ([polls] if blocks is None else blocks):
        body = b"KEYS" + struct.pack(">IH", first, len(block))
        for i, (advance, status, changes) in enumerate(block):
            body += bytes([255]) + struct.pack(">I", advance) if i == 0 else bytes([advance])
            body += struct.pack(">iH", status, len(changes)) + b"".join(bytes([k, v]) for k, v in changes)
        out += chunk(body + struct.pack(">I", zlib.crc32(body)))
        first += len(block)
    return out


def pcx_roundtrip(width, height, layout, line, runs):
    palette = bytes((i * 7 + 3) % 64 for i in range(768))
    pixels = b"".join(bytes([n - 1, c]) for n, c in runs)
    return struct.pack("<HBBB", width - 1, height - 1, layout, line) + palette + pixels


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
    "stream_ops": {
        "plain-lines": stream_ops(0, 3, b"ab\r\ncd\n" + b"x" * 70 + b"\n\r\r\n",
                                  [FGETS] + small(2), [FGETS, N_4096], GETC, [FGETS] + small(1),
                                  [FREAD, N_LEFT_PLUS_1], [FGETS, N_MAX], [FGETS, N_MIN], GETC),
        "stored-extreme-seeks": stream_ops(1, 5, bytes(range(256)) * 4, [FSEEK, N_MIN], [FSEEK, N_MINUS_1],
                                           GETC, [FSEEK, N_4095], IGETL, [FSEEK, N_LEFT_MINUS_1], MGETW,
                                           [FSEEK, N_MAX], GETC, [FGETS, N_4097]),
        "packed-across-blocks": stream_ops(2, 16, b"the sprite and the palette " * 11, [FREAD, N_4095],
                                           [FREAD, N_4097], GETC_INLINE, MGETL, [FSEEK, N_LEFT_MINUS_1],
                                           GETC, GETC, [FREAD, N_MAX]),
        "raw-packed-words": stream_ops(3, 2, b"abcabcabcabc" * 30, MGETL, IGETW, MGETW, IGETL,
                                       [FSEEK, N_LEFT_MINUS_1], IGETL, GETC),
        "raw-stored-line": stream_ops(4, 1, b"kvt.\nline", [FGETS, N_4096], [FGETS, N_4096], [FGETS, N_0]),
        "stored-chunk-skipped": stream_ops(5, 9, b"chunk data ", [FSEEK, N_LEFT], GETC, [FREAD] + small(3)),
        "packed-chunk-left-early": stream_ops(6, 16, bytes(300), [FREAD] + small(200), IGETW),
        "empty-packed": stream_ops(2, 1, b"", [FSEEK] + small(1), GETC, [FGETS, N_4096]),
        "empty-stored": stream_ops(1, 1, b"", [FGETS] + small(5), MGETL),
    },
    "chunk_tree": {
        "twelve-deep": chunk_tree(PLAIN, BYTES(b"root"), *nested(12, packed_from=6), BYTES(b"after")),
        "twelve-deep-in-a-packed-file": chunk_tree(PACKED, BYTES(b"root"), *nested(12, packed_from=6)),
        "twelve-deep-all-compressed": chunk_tree(PACKED_MAGIC_FIRST, *nested(12)),
        "siblings-across-blocks": chunk_tree(STORED,
            BYTES(b"head", how=1), OPEN(False, RUN(20, 7, how=2 * 16 + 9)), OPEN(True, RUN(30, 1, how=16)),
            OPEN(True, OPEN(False, RUN(5, 2)), BYTES(b"between", how=3), OPEN(True, RUN(63, 0))),
            BYTES(b"tail", how=4 * 16)),
        "cut-six-deep": chunk_tree(PACKED, BYTES(b"root"), *nested(12, packed_from=3), cut=13),
        "cut-six-deep-stored": chunk_tree(STORED_RAW, BYTES(b"root"), *nested(12, packed_from=3), cut=13),
        "cut-at-the-start": chunk_tree(PLAIN, OPEN(True, BYTES(b"never written")), cut=0),
        "early-closes": chunk_tree(PACKED,
            OPEN(False, BYTES(b"read"), BYTES(b"left", how=15), OPEN(True, RUN(16, 3))),
            OPEN(True, RUN(17, 4), BYTES(b"x", how=31), RUN(3, 5)),
            OPEN(True, OPEN(False, BYTES(b"deep"), BYTES(b"closes all", how=14))), BYTES(b"unread")),
        "empty-chunks": chunk_tree(STORED_RAW, OPEN(False), OPEN(True), OPEN(True, OPEN(False), OPEN(True))),
    },
    "recording": {
        "keys-pressed-and-let-go": recording(None, blocks=[[(1, 0, [(0x1E, 0x80)]), (1, 0, []), (2, 0, [(0x1E, 0)])],
                                                           [(5, 0, [(0xC8, 0x80), (0xCB, 0x80)]), (1, 0, [(0xCB, 0)])]]),
        "keyboard-lost": recording([(1, 0, []), (1, -2147024866, []), (0, 0, [(0x39, 0x80)])]),
        "frames-restart": recording(None, blocks=[[(9, 0, []), (1, 0, [])], [(0, 0, [])]]),
        "no-mode": recording([(0, 0, [])], width=0, height=0),
        "header-only": recording(None, blocks=[]),
    },
    "pcx_roundtrip": {
        "odd-width-as-saved": pcx_roundtrip(3, 2, AS_SAVED, 0, [(1, 1), (1, 2), (1, 3), (3, 4)]),
        "one-pixel": pcx_roundtrip(1, 1, NARROW, 0, [(1, 200)]),
        "narrow-lines-no-palette": pcx_roundtrip(17, 5, NARROW + NO_PALETTE, 6, [(40, 9), (45, 250)]),
        "narrow-lines-with-palette": pcx_roundtrip(33, 4, NARROW + OVERLONG, 20, [(70, 192), (62, 191)]),
        "wide-lines-overlong-packets": pcx_roundtrip(5, 7, WIDE + OVERLONG + NO_PALETTE, 3, [(35, 12)]),
        "palette-behind-junk": pcx_roundtrip(9, 3, WIDE + JUNK_PALETTE, 1, [(27, 12)]),
        "long-runs-high-colours": pcx_roundtrip(699, 3, AS_SAVED, 0,
                                                [(80, 200), (80, 192), (1, 191), (80, 255), (64, 0)] * 6),
    },
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
