// Streams byte by byte: end-of-data marking, words and long words, text lines, skips, block transfers
// and the write buffer's flush points.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace {

// Drives single streams call by call and checks both the results and the public record behind
// them. When reading, count is what is left in the buffer and remaining is what has not yet been
// loaded from the file; when writing, count is what waits in the buffer and remaining is what has
// been handed on. The end flag goes up together with the last byte, before a read has failed.
// Tests that expect a given errno set it after opening, because a successful open clears it.
class Stream : public ScratchTest {
  protected:
    PackStream *open_with(const Bytes &data, const char *mode = "r") {
        write_file(path("in"), data);
        return pack_fopen(path("in").c_str(), mode);
    }
};

TEST_F(Stream, EndOfDataIsMarkedWithTheLastByte) {
    PackStream *f = open_with({0x5A});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_getc(f), 0x5A);
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_EQ(pack_fclose(f), 0);

    // An empty file has no last byte to carry the mark, so the flag is checked after the first
    // read that finds nothing, and that is not an error.
    f = open_with({});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_getc(f), EOF);
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_FALSE(f->flags & PS_ERROR);
    pack_fclose(f);
}

TEST_F(Stream, EndOfDataAtBlockBoundaries) {
    // At 4096 and 8192 the buffer runs dry exactly at the end of the file, so the flag must go up
    // without another load. At 4097 the buffer is also empty after 4096 bytes, but the flag must
    // stay down.
    for (size_t size : {size_t(4095), size_t(4096), size_t(4097), size_t(8192)}) {
        SCOPED_TRACE(size);
        Bytes data = random_bytes(size, 3);
        PackStream *f = open_with(data);
        ASSERT_NE(f, nullptr);
        for (size_t i = 0; i < size; ++i) {
            ASSERT_FALSE(f->flags & PS_EOF) << "at byte " << i;
            ASSERT_EQ(pack_getc(f), data[i]);
        }
        EXPECT_TRUE(f->flags & PS_EOF);
        EXPECT_EQ(pack_getc(f), EOF);
        pack_fclose(f);
    }
}

TEST_F(Stream, PackedEndOfDataAtBlockBoundaries) {
    // A run of one byte is a literal and then matches. Runs of 4096 and 20480 bytes end on the last
    // byte of a match that fills a decoded block; the others end elsewhere in an item, and random data
    // ends on a literal.
    const struct {
        const char *what;
        Bytes data;
    } inputs[] = {
        {"run of 4096", repeated_bytes(4096, 'a')},   {"run of 8192", repeated_bytes(8192, 'a')},
        {"run of 20480", repeated_bytes(20480, 'a')}, {"run of 4097", repeated_bytes(4097, 'a')},
        {"random 4096", random_bytes(4096, 5)},
    };
    // A run is packed as one literal, then matches of 18 and a remainder. 4096 is 1 + 227 * 18 + 9
    // and ends on a match of 9, while 8192 is 1 + 455 * 18 + 1 and ends on a literal.
    for (const auto &in : inputs) {
        SCOPED_TRACE(in.what);
        PackStream *out = pack_fopen(path("p").c_str(), "wp");
        ASSERT_NE(out, nullptr);
        ASSERT_EQ(pack_fwrite(in.data.data(), static_cast<int>(in.data.size()), out),
                  static_cast<int>(in.data.size()));
        ASSERT_EQ(pack_fclose(out), 0);
        PackStream *f = pack_fopen(path("p").c_str(), "rp");
        ASSERT_NE(f, nullptr);
        for (size_t i = 0; i < in.data.size(); ++i) {
            ASSERT_FALSE(f->flags & PS_EOF) << "at byte " << i;
            ASSERT_EQ(pack_getc(f), in.data[i]);
        }
        EXPECT_TRUE(f->flags & PS_EOF);
        EXPECT_EQ(pack_getc(f), EOF);
        EXPECT_FALSE(f->flags & PS_ERROR);
        pack_fclose(f);
    }
}

