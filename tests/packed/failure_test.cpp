// Streams when the runtime fails: memory that cannot be had, short reads and writes, files that cannot
// be opened. Failures are injected through the stand-in's control interface.
#include "bytes.h"
#include "scratch.h"

#include "standin/control.h"
#include "winbriv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

namespace {

using standin::CrtOp;

class Failure : public ScratchTest {
  protected:
    void TearDown() override {
        standin::crt_reset();
        ScratchTest::TearDown();
    }
};

struct OpenFailure {
    const char *what;
    const char *mode;
    CrtOp op;
    int skip;
    int expected_errno;
};

TEST_F(Failure, OpeningReportsEachFailedStep) {
    write_file(path("packed"), bytes_of("kvt!\x01\x61"));
    const OpenFailure cases[] = {
        {"record, plain read", "r", CrtOp::malloc, 0, ENOMEM},
        {"record, packed read", "rp", CrtOp::malloc, 0, ENOMEM},
        {"decoder state", "rp", CrtOp::malloc, 1, ENOMEM},
        {"record of the plain stream below", "rp", CrtOp::malloc, 2, ENOMEM},
        {"record, packed write", "wp", CrtOp::malloc, 0, ENOMEM},
        {"encoder state", "wp", CrtOp::malloc, 1, ENOMEM},
        {"directory lookup", "r", CrtOp::findfirst, 0, EINVAL},
        {"open after a successful lookup", "r", CrtOp::open, 0, -1},
        {"open for writing", "w", CrtOp::open, 0, EACCES},
        {"open for packed writing", "wp", CrtOp::open, 0, EACCES},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standin::crt_inject_failure(c.op, c.skip, 1, c.op == CrtOp::findfirst ? EINVAL : EACCES);
        EXPECT_EQ(pack_fopen(path("packed").c_str(), c.mode), nullptr);
        EXPECT_EQ(errno, c.expected_errno);
        standin::crt_reset();
    }
    // None of the failed opens for writing got as far as truncating the file.
    EXPECT_EQ(read_file(path("packed")), bytes_of("kvt!\x01\x61"));
}

TEST_F(Failure, ShortReadEndsTheStream) {
    Bytes data = random_bytes(10000, 1);
    write_file(path("f"), data);
    PackStream *f = pack_fopen(path("f").c_str(), "r");
    ASSERT_NE(f, nullptr);
    Bytes got(4096);
    ASSERT_EQ(pack_fread(got.data(), 4096, f), 4096);
    standin::crt_inject_failure(CrtOp::read, 0, 1, 0);
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(errno, EFAULT);
    // Nothing more is delivered, and a loop reading until the end comes to one.
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_EQ(pack_fread(got.data(), 100, f), 0);
    EXPECT_EQ(pack_fclose(f), EFAULT);
}

TEST_F(Failure, ShortLargeReadDeliversWhatCameAndNothingPast) {
    // A device that fails in the middle of a large read: the request gets the bytes that came, no
    // byte past its count changes, and the stream fails as a short load does.
    Bytes data = random_bytes(100000, 5);
    write_file(path("f"), data);
    PackStream *f = pack_fopen(path("f").c_str(), "r");
    ASSERT_NE(f, nullptr);
    standin::crt_inject_failure(CrtOp::read, 0, 1, 0);
    Bytes got(65536, 0xA5);
    int n = pack_fread(got.data(), 65536, f);
    EXPECT_EQ(n, 32768) << "the stand-in's failing read brings half of what was asked";
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin()));
    EXPECT_EQ(std::count(got.begin() + n, got.end(), 0xA5), 65536 - n);
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_EQ(pack_fclose(f), EFAULT);
}

TEST_F(Failure, ShortReadUnderPackedStream) {
    Bytes data = mixed_bytes(200000, 2);
    PackStream *w = pack_fopen(path("f").c_str(), "wp");
    pack_fwrite(data.data(), static_cast<int>(data.size()), w);
    ASSERT_EQ(pack_fclose(w), 0);
    PackStream *f = pack_fopen(path("f").c_str(), "rp");
    ASSERT_NE(f, nullptr);
    standin::crt_inject_failure(CrtOp::read, 3, 1, 0);
    Bytes got(data.size());
    int n = pack_fread(got.data(), static_cast<int>(got.size()), f);
    EXPECT_LT(n, static_cast<int>(data.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, data.begin()));
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(pack_fclose(f), EFAULT);
}

TEST_F(Failure, FailedWriteKeepsWhatCameBefore) {
    Bytes data = random_bytes(20000, 3);
    PackStream *f = pack_fopen(path("f").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first block is written from the buffer, the next three straight from the data in one call:
    // the device fails in that call, a part of the way into the third block.
    standin::crt_inject_failure(CrtOp::write, 1, 1, 0);
    int accepted = pack_fwrite(data.data(), static_cast<int>(data.size()), f);
    EXPECT_EQ(accepted, 3 * 4095) << "the byte that triggered the failed flush is not accepted";
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(errno, EFAULT);
    EXPECT_EQ(pack_putc('x', f), EOF) << "a failed stream accepts nothing more";
    errno = 0;
    EXPECT_EQ(pack_fclose(f), EFAULT) << "the failure is reported at close even after errno was cleared";
    Bytes file = read_file(path("f"));
    // Two whole blocks, then whatever part of the third the device took; nothing written twice.
    ASSERT_GE(file.size(), 2u * 4095);
    EXPECT_LT(file.size(), 3u * 4095);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), data.begin()));
}

TEST_F(Failure, FailedWriteUnderPackedStream) {
    Bytes data = random_bytes(50000, 4);
    PackStream *f = pack_fopen(path("f").c_str(), "wp");
    ASSERT_NE(f, nullptr);
    standin::crt_inject_failure(CrtOp::write, 1, 1, 0);
    pack_fwrite(data.data(), static_cast<int>(data.size()), f);
    EXPECT_TRUE(f->flags & PS_ERROR);
    EXPECT_EQ(pack_fclose(f), EFAULT);
}

TEST_F(Failure, FailureOnlyAtTheFinalFlushIsReported) {
    PackStream *f = pack_fopen(path("f").c_str(), "wp");
    ASSERT_NE(f, nullptr);
    pack_fputs("short", f);
    standin::crt_inject_failure(CrtOp::write, 0, 1, 0);
    EXPECT_EQ(pack_fclose(f), EFAULT);
}

} // namespace
