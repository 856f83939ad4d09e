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

std::string written_path(const char *name) {
    const SplitName split = split_name(name, false);
    return split.dir + split.last;
}

std::string posix_path(const char *name) {
    const SplitName split = split_name(name, false);
    const std::string written = split.dir + split.last;
    struct stat st;
    if (::lstat(written.c_str(), &st) == 0) return written;
    const std::string dir = find_directory(split);
    return dir + find_entry(dir, split.last);
}

WindowsPattern::WindowsPattern(const std::string &pattern) {
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        Token token = Token::literal;
        if (c == '?')
            token = Token::any_one;
        else if (c == '*')
            token = next == '.' ? Token::star_to_last_dot : Token::star;
        else if (c == '.' && (next == '\0' || next == '*' || next == '?'))
            token = Token::dot_or_end;
        steps_.push_back({token, fold(c)});
    }
}

bool WindowsPattern::matches(const std::string &name) {
    const size_t end = steps_.size();
    const size_t last_dot = name.rfind('.');
    at_.assign(end + 1, 0);
    at_[0] = 1;
    for (size_t n = 0;; ++n) {
        const bool at_end = n == name.size();
        const bool dot = !at_end && name[n] == '.';
        // The steps that match nothing here: a star, '?' before a dot or at the end, a dot at the end.
        for (size_t p = 0; p < end; ++p) {
            if (!at_[p]) continue;
            const Token token = steps_[p].token;
            if (token == Token::star || token == Token::star_to_last_dot ||
                (token == Token::any_one && (at_end || dot)) || (token == Token::dot_or_end && at_end))
                at_[p + 1] = 1;
        }
        if (at_end) return at_[end] != 0;
        // The steps that match the character.
        next_.assign(end + 1, 0);
        const unsigned char c = fold(name[n]);
        for (size_t p = 0; p < end; ++p) {
            if (!at_[p]) continue;
            switch (steps_[p].token) {
            case Token::star: next_[p] = 1; break;
            case Token::star_to_last_dot:
                if (n != last_dot) next_[p] = 1;
                break;
            case Token::any_one:
                if (!dot) next_[p + 1] = 1;
                break;
            case Token::dot_or_end:
                if (dot) next_[p + 1] = 1;
                break;
            case Token::literal:
                if (c == steps_[p].folded) next_[p + 1] = 1;
                break;
            }
        }
        at_.swap(next_);
    }
}

bool windows_name_order(const std::string &a, const std::string &b) {
    // "." is rank 0, ".." rank 1, every other name 2.
    auto rank = [](const std::string &s) {
        return s.size() <= 2 && s.find_first_not_of('.') == std::string::npos && !s.empty() ? s.size() - 1
                                                                                            : 2;
    };
    if (rank(a) != rank(b)) return rank(a) < rank(b);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]);
    if (a.size() != b.size()) return a.size() < b.size();
    return a < b;
}

} // namespace standin
