// The LZSS decoder as it was before the run-of-literals and period copies, for the benchmark only: the
// same resumable block step, with its own copy of the state record.
#pragma once

#include "previous_lzss_encoder.h"

namespace previous {

constexpr int kUnpackStart = 0;
constexpr int kUnpackBetween = 1;
constexpr int kUnpackInMatch = 2;

// The decoder state, field for field (see the library's LzssUnpackState for what each holds).
struct UnpackState {
    int32_t phase;
    int32_t match_pos;
    int32_t match_last;
    int32_t match_index;
    int32_t ring_pos;
    int32_t flag_bits;
    uint8_t ring[kRingSize];
};

// A zeroed state at phase 0 (free it with free), or null with errno ENOMEM.
UnpackState *unpack_state_create();
// Produces up to n (at least 1) data bytes from parent's compressed bytes: fewer only when it gave EOF.
int decode_block(PackStream *parent, UnpackState *state, int n, uint8_t *out);

} // namespace previous
