// The directory walk: the paths and attribute bits for_each_file hands its callback, how a callback
// stops it through errno, and what it returns and leaves in errno.
#include "bytes.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Call {
    std::string path;
    int attrib;
    int param;
};

// What the callback saw, and the call on which it sets errno (0: never). The callback is a plain
// function, so it records into file-level state that each test resets.
std::vector<Call> calls;
size_t fail_on_call = 0;

void WINBRIV_CALL record(const char *path, int attrib, int param) {
    calls.push_back({path, attrib, param});
    if (calls.size() == fail_on_call) errno = EINVAL;
}

class Walk : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        calls.clear();
        fail_on_call = 0;
        errno = 0;
    }

    void make(std::initializer_list<const char *> names) {
        for (const char *name : names) write_file(path(name), bytes_of(name));
    }

    std::vector<std::string> sorted_paths() const {
        std::vector<std::string> out;
        for (const auto &c : calls) out.push_back(c.path);
        std::sort(out.begin(), out.end());
        return out;
    }

    const Call *call_for(const std::string &path) const {
        for (const auto &c : calls)
            if (c.path == path) return &c;
        return nullptr;
    }
};

// Restores the working directory when it goes out of scope.
struct WorkingDirectory {
    fs::path saved = fs::current_path();
    explicit WorkingDirectory(const fs::path &to) { fs::current_path(to); }
    ~WorkingDirectory() { fs::current_path(saved); }
};

TEST_F(Walk, PathsKeepThePatternsDirectoryPartAsWritten) {
    make({"a.pcx", "b.pcx", "c.txt"});
    fs::create_directory(path("sub"));
    write_file(path("sub/d.pcx"), {});
    // The directory part, up to and including its last separator, in every spelling.
    const std::string prefixes[] = {dir() + "/", dir() + "\\", "./" + dir() + "/", ".\\" + dir() + "\\"};
    for (const auto &prefix : prefixes) {
        SCOPED_TRACE(prefix);
        calls.clear();
        EXPECT_EQ(for_each_file((prefix + "*.pcx").c_str(), 0, record, 42), 2);
        EXPECT_EQ(errno, 0);
        EXPECT_EQ(sorted_paths(), (std::vector<std::string>{prefix + "a.pcx", prefix + "b.pcx"}));
        for (const auto &c : calls) EXPECT_EQ(c.param, 42);
    }
    for (const auto &prefix : {dir() + "/sub\\", dir() + "\\sub/"}) {
        SCOPED_TRACE(prefix);
        calls.clear();
        EXPECT_EQ(for_each_file((prefix + "*.pcx").c_str(), 0, record, -7), 1);
        EXPECT_EQ(sorted_paths(), std::vector<std::string>{prefix + "d.pcx"});
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].param, -7);
    }
}

TEST_F(Walk, PatternWithoutDirectoryGivesBareNames) {
    make({"a.pcx", "b.pcx", "c.txt"});
    WorkingDirectory here(dir());
    EXPECT_EQ(for_each_file("*.pcx", 0, record, 0), 2);
    EXPECT_EQ(sorted_paths(), (std::vector<std::string>{"a.pcx", "b.pcx"}));
    calls.clear();
    EXPECT_EQ(for_each_file("c.txt", 0, record, 0), 1) << "a plain name is a pattern matching itself";
    EXPECT_EQ(sorted_paths(), std::vector<std::string>{"c.txt"});
}

TEST_F(Walk, NamesLongerThanAShortBufferArriveWhole) {
    const std::string names[] = {std::string(100, 'm') + ".dat", std::string(196, 'n') + ".dat"};
    for (const auto &name : names) write_file(path(name), {});
    EXPECT_EQ(for_each_file(path("*.dat").c_str(), 0, record, 0), 2);
    EXPECT_EQ(sorted_paths(), (std::vector<std::string>{path(names[0]), path(names[1])}));
}

TEST_F(Walk, EveryKindOfEntryWithItsAttributeBits) {
    make({"plain", "locked", ".hidden"});
    fs::permissions(path("locked"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::create_directory(path("sub"));
    // attr selects nothing: directories and read-only or hidden files come with attr 0 too.
    int count = for_each_file(path("*").c_str(), 0, record, 0);
    EXPECT_EQ(count, static_cast<int>(calls.size()));
    struct Case {
        const char *name;
        int set;   // bits that must be set
        int clear; // bits that must be clear
    };
    const Case cases[] = {
        {"plain", 0x20, 0x01 | 0x02 | 0x10},
        {"locked", 0x01 | 0x20, 0x02 | 0x10},
        {".hidden", 0x02 | 0x20, 0x01 | 0x10},
        {"sub", 0x10, 0x01 | 0x02},
        {".", 0x10, 0x02}, // the directory's own entries are walked too, never hidden
        {"..", 0x10, 0x02},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Call *call = call_for(path(c.name));
        ASSERT_NE(call, nullptr) << "not walked";
        EXPECT_EQ(call->attrib & c.set, c.set);
        EXPECT_EQ(call->attrib & c.clear, 0);
    }
    EXPECT_EQ(calls.size(), 6u);
}

TEST_F(Walk, NothingMatchingLeavesEnoent) {
    make({"a.txt"});
    for (const auto &pattern : {path("*.pcx"), path("missing/*"), path("missing")}) {
        SCOPED_TRACE(pattern);
        errno = 0;
        EXPECT_EQ(for_each_file(pattern.c_str(), 0, record, 0), 0);
        EXPECT_EQ(errno, ENOENT);
        EXPECT_TRUE(calls.empty());
    }
}

TEST_F(Walk, ErrnoAfterACallbackEndsTheWalk) {
    make({"f1", "f2", "f3", "f4", "f5"});
    struct Case {
        size_t fail_on;   // call after which errno is set
        int errno_before; // errno on entry
        size_t calls;
        int count;
    };
    const Case cases[] = {
        {3, 0, 3, 2},      // the failing entry is not counted
        {1, 0, 1, 0},      // failing on the first entry counts none
        {5, 0, 5, 4},      // failing on the last one
        {0, 0, 5, 5},      // a callback that never fails sees every entry
        {0, EINVAL, 1, 0}, // errno already set: it stops after the first callback
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "fail on " << c.fail_on << ", errno before " << c.errno_before);
        calls.clear();
        fail_on_call = c.fail_on;
        errno = c.errno_before;
        EXPECT_EQ(for_each_file(path("f?").c_str(), 0, record, 0), c.count);
        EXPECT_EQ(calls.size(), c.calls);
        EXPECT_EQ(errno, 0) << "the walk clears errno when it ends";
    }
}

} // namespace
