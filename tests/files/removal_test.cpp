// Removal: a file a handle holds open stays, and a wildcard makes no name to remove or to open.
#include "file_fixture.h"

#include "platform/crt.h"

#include <cerrno>

namespace {

using Removal = FileRules;

TEST_F(Removal, AFileHeldOpenIsKept) {
    make("held.dat", "kept");
    // The read pass comes first and leaves the text alone; opening with the write flags in the
    // second pass empties the file, which the read after the loop relies on.
    for (int flags : {crt::kOpenReadFlags, crt::kOpenWriteFlags}) {
        SCOPED_TRACE(flags == crt::kOpenReadFlags ? "open for reading" : "open for writing");
        int handle = crt::open(path("held.dat").c_str(), flags, crt::kOpenPermission);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(remove("held.dat"), error(EACCES));
        EXPECT_EQ(remove("HELD.DAT"), error(EACCES)) << "whatever the case of its name";
        EXPECT_EQ(found("*.dat"), std::vector<std::string>{"held.dat"});
        // Each pass must close its handle, or the removal after the loop would still be refused
        // with EACCES.
        crt::close(handle);
    }
    EXPECT_EQ(read("held.dat"), body("")) << "the write handle truncated it";
    EXPECT_EQ(remove("held.dat"), "removed") << "once closed, it goes";
    EXPECT_EQ(read("held.dat"), error(ENOENT));
}

TEST_F(Removal, WildcardsAreInvalidNames) {
    make("a.tmp", "a");
    make("b.tmp", "b");
    for (const char *name : {"*.tmp", "?.tmp", "a.tm?", "missing*.tmp", "nodir/*.tmp"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(remove(name), error(EINVAL));
        EXPECT_EQ(read(name), error(EINVAL));
    }
    EXPECT_EQ(found("*"), (std::vector<std::string>{"a.tmp", "b.tmp"})) << "nothing is removed";
    errno = 0;
    // A direct open again, since make would fail its own assertion when no handle comes back.
    EXPECT_LT(crt::open(path("new?.tmp").c_str(), crt::kOpenWriteFlags, crt::kOpenPermission), 0);
    EXPECT_EQ(errno, EINVAL) << "nor created";
    EXPECT_EQ(found("*"), (std::vector<std::string>{"a.tmp", "b.tmp"}));
}

} // namespace
