// Mode strings, the four ways to open a file, the magic numbers and the errors of opening.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

namespace {

// Checks how a mode string decides what reaches the disk and how it is read back. The write and
// read helpers share the scratch file "f", so a read sees what the latest write left there.
// Expected results are raw bytes in hex, the public fields of a freshly opened stream, or errno
// after an open that fails. The two magic numbers are four bytes long: "kvt." marks stored data
// and "kvt!" packed data.
class Modes : public ScratchTest {
  protected:
    // Writes `data` through a stream opened with `mode` and returns the file.
    Bytes write_with(const char *mode, const Bytes &data) {
        PackStream *f = pack_fopen(path("f").c_str(), mode);
        EXPECT_NE(f, nullptr) << mode;
        // The ASSERT macros of GoogleTest work only in functions that return void, so a helper
        // that returns bytes tests for null itself.
        if (f == nullptr) return {};
        EXPECT_EQ(pack_fwrite(data.data(), static_cast<int>(data.size()), f), static_cast<int>(data.size()));
        EXPECT_EQ(pack_fclose(f), 0);
        return read_file(path("f"));
    }
    // Reads the file back whole through a stream opened with `mode`.
    Bytes read_with(const char *mode) {
        PackStream *f = pack_fopen(path("f").c_str(), mode);
        EXPECT_NE(f, nullptr) << mode;
        if (f == nullptr) return {};
        Bytes out;
        // The result stays an int until it has been compared, because a data byte 0xFF narrowed
        // first could be mistaken for EOF.
        for (int c; (c = pack_getc(f)) != EOF;) out.push_back(static_cast<uint8_t>(c));
        EXPECT_EQ(pack_fclose(f), 0);
        return out;
    }
};

struct WriteMode {
    const char *mode;
    const char *file; // what the file holds for the data "ab"
};

// In the packed rows a flag byte follows the magic, one bit per item, set for a literal. Two
// literals give 03. For "w!p" the "!" still adds "kvt." to the data, so six literals give 3F,
// while in "wp!" the later "!" turns packing off.
TEST_F(Modes, WriteModesChooseTheFileKind) {
    // Characters act left to right, so a later one undoes an earlier one; unknown ones are ignored.
    const WriteMode cases[] = {
        {"w", "61 62"},
        {"W", "61 62"},
        {"rw", "61 62"},
        {"wb", "61 62"},
        {"w!", "6B 76 74 2E 61 62"},
        {"wp!", "6B 76 74 2E 61 62"},
        {"wp", "6B 76 74 21 03 61 62"},
        {"WP", "6B 76 74 21 03 61 62"},
        {"w!p", "6B 76 74 21 3F 6B 76 74 2E 61 62"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(hex(write_with(c.mode, bytes_of("ab"))), c.file);
    }
}

TEST_F(Modes, ReadModes) {
    write_file(path("f"), bytes_of("xyz"));
    for (const char *mode : {"r", "R", "", "wr", "q"}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(read_with(mode), bytes_of("xyz"));
    }

    write_with("wp", bytes_of("hello"));
    // 1F is the flag byte of five literals, so "hello" grows from 5 bytes to 10 in the file.
    EXPECT_EQ(hex(read_with("r")), "6B 76 74 21 1F 68 65 6C 6C 6F") << "plain reading gives the raw file";
    EXPECT_EQ(read_with("rp"), bytes_of("hello"));
    EXPECT_EQ(read_with("p"), bytes_of("hello"));

    write_with("w!", bytes_of("hello"));
    EXPECT_EQ(read_with("rp"), bytes_of("hello")) << "a stored file reads without its magic";
}

TEST_F(Modes, StoredFileReadsAsThePlainStreamBelow) {
    write_with("w!", bytes_of("data"));
    PackStream *f = pack_fopen(path("f").c_str(), "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->flags & (PS_PACKED | PS_WRITE), 0);
    EXPECT_EQ(f->parent, nullptr);
    EXPECT_EQ(f->remaining, 0) << "the magic and data were loaded in the first block";
    // The file is 8 bytes long; opening consumes the 4 of the magic, which leaves the 4 of "data"
    // in the buffer.
    EXPECT_EQ(f->count, 4);
    pack_fclose(f);
}

TEST_F(Modes, EmptyPackedFileIsTheMagicAlone) {
    // With no data there are no items, so not even a flag byte follows the magic.
    EXPECT_EQ(hex(write_with("wp", {})), "6B 76 74 21");
    PackStream *f = pack_fopen(path("f").c_str(), "rp");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_EQ(pack_fclose(f), 0);
}

TEST_F(Modes, PackedWriteCountsTheMagic) {
    PackStream *f = pack_fopen(path("f").c_str(), "wp");
    ASSERT_NE(f, nullptr);
    // While writing, remaining counts bytes already handed on. The packed magic is counted there
    // at once, whereas the stored magic below goes through the buffer like data and shows up in
    // count.
    EXPECT_EQ(f->remaining, 4);
    EXPECT_NE(f->parent, nullptr);
    EXPECT_NE(f->codec, nullptr);
    pack_fclose(f);
    f = pack_fopen(path("g").c_str(), "w!");
    EXPECT_EQ(f->remaining, 0);
    EXPECT_EQ(f->count, 4) << "the magic waits in the buffer";
    pack_fclose(f);
}

struct BadPacked {
    const char *what;
    Bytes file;
};

// A file too short to hold a magic fails with the same EDOM as a wrong one. The last case has the
// right four bytes in reverse, which pins the byte order.
TEST_F(Modes, PackedReadRefusesFilesWithoutMagic) {
    const BadPacked cases[] = {
        {"plain data", bytes_of("plain text")},
        {"three bytes", bytes_of("kvt")},
        {"empty", {}},
        {"wrong last byte", bytes_of("kvt?body")},
        {"little-endian magic", {0x21, 0x74, 0x76, 0x6B}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        write_file(path("f"), c.file);
        errno = 0;
        EXPECT_EQ(pack_fopen(path("f").c_str(), "rp"), nullptr);
        EXPECT_EQ(errno, EDOM);
    }
}

TEST_F(Modes, OpeningMissingOrUnopenableFiles) {
    // A stale value is planted first, so ENOENT can only come from the failed open.
    errno = EACCES;
    EXPECT_EQ(pack_fopen(path("missing").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pack_fopen(path("missing").c_str(), "rp"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pack_fopen(path("no/such/dir/f").c_str(), "w"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pack_fopen(path("no/such/dir/f").c_str(), "wp"), nullptr);
    EXPECT_EQ(errno, ENOENT);

    // Found by the directory lookup but not openable as a file.
    std::filesystem::create_directory(path("sub"));
    EXPECT_EQ(pack_fopen(path("sub").c_str(), "r"), nullptr);
    EXPECT_EQ(errno, -1);
}

TEST_F(Modes, OpenClearsErrnoAndCloseReportsIt) {
    write_file(path("f"), bytes_of("x"));
    errno = EACCES;
    PackStream *f = pack_fopen(path("f").c_str(), "r");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(errno, 0);
    errno = EACCES;
    // The value planted after the open comes back from the close although nothing went wrong on
    // this stream, so callers must clear errno themselves.
    EXPECT_EQ(pack_fclose(f), EACCES) << "close does not clear an earlier failure";
    EXPECT_EQ(pack_fclose(nullptr), 0);
}

TEST_F(Modes, BackslashSeparatesDirectories) {
    std::filesystem::create_directory(path("sub"));
    std::string name = dir() + "\\sub\\f";
    PackStream *f = pack_fopen(name.c_str(), "wp");
    ASSERT_NE(f, nullptr);
    pack_fputs("text", f);
    ASSERT_EQ(pack_fclose(f), 0);
    // Opening the same file with forward slashes proves that the backslashes were taken as
    // separators and not as part of a file name.
    f = pack_fopen((dir() + "/sub/f").c_str(), "rp");
    ASSERT_NE(f, nullptr);
    char line[8];
    EXPECT_STREQ(pack_fgets(line, sizeof line, f), "text");
    pack_fclose(f);
}

} // namespace
