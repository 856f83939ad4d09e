// Taking paths apart and extending them: get_filename and get_extension point into the string they
// are given, put_backslash extends it in place.
#include "winbriv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// A path and the offset into it where the result must point.
struct PointerCase {
    const char *path;
    size_t offset;
};

TEST(FileNames, FilenameFollowsTheLastSeparator) {
    const PointerCase cases[] = {
        {"dir\\sub/file.pcx", 8}, // both separators count, the last one wins
        {"dir/sub\\file.pcx", 8}, // in either order
        {"file.pcx", 0},          // no separator: the argument itself
        {"dir\\", 4},             // trailing separator: the terminating NUL
        {"dir/", 4},              // the same with the other separator
        {"c:file", 0},            // a drive colon is no separator
        {"c:\\file", 3},          // but the separator after it is
        {"/", 1},                 // a lone separator
        {"", 0},                  // the empty string: itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(get_filename(c.path), c.path + c.offset);
    }
}

TEST(FileNames, ExtensionStopsAtTheFirstDotOrSeparatorFromTheEnd) {
    const PointerCase cases[] = {
        {"archive.tar.gz", 12}, // only the last dot counts
        {"file.pcx", 5},        // an ordinary extension
        {"dir.d\\file", 10},    // a dot in a directory name is no extension: the NUL
        {"dir.d/file", 10},     // the same after the other separator
        {"file", 4},            // no dot: the NUL
        {"file.", 5},           // a final dot: the NUL after it
        {".profile", 1},        // a dot at the start still counts
        {"dir\\.profile", 5},   // and so does one just after a separator
        {"a.b/c.d", 6},         // dots on both sides of a separator
        {"", 0},                // the empty string: itself
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(get_extension(c.path), c.path + c.offset);
    }
}

TEST(FileNames, PutBackslashAppendsOnlyWhenThereIsNoSeparatorAtTheEnd) {
    struct Case {
        const char *before;
        const char *after;
    };
    const Case cases[] = {
        {"dir", "dir\\"}, {"dir\\", "dir\\"}, {"dir/", "dir/"}, {"", "\\"}, {"c:", "c:\\"}, {"a/b", "a/b\\"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        // Bytes past the result's terminator must stay untouched.
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        std::memcpy(buffer, c.before, std::strlen(c.before) + 1);
        put_backslash(buffer);
        EXPECT_STREQ(buffer, c.after);
        size_t end = std::strlen(c.after) + 1;
        EXPECT_EQ(std::string(buffer + end, sizeof buffer - end), std::string(sizeof buffer - end, '#'));
    }
}

} // namespace
