// The size limit of streams and chunks: a stream holds at most 2^31 - 1 bytes, and a write that would
// take one past it fails with EFBIG instead of wrapping its count. Most cases write to /dev/null, so
// that 2 GiB cost no disk; the one chunk that must fill its temporary file needs the disk space and a
// few seconds, and runs in the release and sanitizer builds.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class Limits : public ScratchTest {
  protected:
    // Puts `total` bytes into `f` with large writes; the number accepted.
    static int64_t put(PackStream *f, int64_t total) {
        static const Bytes block(64 << 20, 0x5A);
        int64_t done = 0;
        while (done < total) {
            int n = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(block.size()), total - done));
            int k = pack_fwrite(block.data(), n, f);
            done += k;
            if (k != n) break;
        }
        return done;
    }
};

TEST_F(Limits, StreamHoldsUpToTheLargestCount) {
    const struct {
        const char *what;
        int64_t total;
        int expected_close;
    } cases[] = {
        {"exactly 2^31 - 1 bytes", INT_MAX, 0},
        // The last, partial block stays in the buffer until the close, whose flush is refused.
        {"one byte more", int64_t{INT_MAX} + 1, EFBIG},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        PackStream *f = pack_fopen("/dev/null", "w");
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(put(f, c.total), c.total);
        EXPECT_FALSE(f->flags & PS_ERROR);
        EXPECT_EQ(pack_fclose(f), c.expected_close);
    }
}

TEST_F(Limits, WritePastTheLimitFailsAndStaysFailed) {
    PackStream *f = pack_fopen("/dev/null", "w");
    ASSERT_NE(f, nullptr);
    int64_t accepted = put(f, int64_t{INT_MAX} + 100000);
    // Blocks of 4095 bytes are handed on while they fit; the one that would not fit is refused whole,
    // and the byte after it, which asked for the flush, is not accepted.
    EXPECT_EQ(accepted, int64_t{INT_MAX} / 4095 * 4095 + 4095);
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_GE(f->remaining, 0) << "the count never wraps";
    EXPECT_EQ(pack_putc('x', f), EOF);
    errno = 0;
    EXPECT_EQ(pack_fclose(f), EFBIG);
}

TEST_F(Limits, ChunkThatWouldTakeItsEnclosingStreamPastTheLimit) {
    for (int packed : {0, 1}) {
        SCOPED_TRACE(packed ? "compressed chunk" : "stored chunk");
        PackStream *f = pack_fopen("/dev/null", "w");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(put(f, int64_t{INT_MAX} - 5000), int64_t{INT_MAX} - 5000);
        PackStream *chunk = pack_fopen_chunk(f, packed);
        ASSERT_NE(chunk, nullptr);
        Bytes data = random_bytes(10000, 11);
        EXPECT_EQ(pack_fwrite(data.data(), static_cast<int>(data.size()), chunk), 10000);
        EXPECT_EQ(pack_fclose_chunk(chunk), f);
        EXPECT_TRUE(f->flags & PS_ERROR);
        EXPECT_EQ(pack_fclose(f), EFBIG);
    }
}

TEST_F(Limits, ChunkPastTheLimitIsRefusedAndWhatCameBeforeKept) {
#ifndef WINBRIV_LARGE_FILE_TESTS
    GTEST_SKIP() << "writes a 2 GiB temporary file: runs in the release and sanitizer builds; skipped";
#endif
    // The stored chunk's temporary file really grows to 2 GiB: it goes to the scratch directory.
    constexpr uintmax_t kNeeded = uintmax_t{3} << 30;
    std::error_code ec;
    auto space = std::filesystem::space(dir(), ec);
    if (ec || space.available < kNeeded)
        GTEST_SKIP() << "needs 3 GiB free beside the test for a 2 GiB temporary file; skipped";
    const char *old_tmpdir = std::getenv("TMPDIR");
    std::string saved = old_tmpdir ? old_tmpdir : "";
    setenv("TMPDIR", dir().c_str(), 1);

    Bytes before = random_bytes(10000, 12);
    PackStream *f = pack_fopen(path("out").c_str(), "w");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(pack_fwrite(before.data(), static_cast<int>(before.size()), f), 10000);
    PackStream *chunk = pack_fopen_chunk(f, 0);
    ASSERT_NE(chunk, nullptr);
    // The temporary file holds the magic number and the data; as for any stream, the block that would
    // not fit is taken into the buffer and refused there.
    int64_t accepted = put(chunk, int64_t{INT_MAX} + 10000);
    EXPECT_EQ(accepted, int64_t{INT_MAX} / 4095 * 4095 + 4095 - 4);
    EXPECT_TRUE(chunk->flags & PS_ERROR);
    EXPECT_EQ(errno, EFBIG);
    EXPECT_EQ(pack_fclose_chunk(chunk), f);
    EXPECT_EQ(pack_fclose(f), EFBIG);

    if (old_tmpdir)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // Nothing of the chunk reached the file, and what reached it before is intact.
    Bytes file = read_file(path("out"));
    EXPECT_LE(file.size(), before.size());
    EXPECT_TRUE(std::equal(file.begin(), file.end(), before.begin()));
    size_t entries = 0;
    for (const auto &entry : std::filesystem::directory_iterator(dir()))
        entries += entry.path().filename() != "out";
    EXPECT_EQ(entries, 0u) << "the temporary file is gone";
}

} // namespace
