// Nested chunks: the header and body bytes they leave in the enclosing stream, reading them back in
// order and nesting, skipping unread bodies, the temporary files behind chunks being written, and
// corrupt headers in files being read.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace fs = std::filesystem;

namespace {

// Points the platform's temporary directory at `dir` for as long as it lives: TMPDIR natively, TMP
// (the first place GetTempPath looks) on Windows.
class TempDirOverride {
  public:
    // The old value is saved before the new one is set, so the destructor can put it back; had_
    // keeps "was unset" apart from any saved text.
    explicit TempDirOverride(const std::string &dir) {
#if defined(_WIN32)
        // GetEnvironmentVariableA returns 0 for a variable that is not set and the size it needs
        // when the buffer is too small. In neither case does old hold a usable string, so only a
        // length that fitted counts as a value to save.
        char old[MAX_PATH + 1];
        DWORD n = GetEnvironmentVariableA("TMP", old, sizeof old);
        had_ = n > 0 && n < sizeof old;
        if (had_) saved_ = old;
        SetEnvironmentVariableA("TMP", dir.c_str());
#else
        // getenv returns a pointer into the environment, which the setenv below may invalidate, so
        // the text is copied into saved_ first.
        const char *old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        if (had_) saved_ = old;
        setenv("TMPDIR", dir.c_str(), 1);
#endif
    }
    // A variable that was unset must be removed again, not set to an empty string; on Windows a
    // null value does that.
    ~TempDirOverride() {
#if defined(_WIN32)
        SetEnvironmentVariableA("TMP", had_ ? saved_.c_str() : nullptr);
#else
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
#endif
    }

  private:
    bool had_ = false;
    std::string saved_;
};

// Each test gets a temporary directory of its own, so a left-over temporary file shows as an entry.
class Chunk : public ScratchTest {
  protected:
    // The directory has to exist before the override points at it, as the chunks opened by the
    // tests put their files there.
    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directory(path("tmp"));
        // An absolute path holds whatever the current directory is, and make_preferred gives it
        // the platform's own separators.
        temp_dir_ = fs::absolute(path("tmp")).make_preferred().string();
        override_ = std::make_unique<TempDirOverride>(temp_dir_);
    }
    // The environment is restored first, so the base class tears down with TMPDIR or TMP as it was
    // before the test.
    void TearDown() override {
        override_.reset();
        ScratchTest::TearDown();
    }

    size_t temp_files() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(temp_dir_)) ++n;
        return n;
    }
    // Returns the last entry met, or an empty string if there is none, so the answer means
    // something only when temp_files() is 1. Callers check that first.
    std::string only_temp_file() const {
        std::string name;
        for (const auto &entry : fs::directory_iterator(temp_dir_)) name = entry.path().string();
        return name;
    }

    std::string out() const { return path("out"); }

  private:
    std::string temp_dir_;
    // Held by pointer because the override must start in SetUp, once temp_dir_ is known, and end
    // in TearDown, not with the fixture object.
    std::unique_ptr<TempDirOverride> override_;
};

// Writes data as a chunk of `enclosing`, checking the chunk's temporary file comes and goes.
void write_chunk(PackStream *enclosing, int packed, const Bytes &data) {
    // A fatal assertion in a helper leaves the helper alone; the calling test runs on and fails at
    // its own checks.
    PackStream *chunk = pack_fopen_chunk(enclosing, packed);
    ASSERT_NE(chunk, nullptr);
    EXPECT_EQ(pack_fwrite(data.data(), static_cast<int>(data.size()), chunk), static_cast<int>(data.size()));
    // Closing a chunk gives back the stream it was opened on, still open for more data.
    EXPECT_EQ(pack_fclose_chunk(chunk), enclosing);
}