TEST_F(Stream, WordsInBothOrders) {
    PackStream *f = open_with({1, 2, 3, 4, 1, 2, 3, 4, 0xFE, 0xFF, 0xFE, 0xFF, 9});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pack_igetl(f), 0x04030201);
    EXPECT_EQ(pack_mgetl(f), 0x01020304);
    // Words come back as 0 to 65535 without sign extension, so no complete word can be confused
    // with EOF, which is negative.
    EXPECT_EQ(pack_igetw(f), 0xFFFE);
    EXPECT_EQ(pack_mgetw(f), 0xFEFF);
    EXPECT_EQ(pack_igetw(f), EOF) << "a word with one byte left";
    pack_fclose(f);

    f = pack_fopen(path("out").c_str(), "w");
    EXPECT_EQ(pack_iputw(0x12345678, f), 0x12345678) << "bits above 15 are returned, not written";
    EXPECT_EQ(pack_mputw(0xABCD, f), 0xABCD);
    EXPECT_EQ(pack_iputl(0x01020304, f), 0x01020304);
    EXPECT_EQ(pack_mputl(-2, f), -2);
    EXPECT_EQ(pack_fclose(f), 0);
    // The first word shows the cut: of 0x12345678 just 78 56 is written. The final -2 is written
    // high byte first, as FF FF FF FE.
    EXPECT_EQ(hex(read_file(path("out"))), "78 56 AB CD 04 03 02 01 FF FF FF FE");
}

TEST_F(Stream, TextLines) {
    PackStream *f = open_with(bytes_of("ab\r\ncd\nlast"));
    ASSERT_NE(f, nullptr);
    char line[16];
    EXPECT_EQ(pack_fgets(line, sizeof line, f), line);
    EXPECT_STREQ(line, "ab");
    EXPECT_EQ(pack_fgets(line, sizeof line, f), line);
    EXPECT_STREQ(line, "cd");
    EXPECT_EQ(pack_fgets(line, sizeof line, f), line);
    EXPECT_STREQ(line, "last");
    EXPECT_TRUE(f->flags & PS_EOF);
    // A last line without a newline counts as a line. Only the call after it returns null, and
    // that call still empties the caller's buffer.
    EXPECT_EQ(pack_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "");
    pack_fclose(f);

    f = open_with(bytes_of("abcdefg\n"));
    // A size of 1 stores the terminator and takes nothing from the stream, as the next call still
    // starts at "a". A size of 4 then leaves room for three characters.
    EXPECT_EQ(pack_fgets(line, 1, f), line) << "room for the terminator only";
    EXPECT_STREQ(line, "");
    EXPECT_EQ(pack_fgets(line, 4, f), line);
    EXPECT_STREQ(line, "abc") << "a long line is split";
    EXPECT_EQ(pack_fgets(line, 16, f), line);
    EXPECT_STREQ(line, "defg");
    line[0] = 'x';
    EXPECT_EQ(pack_fgets(line, 0, f), nullptr) << "no room at all: nothing is written";
    EXPECT_EQ(line[0], 'x');
    pack_fclose(f);

    f = open_with(bytes_of("x\n"));
    // Set after the open, which would have cleared it. The line is still stored although the call
    // returns null.
    errno = EACCES;
    EXPECT_EQ(pack_fgets(line, 16, f), nullptr) << "an earlier errno is reported";
    EXPECT_STREQ(line, "x");
    pack_fclose(f);

    f = pack_fopen(path("out").c_str(), "w");
    EXPECT_EQ(pack_fputs("a\nb\xE9", f), 0);
    pack_fclose(f);
    // The newline became 0D 0A, the pair the reader above strips again, and the byte E9 went
    // through unchanged.
    EXPECT_EQ(hex(read_file(path("out"))), "61 0D 0A 62 E9");
}

