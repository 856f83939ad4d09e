// Windows' reading of file names on a POSIX file system: '\' and '/' between directories, "." and ".."
// taken textually, the trailing dots and spaces Windows drops, names found whatever their case, and the
// order and wildcard rules of Windows' directory search.
//
// Case: the letters A-Z and a-z fold, every other byte stands for itself. A name is looked up exactly
// first; when it is missing, its directory is read for entries equal to it but for case, and of two or
// more the first in the search order is taken ("DATA" before "Data" before "data"), so the choice is
// the same on every run. A directory that holds no such entry leaves the name as written, so a file
// created under it gets the name's own case.
#include "paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace standin {
namespace {

bool is_separator(char c) {
    return c == '/' || c == '\\';
}

unsigned char fold(char c) {
    auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

bool same_but_case(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return false;
    return true;
}

// What a search pattern's character means once Windows has read it: a '*' before a dot matches up to
// the name's last dot at most; a dot before a wildcard or at the end also matches the end of a name.
enum class Token { literal, star, star_to_last_dot, any_one, dot_or_end };

struct PatternChar {
    Token token;
    char c; // the character of a literal
};

std::vector<PatternChar> read_pattern(const std::string &pattern) {
    std::vector<PatternChar> out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '?')
            out.push_back({Token::any_one, c});
        else if (c == '*')
            out.push_back({next == '.' ? Token::star_to_last_dot : Token::star, c});
        else if (c == '.' && (next == '\0' || next == '*' || next == '?'))
            out.push_back({Token::dot_or_end, c});
        else
            out.push_back({Token::literal, c});
    }
    return out;
}

// Matching with a table of the answers for (pattern position, name position), so that no pattern of
// several stars takes longer than its length times the name's.
class Matcher {
  public:
    Matcher(const std::string &pattern, const std::string &name)
        : pattern_(read_pattern(pattern)), name_(name), last_dot_(name.rfind('.')),
          memo_((pattern_.size() + 1) * (name.size() + 1), kUnknown) {}

    bool matches(size_t p, size_t n) {
        char &known = memo_[p * (name_.size() + 1) + n];
        if (known == kUnknown) known = decide(p, n) ? kYes : kNo;
        return known == kYes;
    }

  private:
    static constexpr char kUnknown = 0, kYes = 1, kNo = 2;

    bool decide(size_t p, size_t n) {
        const bool at_end = n == name_.size();
        if (p == pattern_.size()) return at_end;
        const PatternChar &pc = pattern_[p];
        switch (pc.token) {
        case Token::star: return matches(p + 1, n) || (!at_end && matches(p, n + 1));
        case Token::star_to_last_dot:
            return matches(p + 1, n) || (!at_end && n != last_dot_ && matches(p, n + 1));
        case Token::any_one:
            if (at_end || name_[n] == '.') return matches(p + 1, n);
            return matches(p + 1, n + 1);
        case Token::dot_or_end:
            if (at_end) return matches(p + 1, n);
            return name_[n] == '.' && matches(p + 1, n + 1);
        case Token::literal: return !at_end && fold(name_[n]) == fold(pc.c) && matches(p + 1, n + 1);
        }
        return false;
    }

    std::vector<PatternChar> pattern_;
    const std::string &name_;
    size_t last_dot_; // npos when the name has no dot
    std::vector<char> memo_;
};

} // namespace

bool has_wildcard(const std::string &text) {
    return text.find_first_of("*?") != std::string::npos;
}

SplitName split_name(const char *name, bool keep_last) {
    const std::string text(name);
    const bool absolute = !text.empty() && is_separator(text.front());
    const bool ends_in_separator = !text.empty() && is_separator(text.back());
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = start;
        while (end < text.size() && !is_separator(text[end])) ++end;
        std::string part = text.substr(start, end - start);
        const bool last = end == text.size();
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            // Above the root is the root; a relative name keeps the ".." that leads it out.
            if (!parts.empty() && parts.back() != "..")
                parts.pop_back();
            else if (!absolute)
                parts.push_back(part);
            continue;
        }
        if (!last) {
            if (part.back() == '.') part.pop_back();
        } else if (!keep_last) {
            part.erase(part.find_last_not_of(". ") + 1);
            if (part.empty()) continue;
        }
        parts.push_back(part);
    }
    SplitName out;
    out.absolute = absolute;
    if (!ends_in_separator && !parts.empty()) {
        out.last = parts.back();
        parts.pop_back();
    } else if (!ends_in_separator && !text.empty() && !absolute) {
        out.last = "."; // "x/..": the current directory itself
    }
    out.dir = absolute ? "/" : "";
    for (const std::string &part : parts) out.dir += part + "/";
    out.dirs = std::move(parts);
    return out;
}

std::string find_directory(const SplitName &name) {
    struct stat st;
    if (name.dirs.empty() || (::stat(name.dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) return name.dir;
    std::string dir = name.absolute ? "/" : "";
    for (const std::string &part : name.dirs) dir += find_entry(dir, part) + "/";
    return dir;
}

std::string find_entry(const std::string &dir, const std::string &component) {
    struct stat st;
    if (component.empty() || component == "." || component == ".." ||
        ::lstat((dir + component).c_str(), &st) == 0)
        return component;
    DIR *listing = ::opendir(dir.empty() ? "." : dir.c_str());
    if (listing == nullptr) return component;
    std::string found;
    while (const dirent *entry = ::readdir(listing)) {
        const std::string candidate(entry->d_name);
        if (same_but_case(candidate, component) && (found.empty() || windows_name_order(candidate, found)))
            found = candidate;
    }
    ::closedir(listing);
    return found.empty() ? component : found;
}

std::string posix_path(const char *name) {
    const SplitName split = split_name(name, false);
    const std::string written = split.dir + split.last;
    struct stat st;
    if (::lstat(written.c_str(), &st) == 0) return written;
    const std::string dir = find_directory(split);
    return dir + find_entry(dir, split.last);
}

bool windows_match(const std::string &pattern, const std::string &name) {
    return Matcher(pattern, name).matches(0, 0);
}

bool windows_name_order(const std::string &a, const std::string &b) {
    auto rank = [](const std::string &s) { return s == "." ? 0 : s == ".." ? 1 : 2; };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

} // namespace standin
