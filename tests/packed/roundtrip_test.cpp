// Round trips of large, random and repetitive data through every kind of stream, and packed files
// whose bodies are cut short or corrupt.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Sends data through a file and back in pieces of random size, then compares the two ends. The
// pairs of mode strings say how a file is written and which mode must read it again. Writing and
// reading draw from one generator passed in by the test, so the seed and the order of calls fix
// every piece size. The later tests damage the packed file between the two steps, or build one
// from junk, and expect reading to end without an error.
struct Mode {
    const char *write;
    const char *read;
};

// "w!p" is left out: its data gains a leading "kvt.", tested on its own below.
const Mode kModes[] = {{"w", "r"}, {"w!", "rp"}, {"wp", "rp"}, {"wp!", "rp"}};

class RoundTrip : public ScratchTest {
  protected:
    // Writes with pieces of random sizes, mixing putc and fwrite, so every buffer path is taken.
    void write_pieces(const char *mode, const Bytes &data, std::mt19937 &rng) {
        PackStream *f = pack_fopen(path("f").c_str(), mode);
        ASSERT_NE(f, nullptr);
        size_t at = 0;
        while (at < data.size()) {
            // Pieces run from 1 to 6000 bytes, so some fit in the 4095 bytes the write buffer
            // holds and others overrun it. The cap makes the last piece end exactly with the data.
            size_t n = std::min<size_t>(rng() % 6000 + 1, data.size() - at);
            if (n < 8) {
                for (size_t i = 0; i < n; ++i) ASSERT_EQ(pack_putc(data[at + i], f), data[at + i]);
            } else {
                ASSERT_EQ(pack_fwrite(data.data() + at, static_cast<int>(n), f), static_cast<int>(n));
            }
            at += n;
        }
        ASSERT_EQ(pack_fclose(f), 0);
    }
    Bytes read_pieces(const char *mode, std::mt19937 &rng) {
        PackStream *f = pack_fopen(path("f").c_str(), mode);
        EXPECT_NE(f, nullptr);
        if (f == nullptr) return {};
        Bytes out;
        // An empty file may not be marked as ended until a read has been tried, so both branches
        // also cope with a read that delivers nothing.
        while (!(f->flags & PS_EOF)) {
            size_t n = rng() % 7000 + 1;
            if (n < 8) {
                int c = pack_getc(f);
                if (c != EOF) out.push_back(static_cast<uint8_t>(c));
            } else {
                Bytes block(n);
                int got = pack_fread(block.data(), static_cast<int>(n), f);
                out.insert(out.end(), block.begin(), block.begin() + got);
                if (got < static_cast<int>(n)) break;
            }
        }
        EXPECT_FALSE(f->flags & PS_ERROR);
        EXPECT_EQ(pack_fclose(f), 0);
        return out;
    }
};

TEST_F(RoundTrip, EveryModeGivesTheDataBack) {
    const struct {
        const char *what;
        Bytes data;
    } inputs[] = {
        {"empty", {}},
        {"one byte", {0x42}},
        {"random", random_bytes(300000, 21)},
        {"repetitive", repeated_bytes(200000, 0xAA)},
        {"mixed", mixed_bytes(400000, 5)},
        {"begins with the stored magic", bytes_of("kvt.and then some data kvt.kvt.kvt.")},
    };
    // The seed differs from run to run; the trace prints it, so a failing run can be repeated by
    // putting that number here.
    uint32_t seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    for (const auto &in : inputs) {
        for (const auto &mode : kModes) {
            SCOPED_TRACE(std::string(in.what) + ", written with " + mode.write);
            write_pieces(mode.write, in.data, rng);
            EXPECT_EQ(read_pieces(mode.read, rng), in.data);
        }
    }
}

TEST_F(RoundTrip, PackedDataBeginningWithStoredMagicKeepsIt) {
    std::mt19937 rng(1);
    write_pieces("w!p", bytes_of("payload"), rng);
    // Reading removes the packed magic alone. The "kvt." inside the body was packed as data and
    // comes back as data.
    EXPECT_EQ(read_pieces("rp", rng), bytes_of("kvt.payload"));
}

TEST_F(RoundTrip, MatchesAcrossBlockBoundaries) {
    // Long runs ending just past a multiple of 4096 put the last item, a match, across the boundary
    // between two decoded blocks.
    std::mt19937 rng(2);
    // The text stops at 8162, 30 bytes before the second boundary, and the run goes tail bytes
    // beyond it: a tail of 1 gives 8193 bytes in total.
    for (size_t tail : {size_t(1), size_t(3), size_t(17), size_t(18), size_t(40)}) {
        SCOPED_TRACE(tail);
        Bytes data = text_bytes(4096 * 2 - 30, 4);
        data.insert(data.end(), 30 + tail, 'z');
        write_pieces("wp", data, rng);
        EXPECT_EQ(read_pieces("rp", rng), data);
    }
}

TEST_F(RoundTrip, TruncatedPackedFilesGiveAPrefix) {
    Bytes data = mixed_bytes(100000, 8);
    std::mt19937 rng(3);
    write_pieces("wp", data, rng);
    Bytes whole = read_file(path("f"));
    // Four bytes is the least that still opens, since a shorter file has no magic. Five adds the
    // first flag byte, six one byte of the first item, and the last case loses just the final
    // byte.
    for (size_t keep : {size_t(4), size_t(5), size_t(6), whole.size() / 3, whole.size() - 1}) {
        SCOPED_TRACE(keep);
        write_file(path("f"), Bytes(whole.begin(), whole.begin() + static_cast<long>(keep)));
        Bytes got = read_pieces("rp", rng);
        EXPECT_LE(got.size(), data.size());
        EXPECT_TRUE(std::equal(got.begin(), got.end(), data.begin()));
    }
}

TEST_F(RoundTrip, CorruptPackedBodiesEndCleanly) {
    for (uint32_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Bytes file = bytes_of("kvt!");
        // Junk can be decoded because an item has no invalid form: a match holds a 12-bit
        // position, which lies within the 4096-byte ring, and a length from 3 to 18.
        Bytes junk = random_bytes(5000 + seed * 100, seed);
        file.insert(file.end(), junk.begin(), junk.end());
        write_file(path("f"), file);
        std::mt19937 rng(seed);
        Bytes got = read_pieces("rp", rng);
        // Each body byte yields at most 18 data bytes.
        EXPECT_LE(got.size(), junk.size() * 18);
    }
}

} // namespace