// Every byte the stream delivers until EOF; stops (failing) if the stream never ends.
Bytes read_to_end(PackStream *f, size_t limit = 1 << 20) {
    Bytes out;
    // c is an int so that a byte of 0xFF (255) stays distinct from EOF.
    for (int c; (c = pack_getc(f)) != EOF;) {
        out.push_back(static_cast<uint8_t>(c));
        // Corrupt sizes could promise about two thousand million bytes. The loop gives up one byte
        // past the limit, 1048577 by default, so a runaway stream fails the test instead of
        // filling memory.
        if (out.size() > limit) {
            ADD_FAILURE() << "the stream does not end";
            break;
        }
    }
    EXPECT_TRUE(f->flags & PS_EOF);
    return out;
}

// Reads compressed and stored chunks alike: the packed argument is 0 for both, since the sign of
// the header's second size tells them apart. If no chunk opens, the failure is recorded and the
// caller compares against empty data.
Bytes read_chunk(PackStream *enclosing) {
    PackStream *chunk = pack_fopen_chunk(enclosing, 0);
    if (chunk == nullptr) {
        ADD_FAILURE() << "no chunk";
        return {};
    }
    Bytes data = read_to_end(chunk);
    EXPECT_EQ(pack_fclose_chunk(chunk), enclosing);
    return data;
}

// Needs four bytes from `at` on. Widening to uint32_t before the shift keeps a byte of 0x80 or
// more from being shifted into the sign bit of an int; the final cast makes the value signed, so
// FF FF FF F0 gives -16.
int32_t big_endian_at(const Bytes &b, size_t at) {
    return static_cast<int32_t>(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 |
                                b[at + 3]);
}

TEST_F(Chunk, HeaderAndBodyBytes) {
    struct Case {
        int packed;
        const char *data;
        const char *bytes;
    };
    // A header is two big-endian 32-bit numbers: the bytes the body takes in the file, then the
    // bytes of data, negated when compressed. The single "a" compressed takes two bytes, 01 61, so
    // its header is 2 and -1 (FF FF FF FF). An empty chunk has the same header either way, as
    // minus zero is zero.
    const Case cases[] = {
        {0, "abc", "00 00 00 03 00 00 00 03 61 62 63"},
        {1, "a", "00 00 00 02 FF FF FF FF 01 61"},
        {0, "", "00 00 00 00 00 00 00 00"},
        {1, "", "00 00 00 00 00 00 00 00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.packed ? "compressed " : "stored ") << '"' << c.data << '"');
        PackStream *f = pack_fopen(out().c_str(), "w");
        ASSERT_NE(f, nullptr);
        write_chunk(f, c.packed, bytes_of(c.data));
        EXPECT_EQ(pack_fclose(f), 0);
        EXPECT_EQ(hex(read_file(out())), c.bytes);

        f = pack_fopen(out().c_str(), "r");
        ASSERT_NE(f, nullptr);
        PackStream *chunk = pack_fopen_chunk(f, 0);
        ASSERT_NE(chunk, nullptr);
        // The read_to_end below then reads on past this EOF, so it also checks that the end is
        // reported again.
        if (*c.data == '\0') {
            EXPECT_EQ(pack_getc(chunk), EOF) << "an empty chunk is at its end at once";
            EXPECT_TRUE(chunk->flags & PS_EOF);
        }
        EXPECT_EQ(read_to_end(chunk), bytes_of(c.data));
        EXPECT_EQ(pack_fclose_chunk(chunk), f);
        EXPECT_EQ(pack_getc(f), EOF) << "the chunk was the whole file";
        pack_fclose(f);
    }
}

TEST_F(Chunk, WhileWrittenTheChunkLivesInATemporaryFile) {
    for (int packed : {0, 1}) {
        SCOPED_TRACE(packed ? "compressed" : "stored");
        Bytes data = random_bytes(9000, 5);
        PackStream *f = pack_fopen(out().c_str(), "w");
        ASSERT_NE(f, nullptr);
        PackStream *chunk = pack_fopen_chunk(f, packed);
        ASSERT_NE(chunk, nullptr);
        // The mask leaves out any other flags the library may set, while still failing if
        // PS_PACKED is set on a stored chunk.
        EXPECT_EQ(chunk->flags & (PS_WRITE | PS_CHUNK | PS_PACKED),
                  PS_WRITE | PS_CHUNK | (packed ? PS_PACKED : 0));
        ASSERT_EQ(temp_files(), 1u);
        // Enough data that the temporary file has received its start.
        EXPECT_EQ(pack_fwrite(data.data(), static_cast<int>(data.size()), chunk),
                  static_cast<int>(data.size()));
        // The chunk is still open here, so this sees just what has been flushed so far.
        Bytes temp = read_file(only_temp_file());
        ASSERT_GE(temp.size(), 4u);
        // The temporary file starts with a four-byte mark that tells compressed from stored. The
        // mark stays behind when the chunk is closed: in the enclosing file the body follows the
        // header directly.
        EXPECT_EQ(std::string(temp.begin(), temp.begin() + 4), packed ? "kvt!" : "kvt.");

        EXPECT_EQ(pack_fclose_chunk(chunk), f);
        EXPECT_EQ(temp_files(), 0u);
        EXPECT_EQ(pack_fclose(f), 0);
        f = pack_fopen(out().c_str(), "r");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_chunk(f), data);
        pack_fclose(f);
    }
}

