// The LZSS encoder as it was before its rewrite, kept for the benchmark's side-by-side comparison only
// (it is not part of the library). Same bodies as the library's encoder, byte for byte.
#include "previous_lzss_encoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace previous {

namespace {

inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The key of a descent: its bytes 1-8 and 9-16 as loaded, and as big-endian numbers, which compared
// as numbers order like the bytes.
struct Key {
    const uint8_t *bytes;
    uint64_t word1, word9;
    uint64_t order1, order9;
};

// Compares the key with the string at node, whose first bytes agree: the index (1..17) of the first
// byte that differs, or 18 when none does, and in *greater whether the key is the greater. The way
// down waits only for a load, a byte swap and a comparison; the index, found from the same load on
// the side, only decides the match kept.
inline int compare(const Key &key, const uint8_t *node, bool *greater) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t word = load64(node + 1);
    uint64_t own = key.order1;
    int base = 1;
    uint64_t x = word ^ key.word1;
    if (x == 0) {
        word = load64(node + 9);
        own = key.order9;
        base = 9;
        x = word ^ key.word9;
        if (x == 0) {
            *greater = key.bytes[17] > node[17];
            return key.bytes[17] != node[17] ? 17 : 18;
        }
    }
    *greater = own > __builtin_bswap64(word);
    return base + __builtin_ctzll(x) / 8;
#else
    const uint8_t *k = key.bytes;
    int i = 1;
    while (i < kMaxMatch && k[i] == node[i]) ++i;
    *greater = i < kMaxMatch && k[i] > node[i];
    return i;
#endif
}

// The big-endian number of the 8 bytes at p (on other machines unused: compare goes byte by byte).
inline uint64_t load64_big(const uint8_t *p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(load64(p));
#else
    return load64(p);
#endif
}

} // namespace

PackState *pack_state_create() {
    auto *state = static_cast<PackState *>(std::malloc(sizeof(PackState)));
    if (state == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memset(state, 0, sizeof *state);
    state->phase = kPackStart;
    return state;
}

void tree_init(PackState *s) {
    for (int i = kRootBase; i < kRootBase + 256; ++i) s->tree_right[i] = kNil;
    for (int i = 0; i < kRingSize; ++i) s->tree_parent[i] = kNil;
}

namespace {

// Enters position r into its tree and sets match_pos and match_len to the longest match on the way
// down. Both links of a node are loaded as soon as the node is known and the way on is chosen without
// a branch: which child comes next depends on the data and is mispredicted half the time, and the
// loads no longer wait for the comparison.
inline void tree_insert(int r, PackState *s) {
    uint16_t *left = s->tree_left;
    uint16_t *right = s->tree_right;
    uint16_t *parent = s->tree_parent;
    const uint8_t *bytes = s->ring + r;
    const Key key = {bytes, load64(bytes + 1), load64(bytes + 9), load64_big(bytes + 1),
                     load64_big(bytes + 9)};
    const int root = kRootBase + bytes[0];
    int best_len = 0;
    int best_pos = s->match_pos;
    left[r] = right[r] = kNil;
    int p = right[root];
    if (p == kNil) {
        right[root] = static_cast<uint16_t>(r);
        parent[r] = static_cast<uint16_t>(root);
        s->match_len = 0;
        return;
    }
    for (;;) {
        int to_left = left[p];
        int to_right = right[p];
        bool greater;
        int i = compare(key, s->ring + p, &greater);
        // Of equally long matches the one met first, nearer the root, is kept. Masks, not a branch: a
        // longer match comes at no predictable step.
        int longer = -static_cast<int>(i > best_len);
        best_pos ^= (best_pos ^ p) & longer;
        best_len ^= (best_len ^ i) & longer;
        if (i >= kMaxMatch) break;
        int next = greater ? to_right : to_left;
        if (next == kNil) {
            (greater ? right : left)[p] = static_cast<uint16_t>(r);
            parent[r] = static_cast<uint16_t>(p);
            s->match_pos = best_pos;
            s->match_len = best_len;
            return;
        }
        p = next;
    }
    s->match_pos = best_pos;
    s->match_len = best_len;
    // A full match: r takes p's place, so a tree never holds one string twice and the newer stays.
    parent[r] = parent[p];
    left[r] = left[p];
    right[r] = right[p];
    parent[left[p]] = static_cast<uint16_t>(r);
    parent[right[p]] = static_cast<uint16_t>(r);
    if (right[parent[p]] == p)
        right[parent[p]] = static_cast<uint16_t>(r);
    else
        left[parent[p]] = static_cast<uint16_t>(r);
    parent[p] = kNil;
}

inline void tree_delete(int p, PackState *s) {
    uint16_t *left = s->tree_left;
    uint16_t *right = s->tree_right;
    uint16_t *parent = s->tree_parent;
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
            parent[left[p]] = static_cast<uint16_t>(q);
        }
        right[q] = right[p];
        parent[right[p]] = static_cast<uint16_t>(q);
    }
    parent[q] = parent[p];
    if (right[parent[p]] == p)
        right[parent[p]] = static_cast<uint16_t>(q);
    else
        left[parent[p]] = static_cast<uint16_t>(q);
    parent[p] = kNil;
}

} // namespace

int encode_block(PackStream *out, PackState *s, int n, const uint8_t *data, int last) {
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
        tree_init(s);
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
    for (int i = 1; i <= kMaxMatch; ++i) tree_insert(ring_pos - i, s);
    tree_insert(ring_pos, s);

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
            for (int i = 0; i < group_fill; ++i) pack_putc_inline(s->group[i], out);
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
            tree_delete(oldest_pos, s);
            ring[oldest_pos] = static_cast<uint8_t>(held_byte);
            if (oldest_pos < kMaxMatch - 1) ring[kRingSize + oldest_pos] = static_cast<uint8_t>(held_byte);
            oldest_pos = (oldest_pos + 1) & kRingMask;
            ring_pos = (ring_pos + 1) & kRingMask;
            tree_insert(ring_pos, s);
            ++advance_index;
        }
        // The data ended inside the item (final call only): the look-ahead shrinks instead.
        while (advance_index < last_match_len) {
            ++advance_index;
            tree_delete(oldest_pos, s);
            oldest_pos = (oldest_pos + 1) & kRingMask;
            ring_pos = (ring_pos + 1) & kRingMask;
            if (--lookahead_len != 0) tree_insert(ring_pos, s);
        }
    } while (lookahead_len > 0);

    if (group_fill > 1) {
        for (int i = 0; i < group_fill; ++i) {
            pack_putc_inline(s->group[i], out);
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

} // namespace previous
