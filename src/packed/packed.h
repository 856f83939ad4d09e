// Packed files inside the library: the LZSS codec states and steps, the stream's load and flush steps,
// and the inline byte paths that the block functions and the codec share.
#pragma once

#include "winbriv.h"

#include <cstddef>
#include <cstdint>
#include <cstdio> // EOF

// ===================================================================================================
// LZSS codec
// ===================================================================================================

constexpr int kRingSize = 4096; // positions 0..4095, all arithmetic modulo 4096
constexpr int kRingMask = kRingSize - 1;
constexpr int kMaxMatch = 18;                    // longest match, and the size of the look-ahead
constexpr int kThreshold = 2;                    // a match this long or shorter goes out as a literal
constexpr int kStartPos = kRingSize - kMaxMatch; // 4078: ring position of the first data byte
constexpr int kNil = kRingSize;          // "no node"; its slot in the link arrays absorbs writes through it
constexpr int kRootBase = kRingSize + 1; // tree_child[4097 + b][1] is the root of strings beginning with b

// Encoder phases: what the next call resumes.
constexpr int kPackStart = 0;     // a new stream: set everything up
constexpr int kPackFilling = 1;   // the first 18 bytes are arriving; one is stored but not yet counted
constexpr int kPackAdvancing = 2; // passing over an item; held_byte is read but not yet entered

// The encoder state. Resumption: a call copies these fields into locals, runs its whole block on them
// and stores them back only when it returns, so an item may be continued in the next call and the
// compressed body is the same however the data is divided among calls. A non-final call always returns
// holding its last byte (phase 1 or 2); only the final call flushes the last group and returns to
// phase 0.
//
// The ring holds the last 4096 data bytes plus a copy of its first 17 bytes at 4096..4112, so the
// 18-byte string at any position can be compared without wrapping. The trees are binary search trees
// of ring positions keyed by their 18-byte strings, one per first byte; NIL (4096) has a slot of its own
// in every link array so that unlinking a node needs no test of its shape: its parent slot absorbs
// writes, and its child links are NIL again after each deletion, so that a walk from NIL stays there.
// A node's two child links sit side by side, so one load fetches both and the comparison picks one by
// its index.
struct LzssPackState {
    int32_t phase;          // kPackStart, kPackFilling or kPackAdvancing
    int32_t advance_index;  // bytes of the current item already passed over
    int32_t held_byte;      // the byte read but not yet entered (kPackAdvancing)
    int32_t lookahead_len;  // bytes in the look-ahead, 0..18
    int32_t ring_pos;       // ring position of the look-ahead's first byte: where the next item starts
    int32_t oldest_pos;     // ring position of the oldest byte, the next replaced: ring_pos + 18
    int32_t last_match_len; // length of the item just emitted (1 for a literal)
    int32_t group_fill;     // bytes used in group, 1..17
    uint8_t group_mask;     // flag bit of the next item: 1, 2, 4, ... 128
    uint8_t group[17];      // flag byte, then up to 8 items of 1 or 2 bytes
    int32_t match_pos;      // ring position of the best match of the last insertion
    int32_t match_len;      // its length, 0..18
    // The trees' links, 16 bits each so that the trees and the ring fit a first-level cache together.
    // tree_child[p][0] is p's left child and [1] its right one, NIL for none; tree_child[4097 + b][1] is
    // the root of the strings beginning with b ([0] of a root is unused).
    alignas(4) uint16_t tree_child[kRingSize + 1 + 256][2];
    uint16_t tree_parent[kRingSize + 1];     // parent of each position (a root slot for a root), NIL when out
    uint8_t ring[kRingSize + kMaxMatch - 1]; // the data bytes by ring position, then the mirror
};

constexpr int kUnpackBlock = 4096; // the most data bytes the decoder makes in one step

// Decoder phases.
constexpr int kUnpackStart = 0;   // a new stream (also after the input ended)
constexpr int kUnpackBetween = 1; // between items
constexpr int kUnpackInMatch = 2; // inside a match; match_index names the byte copied last

// The decoder state; resumption works as in the encoder. It reads no compressed byte before it needs
// it, so after the last data byte the parent stands just after the body.
struct LzssUnpackState {
    int32_t phase;       // kUnpackStart, kUnpackBetween or kUnpackInMatch
    int32_t match_pos;   // ring position the current match copies from
    int32_t match_last;  // current match length - 1, 2..17
    int32_t match_index; // index within the match of the byte copied last
    int32_t ring_pos;    // ring position of the next byte produced
    int32_t flag_bits;   // flag byte in bits 0-7 with 0xFF00 added when read; bit 8 set while bits remain
    int32_t window_end;  // where the next byte goes in window
    // Set while groups of 8 literals were common in the last step, so that testing for them first
    // pays (see the decoder); it changes the decoder's speed only, never the bytes it makes.
    int32_t literal_groups_common;
    // The data bytes in their order, window[window_end - j] at ring position ring_pos - j: the last
    // 4096 and room for those of a few steps after them, so that a match always reads from the bytes
    // just before its own, and the last 4096 move to the front only when the room is used up.
    uint8_t window[kRingSize + 4 * kUnpackBlock];
};

// New codec states, zero-filled whole (ring, mirror and trees included) and at phase 0, so that a
// body never depends on leftover memory; null with errno ENOMEM.
LzssPackState *lzss_pack_state_create();
LzssUnpackState *lzss_unpack_state_create();

// Compresses n (at least 1) data bytes to parent with pack_putc; last marks the final block.
// 0, or -1 when the parent reported PS_ERROR.
int lzss_encode_block(PackStream *parent, LzssPackState *state, int n, const uint8_t *data, int last);
// Produces up to n (at least 1) data bytes from parent's compressed bytes: fewer only when the parent
// gave EOF.
int lzss_decode_block(PackStream *parent, LzssUnpackState *state, int n, uint8_t *out);

// ===================================================================================================
// Streams
// ===================================================================================================

constexpr int kPackedMagic = 0x6B767421; // "kvt!": an LZSS body follows
constexpr int kStoredMagic = 0x6B76742E; // "kvt.": the data follows as it is

// Loads the next block into a read stream's empty buffer and delivers its first byte, or EOF.
int stream_load(PackStream *stream);
// Hands the waiting bytes on (to the file, or to the encoder with the last-block flag); 0 or -1.
int stream_flush(PackStream *stream, int last);
// A new stream record with an empty buffer, or null with errno ENOMEM.
PackStream *stream_create(int flags);

// The byte fast paths, inline for the library's own loops; identical to pack_getc and pack_putc.
inline int stream_getc(PackStream *stream) {
    if (--stream->count > 0) return *stream->cursor++;
    return _sort_out_getc(stream);
}

inline int stream_putc(int c, PackStream *stream) {
    if (++stream->count < PACK_BUFFER_SIZE) {
        *stream->cursor++ = static_cast<unsigned char>(c);
        return c & 0xFF;
    }
    return _sort_out_putc(c, stream);
}
