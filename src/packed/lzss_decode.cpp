// The LZSS decoder: the resumable block step. Any byte sequence decodes safely: match positions are
// taken modulo 4096, so no read or write leaves the window or the output, and a corrupt or short body
// gives wrong or shorter data, never more than the caller asked for.
//
// A step decodes into the state's window, just after the data bytes before it, so a match at distance
// d (1..4096) always copies from the d-th byte before its own, in one buffer; the bytes are then
// handed to the caller. While the parent's buffer holds a longest group and the window has room for a
// run of literals and a longest match, whole items decode without a test per byte, and with few
// branches the data decide: a run of literals is copied 8 bytes at once whatever its length, a group
// of at most one match is decoded with no branch on where the match lies, and a match that overlaps
// its own output (distance below 8) is built from its period in registers. Every store of this path
// lies within the room it checked first.
#include "packed.h"

#include "platform/crt.h"

#include <cstring>
#include <type_traits>

namespace {

constexpr int kGroupReach = 23;                 // input bytes a group may read: 8 from an item at 15
constexpr int kUnitOutput = 8 + kMaxMatch;      // the most a run of literals and a match store
constexpr int kGroupOutput = 8 * kMaxMatch + 8; // the most a group stores

// The parent's byte fast path on local copies of count and cursor, which the compiler can keep in
// registers across the decoder's own stores; written back around the slow path.
struct ByteSource {
    PackStream *stream;
    int count;
    unsigned char *cursor;

    explicit ByteSource(PackStream *s) : stream(s), count(s->count), cursor(s->cursor) {}
    int get() {
        if (--count > 0) return *cursor++;
        stream->count = count;
        stream->cursor = cursor;
        int c = _sort_out_getc(stream);
        count = stream->count;
        cursor = stream->cursor;
        return c;
    }
    void sync() const {
        stream->count = count;
        stream->cursor = cursor;
    }
};

// Distance (1..4096) from ring position `from` forward to ring position `to`; 0 counts as 4096, the
// byte about to be replaced.
inline int distance(int from, int to) {
    return ((to - from - 1) & kRingMask) + 1;
}

// Up to 8 literals: 8 bytes, those past the run being scratch.
inline void copy_literals(uint8_t *to, const uint8_t *from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
}

// A match's 18 bytes (those past its length are scratch, overwritten later) from a distance not
// smaller than its length: all are loaded before any is stored.
inline void copy_whole(uint8_t *to, const uint8_t *from) {
    uint8_t piece[16];
    uint16_t tail;
    std::memcpy(piece, from, sizeof piece);
    std::memcpy(&tail, from + 16, sizeof tail);
    std::memcpy(to, piece, sizeof piece);
    std::memcpy(to + 16, &tail, sizeof tail);
}

// A match's 18 bytes from 8 <= d < length: each 8-byte step reads only bytes stored before it.
inline void copy_steps(uint8_t *to, const uint8_t *from) {
    uint64_t word;
    std::memcpy(&word, from, 8);
    std::memcpy(to, &word, 8);
    std::memcpy(&word, from + 8, 8);
    std::memcpy(to + 8, &word, 8);
    uint16_t tail;
    std::memcpy(&tail, from + 16, 2);
    std::memcpy(to + 16, &tail, 2);
}

// The 8 bytes of a match at distance d (1..7) that begin `phase` bytes into its period: the d bytes
// before the match, in `before`'s low bytes as loaded (the byte just before the match highest), turned
// to start at the phase and repeated, by doubling the valid part until it fills the word. The byte
// order is the processor's: the word is stored as it was loaded.
inline uint64_t period_word(uint64_t before, int d, int phase) {
    const int bits = 8 * d;
    const uint64_t mask = (UINT64_C(1) << bits) - 1;
    const uint64_t period = before & mask;
    uint64_t word = ((period >> (8 * phase)) | (period << (bits - 8 * phase))) & mask;
    word |= word << bits;                                        // 2d bytes
    word |= (word << ((2 * bits) & 63)) & (0 - uint64_t{d < 4}); // 4d: d = 2, 3 need it
    word |= (word << ((4 * bits) & 63)) & (0 - uint64_t{d < 2}); // 8d: d = 1
    return word;
}

// A match's 18 bytes from 1 <= d < 8: the period built in registers and stored in three words, so no
// load waits for the match's own stores. 8 % d and 16 % d for d = 1..7.
constexpr uint8_t kPhaseAt8[8] = {0, 0, 0, 2, 0, 3, 2, 1};
constexpr uint8_t kPhaseAt16[8] = {0, 0, 0, 1, 0, 1, 4, 2};

inline void copy_period(uint8_t *to, const uint8_t *from, int d) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (int i = 0; i < kMaxMatch; ++i) to[i] = from[i]; // the words above assume little-endian order
#else
    uint64_t before;
    std::memcpy(&before, from, 8); // from + d is `to`: the bytes past the period are masked off
    const uint64_t w0 = period_word(before, d, 0);
    std::memcpy(to, &w0, 8);
    if (kPhaseAt8[d] == 0) {
        // d = 1, 2, 4 (the common ones: runs of a byte, of a pair): every word is the first.
        std::memcpy(to + 8, &w0, 8);
        std::memcpy(to + 16, &w0, 2);
        return;
    }
    const uint64_t w1 = period_word(before, d, kPhaseAt8[d]);
    const uint64_t w2 = period_word(before, d, kPhaseAt16[d]);
    std::memcpy(to + 8, &w1, 8);
    std::memcpy(to + 16, &w2, 2);
#endif
}

