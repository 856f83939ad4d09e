// The LZSS encoder and decoder driven directly: exact bodies for small data, the encoder's bodies the
// same as a plain reference encoder's over a generated corpus however the data is divided among calls,
// and decoding in steps that end inside matches.
#include "packed/packed.h"

#include "bytes.h"
#include "reference_decoder.h"
#include "reference_encoder.h"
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

// ---- The encoder against the reference encoder -----------------------------------------------------

struct Sample {
    std::string name;
    Bytes (*make)();
};

void PrintTo(const Sample &s, std::ostream *os) {
    *os << s.name;
}

// Random bytes drawn from the first `symbols` letters, in runs of 1..`longest_run`.
Bytes alphabet_runs(size_t n, int symbols, int longest_run, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out;
    while (out.size() < n) {
        auto b = static_cast<uint8_t>('a' + rng() % static_cast<uint32_t>(symbols));
        size_t run = 1 + rng() % static_cast<uint32_t>(longest_run);
        for (size_t i = 0; i < run && out.size() < n; ++i) out.push_back(b);
    }
    return out;
}

// A random block of `period` bytes over 16 letters, repeated: matches reach back exactly around the
// ring's size, where the oldest strings leave the trees.
Bytes periodic(size_t period, size_t n) {
    Bytes block = alphabet_runs(period, 16, 1, static_cast<uint32_t>(period));
    Bytes out;
    while (out.size() < n) out.push_back(block[out.size() % period]);
    return out;
}

// A period as above with one byte in `every` changed: runs of a period end and start again.
Bytes periodic_with_breaks(size_t period, size_t n, size_t every) {
    Bytes out = periodic(period, n);
    std::mt19937 rng(static_cast<uint32_t>(period * every));
    for (size_t at = every; at < n; at += every) out[at - rng() % every / 2] ^= 0x20;
    return out;
}

// Pieces over `symbols` letters: runs, short periods, copies of what came before (up to a little more
// than the ring back) and noise, one after the other, so that runs and repeats of every kind meet.
Bytes structured(size_t n, int symbols, uint32_t seed) {
    std::mt19937 rng(seed);
    auto letter = [&] { return static_cast<uint8_t>('a' + rng() % static_cast<uint32_t>(symbols)); };
    Bytes out;
    while (out.size() < n) {
        switch (rng() % 4) {
        case 0: out.insert(out.end(), rng() % 60 + 1, letter()); break;
        case 1: {
            Bytes block(rng() % 40 + 1);
            for (uint8_t &b : block) b = letter();
            for (size_t i = 0, len = rng() % 400 + 1; i < len; ++i) out.push_back(block[i % block.size()]);
            break;
        }
        case 2:
            if (!out.empty()) {
                size_t from = out.size() - 1 - rng() % std::min<size_t>(out.size(), 4200);
                for (size_t i = 0, len = rng() % 100 + 1; i < len; ++i) out.push_back(out[from + i]);
            }
            break;
        default:
            for (size_t i = 0, len = rng() % 20 + 1; i < len; ++i) out.push_back(letter());
        }
    }
    out.resize(n);
    return out;
}

// Short inputs: every length up to two look-aheads, of zeros (the ring's start), one letter, and two.
Bytes short_inputs() {
    Bytes all;
    for (size_t len = 1; len <= 40; ++len) {
        Bytes zeros(len, 0), letter(len, 'a'), two = alphabet_runs(len, 2, 3, static_cast<uint32_t>(len));
        for (const Bytes *b : {&zeros, &letter, &two}) all.insert(all.end(), b->begin(), b->end());
    }
    return all;
}

