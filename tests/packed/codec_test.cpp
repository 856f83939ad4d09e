// The LZSS encoder and decoder driven directly: exact bodies for small data, bodies independent of how
// the data is divided among calls, and decoding in steps that end inside matches.
#include "packed/packed.h"

#include "bytes.h"
#include "scratch.h"

#include <gtest/gtest.h>

#include <random>

namespace {

class Codec : public ScratchTest {
  protected:
    // Encodes `data` into a plain file, feeding the encoder blocks of the sizes `split` gives.
    template <typename Split> Bytes encode(const Bytes &data, Split split) {
        std::string name = path("body");
        PackStream *out = pack_fopen(name.c_str(), "w");
        EXPECT_NE(out, nullptr);
        LzssPackState *state = lzss_pack_state_create();
        size_t at = 0;
        while (at < data.size()) {
            size_t n = std::min(split(), data.size() - at);
            int last = at + n == data.size();
            EXPECT_EQ(lzss_encode_block(out, state, static_cast<int>(n), data.data() + at, last), 0);
            at += n;
        }
        free(state);
        pack_fclose(out);
        return read_file(name);
    }
    Bytes encode(const Bytes &data) {
        return encode(data, [] { return size_t(1) << 30; });
    }

    // Decodes `body`, asking for blocks of the sizes `split` gives, until the decoder stops short.
    template <typename Split> Bytes decode(const Bytes &body, Split split) {
        std::string name = path("decode");
        write_file(name, body);
        PackStream *in = pack_fopen(name.c_str(), "r");
        EXPECT_NE(in, nullptr);
        LzssUnpackState *state = lzss_unpack_state_create();
        Bytes out;
        for (;;) {
            int n = static_cast<int>(split());
            Bytes block(static_cast<size_t>(n));
            int got = lzss_decode_block(in, state, n, block.data());
            out.insert(out.end(), block.begin(), block.begin() + got);
            if (got < n) break;
        }
        free(state);
        pack_fclose(in);
        return out;
    }
    Bytes decode(const Bytes &body) {
        return decode(body, [] { return 4096; });
    }
};

struct BodyCase {
    const char *what;
    Bytes data;
    Bytes body;
};

TEST_F(Codec, SmallDataGivesExactBodies) {
    const BodyCase cases[] = {
        {"one literal", bytes_of("a"), {0x01, 0x61}},
        {"three literals", bytes_of("abc"), {0x07, 0x61, 0x62, 0x63}},
        {"a match over its own output", bytes_of("aaaaaaaaaa"), {0x01, 0x61, 0xEE, 0xF6}},
        {"eighteen zeros from the zeroed area", Bytes(18, 0), {0x00, 0xDC, 0xFF}},
        {"nineteen zeros", Bytes(19, 0), {0x02, 0xDC, 0xFF, 0x00}},
        {"a repeated triple", bytes_of("abcabcabcabc"), {0x07, 0x61, 0x62, 0x63, 0xEE, 0xF6}},
        {"a full group at the end, nothing after it",
         bytes_of("abcdefgh"),
         {0xFF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68}},
        {"a ninth item opens a second group",
         bytes_of("abcdefghi"),
         {0xFF, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x01, 0x69}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hex(encode(c.data)), hex(c.body));
        EXPECT_EQ(hex(decode(c.body)), hex(c.data));
    }
}

TEST_F(Codec, BodyDoesNotDependOnHowDataIsDivided) {
    const struct {
        const char *what;
        Bytes data;
    } inputs[] = {
        {"random", random_bytes(20000, 7)},
        {"one repeated byte", repeated_bytes(30000, 0x41)},
        {"mixed", mixed_bytes(150000, 11)},
        {"short", bytes_of("abcabcab")},
    };
    uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random splits seed " + std::to_string(seed));
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.what);
        Bytes whole = encode(in.data);
        EXPECT_EQ(decode(whole), in.data);
        for (size_t step : {size_t(1), size_t(17), size_t(4095), size_t(4096)})
            EXPECT_EQ(encode(in.data, [step] { return step; }), whole) << "blocks of " << step;
        std::mt19937 rng(seed);
        EXPECT_EQ(encode(in.data, [&rng] { return size_t(rng() % 9000 + 1); }), whole) << "random blocks";
    }
}

// FNV-1a, 64 bits: a short fingerprint of a long body.
uint64_t fingerprint(const Bytes &body) {
    uint64_t h = 14695981039346656037u;
    for (uint8_t b : body) h = (h ^ b) * 1099511628211u;
    return h;
}