TEST_F(Stream, SkipsForward) {
    Bytes data = random_bytes(10000, 5);
    PackStream *f = open_with(data);
    ASSERT_NE(f, nullptr);
    // Skips count from the next unread byte. After byte 0, skipping 99 leads to index 100; reading
    // that moves on to 101, and skipping 5000 leads to 5101. The negative skip moves nothing, so
    // 5102 follows.
    EXPECT_EQ(pack_getc(f), data[0]);
    EXPECT_EQ(pack_fseek(f, 99), 0) << "within the buffer";
    EXPECT_EQ(pack_getc(f), data[100]);
    EXPECT_EQ(pack_fseek(f, 5000), 0) << "past the buffer";
    EXPECT_EQ(pack_getc(f), data[5101]);
    EXPECT_EQ(pack_fseek(f, -50), 0) << "no backward skip";
    EXPECT_EQ(pack_getc(f), data[5102]);
    EXPECT_EQ(pack_fseek(f, 1 << 30), 0) << "past the end";
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_EQ(pack_getc(f), EOF);
    pack_fclose(f);

    PackStream *w = pack_fopen(path("out").c_str(), "w");
    // Skipping is for reading; a stream open for writing refuses it with -1.
    EXPECT_EQ(pack_fseek(w, 1), -1);
    pack_fclose(w);
}

TEST_F(Stream, SkipsThroughPackedData) {
    Bytes data = mixed_bytes(50000, 9);
    PackStream *w = pack_fopen(path("p").c_str(), "wp");
    ASSERT_EQ(pack_fwrite(data.data(), static_cast<int>(data.size()), w), static_cast<int>(data.size()));
    ASSERT_EQ(pack_fclose(w), 0);
    PackStream *f = pack_fopen(path("p").c_str(), "rp");
    ASSERT_NE(f, nullptr);
    // The distance is measured in unpacked bytes, so the skip has to pass through the decoder and
    // lands on the same index as in the original data.
    EXPECT_EQ(pack_fseek(f, 30000), 0);
    EXPECT_EQ(pack_getc(f), data[30000]);
    EXPECT_EQ(pack_fseek(f, 1 << 30), 0);
    EXPECT_TRUE(f->flags & PS_EOF);
    pack_fclose(f);
}

TEST_F(Stream, BlockReadsStopAtTheEnd) {
    Bytes data = random_bytes(5000, 2);
    PackStream *f = open_with(data);
    Bytes got(8000);
    EXPECT_EQ(pack_fread(got.data(), 0, f), 0);
    // A count of zero also shows that opening a plain file loads nothing; the first block comes
    // with the first real read.
    EXPECT_EQ(f->count, 0) << "n = 0 leaves the stream alone";
    // A negative size is handed back as it came, so a caller cannot take the result for a number
    // of bytes delivered.
    EXPECT_EQ(pack_fread(got.data(), -3, f), -3);
    EXPECT_EQ(pack_fread(got.data(), 8000, f), 5000);
    got.resize(5000);
    EXPECT_EQ(got, data);
    EXPECT_TRUE(f->flags & PS_EOF);
    EXPECT_EQ(pack_fread(got.data(), 10, f), 0);
    pack_fclose(f);
}

