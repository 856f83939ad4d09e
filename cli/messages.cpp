// The command's messages: one line naming the file and what is wrong, on standard error.
#include "cli.h"

#include <cstdio>
#include <cstring>

namespace cli {

int fail(const std::string &file, const std::string &what) {
    std::fprintf(stderr, "winbriv: %s: %s\n", file.c_str(), what.c_str());
    return kExitBadInput;
}

int usage_error(const char *command, const std::string &what) {
    if (std::strcmp(command, "help") == 0)
        std::fprintf(stderr, "winbriv help: %s\n'winbriv help' lists the commands.\n", what.c_str());
    else
        std::fprintf(stderr, "winbriv %s: %s\nTry 'winbriv help %s'.\n", command, what.c_str(), command);
    return kExitUsage;
}

std::string errno_text(int error) {
    // The streams give -1 when a file they found cannot be opened.
    if (error == -1) return "cannot be opened";
    return std::strerror(error);
}

std::string percent(int64_t part, int64_t whole) {
    if (whole <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

} // namespace cli
