// The LZSS decoder: the resumable block step. Any byte sequence decodes safely: match positions are
// taken modulo 4096, so no read or write leaves the ring, and a corrupt or short body gives wrong or
// shorter data, never more than the caller asked for.
#include "packed.h"

#include "platform/crt.h"

#include <cstring>

namespace {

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

} // namespace

LzssUnpackState *lzss_unpack_state_create() {
    auto *state = static_cast<LzssUnpackState *>(crt::malloc(sizeof(LzssUnpackState)));
    if (state == nullptr) {
        errno = ENOMEM;
        return nullptr;
    }
    std::memset(state, 0, sizeof *state);
    state->phase = kUnpackStart;
    return state;
}

int lzss_decode_block(PackStream *parent, LzssUnpackState *s, int n, uint8_t *out) {
    ByteSource in(parent);
    uint8_t *ring = s->ring;
    int match_pos = s->match_pos;
    int match_last = s->match_last;
    int match_index = s->match_index;
    int ring_pos = s->ring_pos;
    unsigned flag_bits = static_cast<unsigned>(s->flag_bits);
    int produced = 0;
    int phase = kUnpackStart;

    switch (s->phase) {
    case kUnpackInMatch: ++match_index; goto copy_match;
    case kUnpackBetween: break;
    default:
        ring_pos = kStartPos;
        flag_bits = 0;
        break;
    }

    for (;;) {
        flag_bits >>= 1;
        if ((flag_bits & 0x100) == 0) {
            int b = in.get();
            if (b < 0) goto end_of_input;
            flag_bits = static_cast<unsigned>(b) | 0xFF00;
        }
        if (flag_bits & 1) {
            int c = in.get();
            if (c < 0) goto end_of_input;
            ring[ring_pos] = static_cast<uint8_t>(c);
            ring_pos = (ring_pos + 1) & kRingMask;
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
        }
    copy_match:
        for (; match_index <= match_last; ++match_index) {
            uint8_t c = ring[(match_pos + match_index) & kRingMask];
            ring[ring_pos] = c;
            ring_pos = (ring_pos + 1) & kRingMask;
            out[produced++] = c;
            if (produced == n) {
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
    s->ring_pos = ring_pos;
    s->flag_bits = static_cast<int32_t>(flag_bits);
    return produced;
}