TEST_F(Chunk, LargeBodiesAroundTheBufferSize) {
    for (int packed : {0, 1}) {
        // One byte below, at and above 4096, then a size that needs more than seven buffers of
        // that length.
        for (size_t n : {size_t(4095), size_t(4096), size_t(4097), size_t(30000)}) {
            for (uint32_t kind : {0u, 1u}) {
                Bytes data = kind == 0 ? random_bytes(n, 11) : text_bytes(n, 12);
                SCOPED_TRACE(testing::Message() << (packed ? "compressed " : "stored ") << n << " bytes of "
                                                << (kind == 0 ? "noise" : "text"));
                PackStream *f = pack_fopen(out().c_str(), "w");
                ASSERT_NE(f, nullptr);
                write_chunk(f, packed, data);
                // A byte after the chunk shows, on reading, that closing the chunk stops exactly
                // at its end.
                pack_putc('Z', f);
                EXPECT_EQ(pack_fclose(f), 0);

                Bytes file = read_file(out());
                // With fewer than 9 bytes the unsigned subtraction below would wrap round.
                ASSERT_GE(file.size(), 9u);
                int32_t stored = big_endian_at(file, 0);
                EXPECT_EQ(big_endian_at(file, 4),
                          packed ? -static_cast<int32_t>(n) : static_cast<int32_t>(n));
                // Everything but the 8 header bytes and the final 'Z' is body: a stored chunk of
                // 4096 bytes makes a file of 4105.
                EXPECT_EQ(static_cast<size_t>(stored), file.size() - 9);
                if (!packed) {
                    EXPECT_EQ(Bytes(file.begin() + 8, file.end() - 1), data);
                }
                // Noise is left out, since random bytes need not shrink.
                if (packed && kind == 1) {
                    EXPECT_LT(static_cast<size_t>(stored), n / 2) << "text compresses";
                }

                f = pack_fopen(out().c_str(), "r");
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(read_chunk(f), data);
                EXPECT_EQ(pack_getc(f), 'Z');
                pack_fclose(f);
            }
        }
    }
    EXPECT_EQ(temp_files(), 0u);
}

TEST_F(Chunk, ClosingSkipsWhatWasNotRead) {
    for (int packed : {0, 1}) {
        for (size_t n : {size_t(0), size_t(1), size_t(5000), size_t(20000)}) {
            Bytes data = mixed_bytes(n, 21);
            PackStream *f = pack_fopen(out().c_str(), "w");
            ASSERT_NE(f, nullptr);
            write_chunk(f, packed, data);
            pack_putc('Z', f);
            pack_putc('!', f);
            ASSERT_EQ(pack_fclose(f), 0);

            // For 5000 bytes this reads 0, 1, 2500 and 5000 of them before closing. For the
            // smallest sizes some values repeat, which does no harm, and an empty chunk skips the
            // 1.
            for (size_t first : {size_t(0), size_t(1), n / 2, n}) {
                if (first > n) continue;
                SCOPED_TRACE(testing::Message()
                             << (packed ? "compressed " : "stored ") << n << " bytes, " << first << " read");
                f = pack_fopen(out().c_str(), "r");
                ASSERT_NE(f, nullptr);
                PackStream *chunk = pack_fopen_chunk(f, 0);
                ASSERT_NE(chunk, nullptr);
                Bytes got(first);
                EXPECT_EQ(pack_fread(got.data(), static_cast<int>(first), chunk), static_cast<int>(first));
                EXPECT_EQ(got, Bytes(data.begin(), data.begin() + static_cast<long>(first)));
                // For a compressed chunk the rest to skip is counted in stored bytes, not in data
                // bytes. Skipping too few or too many would show in the next two reads.
                EXPECT_EQ(pack_fclose_chunk(chunk), f);
                EXPECT_EQ(pack_getc(f), 'Z');
                EXPECT_EQ(pack_getc(f), '!');
                pack_fclose(f);
            }
        }
    }
}