const Sample kSamples[] = {
    {"one_byte", [] { return bytes_of("x"); }},
    {"seventeen_zeros", [] { return Bytes(17, 0); }},
    {"eighteen_letters", [] { return Bytes(18, 'q'); }},
    {"nineteen_mixed", [] { return bytes_of("abcabcabcXabcabcabc"); }},
    {"short_inputs_in_a_row", short_inputs},
    {"zeros_run", [] { return Bytes(20000, 0); }},
    {"ones_run", [] { return Bytes(20000, 0xFF); }},
    {"runs_of_3_letters", [] { return alphabet_runs(60000, 3, 300, 31); }},
    {"runs_of_1_to_40", [] { return alphabet_runs(60000, 8, 40, 32); }},
    {"random_2_letters", [] { return alphabet_runs(40000, 2, 1, 33); }},
    {"random_3_letters", [] { return alphabet_runs(40000, 3, 1, 34); }},
    {"random_4_letters", [] { return alphabet_runs(40000, 4, 1, 35); }},
    {"period_2", [] { return periodic(2, 20000); }},
    {"period_3_with_breaks", [] { return periodic_with_breaks(3, 20000, 50); }},
    {"period_16", [] { return periodic(16, 20000); }},
    {"period_100_with_breaks", [] { return periodic_with_breaks(100, 30000, 700); }},
    {"period_64", [] { return periodic(64, 13000); }},
    {"period_65", [] { return periodic(65, 13000); }},
    {"structured_2_letters", [] { return structured(30000, 2, 41); }},
    {"structured_5_letters", [] { return structured(30000, 5, 42); }},
    {"period_4077", [] { return periodic(4077, 13000); }},
    {"period_4078", [] { return periodic(4078, 13000); }},
    {"period_4079", [] { return periodic(4079, 13000); }},
    {"period_4095", [] { return periodic(4095, 13000); }},
    {"period_4096", [] { return periodic(4096, 13000); }},
    {"period_4097", [] { return periodic(4097, 13000); }},
    {"period_4114", [] { return periodic(4114, 13000); }},
    {"random", [] { return random_bytes(30000, 36); }},
    {"text", [] { return text_bytes(60000, 37); }},
    {"binary", [] { return binary_bytes(60000, 38); }},
    {"image", [] { return image_bytes(320, 200, 39); }},
    {"mixed", [] { return mixed_bytes(150000, 40); }},
};

class EncoderIdentity : public Codec, public ::testing::WithParamInterface<Sample> {};

TEST_P(EncoderIdentity, BodiesAreTheReferenceEncodersInAnyBlocks) {
    const Bytes data = GetParam().make();
    const Bytes expected = reference_encode(data);
    EXPECT_EQ(encode(data), expected) << "in one block";
    for (size_t step : {1, 2, 3, 17, 18, 19, 4094, 4095, 4096, 4097})
        EXPECT_EQ(encode(data, [step] { return step; }), expected) << "blocks of " << step;
    uint32_t seed = std::random_device{}();
    std::mt19937 rng(seed);
    EXPECT_EQ(encode(data, [&rng] { return size_t(rng() % 40 + 1); }), expected)
        << "random short blocks, seed " << seed;
    EXPECT_EQ(encode(data, [&rng] { return size_t(rng() % 9000 + 1); }), expected)
        << "random blocks, seed " << seed;
}

