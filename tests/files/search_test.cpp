// Directory searches: the order of the entries, and Windows' wildcard rules for names with several dots,
// one, or none.
#include "file_fixture.h"

#include <cerrno>

namespace {

using Names = std::vector<std::string>;

using Search = FileRules;

TEST_F(Search, EntriesComeInTheOrderOfFoldedNamesThenBytes) {
    for (const char *name :
         {"B.dat", "a.dat", "_a", "Z", "[x", "a b", "a-b", "~t", "a.b", "A.c", "ab", "aB2", "Ab3"})
        make(name, name);
    // Letters compare as upper case: "Z" (0x5A) comes before "[x" (0x5B) and "_a" (0x5F), which
    // folding to lower case would reverse. Space, "-" and "." sort below the letters, so "a b",
    // "a-b" and "a.b" precede "ab".
    EXPECT_EQ(found("*", true), (Names{".", "..", "a b", "a-b", "a.b", "A.c", "a.dat", "ab", "aB2", "Ab3",
                                       "B.dat", "Z", "[x", "_a", "~t"}));
    // So the first match of a pattern is the same file everywhere.
    EXPECT_EQ(found("*.dat"), (Names{"a.dat", "B.dat"}));
}

TEST_F(Search, WildcardsFollowWindowsRules) {
    for (const char *name : {"a", "ab", "abc", "a.b", "a.b.c", "a..b"}) make(name, name);
    // The list is in search order, since the comparisons below check order too: "a..b" precedes
    // "a.b" because its second dot sorts below "B".
    const Names every = {"a", "a..b", "a.b", "a.b.c", "ab", "abc"};
    struct Case {
        const char *pattern;
        Names windows;
    };
    // "*" may span dots, so "*.b" finds "a..b" by taking "a.". "?" before other characters takes
    // exactly one, so "?.b" finds only "a.b". These answers are required under Wine as well.
    const Case cases[] = {
        {"*", every},
        {"*.*", every},
        {"a.*", {"a", "a..b", "a.b", "a.b.c"}}, // "a." also matches "a"
        {"*.b", {"a..b", "a.b"}},
        {"*.B", {"a..b", "a.b"}},
        {"*.c", {"a.b.c"}},
        {"a.b.*", {"a.b", "a.b.c"}},
        {"*b.c", {"a.b.c"}},
        {"a*b", {"a..b", "a.b", "ab"}},
        {"?b", {"ab"}},
        {"A?C", {"abc"}},
        {"?.b", {"a.b"}},
        {"a.b.", {"a.b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(found(c.pattern), c.windows);
    }
    EXPECT_FILES_WINE((Names{"a", "ab", "abc"}), every,
                      "\"*.\" matches every name, not only those without a dot", found("*."));
    // On Windows a final "?" may also match nothing, so "a?" finds "a" besides "ab"; "abc" is too
    // long either way.
    EXPECT_FILES_WINE((Names{"a", "ab"}), Names{"ab"},
                      "'?' at the end of a pattern matches one character only", found("a?"));
    EXPECT_EQ(search_error("*.bmp"), ENOENT);
    EXPECT_EQ(search_error("a*/b"), EINVAL) << "wildcards only in the last component";
}

} // namespace
