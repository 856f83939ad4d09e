// Command lines: the options of all subcommands in one table, parsed with getopt_long.
#include "cli.h"

#include <getopt.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace cli {
namespace {

struct OptionSpec {
    // It is also the value getopt_long returns for either form, and the case label in store().
    char key;         // the letter in `allowed`; also the short option unless long_only
    const char *name; // the long option
    bool argument;
    bool long_only;
};

// Keys must be unique over all subcommands, as 'o' for output and 'O' for offset are. A new option
// also needs a case in store().
const OptionSpec kOptions[] = {
    {'o', "output", true, false},     {'f', "force", false, false},      {'q', "quiet", false, false},
    {'s', "stored", false, false},    {'p', "packed", false, false},     {'j', "json", false, true},
    {'O', "offset", true, true},      {'D', "depth", true, true},        {'x', "extract", true, true},
    {'k', "keep-index0", true, true}, {'t', "transparent", false, true}, {'T', "threshold", true, true},
    {'b', "background", true, true},  {'h', "help", false, false},
};

// `argument` is null for an option that takes none, so only those marked with an argument in
// kOptions may read it. A repeated option keeps its last value.
void store(Options &options, char key, const char *argument) {
    switch (key) {
    case 'o': options.output = argument; break;
    case 'f': options.force = true; break;
    case 'q': options.quiet = true; break;
    case 's': options.stored = true; break;
    case 'p': options.packed = true; break;
    case 'j': options.json = true; break;
    case 'O': options.offset = argument; break;
    case 'D': options.depth = argument; break;
    case 'x': options.extract = argument; break;
    case 'k': options.keep_index0 = argument; break;
    case 't': options.transparent = true; break;
    case 'T': options.threshold = argument; break;
    case 'b': options.background = argument; break;
    }
}

} // namespace

// Returns kContinue when the command should go on; any other result is the exit status to return
// at once. With `allowed` "ofq", the short string becomes ":o:fqh".
int parse_options(const char *command, int argc, char **argv, const char *allowed, Options &options) {
    // The leading colon makes getopt_long return ':' for a missing value, distinct from '?' for an
    // unknown option.
    std::string shorts = ":";
    std::vector<option> longs;
    for (const OptionSpec &spec : kOptions) {
        if (spec.key != 'h' && std::strchr(allowed, spec.key) == nullptr) continue;
        if (!spec.long_only) shorts += std::string(1, spec.key) + (spec.argument ? ":" : "");
        longs.push_back({spec.name, spec.argument ? required_argument : no_argument, nullptr, spec.key});
    }
    longs.push_back({nullptr, 0, nullptr, 0});

    // getopt keeps its position in globals; scanning starts after the command's name in argv[0].
    optind = 1;
    opterr = 0;
    int key;
    while ((key = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr)) != -1) {
        if (key == '?') {
            // optopt holds an unknown short letter, so "-fz" reports "-z"; for an unknown long
            // option it is 0 and the whole word is shown.
            std::string shown = optopt != 0 ? std::string("-") + static_cast<char>(optopt) : argv[optind - 1];
            return usage_error(command, "unknown option " + shown);
        }
        if (key == ':')
            return usage_error(command, std::string("option ") + argv[optind - 1] + " needs a value");
        if (key == 'h') {
            print_command_help(command);
            return kExitOk;
        }
        store(options, static_cast<char>(key), optarg);
    }
    for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
    return kContinue;
}

// Accepts plain digits up to 2147483647. The limit of 10 digits keeps strtoll from overflowing;
// `value` may be set even when the result is false.
bool parse_count(const std::string &text, int64_t &value) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::strtoll(text.c_str(), nullptr, 10);
    return value < (int64_t{1} << 31);
}

} // namespace cli
