// The LZSS encoder: the resumable block step and the binary search trees that find the longest earlier
// string. Items are chosen greedily; match positions are absolute ring positions, not distances.
#include "packed.h"

#include "platform/crt.h"

#include <cstring>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

namespace {

#ifndef __wasm_simd128__
inline uint64_t load64(const uint8_t *p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The 8 bytes at p as a big-endian number: compared as numbers, such words order like the bytes, and
// the first byte that differs is the highest one set in their exclusive or.
inline uint64_t load64_big(const uint8_t *p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return __builtin_bswap64(load64(p));
#else
    return load64(p);
#endif
}
#endif

// Bytes 1-16 of a string, as a pair of big-endian words, and their comparison without a branch.
struct Key16 {
    uint64_t high; // bytes 1-8
    uint64_t low;  // bytes 9-16
};

#ifdef __wasm_simd128__
// WebAssembly has no byte swap: one shuffle turns both words big-endian at once.
inline Key16 key16_of(const uint8_t *p) {
    const v128_t bytes = wasm_v128_load(p + 1);
    const v128_t big = wasm_i8x16_shuffle(bytes, bytes, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    return {static_cast<uint64_t>(wasm_i64x2_extract_lane(big, 0)),
            static_cast<uint64_t>(wasm_i64x2_extract_lane(big, 1))};
}
#else
inline Key16 key16_of(const uint8_t *p) {
    return {load64_big(p + 1), load64_big(p + 9)};
}
#endif

inline bool equal(Key16 a, Key16 b) {
    return ((a.high ^ b.high) | (a.low ^ b.low)) == 0;
}

// a > b for a and b that differ.
inline unsigned is_greater(Key16 a, Key16 b) {
#ifdef __SIZEOF_INT128__
    using Wide = unsigned __int128;
    return (Wide{b.high} << 64 | b.low) < (Wide{a.high} << 64 | a.low);
#else
    const unsigned high_differs = a.high != b.high;
    return (high_differs & (a.high > b.high)) | (!high_differs & (a.low > b.low));
#endif
}

// The index (1..16) of the first byte in which a and b, which differ, differ.
inline int first_difference(Key16 a, Key16 b) {
    const uint64_t high = a.high ^ b.high;
    return high != 0 ? 1 + __builtin_clzll(high) / 8 : 9 + __builtin_clzll(a.low ^ b.low) / 8;
}

// The working view of one block: the state's arrays, and the trees' operations on them. Everything that
// changes from byte to byte is a local of the block step; only the arrays live in the state.
struct Trees {
    uint16_t (*child)[2];
    uint16_t *parent;
    uint8_t *ring;
};

void trees_init(Trees t) {
    for (int i = kRootBase; i < kRootBase + 256; ++i) t.child[i][1] = kNil;
    for (int i = 0; i < kRingSize; ++i) t.parent[i] = kNil;
    t.child[kNil][0] = t.child[kNil][1] = kNil;
}

// r takes the place of p, whose string is the same: a tree never holds one string twice, and the
// newer position stays.
inline void replace_node(Trees t, int p, int r) {
    uint16_t *parent = t.parent;
    uint16_t(*child)[2] = t.child;
    const auto node = static_cast<uint16_t>(r);
    parent[r] = parent[p];
    child[r][0] = child[p][0];
    child[r][1] = child[p][1];
    parent[child[p][0]] = node;
    parent[child[p][1]] = node;
    const int up = parent[p];
    child[up][child[up][1] == p] = node;
    parent[p] = kNil;
}

// A run of a period being entered without renaming: the nodes first - period .. first - 1 stand in
// the trees, under their old names, for the run's positions that have taken their places. A run is
// open only after an insertion that replaced a node, so never when two positions go in at once.
struct Run {
    int first; // the run's first position entered, NIL when there is no run
    int period;
    int last; // the last position entered
};

// Well inside the window, so that no old name becomes the oldest position while it is used.
constexpr int kRunSpan = 2048;
// Dithers, tiles and repeated words; runs of longer periods seldom last long enough to pay for it.
constexpr int kRunPeriodMax = 64;

// Gives the run's nodes their new names: node first - period + j stands for the last position of the
// run that lies j positions after first modulo the period. Out of line: it is rare, and inline it
// would make the insertion too big to inline.
[[gnu::noinline]] void run_rename(Trees t, Run *run) {
    const int period = run->period;
    const int last = (run->last - run->first) & kRingMask; // the last position, counted from first
    // The positions j, j + period, ... of the run end at j + periods * period up to last % period, and
    // one period less after it.
    const int periods = last / period;
    const int beyond = last % period;
    for (int j = 0; j < period && j <= last; ++j) {
        const int name = run->first + j + (j <= beyond ? periods : periods - 1) * period;
        replace_node(t, (run->first - period + j) & kRingMask, name & kRingMask);
    }
    run->first = kNil;
}

inline void run_flush(Trees t, Run *run) {
    if (run->first != kNil) run_rename(t, run);
}

// What an insertion found: the first longest match on the way down (position and length 0..18), and
// the node that r replaced when a string was the same as its own (NIL otherwise).
struct Found {
    int pos;
    int len;
    int replaced;
};

// One descent in progress: position r on its way down its tree, at node p.
struct Descent {
    const uint8_t *key; // ring + r
    Key16 key16;        // bytes 1-16 of r's string: a tree's strings share their first byte
    size_t p;
    int r;
    int best_pos;
    int best_len;
};

// Starts r's descent; false when r's tree was empty and r is now its root (no match).
template <bool kKeepMatch> inline bool descent_start(Trees t, int r, Descent *d) {
    uint16_t(*child)[2] = t.child;
    const uint8_t *key = t.ring + r;
    const int root = kRootBase + key[0];
    child[r][0] = child[r][1] = kNil;
    const size_t p = child[root][1];
    if (p == kNil) {
        child[root][1] = static_cast<uint16_t>(r);
        t.parent[r] = static_cast<uint16_t>(root);
        return false;
    }
    *d = {key, key16_of(key), p, r, 0, 0};
    return true;
}

// One node of the way down. The way down is a chain of dependent loads: the step loads the node's
// string and both its children at once, and the comparison only picks one, by a conditional move on
// its flags (which way it goes is a coin toss for a branch predictor, and a shift by the comparison's
// result puts three more steps on the chain). True when the descent has ended, with its result in
// *out: r is a new leaf, or has taken the place of a node with the same string.
template <bool kKeepMatch> inline bool descent_step(Trees t, Descent *d, Found *out) {
    const size_t p = d->p;
    const uint8_t *node = t.ring + p;
    uint32_t links;
    std::memcpy(&links, t.child[p], sizeof links);
    const Key16 node16 = key16_of(node);
    const size_t left = links & 0xFFFF;
    const size_t right = links >> 16;
    bool greater = is_greater(d->key16, node16);
    size_t next = greater ? right : left;
    if (__builtin_expect(equal(d->key16, node16), 0)) {
        if (d->key[17] == node[17]) {
            replace_node(t, static_cast<int>(p), d->r);
            *out = {static_cast<int>(p), kMaxMatch, static_cast<int>(p)};
            return true;
        }
        greater = d->key[17] > node[17];
        next = greater ? right : left;
        if (kKeepMatch && d->best_len < 17) {
            d->best_pos = static_cast<int>(p);
            d->best_len = 17;
        }
    } else if (kKeepMatch) {
        // Of equally long matches the one met first, nearer the root, is kept. Conditional moves take
        // it: whether a node matches longer is hard to predict, and the length is off the way down's
        // chain of loads.
        const int len = first_difference(d->key16, node16);
        const bool longer = len > d->best_len;
        d->best_pos = longer ? static_cast<int>(p) : d->best_pos;
        d->best_len = longer ? len : d->best_len;
    }
    if (next == kNil) {
        // The side is worked out again here, once a descent, so that the way down keeps no copy of
        // the comparison's result beside the move it drives.
        const Key16 again = key16_of(node);
        const bool side = __builtin_expect(equal(d->key16, again), 0) ? d->key[17] > node[17]
                                                                      : is_greater(d->key16, again) != 0;
        t.child[p][side] = static_cast<uint16_t>(d->r);
        t.parent[d->r] = static_cast<uint16_t>(p);
        *out = {d->best_pos, d->best_len, kNil};
        return true;
    }
    d->p = next;
    return false;
}

template <bool kKeepMatch> inline Found descent_finish(Trees t, Descent *d) {
    Found found;
    while (!descent_step<kKeepMatch>(t, d, &found)) {
    }
    return found;
}

// Enters position r into its tree. With kKeepMatch the longest match on the way down is kept; without
// it (positions inside an item, whose matches nobody uses) only the way is found.
//
// `chained`: the node that the previous insertion, of r - 1, replaced, or NIL. Its string was r - 1's,
// so when the byte after it equals r's last byte and its successor q + 1 is still in a tree, q + 1's
// string is r's: the way down must end there (a tree's strings are distinct and never change while in
// it), every node before it matching less. r then replaces q + 1 without a descent.
//
// In a run of period p (up to kRunPeriodMax) each position replaces the one p before it. The trees
// then keep the p nodes that the run began with under their old names (`run`), and the renaming is
// done once, when anything else needs the trees.
template <bool kKeepMatch>
[[gnu::always_inline]] inline Found tree_insert(Trees t, int r, int chained, Run *run) {
    const uint8_t *ring = t.ring;
    if (chained != kNil) {
        const int next = (chained + 1) & kRingMask;
        if (ring[(chained + kMaxMatch) & kRingMask] == ring[r + kMaxMatch - 1]) {
            const int period = (r - next) & kRingMask;
            if (run->first != kNil) {
                // next is one of the run's positions, or else one of its nodes not yet renamed.
                if (period == run->period && ((r - run->first + period) & kRingMask) < kRunSpan &&
                    (((r - run->first) & kRingMask) >= period || t.parent[next] != kNil)) {
                    run->last = r;
                    return {next, kMaxMatch, next};
                }
                run_flush(t, run);
            }
            if (t.parent[next] != kNil) {
                if (period <= kRunPeriodMax) {
                    *run = {r, period, r};
                } else {
                    replace_node(t, next, r);
                }
                return {next, kMaxMatch, next};
            }
        }
    }
    run_flush(t, run);
    Descent d{};
    if (!descent_start<kKeepMatch>(t, r, &d)) return {0, 0, kNil};
    return descent_finish<kKeepMatch>(t, &d);
}

// The same, out of line, for the insertions at a stream's start and end: the ones in its middle are
// inlined, and with those too the block step grows past what the compiler keeps in registers.
template <bool kKeepMatch> [[gnu::noinline]] Found tree_insert_rare(Trees t, int r, int chained, Run *run) {
    return tree_insert<kKeepMatch>(t, r, chained, run);
}

// Enters r and then r + 1, which go into different trees, at the same time: two independent chains of
// loads overlap. No shortcut for r (r - 1 replaced no node) nor for r + 1 (its descent finds the same).
template <bool kKeepFirst, bool kKeepSecond>
inline void tree_insert_two(Trees t, int r, Found *first, Found *second) {
    const int r2 = (r + 1) & kRingMask;
    Descent a{}, b{};
    bool more_a = descent_start<kKeepFirst>(t, r, &a);
    bool more_b = descent_start<kKeepSecond>(t, r2, &b);
    *first = *second = {0, 0, kNil};
    if (more_a && more_b) {
        for (;;) {
            const bool done_a = descent_step<kKeepFirst>(t, &a, first);
            const bool done_b = descent_step<kKeepSecond>(t, &b, second);
            if (done_a | done_b) {
                more_a = !done_a;
                more_b = !done_b;
                break;
            }
        }
    }
    if (more_a) *first = descent_finish<kKeepFirst>(t, &a);
    if (more_b) *second = descent_finish<kKeepSecond>(t, &b);
}

// The mask of all ones when `link`, a node (below 4096) or NIL (4096), is a node; zero for NIL.
inline size_t node_mask(size_t link) {
    static_assert(kNil == 1 << 12 && kRingSize == kNil, "NIL is the one link with bit 12 set");
    return (link >> 12) - 1;
}

// p leaves its tree. Which shape p's subtree has is a coin toss for a branch predictor, so every shape
// takes one sequence of loads and stores whose indices masks choose; a store that a shape does not
// need goes to NIL's slots, or to a slot that a later store of the sequence overwrites (such as the
// parent slot of the node that comes up). The node that comes up, by the shape:
// - both children, the left one with a right child: the rightmost node q of the left subtree, whose
//   left child takes its place;
// - both children, the left one without a right child: the left child, where the walk (q) stays,
//   keeping its left child;
// - at most one child: the child (or NIL); the walk starts and stays at NIL.
// The walk's first two steps are masked; the rarer longer walks finish in a loop. NIL's links are
// NIL whenever a deletion starts, so that a walk from NIL stays there and its left child reads NIL.
inline void tree_delete(Trees t, int p) {
    uint16_t(*child)[2] = t.child;
    uint16_t *parent = t.parent;
    const size_t up = parent[p];
    // A position in no tree (replaced by a newer one with its string, or not yet entered) is common
    // in repetitive data, and there it comes in runs that a predictor follows.
    if (up == kNil) return;
    uint32_t links;
    std::memcpy(&links, child[p], sizeof links);
    const size_t to_left = links & 0xFFFF;
    const size_t to_right = links >> 16;
    const size_t both = node_mask(to_left | to_right);
    const size_t start = kNil ^ ((to_left ^ kNil) & both);
    size_t q = start;
    for (int step = 0; step < 2; ++step) {
        const size_t next = child[q][1];
        q ^= (q ^ next) & node_mask(next);
    }
    while (__builtin_expect(child[q][1] != kNil, 0)) q = child[q][1];
    const size_t walked = -static_cast<size_t>(q != start);
    // q's left child takes q's place: under q's parent when the walk moved, else under q itself, which
    // keeps it (the store through q's right link is then overwritten below).
    const size_t below = child[q][0];
    const size_t above = q ^ ((q ^ parent[q]) & walked);
    const size_t new_left = below ^ ((below ^ to_left) & walked);
    const size_t side = child[up][1] == p;
    child[above][1] = static_cast<uint16_t>(below);
    parent[below] = static_cast<uint16_t>(above);
    child[q][0] = static_cast<uint16_t>(new_left);
    parent[to_left] = static_cast<uint16_t>(q);
    child[q][1] = static_cast<uint16_t>(to_right);
    parent[to_right] = static_cast<uint16_t>(q);
    const size_t only_child = to_left + to_right - kNil;
    const size_t top = only_child ^ ((only_child ^ q) & both);
    parent[top] = static_cast<uint16_t>(up);
    child[up][side] = static_cast<uint16_t>(top);
    parent[p] = kNil;
    child[kNil][1] = kNil; // written through q = NIL when p had at most one child
}

// The oldest position leaves its tree and the ring takes the new byte in its place (and in the mirror).
inline void enter_byte(Trees t, int *oldest_pos, int byte) {
    const int oldest = *oldest_pos;
    tree_delete(t, oldest);
    t.ring[oldest] = static_cast<uint8_t>(byte);
    if (oldest < kMaxMatch - 1) t.ring[kRingSize + oldest] = static_cast<uint8_t>(byte);
    *oldest_pos = (oldest + 1) & kRingMask;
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

int lzss_encode_block(PackStream *out, LzssPackState *s, int n, const uint8_t *data, int last) {
    const Trees trees = {s->tree_child, s->tree_parent, s->ring};
    uint8_t *ring = s->ring;
    int advance_index = s->advance_index;
    int held_byte = s->held_byte;
    int lookahead_len = s->lookahead_len;
    int ring_pos = s->ring_pos;
    int oldest_pos = s->oldest_pos;
    int last_match_len = s->last_match_len;
    int group_fill = s->group_fill;
    unsigned group_mask = s->group_mask;
    uint8_t group[sizeof s->group];
    std::memcpy(group, s->group, sizeof group);
    // The match of an insertion is used by the same call: a block never ends between them. Nor is the
    // node it replaced known to a later call, which starts without the shortcut.
    Found found = {s->match_pos, s->match_len, kNil};
    Run run = {kNil, 0, kNil};
    int phase = kPackStart;
    int result = 0;
    // Set when the position after ring_pos has been entered too, with ahead_found its result.
    bool ahead = false;
    Found ahead_found = {0, 0, kNil};

    switch (s->phase) {
    case kPackAdvancing: goto enter_held_byte;
    case kPackFilling: ++lookahead_len; break;
    default:
        group[0] = 0;
        group_mask = 1;
        group_fill = 1;
        oldest_pos = 0;
        ring_pos = kStartPos;
        trees_init(trees);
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
    // The 18 zeroed positions before the data go in first, from 4077 down, then the first position.
    // Going down, an insertion does not follow that of the position before it: no shortcut.
    for (int i = 1; i <= kMaxMatch; ++i) tree_insert_rare<false>(trees, ring_pos - i, kNil, &run);
    found = tree_insert_rare<true>(trees, ring_pos, kNil, &run);

    do {
        // Emit one item.
        if (found.len > lookahead_len) found.len = lookahead_len;
        if (found.len <= kThreshold) {
            found.len = 1;
            group[0] |= static_cast<uint8_t>(group_mask);
            group[group_fill++] = ring[ring_pos];
        } else {
            group[group_fill++] = static_cast<uint8_t>(found.pos & 0xFF);
            group[group_fill++] =
                static_cast<uint8_t>(((found.pos >> 4) & 0xF0) | (found.len - (kThreshold + 1)));
        }
        group_mask = (group_mask << 1) & 0xFF;
        if (group_mask == 0) {
            for (int i = 0; i < group_fill; ++i) stream_putc(group[i], out);
            if (out->flags & PS_ERROR) {
                result = -1;
                phase = s->phase;
                goto save;
            }
            group[0] = 0;
            group_mask = 1;
            group_fill = 1;
        }

        // Pass over the item, entering one new byte per position left behind. Only the position
        // after the item needs its match.
        last_match_len = found.len;
        advance_index = 0;
        if (ahead) {
            // The item's first position left behind was entered with the item's own: its match is the
            // next item's when this one is a literal.
            ahead = false;
            advance_index = 1;
            ring_pos = (ring_pos + 1) & kRingMask;
            if (last_match_len == 1)
                found = ahead_found;
            else
                found.replaced = ahead_found.replaced;
        }
        while (advance_index < last_match_len && n > 0) {
            held_byte = *data++;
            if (--n == 0 && !last) {
                phase = kPackAdvancing;
                goto save;
            }
        enter_held_byte:
            enter_byte(trees, &oldest_pos, held_byte);
            ring_pos = (ring_pos + 1) & kRingMask;
            // Two positions at once when there is a byte for the second, the previous insertion
            // replaced no node, their trees differ and the deletion before the second is in another
            // tree than the first: the three operations then touch different trees, in any order.
            const int next_pos = (ring_pos + 1) & kRingMask;
            const bool two = found.replaced == kNil && n >= 2 && ring[ring_pos] != ring[next_pos] &&
                             ring[oldest_pos] != ring[ring_pos];
            if (++advance_index < last_match_len) {
                if (two) {
                    enter_byte(trees, &oldest_pos, *data++);
                    --n;
                    Found first;
                    if (++advance_index < last_match_len) {
                        tree_insert_two<false, false>(trees, ring_pos, &first, &found);
                    } else {
                        tree_insert_two<false, true>(trees, ring_pos, &first, &found);
                    }
                    ring_pos = next_pos;
                } else {
                    found.replaced = tree_insert<false>(trees, ring_pos, found.replaced, &run).replaced;
                    // While a run goes on inside the item, a position needs only its byte entered. (The
                    // run's span is checked again at the item's end, well before it matters.)
                    if (__builtin_expect(run.first != kNil, 0) &&
                        ((ring_pos + 1 - run.first) & kRingMask) >= run.period) {
                        const int period = run.period;
                        // The byte one period before the next one entered.
                        int back = (ring_pos + kMaxMatch - period) & kRingMask;
                        while (advance_index + 1 < last_match_len && n > 1 && *data == ring[back]) {
                            enter_byte(trees, &oldest_pos, *data++);
                            --n;
                            ++advance_index;
                            ring_pos = (ring_pos + 1) & kRingMask;
                            back = (back + 1) & kRingMask;
                        }
                        found.replaced = (ring_pos - period) & kRingMask;
                        run.last = ring_pos;
                    }
                }
            } else if (two) {
                // The position after the item, and the one after it, whose match is needed when
                // the next item is a literal.
                enter_byte(trees, &oldest_pos, *data++);
                --n;
                tree_insert_two<true, true>(trees, ring_pos, &found, &ahead_found);
                ahead = true;
            } else {
                found = tree_insert<true>(trees, ring_pos, found.replaced, &run);
            }
        }
        // The data ended inside the item (final call only): the look-ahead shrinks instead.
        while (advance_index < last_match_len) {
            ++advance_index;
            tree_delete(trees, oldest_pos);
            oldest_pos = (oldest_pos + 1) & kRingMask;
            ring_pos = (ring_pos + 1) & kRingMask;
            if (--lookahead_len != 0) found = tree_insert_rare<true>(trees, ring_pos, found.replaced, &run);
        }
    } while (lookahead_len > 0);

    if (group_fill > 1) {
        for (int i = 0; i < group_fill; ++i) {
            stream_putc(group[i], out);
            if (out->flags & PS_ERROR) {
                result = -1;
                phase = s->phase;
                goto save;
            }
        }
    }
    phase = kPackStart;

save:
    run_flush(trees, &run);
    s->phase = phase;
    s->advance_index = advance_index;
    s->held_byte = held_byte;
    s->lookahead_len = lookahead_len;
    s->ring_pos = ring_pos;
    s->oldest_pos = oldest_pos;
    s->last_match_len = last_match_len;
    s->group_fill = group_fill;
    s->group_mask = static_cast<uint8_t>(group_mask);
    std::memcpy(s->group, group, sizeof group);
    s->match_pos = found.pos;
    s->match_len = found.len;
    return result;
}
