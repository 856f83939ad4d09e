// The LZSS encoder as it was before its rewrite, for the benchmark only: the same resumable block
// step on the same bodies, with its own copy of the old state record.
#pragma once

#include "winbriv.h"

#include <cstdint>

namespace previous {

constexpr int kRingSize = 4096;
constexpr int kRingMask = kRingSize - 1;
constexpr int kMaxMatch = 18;
constexpr int kThreshold = 2;
constexpr int kStartPos = kRingSize - kMaxMatch;
constexpr int kNil = kRingSize;
constexpr int kRootBase = kRingSize + 1;

constexpr int kPackStart = 0;
constexpr int kPackFilling = 1;
constexpr int kPackAdvancing = 2;

// The old encoder state, field for field (see the library's LzssPackState for what each holds).
struct PackState {
    int32_t phase;
    int32_t advance_index;
    int32_t held_byte;
    int32_t lookahead_len;
    int32_t ring_pos;
    int32_t oldest_pos;
    int32_t last_match_len;
    int32_t group_fill;
    uint8_t group_mask;
    uint8_t group[17];
    int32_t match_pos;
    int32_t match_len;
    uint16_t tree_left[kRingSize + 1];
    uint16_t tree_right[kRingSize + 1 + 256];
    uint16_t tree_parent[kRingSize + 1];
    uint8_t ring[kRingSize + kMaxMatch - 1];
};

// A zeroed state at phase 0 (free it with free), or null with errno ENOMEM.
PackState *pack_state_create();
void tree_init(PackState *state);
// Compresses n (at least 1) data bytes to parent; last marks the final block. 0, or -1 on PS_ERROR.
int encode_block(PackStream *parent, PackState *state, int n, const uint8_t *data, int last);

} // namespace previous