TEST_F(Stream, LargeBlockReadsKeepTheBufferedState) {
    // Requests of a block or more skip the buffer; whatever the request, after x bytes of a file the
    // stream has loaded the whole blocks that hold them and no more, and marks the end with the last byte.
    const struct {
        size_t size;
        size_t first; // bytes read one at a time before the block reads
        int request;
    } cases[] = {
        {0, 0, 4096},        {1, 0, 4096},         {4095, 0, 4096},   {4096, 0, 4096},
        {4097, 0, 4096},     {12288, 0, 8192},     {12290, 0, 65536}, {12290, 1, 4096},
        {12290, 4095, 4097}, {12290, 4096, 65536}, {9000, 10, 4200},  {8192, 0, 65536},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size) + ", first " + std::to_string(c.first) + ", request " +
                     std::to_string(c.request));
        Bytes data = random_bytes(c.size, 6);
        PackStream *f = open_with(data);
        ASSERT_NE(f, nullptr);
        Bytes got;
        for (size_t i = 0; i < c.first; ++i) got.push_back(static_cast<uint8_t>(pack_getc(f)));
        Bytes block(static_cast<size_t>(c.request));
        for (;;) {
            size_t want = std::min(block.size(), data.size() - got.size());
            int n = pack_fread(block.data(), c.request, f);
            ASSERT_EQ(n, static_cast<int>(want));
            got.insert(got.end(), block.begin(), block.begin() + n);
            // Rounds the bytes delivered up to whole blocks, capped at the file size. For 12290
            // bytes with first 1 and request 4096, 4097 bytes are delivered after one pass, so
            // 8192 are loaded: remaining is 4098 and count is 4095.
            size_t loaded = std::min(data.size(), (got.size() + 4095) / 4096 * 4096);
            EXPECT_EQ(f->remaining, static_cast<int>(data.size() - loaded));
            EXPECT_EQ(f->count, static_cast<int>(loaded - got.size()));
            EXPECT_EQ(bool(f->flags & PS_EOF), got.size() == data.size());
            // The pass that delivers nothing comes last, so the checks above also prove that
            // reading at the end leaves the state as it was.
            if (n == 0) break;
        }
        EXPECT_EQ(got, data);
        EXPECT_FALSE(f->flags & PS_ERROR);
        EXPECT_EQ(pack_fclose(f), 0);
    }
}

