// The LZSS encoder: the resumable block step and the binary search trees that find the longest earlier
// string. Items are chosen greedily; match positions are absolute ring positions, not distances.
#include "packed.h"

#include "platform/crt.h"

#include <cstring>

namespace {

inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Index (1..17) of the first byte after the first where the two 18-byte strings differ, or 18 when
// they agree; eight bytes at a time where the machine stores words low byte first.
inline int first_difference(const uint8_t *a, const uint8_t *b) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t x = load64(a + 1) ^ load64(b + 1);
    if (x != 0) return 1 + __builtin_ctzll(x) / 8;
    x = load64(a + 9) ^ load64(b + 9);
    if (x != 0) return 9 + __builtin_ctzll(x) / 8;
    return a[17] != b[17] ? 17 : 18;
#else
    int i = 1;
    while (i < kMaxMatch && a[i] == b[i]) ++i;
    return i;
#endif
}

} // namespace

LzssPackState *lzss_pack_state_create() {
    auto *state = static_cast<LzssPackState *>(crt::malloc(sizeof(LzssPackState)));
    if (state == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memset(state, 0, sizeof *state);
    state->phase = kPackStart;
    return state;
}

void lzss_tree_init(LzssPackState *s) {
    for (int i = kRootBase; i < kRootBase + 256; ++i) s->tree_right[i] = kNil;
    for (int i = 0; i < kRingSize; ++i) s->tree_parent[i] = kNil;
}

void lzss_tree_insert(int r, LzssPackState *s) {
    int32_t *left = s->tree_left;
    int32_t *right = s->tree_right;
    int32_t *parent = s->tree_parent;
    const uint8_t *key = s->ring + r;
    int c = 1;
    int p = kRootBase + key[0];
    left[r] = right[r] = kNil;
    s->match_len = 0;
    for (;;) {
        if (c >= 0) {
            if (right[p] == kNil) {
                right[p] = r;
                parent[r] = p;
                return;
            }
            p = right[p];
        } else {
            if (left[p] == kNil) {
                left[p] = r;
                parent[r] = p;
                return;
            }
            p = left[p];
        }
        const uint8_t *node = s->ring + p;
        int i = first_difference(key, node);
        c = i < kMaxMatch ? key[i] - node[i] : 0;
        // Of equally long matches the one met first, nearer the root, is kept.
        if (i > s->match_len) {
            s->match_pos = p;
            s->match_len = i;
            if (i >= kMaxMatch) break;
        }
    }
    // A full match: r takes p's place, so a tree never holds one string twice and the newer stays.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = r;
    parent[right[p]] = r;
    if (right[parent[p]] == p)
        right[parent[p]] = r;
    else
        left[parent[p]] = r;
    parent[p] = kNil;
}

void lzss_tree_delete(int p, LzssPackState *s) {
    int32_t *left = s->tree_left;
    int32_t *right = s->tree_right;
    int32_t *parent = s->tree_parent;
    if (parent[p] == kNil) return;
    int q;
    if (right[p] == kNil) {
        q = left[p];
    } else if (left[p] == kNil) {
        q = right[p];
    } else {
        q = left[p];
        if (right[q] != kNil) {
            do q = right[q];
            while (right[q] != kNil);
            right[parent[q]] = left[q];
            parent[left[q]] = parent[q];
            left[q] = left[p];
            parent[left[p]] = q;
        }
        right[q] = right[p];
        parent[right[p]] = q;
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p)
        right[parent[p]] = q;
    else
        left[parent[p]] = q;
    parent[p] = kNil;
}

int lzss_encode_block(PackStream *out, LzssPackState *s, int n, const uint8_t *data, int last) {
    int advance_index = s->advance_index;
    int held_byte = s->held_byte;
    int lookahead_len = s->lookahead_len;
    int ring_pos = s->ring_pos;
    int oldest_pos = s->oldest_pos;
    int last_match_len = s->last_match_len;
    int group_fill = s->group_fill;
    unsigned group_mask = s->group_mask;
    uint8_t *ring = s->ring;
    int phase = kPackStart;
    int result = 0;

    switch (s->phase) {
    case kPackAdvancing: goto enter_held_byte;
    case kPackFilling: ++lookahead_len; break;
    default:
        s->group[0] = 0;
        group_mask = 1;
        group_fill = 1;
        oldest_pos = 0;
        ring_pos = kStartPos;
        lzss_tree_init(s);
        lookahead_len = 0;
        break;
    }

    // Fill the look-ahead. The first 18 bytes only ever arrive here, at 4078..4095: no mirror needed.
    while (lookahead_len < kMaxMatch && n > 0) {
        ring[ring_pos + lookahead_len] = *data++;
        if (--n == 0 && !last) {
            phase = kPackFilling;
            goto save;
        }
        ++lookahead_len;
    }
    // The 18 zeroed positions before the data go in first, newest last, then the first position.
    for (int i = 1; i <= kMaxMatch; ++i) lzss_tree_insert(ring_pos - i, s);
    lzss_tree_insert(ring_pos, s);

    do {
        // Emit one item.
        if (s->match_len > lookahead_len) s->match_len = lookahead_len;
        if (s->match_len <= kThreshold) {
            s->match_len = 1;
            s->group[0] |= static_cast<uint8_t>(group_mask);
            s->group[group_fill++] = ring[ring_pos];
        } else {
            s->group[group_fill++] = static_cast<uint8_t>(s->match_pos & 0xFF);
            s->group[group_fill++] =
                static_cast<uint8_t>(((s->match_pos >> 4) & 0xF0) | (s->match_len - (kThreshold + 1)));
        }
        group_mask = (group_mask << 1) & 0xFF;
        if (group_mask == 0) {
            for (int i = 0; i < group_fill; ++i) stream_putc(s->group[i], out);
            if (out->flags & PS_ERROR) {
                result = -1;
                phase = s->phase;
                goto save;
            }
            s->group[0] = 0;
            group_mask = 1;
            group_fill = 1;
        }

        // Pass over the item, entering one new byte per position left behind.
        last_match_len = s->match_len;
        for (advance_index = 0; advance_index < last_match_len && n > 0;) {
            held_byte = *data++;
            if (--n == 0 && !last) {
                phase = kPackAdvancing;
                goto save;
            }
        enter_held_byte:
            lzss_tree_delete(oldest_pos, s);
            ring[oldest_pos] = static_cast<uint8_t>(held_byte);
            if (oldest_pos < kMaxMatch - 1) ring[kRingSize + oldest_pos] = static_cast<uint8_t>(held_byte);
            oldest_pos = (oldest_pos + 1) & kRingMask;
            ring_pos = (ring_pos + 1) & kRingMask;
            lzss_tree_insert(ring_pos, s);
            ++advance_index;
        }
        // The data ended inside the item (final call only): the look-ahead shrinks instead.
        while (advance_index < last_match_len) {
            ++advance_index;
            lzss_tree_delete(oldest_pos, s);
            oldest_pos = (oldest_pos + 1) & kRingMask;
            ring_pos = (ring_pos + 1) & kRingMask;
            if (--lookahead_len != 0) lzss_tree_insert(ring_pos, s);
        }
    } while (lookahead_len > 0);

    if (group_fill > 1) {
        for (int i = 0; i < group_fill; ++i) {
            stream_putc(s->group[i], out);
            if (out->flags & PS_ERROR) {
                result = -1;
                phase = s->phase;
                goto save;
            }
        }
    }
    phase = kPackStart;

save:
    s->phase = phase;
    s->advance_index = advance_index;
    s->held_byte = held_byte;
    s->lookahead_len = lookahead_len;
    s->ring_pos = ring_pos;
    s->oldest_pos = oldest_pos;
    s->last_match_len = last_match_len;
    s->group_fill = group_fill;
    s->group_mask = static_cast<uint8_t>(group_mask);
    return result;
}
