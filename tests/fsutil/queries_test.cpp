// Directory queries and removal: file_exists, exists, file_size, file_time and delete_file, with errno
// as their result channel (set on failure, never cleared by them).
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#if defined(_WIN32)
#include <sys/utime.h>
#else
#include <utime.h>
#endif

namespace fs = std::filesystem;

namespace {

// Every separator the library accepts between the scratch directory and a name.
const char *const kSeparators[] = {"/", "\\"};

// errno is zeroed after the base SetUp, not before, so nothing that step may leave there reaches a
// test. The queries take an errno already set for a failure of their own.
class Queries : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        errno = 0;
    }

    // Joins with the separator as written, so it is the library that has to understand a backslash
    // in front of the name.
    std::string in_dir(const char *sep, const std::string &name) const { return dir() + sep + name; }

    // Takes away all three write bits and leaves the others. On Windows a file without write bits
    // gets the read-only attribute.
    void make_read_only(const std::string &name) {
        fs::permissions(path(name), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

    // Sets the last-write time to t seconds after 1970 (UTC).
    void set_write_time(const std::string &name, long t) {
#if defined(_WIN32)
        struct _utimbuf times = {t, t};
        // ASSERT returns from this helper only: a failure is recorded, and the calling test runs
        // on.
        ASSERT_EQ(_utime(path(name).c_str(), &times), 0);
#else
        struct utimbuf times = {t, t};
        ASSERT_EQ(utime(path(name).c_str(), &times), 0);
#endif
    }
};

TEST_F(Queries, ExistsForFilesDirectoriesAndPatterns) {
    write_file(path("a.pcx"), bytes_of("x"));
    write_file(path("notes.txt"), {});
    write_file(path("level[1].pcx"), {}); // '[' is an ordinary character in names and patterns
    fs::create_directory(path("sub"));
    struct Case {
        const char *name;
        int found;
    };
    // "level[1].pcx" is found only if the brackets are literal. Read as a character class it would
    // ask for "level1.pcx", which the last case shows is absent. In "level?1?.pcx" the two
    // question marks stand for the brackets.
    const Case cases[] = {
        {"a.pcx", -1}, {"notes.txt", -1},    {"sub", -1},          {"*.pcx", -1},
        {"*", -1},     {"level[1].pcx", -1}, {"level?1?.pcx", -1}, {"missing", 0},
        {"*.bmp", 0},  {"missing/a.pcx", 0}, {"level1.pcx", 0},
    };
    for (const char *sep : kSeparators) {
        for (const auto &c : cases) {
            std::string name = in_dir(sep, c.name);
            SCOPED_TRACE(name);
            // Needed before each query: a missing name leaves ENOENT behind, and that would make
            // the next query fail even for a file that is there.
            errno = 0;
            EXPECT_EQ(exists(name.c_str()), c.found);
            EXPECT_EQ(errno, c.found ? 0 : ENOENT);
            errno = 0;
            // With attr 0x10, the directory bit, plain files are still found and missing names
            // still are not. The null third argument shows that the attribute result is optional.
            EXPECT_EQ(file_exists(name.c_str(), 0x10, nullptr), c.found) << "attr selects nothing";
        }
    }
}

// sub/a exists and would match all three patterns if directories were expanded, so the 0 comes
// from the wildcard's position. EINVAL tells this apart from the ENOENT of a name that is not
// there.
TEST_F(Queries, WildcardsOutsideTheLastComponentMakeAnInvalidName) {
    fs::create_directory(path("sub"));
    write_file(path("sub/a"), {});
    for (const char *name : {"s*/a", "su?/a", "*/*"}) {
        SCOPED_TRACE(name);
        errno = 0;
        EXPECT_EQ(exists(path(name).c_str()), 0);
        EXPECT_EQ(errno, EINVAL);
    }
}

TEST_F(Queries, FileExistsHandsBackTheAttributeItWasGiven) {
    write_file(path("a"), {});
    for (const char *name : {"a", "missing"}) {
        SCOPED_TRACE(name);
        for (int attr : {0, 0x10, 33, 0x3F}) {
            // A value no case passes in, so an out parameter left unwritten shows. It must be
            // written for the missing file as well.
            int out = -12345;
            errno = 0;
            file_exists(path(name).c_str(), attr, &out);
            EXPECT_EQ(out, attr);
        }
    }
}

TEST_F(Queries, SizeAndTimeOfTheFirstMatch) {
    write_file(path("empty.dat"), {});
    write_file(path("one.dat"), {7});
    // 70000 does not fit in 16 bits; a size cut to that width would come back as 4464.
    write_file(path("big.pcx"), random_bytes(70000, 1));
    write_file(path("small.txt"), bytes_of("abc"));
    set_write_time("one.dat", 1000000000);
    set_write_time("big.pcx", 1234567890);
    struct Case {
        const char *name;
        int size;
        int32_t time; // 0: not checked
    };
    const Case cases[] = {
        {"empty.dat", 0, 0},          {"one.dat", 1, 1000000000}, {"big.pcx", 70000, 1234567890},
        {"*.pcx", 70000, 1234567890}, // the only match among other files
        {"o?e.*", 1, 1000000000},
    };
    for (const char *sep : kSeparators) {
        for (const auto &c : cases) {
            std::string name = in_dir(sep, c.name);
            SCOPED_TRACE(name);
            errno = 0;
            EXPECT_EQ(file_size(name.c_str()), c.size);
            // empty.dat keeps the time of its creation, which the test cannot know beforehand.
            if (c.time != 0) {
                EXPECT_EQ(file_time(name.c_str()), c.time);
            }
            EXPECT_EQ(errno, 0);
        }
    }

    errno = 0;
    // 0 is also the true size of empty.dat above, so a caller can tell a missing file from an
    // empty one only by errno, cleared before the call.
    EXPECT_EQ(file_size(path("missing").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
    errno = 0;
    EXPECT_EQ(file_time(path("missing").c_str()), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Queries, ErrnoSetOnEntryMakesEveryQueryFail) {
    // The file exists, has five bytes and a non-zero time, so each 0 below can only come from the
    // errno set on entry. One assignment serves all three calls because none of them clears it.
    write_file(path("a"), bytes_of("hello"));
    set_write_time("a", 1000000000);
    errno = EINVAL;
    EXPECT_EQ(exists(path("a").c_str()), 0);
    EXPECT_EQ(file_size(path("a").c_str()), 0);
    EXPECT_EQ(file_time(path("a").c_str()), 0);
    EXPECT_EQ(errno, EINVAL) << "a successful search leaves errno as it was";
}

TEST_F(Queries, DeleteFileRemovesOnlyWritableFiles) {
    write_file(path("plain"), bytes_of("x"));
    write_file(path("locked"), bytes_of("x"));
    make_read_only("locked");
    fs::create_directory(path("sub"));

    errno = 0;
    EXPECT_EQ(delete_file(path("plain").c_str()), 0);
    EXPECT_FALSE(fs::exists(path("plain")));

    // Put back for the cases below, where "plain/x" and "plain/" need an existing file of that
    // name.
    write_file(path("plain"), bytes_of("x"));
    struct Case {
        const char *name;
        int error;
    };
    const Case failures[] = {
        {"missing", ENOENT},
        {"missing/x", ENOENT},
        {"plain/x", ENOENT}, // a file where a directory should be is a missing path, too
        {"plain/", EINVAL},  // a file name with a separator after it is no valid name
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.name);
        errno = 0;
        // The error code is the return value itself, with 0 for success.
        EXPECT_EQ(delete_file(path(c.name).c_str()), c.error);
    }
    EXPECT_TRUE(fs::exists(path("plain")));

    for (const char *name : {"locked", "sub"}) {
        SCOPED_TRACE(name);
        errno = 0;
        // On POSIX, removing a file depends on write permission for its directory, not for the
        // file, so refusing "locked" is a rule of delete_file there.
        EXPECT_EQ(delete_file(path(name).c_str()), EACCES);
        EXPECT_TRUE(fs::exists(path(name)));
    }
}

// A non-zero result does not prove that the file is still there: a stale errno is returned even
// after a successful removal. Callers have to clear errno first if they want to rely on the
// result.
TEST_F(Queries, DeleteFileReportsErrnoItFoundOnEntry) {
    for (const char *sep : kSeparators) {
        std::string name = in_dir(sep, "f");
        SCOPED_TRACE(name);
        // Written anew for each separator, since the pass before has deleted it.
        write_file(path("f"), {});
        errno = EINVAL;
        EXPECT_EQ(delete_file(name.c_str()), EINVAL) << "errno is not cleared first";
        EXPECT_FALSE(fs::exists(path("f"))) << "the file goes all the same";
    }
}

} // namespace
