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

// The POSIX path of the file `name` means on Windows: as written once split when that is there, else
// found a component at a time.
std::string posix_path(const char *name);

// Windows' wildcard match of a search pattern's last component against an entry's name, case
// folded: '*' any run, '?' any one character except a dot, or nothing at a dot or at the end of the
// name; "*." and a dot before a wildcard or at the end also match a name without a dot.
bool windows_match(const std::string &pattern, const std::string &name);

// The order in which a search reports entries: "." and "..", then names by their folded characters,
// then by their bytes.
bool windows_name_order(const std::string &a, const std::string &b);

} // namespace standin
