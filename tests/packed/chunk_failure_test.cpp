// Nested chunks when the runtime fails: the temporary file or its name's copy cannot be had when a
// chunk is opened, or the temporary file cannot be completed or read back when it is closed. Failures
// are injected through the stand-in's control interface.
#include "bytes.h"
#include "scratch.h"

#include "standin/control.h"
#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

using standin::CrtOp;

// The temporary directory is the test's own, so a temporary file left behind shows as an entry.
class ChunkFailure : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        fs::create_directory(path("tmp"));
        const char *old = std::getenv("TMPDIR");
        had_tmpdir_ = old != nullptr;
        if (had_tmpdir_) saved_tmpdir_ = old;
        setenv("TMPDIR", path("tmp").c_str(), 1);
    }
    void TearDown() override {
        standin::crt_reset();
        if (had_tmpdir_)
            setenv("TMPDIR", saved_tmpdir_.c_str(), 1);
        else
            unsetenv("TMPDIR");
        ScratchTest::TearDown();
    }

    size_t temp_files() const {
        size_t n = 0;
        for ([[maybe_unused]] const auto &entry : fs::directory_iterator(path("tmp"))) ++n;
        return n;
    }

    std::string out() const { return path("out"); }

    // After a failed open, the enclosing stream must take more data and a chunk as if nothing happened.
    void expect_enclosing_usable(PackStream *f, int packed) {
        EXPECT_FALSE(f->flags & PS_ERROR);
        pack_fputs("-after", f);
        PackStream *chunk = pack_fopen_chunk(f, packed);
        ASSERT_NE(chunk, nullptr);
        pack_putc('a', chunk);
        EXPECT_EQ(pack_fclose_chunk(chunk), f);
        EXPECT_EQ(pack_fclose(f), 0);
        const char *chunk_bytes = packed ? "00 00 00 02 FF FF FF FF 01 61" : "00 00 00 01 00 00 00 01 61";
        EXPECT_EQ(hex(read_file(out())), hex(bytes_of("before-after")) + " " + chunk_bytes);
        EXPECT_EQ(temp_files(), 0u);
    }

  private:
    bool had_tmpdir_ = false;
    std::string saved_tmpdir_;
};

TEST_F(ChunkFailure, TemporaryFileCannotBeMade) {
    struct Case {
        const char *what;
        CrtOp op;
        int error;
    };
    const Case cases[] = {
        {"no temporary name", CrtOp::tmpnam, EACCES},
        {"temporary file cannot be opened", CrtOp::open, EACCES},
        {"no handle left", CrtOp::open, EMFILE},
    };
    for (int packed : {0, 1}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << (packed ? ", compressed" : ", stored"));
            PackStream *f = pack_fopen(out().c_str(), "w");
            ASSERT_NE(f, nullptr);
            pack_fputs("before", f);
            standin::crt_inject_failure(c.op, 0, 1, c.error);
            EXPECT_EQ(pack_fopen_chunk(f, packed), nullptr);
            EXPECT_EQ(errno, c.error);
            standin::crt_reset();
            EXPECT_EQ(temp_files(), 0u);
            expect_enclosing_usable(f, packed);
        }
    }
}

// Every allocation that opening a chunk makes, the last of them the heap copy of the temporary name.
TEST_F(ChunkFailure, MemoryRunsOutAtEachAllocationOfAnOpen) {
    for (int packed : {0, 1}) {
        SCOPED_TRACE(packed ? "compressed" : "stored");
        PackStream *probe = pack_fopen(path("probe").c_str(), "w");
        ASSERT_NE(probe, nullptr);
        standin::crt_reset();
        PackStream *chunk = pack_fopen_chunk(probe, packed);
        long allocations = standin::crt_call_count(CrtOp::malloc);
        ASSERT_NE(chunk, nullptr);
        pack_fclose(chunk);
        ASSERT_GE(allocations, packed ? 4 : 2);

        for (int i = 0; i < allocations; ++i) {
            SCOPED_TRACE(testing::Message() << "allocation " << i);
            PackStream *f = pack_fopen(out().c_str(), "w");
            ASSERT_NE(f, nullptr);
            pack_fputs("before", f);
            standin::crt_inject_failure(CrtOp::malloc, i, 1, 0);
            EXPECT_EQ(pack_fopen_chunk(f, packed), nullptr);
            EXPECT_EQ(errno, ENOMEM);
            standin::crt_reset();
            EXPECT_EQ(temp_files(), 0u);
            expect_enclosing_usable(f, packed);
        }
    }
}

// A chunk whose temporary file cannot be completed or read back must not vanish silently: the
// enclosing stream carries the failure to its own close.
TEST_F(ChunkFailure, UnfinishedTemporaryFileFailsTheEnclosingStream) {
    struct Case {
        const char *what;
        CrtOp op;
        bool while_writing; // injected before the data is written, else just before the close
    };
    const Case cases[] = {
        {"write fails while the chunk is written", CrtOp::write, true},
        {"write fails in the last flush", CrtOp::write, false},
        {"temporary file cannot be found again", CrtOp::findfirst, false},
        {"temporary file cannot be reopened", CrtOp::open, false},
        {"temporary file reads short", CrtOp::read, false},
    };
    for (int packed : {0, 1}) {
        for (size_t n : {size_t(1), size_t(9000)}) {
            for (const auto &c : cases) {
                SCOPED_TRACE(testing::Message()
                             << c.what << (packed ? ", compressed " : ", stored ") << n << " bytes");
                Bytes data = random_bytes(n, 9);
                PackStream *f = pack_fopen(out().c_str(), "w");
                ASSERT_NE(f, nullptr);
                pack_fputs("before", f);
                PackStream *chunk = pack_fopen_chunk(f, packed);
                ASSERT_NE(chunk, nullptr);
                // While writing, a single byte is never flushed before the close: fail every write.
                if (c.while_writing) standin::crt_inject_failure(c.op, 0, 1000, EIO);
                pack_fwrite(data.data(), static_cast<int>(data.size()), chunk);
                if (!c.while_writing) standin::crt_inject_failure(c.op, 0, 1, EIO);
                EXPECT_EQ(pack_fclose_chunk(chunk), f);
                standin::crt_reset();
                EXPECT_TRUE(f->flags & PS_ERROR);
                EXPECT_EQ(temp_files(), 0u);
                EXPECT_EQ(pack_fclose(f), EFAULT);
            }
        }
    }
}

// The same through pack_fclose on the chunk, which closes the enclosing file with it.
TEST_F(ChunkFailure, ClosingTheChunkAsAStreamReportsTheFailure) {
    PackStream *f = pack_fopen(out().c_str(), "w");
    ASSERT_NE(f, nullptr);
    PackStream *outer = pack_fopen_chunk(f, 1);
    ASSERT_NE(outer, nullptr);
    PackStream *inner = pack_fopen_chunk(outer, 0);
    ASSERT_NE(inner, nullptr);
    pack_putc('x', inner);
    standin::crt_inject_failure(CrtOp::write, 0, 1, EIO);
    EXPECT_EQ(pack_fclose(inner), EFAULT);
    EXPECT_EQ(temp_files(), 0u);
}

} // namespace