TEST_F(Stream, LargeBlockReadFailsLikeByteReads) {
    // The file shrinks after opening, so a block read comes up short. Byte reads deliver the whole
    // blocks that came and then fail; a large request fails the same way at the same point, delivering
    // what its one read brought, and no byte of the request past the count it returns changes.
    Bytes data = random_bytes(10000, 7);
    struct Case {
        size_t left;  // bytes the file keeps
        int request;  // the first pack_fread's size
        int expected; // what it delivers
    };
    // The whole blocks of a request are read in one go and the rest passes through the buffer,
    // which gives up a short block. With 4097 bytes left, 7649 is one block, which arrives, plus
    // 3553 bytes, whose load fails: 4096. With 6000 left, 8192 is one read of two blocks and
    // delivers 6000. A request of 2 uses the buffer alone, so the single byte left is lost.
    const Case cases[] = {
        {0, 7649, 0},        {1, 7649, 1},        {4095, 4096, 4095},  {4096, 7649, 4096},
        {4097, 7649, 4096},  {6000, 65536, 6000}, {8191, 65536, 8191}, {8192, 65536, 8192},
        {9999, 65536, 9999}, {6000, 8192, 6000},  {6000, 12000, 6000}, {1, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("file cut to " + std::to_string(c.left) + ", request " + std::to_string(c.request));
        write_file(path("in"), data);
        PackStream *large = pack_fopen(path("in").c_str(), "r");
        PackStream *bytes = pack_fopen(path("in").c_str(), "r");
        ASSERT_NE(large, nullptr);
        ASSERT_NE(bytes, nullptr);
        // Both streams must be open before the cut, since they have to go on expecting the 10000
        // bytes that were there at the open.
        write_file(path("in"), Bytes(data.begin(), data.begin() + static_cast<ptrdiff_t>(c.left)));

        // The filler reaches beyond the largest delivery, so the count of 0xA5 below exposes a
        // stray write anywhere after the bytes returned, as long as it changes the value.
        Bytes got(65536, 0xA5);
        errno = 0;
        EXPECT_EQ(pack_fread(got.data(), c.request, large), c.expected);
        EXPECT_EQ(errno, EFAULT);
        EXPECT_EQ(Bytes(got.begin(), got.begin() + c.expected),
                  Bytes(data.begin(), data.begin() + c.expected));
        EXPECT_EQ(std::count(got.begin() + c.expected, got.end(), 0xA5), 65536 - c.expected)
            << "bytes past the count are written";
        errno = 0;
        int delivered = 0;
        while (pack_getc(bytes) != EOF) ++delivered;
        // Byte reads round down to whole blocks: 6000 bytes left give 4096, and 9999 give 8192.
        EXPECT_EQ(delivered, c.left / 4096 * 4096);
        EXPECT_EQ(errno, EFAULT);
        // The failure is final for both streams: a further read delivers nothing. Closing reports
        // EFAULT from errno, which the first close leaves in place for the second.
        for (PackStream *f : {large, bytes}) {
            EXPECT_TRUE(f->flags & PS_ERROR);
            EXPECT_TRUE(f->flags & PS_EOF);
            EXPECT_EQ(f->remaining, 0);
            EXPECT_EQ(f->count, 0);
            EXPECT_EQ(pack_fread(got.data(), 65536, f), 0);
            EXPECT_EQ(pack_fclose(f), EFAULT);
        }
    }
}

TEST_F(Stream, WriteBufferFlushesAt4096thByte) {
    PackStream *f = pack_fopen(path("out").c_str(), "w");
    Bytes data = random_bytes(4096, 8);
    EXPECT_EQ(pack_fwrite(data.data(), 4095, f), 4095);
    EXPECT_EQ(f->count, 4095);
    EXPECT_EQ(read_file(path("out")).size(), 0u) << "4095 bytes stay in the buffer";
    // The buffer takes 4095 bytes, and the next one forces them out before it is stored itself.
    // That leaves count at 1 and remaining at 4095, with the last byte reaching the file at the
    // close.
    EXPECT_EQ(pack_putc(data[4095], f), data[4095]);
    EXPECT_EQ(f->count, 1);
    EXPECT_EQ(f->remaining, 4095);
    EXPECT_EQ(read_file(path("out")), Bytes(data.begin(), data.begin() + 4095));
    // A negative size is returned unchanged and writes nothing, as the final comparison of the
    // file confirms.
    EXPECT_EQ(pack_fwrite(data.data(), -1, f), -1);
    EXPECT_EQ(pack_fclose(f), 0);
    EXPECT_EQ(read_file(path("out")), data);
}

TEST_F(Stream, PutcKeepsLowByte) {
    PackStream *f = pack_fopen(path("out").c_str(), "w");
    // The result is the byte as stored, 0 to 255, so a written 0xFF is told apart from the
    // negative EOF of a failure.
    EXPECT_EQ(pack_putc(0x1FF, f), 0xFF);
    EXPECT_EQ(pack_putc(-2, f), 0xFE);
    pack_fclose(f);
    EXPECT_EQ(hex(read_file(path("out"))), "FF FE");
}

TEST_F(Stream, CallerRunsTheFastPathOnThePublicRecord) {
    // The header's inline byte paths are the fast paths on count and cursor, with the slow paths behind.
    Bytes data = random_bytes(9000, 4);
    // 9000 bytes are more than two buffers in either direction, so the inline calls must fall back
    // to the slow path several times on a packed stream too.
    PackStream *f = pack_fopen(path("out").c_str(), "wp");
    for (uint8_t b : data) ASSERT_EQ(pack_putc_inline(b, f), b);
    ASSERT_EQ(pack_fclose(f), 0);
    f = pack_fopen(path("out").c_str(), "rp");
    Bytes got;
    for (int c; (c = pack_getc_inline(f)) != EOF;) got.push_back(static_cast<uint8_t>(c));
    EXPECT_TRUE(f->flags & PS_EOF);
    pack_fclose(f);
    EXPECT_EQ(got, data);
}

} // namespace
