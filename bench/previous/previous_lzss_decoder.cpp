// The LZSS decoder as it was before the run-of-literals and period copies, kept for the benchmark's
// side-by-side comparison only (it is not part of the library). Same data as the library's decoder.
#include "previous_lzss_decoder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace previous {

namespace {

constexpr int kGroupReach = 23;                       // input bytes a group may read: 8 from a literal at 15
constexpr int kUnitOutput = 8 + kMaxMatch;            // the most a run of literals and a match store
constexpr int kLastWholeRead = kRingSize - kMaxMatch; // the last ring index an 18-byte read may start at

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

// A match's 18 bytes from d = 1: its byte repeated.
inline void fill(uint8_t *to, uint8_t c) {
    uint64_t word = c * UINT64_C(0x0101010101010101);
    std::memcpy(to, &word, 8);
    std::memcpy(to + 8, &word, 8);
    std::memcpy(to + 16, &word, 2);
}

// Copies n bytes in 16-byte pieces. Not memcpy: for a copy this long the C library may use the
// processor's string-copy instruction, which on some processors runs many times slower when the
// destination lies a little after the source modulo 4096, and the ring and a stream's buffer keep the
// same offset call after call.
inline void copy_bytes(uint8_t *to, const uint8_t *from, int n) {
    for (; n >= 64; n -= 64, to += 64, from += 64) {
        uint8_t piece[64];
        std::memcpy(piece, from, sizeof piece);
        std::memcpy(to, piece, sizeof piece);
        __asm__("" ::: "memory"); // keeps the compiler from turning the loop back into memcpy
    }
    for (; n > 0; --n) *to++ = *from++;
}

} // namespace

UnpackState *unpack_state_create() {
    auto *state = static_cast<UnpackState *>(std::calloc(1, sizeof(UnpackState)));
    if (state == nullptr) errno = ENOMEM;
    return state;
}

int decode_block(PackStream *parent, UnpackState *s, int n, uint8_t *out) {
    ByteSource in(parent);
    int match_pos = s->match_pos;
    int match_last = s->match_last;
    int match_index = s->match_index;
    int ring_pos = s->ring_pos;
    unsigned flag_bits = static_cast<unsigned>(s->flag_bits);
    int produced = 0;
    int phase = kUnpackStart;
    int d; // distance of the current match

    switch (s->phase) {
    case kUnpackInMatch:
    case kUnpackBetween: break;
    default:
        ring_pos = kStartPos;
        flag_bits = 0;
        break;
    }
    const int start_pos = ring_pos; // ring position of out[0]
    uint8_t *const ring = s->ring;
    // The byte `dist` before output byte k.
    auto byte_before = [out, ring, start_pos](int k, int dist) -> uint8_t {
        return k >= dist ? out[k - dist] : ring[(start_pos + k - dist) & kRingMask];
    };

    if (s->phase == kUnpackInMatch) {
        ++match_index;
        d = distance(match_pos + match_index, start_pos);
        goto copy_match;
    }

    for (;;) {
        // Whole items, a run of literals and a match at a time. Bounds: a group starts only while its
        // at most 17 bytes are all in the parent's buffer before its last byte (count > 23), so they
        // are taken exactly as the byte steps would take them, and reading 8 bytes at any literal
        // stays inside the buffer. A run and a match give at most 26 bytes and store at most 26 from
        // where the run starts, so while more than 26 bytes of room remain no store passes out[n - 1]
        // and no item reaches n, where the byte steps would stop. An 18-byte read from the output
        // ends before the match's own store does; one from the ring is made only when it does not wrap
        // and the match's bytes all precede out[0], else the match goes byte by byte.
        if ((flag_bits & 0x200) == 0 && in.count > kGroupReach && n - produced > kUnitOutput) {
            const uint8_t *p = in.cursor;
            const uint8_t *const last_group = in.cursor + (in.count - kGroupReach); // p below it
            const uint8_t *last_match = nullptr;
            uint8_t *o = out + produced;
            uint8_t *const last_unit = out + (n - kUnitOutput); // o below it
            do {
                unsigned flags = *p++;
                unsigned bits = flags; // bits of 1: literals
                int left = 8;          // items of the group not yet decoded
                do {
                    if (o >= last_unit) break;
                    if (bits & 1) {
                        int run = __builtin_ctz(~bits); // at most left: ~bits has a 1 above the items left
                        copy_literals(o, p);
                        o += run;
                        p += run;
                        bits >>= run;
                        if ((left -= run) == 0) break;
                    }

                    int pos = p[0] | ((p[1] & 0xF0) << 4);
                    int length = (p[1] & 0x0F) + kThreshold + 1;
                    last_match = p;
                    p += 2;
                    int k = static_cast<int>(o - out);
                    int dist = distance(pos, start_pos + k);
                    bool in_ring = k < dist;
                    const uint8_t *from = in_ring ? ring + pos : o - dist;
                    if (in_ring && (pos > kLastWholeRead || k - dist + length > 0)) {
                        for (int i = 0; i < length; ++i) o[i] = byte_before(k + i, dist);
                    } else if (dist >= length) {
                        copy_whole(o, from);
                    } else if (dist >= 8) {
                        copy_steps(o, from);
                    } else if (dist == 1) {
                        fill(o, *from);
                    } else {
                        for (int i = 0; i < length; ++i) o[i] = from[i];
                    }
                    o += length;
                    bits >>= 1;
                } while (--left != 0);
                // The state the byte steps leave after the group's last decoded item, or before it.
                if (left == 8) {
                    --p;
                    break;
                }
                flag_bits = (flags | 0xFF00) >> (7 - left);
                if (left != 0) break;
            } while (p < last_group);
            in.count -= static_cast<int>(p - in.cursor);
            in.cursor = const_cast<unsigned char *>(p);
            produced = static_cast<int>(o - out);
            if (last_match != nullptr) {
                match_pos = last_match[0] | ((last_match[1] & 0xF0) << 4);
                match_last = (last_match[1] & 0x0F) + kThreshold;
                match_index = match_last + 1;
            }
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
            out[produced] = byte_before(produced, d);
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
    {
        // The newest output bytes go into the ring at their positions.
        int first = produced > kRingSize ? produced - kRingSize : 0;
        int pos = (start_pos + first) & kRingMask;
        int total = produced - first;
        int head = total < kRingSize - pos ? total : kRingSize - pos;
        copy_bytes(ring + pos, out + first, head);
        copy_bytes(ring, out + first + head, total - head);
        ring_pos = (start_pos + produced) & kRingMask;
    }
    s->phase = phase;
    s->match_pos = match_pos;
    s->match_last = match_last;
    s->match_index = match_index;
    s->ring_pos = ring_pos;
    s->flag_bits = static_cast<int32_t>(flag_bits);
    return produced;
}

} // namespace previous