// Copies n bytes in 64-byte pieces, each loaded before it is stored, so also to an earlier place in
// the same buffer. Not memcpy: for a copy this long the C library may use the processor's string-copy
// instruction, which on some processors runs many times slower when the destination lies a little
// after the source modulo 4096, and the window and a stream's buffer keep the same offset call after
// call.
inline void copy_bytes(uint8_t *to, const uint8_t *from, int n) {
    for (; n >= 64; n -= 64, to += 64, from += 64) {
        uint8_t piece[64];
        std::memcpy(piece, from, sizeof piece);
        std::memcpy(to, piece, sizeof piece);
        __asm__("" ::: "memory"); // keeps the compiler from turning the loop back into memcpy
    }
    for (; n > 0; --n) *to++ = *from++;
}

// Where the group loop reads and writes, and how far it may go (see decode_step for the bounds).
struct GroupCursor {
    const uint8_t *in;         // the next group's flag byte
    const uint8_t *last_group; // a group starts below it
    uint8_t *out;              // where the next data byte goes
    uint8_t *last_unit;        // a run and a match start below it
    uint8_t *last_whole;       // a group that starts below it has room for its longest output
    uintptr_t ring_offset;     // the ring position of out, less one, is out's address plus this (mod 4096)
    unsigned flags;            // the last group's flag byte
    unsigned todo;             // bits of 1: its matches not decoded, then one above its last item
};