// Chunks after one another and inside one another, in every kind of enclosing file; each close leaves
// no temporary file of the chunk behind.
TEST_F(Chunk, SequenceAndNestingReadBackAsWritten) {
    struct Case {
        const char *write_mode;
        const char *read_mode;
    };
    // A file written with "w!" is read back with the same "rp" as one written with "wp".
    const Case cases[] = {{"w", "r"}, {"wp", "rp"}, {"w!", "rp"}};
    const Bytes first = bytes_of("first"), deep = text_bytes(6000, 3), tail = random_bytes(5000, 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.write_mode);
        PackStream *f = pack_fopen(out().c_str(), c.write_mode);
        ASSERT_NE(f, nullptr);
        write_chunk(f, 0, first);
        EXPECT_EQ(temp_files(), 0u);

        // From here the three chunks are open at once, each with its own temporary file, and are
        // closed from the inside out, so the count goes 3, 2, 1, 0. Data for outer is written
        // again only after middle is closed, which puts middle's whole chunk between "outer-" and
        // the tail.
        PackStream *outer = pack_fopen_chunk(f, 1);
        ASSERT_NE(outer, nullptr);
        pack_fputs("outer-", outer);
        PackStream *middle = pack_fopen_chunk(outer, 0);
        ASSERT_NE(middle, nullptr);
        pack_fputs("middle-", middle);
        PackStream *inner = pack_fopen_chunk(middle, 1);
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(temp_files(), 3u);
        pack_fwrite(deep.data(), static_cast<int>(deep.size()), inner);
        EXPECT_EQ(pack_fclose_chunk(inner), middle);
        EXPECT_EQ(temp_files(), 2u);
        EXPECT_EQ(pack_fclose_chunk(middle), outer);
        EXPECT_EQ(temp_files(), 1u);
        pack_fwrite(tail.data(), static_cast<int>(tail.size()), outer);
        EXPECT_EQ(pack_fclose_chunk(outer), f);
        EXPECT_EQ(temp_files(), 0u);

        // An empty chunk between others must leave the '!' after it in place.
        write_chunk(f, 1, {});
        pack_putc('!', f);
        EXPECT_EQ(pack_fclose(f), 0);
        EXPECT_EQ(temp_files(), 0u);

        f = pack_fopen(out().c_str(), c.read_mode);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(read_chunk(f), first);
        // Reading follows the order of writing: each level's own text first, then the chunk inside
        // it, then what was written after that chunk closed.
        outer = pack_fopen_chunk(f, 0);
        ASSERT_NE(outer, nullptr);
        char text[16];
        // pack_fread adds no terminator, so the strings are built with an explicit length.
        EXPECT_EQ(pack_fread(text, 6, outer), 6);
        EXPECT_EQ(std::string(text, 6), "outer-");
        middle = pack_fopen_chunk(outer, 0);
        ASSERT_NE(middle, nullptr);
        EXPECT_EQ(pack_fread(text, 7, middle), 7);
        EXPECT_EQ(std::string(text, 7), "middle-");
        EXPECT_EQ(read_chunk(middle), deep);
        EXPECT_EQ(pack_getc(middle), EOF) << "the inner chunk ended the middle one";
        EXPECT_EQ(pack_fclose_chunk(middle), outer);
        EXPECT_EQ(read_to_end(outer), tail);
        EXPECT_EQ(pack_fclose_chunk(outer), f);
        EXPECT_EQ(read_chunk(f), Bytes());
        EXPECT_EQ(pack_getc(f), '!');
        EXPECT_EQ(pack_getc(f), EOF);
        pack_fclose(f);
    }
}