TEST_F(Codec, LongerDataGivesTheSameBodiesAsBefore) {
    // Sizes and fingerprints of the bodies the encoder has always made: its choices define the bytes.
    const struct {
        const char *what;
        Bytes data;
        size_t size;
        uint64_t fingerprint;
    } cases[] = {
        {"mixed", mixed_bytes(300000, 21), 101796, 0x0F303A2E4782CAECu},
        {"text", text_bytes(100000, 22), 23101, 0x09D5A30DE952607Cu},
        {"binary", binary_bytes(100000, 23), 77033, 0xF86148CA383E0D97u},
        {"image", image_bytes(320, 400, 24), 25376, 0x9A0B648AE85EA1BDu},
        {"random", random_bytes(30000, 25), 33740, 0x1B29B33CCFE82C33u},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes body = encode(c.data);
        EXPECT_EQ(body.size(), c.size);
        EXPECT_EQ(fingerprint(body), c.fingerprint);
    }
}

TEST_F(Codec, DecodingInAnyStepsGivesTheData) {
    // Steps of every size end in and between matches, inside and outside the decoder's whole-group
    // path, and at every distance from the parent's block ends.
    const struct {
        const char *what;
        Bytes data;
    } inputs[] = {
        {"mixed", mixed_bytes(200000, 12)},
        {"image", image_bytes(320, 200, 13)},
        {"one repeated byte", repeated_bytes(30000, 0)},
    };
    uint32_t seed = std::random_device{}();
    SCOPED_TRACE("random steps seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.what);
        Bytes body = encode(in.data);
        EXPECT_EQ(decode(body, [&rng] { return static_cast<int>(rng() % 9000 + 1); }), in.data);
        EXPECT_EQ(decode(body, [&rng] { return static_cast<int>(rng() % 200 + 1); }), in.data);
    }
}

TEST_F(Codec, DecodingInSmallStepsContinuesMatches) {
    Bytes data = bytes_of("aaaaaaaaaaxyz");
    data.insert(data.end(), 40, 'q');
    data.push_back('!');
    Bytes body = encode(data);
    for (size_t step : {size_t(1), size_t(3), size_t(10), size_t(11), size_t(4096)}) {
        SCOPED_TRACE("steps of " + std::to_string(step));
        EXPECT_EQ(decode(body, [step] { return step; }), data);
    }
}

TEST_F(Codec, StepEndingOnLastByteOfMatchResumesWithNextItem) {
    // "aaaaaaaaaa" is a literal and a 9-byte match; a step of exactly 10 ends on the match's last byte.
    Bytes data = bytes_of("aaaaaaaaaaxyz");
    Bytes body = encode(data);
    std::string name = path("body");
    write_file(name, body);
    PackStream *in = pack_fopen(name.c_str(), "r");
    LzssUnpackState *state = lzss_unpack_state_create();
    uint8_t out[16];
    ASSERT_EQ(lzss_decode_block(in, state, 10, out), 10);
    EXPECT_EQ(state->phase, kUnpackInMatch);
    ASSERT_EQ(lzss_decode_block(in, state, 16, out), 3);
    EXPECT_EQ(Bytes(out, out + 3), bytes_of("xyz"));
    EXPECT_EQ(state->phase, kUnpackStart);
    free(state);
    pack_fclose(in);
}

TEST_F(Codec, TruncatedBodyGivesDataBeforeCutItem) {
    // "abc" then a match: cutting the body inside the match item leaves just "abc".
    Bytes body = encode(bytes_of("abcabcabcabc"));
    ASSERT_EQ(body.size(), 6u);
    body.pop_back();
    EXPECT_EQ(decode(body), bytes_of("abc"));
}

TEST_F(Codec, AnyBytesDecodeInsideTheRing) {
    // Random bodies exercise matches at every position; the decoder must stay within its buffers
    // (checked by the sanitizer build) and never give more than asked.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Bytes out = decode(random_bytes(3000, seed), [] { return 777; });
        EXPECT_GT(out.size(), 0u);
    }
}

TEST_F(Codec, NewStatesAreZeroedWhole) {
    LzssPackState *pack = lzss_pack_state_create();
    LzssUnpackState *unpack = lzss_unpack_state_create();
    ASSERT_NE(pack, nullptr);
    ASSERT_NE(unpack, nullptr);
    EXPECT_EQ(pack->phase, kPackStart);
    EXPECT_EQ(unpack->phase, kUnpackStart);
    EXPECT_EQ(Bytes(pack->ring, pack->ring + sizeof pack->ring), Bytes(sizeof pack->ring, 0));
    EXPECT_EQ(Bytes(unpack->ring, unpack->ring + sizeof unpack->ring), Bytes(sizeof unpack->ring, 0));
    free(pack);
    free(unpack);
}

} // namespace