// Whole groups until one stops for want of room or the parent's buffer nears its end; the number of
// them that held a match. kTestLiterals: a group of 8 literals is tested for first (worth it where
// most are).
template <bool kTestLiterals> int decode_groups(GroupCursor &g) {
    const uint8_t *p = g.in;
    const uint8_t *const last_group = g.last_group;
    uint8_t *o = g.out;
    uint8_t *const last_unit = g.last_unit;
    uint8_t *const last_whole = g.last_whole;
    const uintptr_t ring_offset = g.ring_offset;
    int match_groups = 0;
    unsigned flags = 0;
    unsigned todo = 1;
    // A match of `length` stored at `at` from ring position `pos`: its 18 bytes (those past its
    // length scratch), by the way its distance allows.
    auto copy_match = [&](uint8_t *at, int pos, int length) {
        const int dist =
            static_cast<int>((reinterpret_cast<uintptr_t>(at) + ring_offset - pos) & kRingMask) + 1;
        const uint8_t *from = at - dist;
        if (dist >= length) {
            copy_whole(at, from);
        } else if (dist >= 8) {
            copy_steps(at, from);
        } else {
            copy_period(at, from, dist);
        }
    };
    // One group at p, whose matches are the bits of m, a run of literals and a match at a time; false
    // when it stopped for want of room, which only a group that may pass last_whole tests, after each
    // run.
    auto decode_group = [&](unsigned m, auto checked) {
        flags = ~m & 0xFF;
        ++p;
        todo = m | 0x100;
        for (;;) {
            if (decltype(checked)::value && o >= last_unit) break;
            int run = __builtin_ctz(todo); // the literals before the next match or the group's end
            copy_literals(o, p);
            o += run;
            p += run;
            todo >>= run;
            if (todo == 1) break;
            const int length = (p[1] & 0x0F) + kThreshold + 1; // read before the match's stores
            copy_match(o, p[0] | ((p[1] & 0xF0) << 4), length);
            o += length;
            p += 2;
            todo >>= 1;
            if (todo == 1) break;
        }
        return todo == 1;
    };
    bool whole = true;
    do {
        const unsigned m = ~p[0] & 0xFF; // the group's matches
        if (o >= last_whole) {
            whole = decode_group(m, std::true_type{});
            continue;
        }
        if (m & (m - 1)) {
            ++match_groups;
            decode_group(m, std::false_type{});
            continue;
        }
        if (kTestLiterals && m == 0) {
            copy_literals(o, p + 1);
            p += 9;
            o += 8;
            continue;
        }
        // At most one match, decoded without a branch on where it lies: the literals before it, the
        // match (an absent one has length 0, its source within the window and its stores scratch),
        // the literals after it.
        const unsigned has = m != 0;
        match_groups += has;
        const int before = __builtin_ctz(m | 0x100);
        copy_literals(o, p + 1);
        const uint8_t *const q = p + 1 + before;
        p += 9 + has;
        uint8_t *const at = o + before;
        const int length = static_cast<int>(((q[1] & 0x0F) + kThreshold + 1) & (0 - has));
        copy_match(at, q[0] | ((q[1] & 0xF0) << 4), length);
        const int rest = static_cast<int>((7 - before) & (0 - has));
        copy_literals(at + length, p - rest);
        o = at + length + rest;
    } while (whole && p < last_group);
    g.in = p;
    g.out = o;
    g.flags = flags;
    g.todo = todo;
    return match_groups;
}

