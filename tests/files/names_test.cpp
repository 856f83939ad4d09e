// How a name finds its file: whatever its case, without its trailing dots and spaces, with "." and ".."
// taken textually.
#include "file_fixture.h"

#include "platform/crt.h"

#include <cerrno>

namespace {

using Names = FileRules;

TEST_F(Names, AreFoundWhateverTheirCase) {
    make_dir("data");
    make("data/level1.pak", "level");
    make("a.pcx", "lower");
    for (const char *name : {"DATA\\LEVEL1.PAK", "Data/Level1.Pak", "data/LEVEL1.pak", "A.PCX"}) {
        SCOPED_TRACE(name);
        // The four names lead to two different bodies, "level" and "lower", so the loop compares
        // with the not-found answer instead of one text.
        EXPECT_NE(read(name), error(ENOENT));
    }
    // A search reports the entry's own name.
    EXPECT_EQ(found("A.PCX"), std::vector<std::string>{"a.pcx"});
    // Without a wildcard the pattern matches the directory's own entry; its contents are not
    // listed.
    EXPECT_EQ(found("DATA"), std::vector<std::string>{"data"});
    EXPECT_EQ(found("DATA/*.PAK"), std::vector<std::string>{"level1.pak"});
    EXPECT_EQ(found("data/L*"), std::vector<std::string>{"level1.pak"});
    EXPECT_EQ(read("DATA/level2.pak"), error(ENOENT));
}

TEST_F(Names, CreatingANameOfAnotherCaseWritesTheFileThere) {
    make("a.pcx", "lower");
    // This opens the existing a.pcx and truncates it. The entry keeps the spelling it was first
    // created with, so one file remains, holding "upper".
    make("A.PCX", "upper");
    EXPECT_EQ(found("*"), std::vector<std::string>{"a.pcx"});
    EXPECT_EQ(read("a.pcx"), body("upper"));
    errno = 0;
    // The runtime is called directly because make asserts that the open succeeds, and here it has
    // to fail.
    EXPECT_LT(crt::open(path("DATA/new.dat").c_str(), crt::kOpenWriteFlags, crt::kOpenPermission), 0);
    EXPECT_EQ(errno, ENOENT) << "a missing directory is not made";
}

TEST_F(Names, LoseTheirTrailingDotsAndSpaces) {
    make("name.", "dot");
    make("space ", "space");
    // Dots and spaces are stripped in any mixture until another character ends the name: "mixed.
    // ." loses a dot, a space and a dot, leaving "mixed".
    make("mixed. .", "mixed");
    EXPECT_EQ(found("*"), (std::vector<std::string>{"mixed", "name", "space"}));
    EXPECT_EQ(read("name"), body("dot"));
    EXPECT_EQ(read("name..."), body("dot"));
    EXPECT_EQ(read("space  . "), body("space"));
    EXPECT_EQ(found("name."), std::vector<std::string>{"name"});
    EXPECT_EQ(remove("mixed."), "removed");
    EXPECT_EQ(found("*"), (std::vector<std::string>{"name", "space"}));
}

// A directory component is treated more strictly than the last one. "dir." becomes "dir" and is
// found, "dir.." still keeps one dot after losing the other, and "dir " keeps its space, so the
// last two name no existing directory.
TEST_F(Names, DirectoriesLoseOneTrailingDot) {
    make_dir("dir");
    make("dir/f", "inner");
    EXPECT_EQ(read("dir./f"), body("inner"));
    EXPECT_EQ(read("dir../f"), error(ENOENT));
    EXPECT_EQ(read("dir /f"), error(ENOENT));
}

// Each ".." cancels the component before it without looking at the disk. In
// "missing/sub/../../a.pcx" the first cancels "sub" and the second "missing", so neither has to
// exist, and in "a.pcx/../a.pcx" the cancelled component is a file.
TEST_F(Names, DotAndDotDotAreTakenTextually) {
    make("a.pcx", "top");
    make_dir("dir");
    make("dir/f", "inner");
    for (const char *name : {"nofolder/../a.pcx", "a.pcx/../a.pcx", "missing/sub/../../a.pcx", "./a.pcx",
                             "dir/../a.pcx", "dir\\..\\a.pcx"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(read(name), body("top"));
    }
    EXPECT_EQ(read("dir/./f"), body("inner"));
    EXPECT_EQ(read("dir/f/../f"), body("inner"));
    EXPECT_EQ(found("nofolder/../*.pcx"), std::vector<std::string>{"a.pcx"});
    // The final "." is dropped before the search, which leaves "dir" as the pattern, so the entry
    // reported is the directory itself.
    EXPECT_EQ(found("dir/."), std::vector<std::string>{"dir"});
    EXPECT_EQ(remove("nofolder/../a.pcx"), "removed");
}

// The file exists, yet the answer is EINVAL and not ENOENT: the trailing separator makes the name
// itself unacceptable, whichever separator it is.
TEST_F(Names, AFileNamedWithASeparatorAfterItIsInvalid) {
    make("a.pcx", "x");
    EXPECT_EQ(read("a.pcx/"), error(EINVAL));
    EXPECT_EQ(read("a.pcx\\"), error(EINVAL));
}

} // namespace