TEST_F(Chunk, ClosingAChunkAsAStreamClosesEveryEnclosingStream) {
    PackStream *f = pack_fopen(out().c_str(), "wp");
    ASSERT_NE(f, nullptr);
    PackStream *outer = pack_fopen_chunk(f, 1);
    ASSERT_NE(outer, nullptr);
    pack_putc('a', outer);
    PackStream *inner = pack_fopen_chunk(outer, 0);
    ASSERT_NE(inner, nullptr);
    pack_putc('b', inner);
    // This one call closes inner, outer and f, so none of the three may be used again; f and outer
    // are assigned afresh below. The 0 covers the whole chain.
    EXPECT_EQ(pack_fclose(inner), 0);
    EXPECT_EQ(temp_files(), 0u);

    f = pack_fopen(out().c_str(), "rp");
    ASSERT_NE(f, nullptr);
    outer = pack_fopen_chunk(f, 0);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(pack_getc(outer), 'a');
    // The chunk of "b" starts right after outer's own 'a', where the getc left the stream.
    EXPECT_EQ(read_chunk(outer), bytes_of("b"));
    EXPECT_EQ(pack_getc(outer), EOF);
    EXPECT_EQ(pack_fclose_chunk(outer), f);
    EXPECT_EQ(pack_getc(f), EOF);
    pack_fclose(f);
}

TEST_F(Chunk, ChunksOpenedInQuickSuccessionEachGetAFile) {
    // Opened within the same instant (a coarse clock makes every random name the same), twenty nested
    // chunks still each get a temporary file of their own, and read back in their order.
    constexpr int kDepth = 20;
    PackStream *f = pack_fopen(out().c_str(), "w");
    ASSERT_NE(f, nullptr);
    // Slot 0 is the file itself, so the stream enclosing chunks[i] is chunks[i - 1] throughout.
    PackStream *chunks[kDepth + 1] = {f};
    for (int i = 1; i <= kDepth; ++i) {
        // Odd levels are compressed and even ones stored, so each kind is nested in the other.
        chunks[i] = pack_fopen_chunk(chunks[i - 1], i % 2);
        ASSERT_NE(chunks[i], nullptr) << "chunk " << i;
    }
    EXPECT_EQ(temp_files(), static_cast<size_t>(kDepth));
    // Each chunk gets its byte once the chunk inside it is closed: 'u' at level 20, then 't' at
    // 19, down to 'b' at level 1.
    for (int i = kDepth; i >= 1; --i) {
        pack_putc('a' + i, chunks[i]);
        EXPECT_EQ(pack_fclose_chunk(chunks[i]), chunks[i - 1]);
    }
    EXPECT_EQ(pack_fclose(f), 0);
    EXPECT_EQ(temp_files(), 0u);

    f = pack_fopen(out().c_str(), "r");
    ASSERT_NE(f, nullptr);
    chunks[0] = f;
    // All levels can be opened before a byte is read, because each enclosing chunk begins with the
    // header of the one inside it.
    for (int i = 1; i <= kDepth; ++i) {
        chunks[i] = pack_fopen_chunk(chunks[i - 1], 0);
        ASSERT_NE(chunks[i], nullptr);
    }
    // The innermost holds its own byte only; each enclosing one has its inner chunk, then its byte.
    EXPECT_EQ(pack_getc(chunks[kDepth]), 'a' + kDepth);
    // Closing level 20 must leave level 19 at its 't', and so on outwards. Level 1 lies directly
    // in the file, which has no byte of its own, so that check is left out for it and the file
    // must be at its end.
    for (int i = kDepth; i >= 1; --i) {
        EXPECT_EQ(pack_fclose_chunk(chunks[i]), chunks[i - 1]);
        if (i > 1) {
            EXPECT_EQ(pack_getc(chunks[i - 1]), 'a' + i - 1) << "chunk " << i - 1;
        }
    }
    EXPECT_EQ(pack_getc(f), EOF);
    pack_fclose(f);
}