TEST_P(EncoderIdentity, PackedFilesAreTheMagicAndTheReferenceBody) {
    // Written as a program writes them: pack_fwrite in pieces of several sizes into a "wp" stream.
    const Bytes data = GetParam().make();
    Bytes expected = {0x6B, 0x76, 0x74, 0x21};
    Bytes body = reference_encode(data);
    expected.insert(expected.end(), body.begin(), body.end());
    std::string name = path("packed");
    for (size_t piece : {size_t(1), size_t(100), size_t(65536)}) {
        PackStream *f = pack_fopen(name.c_str(), "wp");
        ASSERT_NE(f, nullptr);
        for (size_t at = 0; at < data.size(); at += piece) {
            int n = static_cast<int>(std::min(piece, data.size() - at));
            ASSERT_EQ(pack_fwrite(data.data() + at, n, f), n);
        }
        ASSERT_EQ(pack_fclose(f), 0);
        EXPECT_EQ(read_file(name), expected) << "pieces of " << piece;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, EncoderIdentity, ::testing::ValuesIn(kSamples),
                         [](const ::testing::TestParamInfo<Sample> &info) { return info.param.name; });

// ---- The decoder ---------------------------------------------------------------------------------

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

// A body of random items whose matches favour what the decoder treats apart: every distance below 19
// (matches that overlap their own output), distances that reach back into the previous call's bytes
// and into the ring's end, and the farthest ones. The share of literals changes every 5000 items, from
// a third to nearly all, so that groups of many matches, of one and of none each come in stretches
// longer than a step, and in mixes.
Bytes random_body(size_t items, uint32_t seed) {
    constexpr unsigned kLiteralsIn64[] = {24, 56, 63, 40};
    std::mt19937 rng(seed);
    Bytes body;
    unsigned ring_pos = 4078;
    size_t flag_at = 0;
    unsigned literals_in_64 = kLiteralsIn64[0];
    for (size_t i = 0; i < items; ++i) {
        if (i % 5000 == 0) literals_in_64 = kLiteralsIn64[rng() % 4];
        if (i % 8 == 0) {
            flag_at = body.size();
            body.push_back(0);
        }
        if (rng() % 64 < literals_in_64) {
            body[flag_at] |= static_cast<uint8_t>(1u << (i % 8));
            body.push_back(static_cast<uint8_t>(rng()));
            ring_pos = (ring_pos + 1) & 4095;
            continue;
        }
        const unsigned kind = rng() % 5;
        const unsigned dist = kind < 3 ? rng() % 18 + 1 : kind == 3 ? rng() % 4096 + 1 : 4096 - rng() % 40;
        const unsigned pos = (ring_pos - dist) & 4095;
        const unsigned length = rng() % 16 + 3;
        body.push_back(static_cast<uint8_t>(pos));
        body.push_back(static_cast<uint8_t>(((pos >> 4) & 0xF0) | (length - 3)));
        ring_pos = (ring_pos + length) & 4095;
    }
    return body;
}

TEST_F(Codec, DecodingGivesWhatThePlainDecoderGivesForAnyBody) {
    // Bodies of random items and of random bytes (absolute positions anywhere, the ring's zeroed start
    // included), whole, cut short, and read in steps of every kind: the same bytes as the format's own
    // decoding, one at a time.
    uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (int round = 0; round < 12; ++round) {
        Bytes body = round % 3 == 2 ? random_bytes(20000, rng()) : random_body(30000, rng());
        if (round % 2 == 1) body.resize(body.size() - rng() % 20);
        const Bytes expected = reference_decode(body.data(), body.size());
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(decode(body), expected);
        EXPECT_EQ(decode(body, [&rng] { return static_cast<int>(rng() % 5000 + 1); }), expected);
        EXPECT_EQ(decode(body, [&rng] { return static_cast<int>(rng() % 30 + 1); }), expected);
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

TEST_F(Codec, BodyAfterTheInputEndedStartsAgainOnTheKeptBytes) {
    // After "abcdefgh" and the end of its input, the next body starts at ring position 4078 again,
    // with those bytes where they were: a match of 3 from 4078 gives "abc".
    std::string first = path("first"), second = path("second");
    write_file(first, encode(bytes_of("abcdefgh")));
    write_file(second, Bytes{0x00, 0xEE, 0xF0});
    LzssUnpackState *state = lzss_unpack_state_create();
    uint8_t out[16];
    for (const auto &[name, expected] : {std::pair{first, "abcdefgh"}, std::pair{second, "abc"}}) {
        PackStream *in = pack_fopen(name.c_str(), "r");
        int got = lzss_decode_block(in, state, sizeof out, out);
        EXPECT_EQ(Bytes(out, out + got), bytes_of(expected));
        EXPECT_EQ(state->phase, kUnpackStart);
        pack_fclose(in);
    }
    free(state);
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
    EXPECT_EQ(Bytes(unpack->window, unpack->window + sizeof unpack->window), Bytes(sizeof unpack->window, 0));
    free(pack);
    free(unpack);
}

} // namespace
