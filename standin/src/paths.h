// Windows' reading of file names on a POSIX file system: the path a name means, and the order and the
// wildcards of a directory search.
#pragma once

#include <string>
#include <vector>

namespace standin {

// A name taken apart as Windows takes it, before anything is looked up: '\' or '/' between
// directories, "." and ".." taken textually, and the one trailing dot that Windows drops from a
// directory's name dropped. With `keep_last`, the last component is left as written (a search pattern);
// otherwise it loses its trailing dots and spaces, as Windows drops them.
struct SplitName {
    bool absolute = false;
    std::vector<std::string> dirs; // the directory part's components
    std::string dir;               // the same as a POSIX path, ending in '/', or empty for the current one
    std::string last;              // empty when the name ends in a separator
};

// '*' and '?' are Windows' wildcards; every other character stands for itself.
bool has_wildcard(const std::string &text);
SplitName split_name(const char *name, bool keep_last);

// The directory part of a split name with each component found whatever its case: as written when it
// is there, else a component at a time.
std::string find_directory(const SplitName &name);

// The entry of `dir` (a POSIX directory path ending in '/', or empty) that `component` names: itself
// when it exists, else the first entry in the search order equal to it but for case, else itself.
std::string find_entry(const std::string &dir, const std::string &component);

// The name split and joined again as a POSIX path, before anything is looked up.
std::string written_path(const char *name);

// The POSIX path of the file `name` means on Windows: as written once split when that is there, else
// found a component at a time.
std::string posix_path(const char *name);

// A search pattern's last component as Windows reads it, matched against entries' names with their
// case folded: '*' any run, '?' any one character but a dot, or nothing before a dot or at the end of
// the name; a '*' before a dot runs up to the name's last dot at most, and a dot before a wildcard or
// at the end also matches the end of a name (so "*." matches the names without a dot).
class WindowsPattern {
  public:
    explicit WindowsPattern(const std::string &pattern);
    bool matches(const std::string &name);

  private:
    enum class Token : unsigned char { literal, star, star_to_last_dot, any_one, dot_or_end };
    struct Step {
        Token token;
        unsigned char folded; // a literal's character, case folded
    };
    std::vector<Step> steps_;
    // The steps reached before and after the name's next character (at the end: the whole pattern),
    // kept between calls so that a search's matches allocate nothing.
    std::vector<unsigned char> at_, next_;
};

// The order in which a search reports entries: "." and "..", then names by their folded characters,
// then by their bytes.
bool windows_name_order(const std::string &a, const std::string &b);

} // namespace standin