// Header sizes come from the file and may be anything; reading must end where the enclosing data
// ends, and closing must leave the enclosing stream after the chunk's bytes.
TEST_F(Chunk, CorruptHeadersEndWithTheEnclosingData) {
    struct Case {
        const char *name;
        Bytes bytes;       // the chunk as it stands in the file: a header, perhaps a body
        const char *reads; // the data it must read as, or null when any bytes will do
    };
    const Bytes abc = bytes_of("abc");
    auto header = [](Bytes h, const Bytes &body) {
        h.insert(h.end(), body.begin(), body.end());
        return h;
    };
    // The body is 3 bytes long whatever the header says. The most negative size, 80 00 00 00, has
    // no positive counterpart in 32 bits; 80 00 00 01 promises 2147483647 bytes of data, and FF FF
    // FF F0 promises 16. Where the second size is negative, "abc" is decoded as compressed data,
    // so the test asks that reading ends, not what it gives.
    const Case cases[] = {
        {"huge stored size", header({0, 0, 0, 3, 0x7F, 0xFF, 0xFF, 0xFF}, abc), "abc"},
        {"huge both", header({0x7F, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF}, abc), "abc"},
        {"negative stored size", header({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3}, abc), "abc"},
        {"most negative data size", header({0, 0, 0, 3, 0x80, 0, 0, 0}, abc), nullptr},
        {"huge compressed size", header({0, 0, 0, 3, 0x80, 0, 0, 1}, abc), nullptr},
        {"compressed body too short", header({0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xF0}, abc), nullptr},
        {"truncated in the data size", {0, 0, 0, 3, 0, 0}, nullptr},
        {"truncated in the stored size", {0, 0}, nullptr},
        {"no header at all", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // At the end of a file.
        write_file(out(), c.bytes);
        PackStream *f = pack_fopen(out().c_str(), "r");
        ASSERT_NE(f, nullptr);
        // Opening succeeds even when the header is cut short or absent; the damage shows as a
        // chunk that ends.
        PackStream *chunk = pack_fopen_chunk(f, 0);
        ASSERT_NE(chunk, nullptr);
        Bytes got = read_to_end(chunk);
        if (c.reads != nullptr) {
            EXPECT_EQ(got, bytes_of(c.reads));
        }
        EXPECT_EQ(pack_fclose_chunk(chunk), f);
        EXPECT_EQ(pack_getc(f), EOF);
        pack_fclose(f);

        // Inside a sound chunk followed by more data: the enclosing chunk bounds it.
        Bytes file = header({0, 0, 0, 0, 0, 0, 0, 0}, c.bytes);
        // The same size in both fields makes the outer chunk a stored one. The longest case is 11
        // bytes, so the low byte of each field is enough.
        file[3] = file[7] = static_cast<uint8_t>(c.bytes.size());
        file.push_back('Z');
        write_file(out(), file);
        f = pack_fopen(out().c_str(), "r");
        ASSERT_NE(f, nullptr);
        PackStream *outer = pack_fopen_chunk(f, 0);
        ASSERT_NE(outer, nullptr);
        chunk = pack_fopen_chunk(outer, 0);
        ASSERT_NE(chunk, nullptr);
        // A reader that trusted the inner header would run on into the 'Z', which lies beyond the
        // outer chunk's end.
        got = read_to_end(chunk);
        if (c.reads != nullptr) {
            EXPECT_EQ(got, bytes_of(c.reads));
        }
        EXPECT_EQ(pack_fclose_chunk(chunk), outer);
        EXPECT_EQ(pack_fclose_chunk(outer), f);
        // Both closes must leave the file just after the outer chunk, however little of the inner
        // header made sense.
        EXPECT_EQ(pack_getc(f), 'Z');
        pack_fclose(f);
    }
}

} // namespace