// Decodes up to n (1..kUnpackBlock) data bytes into the window at window_end, which has room for
// them; fewer only when the parent gave EOF.
int decode_step(PackStream *parent, LzssUnpackState *s, int n) {
    ByteSource in(parent);
    int match_pos = s->match_pos;
    int match_last = s->match_last;
    int match_index = s->match_index;
    int ring_pos = s->ring_pos;
    unsigned flag_bits = static_cast<unsigned>(s->flag_bits);
    int produced = 0;
    int phase = kUnpackStart;
    int d;                // distance of the current match
    int match_groups = 0; // groups of the group loop that held a match

    switch (s->phase) {
    case kUnpackInMatch:
    case kUnpackBetween: break;
    default:
        // A new body starts at kStartPos: the bytes kept stay at their ring positions.
        if (const int shift = (kStartPos - ring_pos) & kRingMask) {
            uint8_t *const kept = s->window + s->window_end - kRingSize;
            uint8_t copy[kRingSize];
            std::memcpy(copy, kept, kRingSize);
            std::memcpy(kept, copy + shift, kRingSize - shift);
            std::memcpy(kept + kRingSize - shift, copy, shift);
        }
        ring_pos = kStartPos;
        flag_bits = 0;
        break;
    }
    const int start_pos = ring_pos; // ring position of out[0]
    uint8_t *const out = s->window + s->window_end;

    if (s->phase == kUnpackInMatch) {
        ++match_index;
        d = distance(match_pos + match_index, start_pos);
        goto copy_match;
    }

    for (;;) {
        // Whole items, a run of literals and a match at a time. The run, often empty, is taken
        // without a test of whether there is one: 8 bytes are copied and the run's length kept.
        //
        // Bounds: a group starts only while its at most 17 bytes are all in the parent's buffer
        // before its last byte (count > 23), so they are taken exactly as the byte steps would take
        // them, and reading 8 bytes at any item stays inside the buffer. A run and a match give at
        // most 26 bytes and store at most 26 from where the run starts, so while more than 26 bytes
        // of room remain no store passes out[n - 1] and no item reaches n, where the byte steps would
        // stop; a whole group stores at most 152, so one begun with more room than that skips the
        // test after each run. A match's 18-byte read from the output ends before its own store does,
        // or reads only bytes its own earlier stores made (distance 8 or more), or none (below 8,
        // built in registers).
        if ((flag_bits & 0x200) == 0 && in.count > kGroupReach && n - produced > kUnitOutput) {
            GroupCursor g;
            g.in = in.cursor;
            g.last_group = in.cursor + (in.count - kGroupReach);
            g.out = out + produced;
            g.last_unit = out + (n - kUnitOutput);
            g.last_whole = out + (n - kGroupOutput);
            g.ring_offset = static_cast<uintptr_t>(start_pos - 1) - reinterpret_cast<uintptr_t>(out);
            match_groups += s->literal_groups_common ? decode_groups<true>(g) : decode_groups<false>(g);
            const int left = 31 - __builtin_clz(g.todo); // items of the last group not decoded
            // The state the byte steps leave after the group's last decoded item; a group not begun
            // leaves its flag byte for them to read.
            if (left == 8)
                --g.in;
            else
                flag_bits = (g.flags | 0xFF00) >> (7 - left);
            in.count -= static_cast<int>(g.in - in.cursor);
            in.cursor = const_cast<unsigned char *>(g.in);
            produced = static_cast<int>(g.out - out);
        }

        // One item, byte by byte.
        flag_bits >>= 1;
        if ((flag_bits & 0x100) == 0) {
            int b = in.get();
            if (b < 0) goto end_of_input;
            flag_bits = static_cast<unsigned>(b) | 0xFF00;
        }
        if (flag_bits & 1) {
            int c = in.get();
            if (c < 0) goto end_of_input;
            out[produced++] = static_cast<uint8_t>(c);
            if (produced == n) {
                phase = kUnpackBetween;
                goto save;
            }
            continue;
        }
        {
            int lo = in.get();
            if (lo < 0) goto end_of_input;
            int hi = in.get();
            if (hi < 0) goto end_of_input;
            match_pos = lo | ((hi & 0xF0) << 4);
            match_last = (hi & 0x0F) + kThreshold;
            match_index = 0;
            d = distance(match_pos, start_pos + produced);
        }
    copy_match:
        for (; match_index <= match_last; ++match_index) {
            out[produced] = out[produced - d];
            if (++produced == n) {
                phase = kUnpackInMatch;
                goto save;
            }
        }
    }

end_of_input:
    phase = kUnpackStart;
save:
    in.sync();
    s->phase = phase;
    s->match_pos = match_pos;
    s->match_last = match_last;
    s->match_index = match_index;
    s->ring_pos = (start_pos + produced) & kRingMask;
    s->flag_bits = static_cast<int32_t>(flag_bits);
    // The next step tests for groups of 8 literals first where this one found fewer than one group
    // with a match in 32 bytes of data, one group in four where most items are literals. Elsewhere
    // that test would go one way and the other in no order a predictor learns, and a group of at most
    // one match costs less decoded without it.
    if (produced >= 1024) s->literal_groups_common = 32 * match_groups < produced;
    return produced;
}

} // namespace

LzssUnpackState *lzss_unpack_state_create() {
    auto *state = static_cast<LzssUnpackState *>(crt::malloc(sizeof(LzssUnpackState)));
    if (state == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memset(state, 0, sizeof *state);
    state->phase = kUnpackStart;
    state->ring_pos = kStartPos;
    state->window_end = kRingSize;
    return state;
}

int lzss_decode_block(PackStream *parent, LzssUnpackState *s, int n, uint8_t *out) {
    int produced = 0;
    while (produced < n) {
        const int want = n - produced < kUnpackBlock ? n - produced : kUnpackBlock;
        if (s->window_end > static_cast<int>(sizeof s->window) - want) {
            copy_bytes(s->window, s->window + s->window_end - kRingSize, kRingSize); // the last 4096
            s->window_end = kRingSize;
        }
        const int got = decode_step(parent, s, want);
        copy_bytes(out + produced, s->window + s->window_end, got);
        s->window_end += got;
        produced += got;
        if (got < want) break;
    }
    return produced;
}
