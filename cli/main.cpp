// The winbriv command: its table of subcommands, their help texts, and the dispatch to them.
#include "cli.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>

namespace cli {
namespace {

// One subcommand. The dispatch, the overview and the help all read this record, so a new
// subcommand needs only an entry in kCommands and its run function.
struct Command {
    const char *name;
    // One line for the overview, printed after the name; it carries no newline of its own.
    const char *summary;
    // Written as it stands, not as a format string, so a percent sign needs no doubling, and the
    // text must end with its own newline.
    const char *help; // synopsis and options, as `winbriv help NAME` prints them
    // Gets the arguments from the subcommand's name on, so argv[0] is that name and argv[1] its
    // first argument. The result becomes the exit status of the process.
    int (*run)(int argc, char **argv);
};

// The overview lists the commands in this order. "help" and "--version" have no entry, because
// main handles them before it searches the table.
const Command kCommands[] = {
    {"info", "kind, sizes and image header of each file",
     "usage: winbriv info [--json] FILE...\n"
     "  Prints each file's kind (packed \"kvt!\", stored \"kvt.\", PCX, plain chunks, or unknown), its\n"
     "  size on disk and, for packed and stored files, its unpacked size and the ratio (packed data is\n"
     "  read through to its end). For PCX files: size, bits per pixel, planes, bytes per line, and\n"
     "  whether an end palette is there, the colours used, and whether load_pcx loads it. For a\n"
     "  recording (WINBRIV_RECORD): its mode, frames, length at 60 Hz, polls and the keys used.\n"
     "  --json   one JSON array of objects, for scripts\n",
     run_info},
    {"pack", "compress a file into a packed file",
     "usage: winbriv pack [-s|-p] [-f] [-q] [-o OUT] FILE...\n"
     "  Writes FILE packed (LZSS, magic \"kvt!\") to OUT, by default FILE.kvt. The input is kept.\n"
     "  Data that packing would make larger is written stored, with a note on standard error.\n"
     "  -s, --stored   write a stored file (magic \"kvt.\", data uncompressed)\n"
     "  -p, --packed   write a packed file even when it is larger than the stored one\n"
     "  -o, --output   the output file (one FILE only)\n"
     "  -f, --force    overwrite an existing output; pack a file that is already packed\n"
     "  -q, --quiet    no progress\n",
     run_pack},
    {"unpack", "restore the data of a packed or stored file",
     "usage: winbriv unpack [-f] [-q] [-o OUT] FILE...\n"
     "  Writes the data of FILE (\"kvt!\" or \"kvt.\") to OUT, by default FILE without its .kvt suffix.\n"
     "  -o, --output   the output file (one FILE only)\n"
     "  -f, --force    overwrite an existing output\n"
     "  -q, --quiet    no progress\n",
     run_unpack},
    {"cat", "write the data of packed or stored files to standard output",
     "usage: winbriv cat FILE...\n"
     "  Writes the unpacked data of each FILE to standard output, one after the other.\n",
     run_cat},
    {"chunks", "list the tree of nested chunks in a file",
     "usage: winbriv chunks [--offset N] [--depth D] FILE\n"
     "       winbriv chunks --extract PATH [-o OUT] [-f] FILE\n"
     "  Lists the chunks of FILE's data (unpacked first for a packed file): for each, its path in the\n"
     "  tree (2.1 is the first chunk inside the second), offset in its enclosing data, kind, stored and\n"
     "  data sizes, and what its data holds: further chunks, or data that does not parse as chunks.\n"
     "  --offset N       the chunks start N bytes into the data\n"
     "  --depth D        list D levels (1: the top level only)\n"
     "  --extract PATH   write the data of chunk PATH to OUT, or to standard output without -o\n"
     "  -o, -f           output file and overwrite, with --extract\n",
     run_chunks},
    {"pcx2png", "convert a PCX image to a PNG",
     "usage: winbriv pcx2png [-f] [-o OUT.png] FILE.pcx\n"
     "  8-bit PCX: an indexed PNG with every palette index of the image and its 256-colour palette,\n"
     "  the 6-bit colours scaled to 8 bits as the PCX writer scales them, so png2pcx gives it back.\n"
     "  1, 2 and 4 bits in 1 to 4 planes: an indexed PNG of their colours; 24 and 32-bit: RGB, RGBA.\n"
     "  -o, --output   the output file, by default FILE.png\n"
     "  -f, --force    overwrite an existing output\n",
     run_pcx2png},
    {"png2pcx", "convert a PNG or any PCX image to an 8-bit PCX",
     "usage: winbriv png2pcx [-f] [--transparent [--threshold A]] [--background RGB]\n"
     "                       [--keep-index0 RGB] [-o OUT.pcx] FILE\n"
     "  FILE is a PNG or a PCX of any kind; the output is 8-bit, as load_pcx loads it. An indexed\n"
     "  image keeps its indices and palette; a truecolour or grey one is quantized to 256 colours\n"
     "  (libimagequant).\n"
     "  --transparent       pixels (or palette colours) of alpha below the threshold take index 0, the\n"
     "                      transparent colour, and no other pixel does\n"
     "  --threshold A       with --transparent: the alpha threshold, 0 to 256 (128)\n"
     "  --background RGB    composite the alpha of the other pixels on this colour\n"
     "  --keep-index0 RGB   truecolour and grey images: pixels of colour RGB (rrggbb in hex, or r,g,b)\n"
     "                      and fully transparent pixels take index 0, the transparent colour, and no\n"
     "                      other pixel does\n"
     "  -o, --output        the output file, by default FILE.pcx\n"
     "  -f, --force         overwrite an existing output\n",
     run_png2pcx},
    {"view", "show a PCX image in a window",
     "usage: winbriv view FILE.pcx\n"
     "  Shows the image in a window at the largest integer scale that fits the screen. Escape or closing\n"
     "  the window ends it. Needs a display (SDL2).\n",
     run_view},
    {"replay-keys", "list the key presses and releases of a recording by frame",
     "usage: winbriv replay-keys FILE\n"
     "  Reads a recording that WINBRIV_RECORD made and prints what it holds, then one line for each\n"
     "  poll that changed something: its frame (flips since the display mode was set), the poll's\n"
     "  number, and the keys pressed and released (names as in winbriv_keys.h) or the keyboard lost.\n",
     run_replay_keys},
};

// Matches the whole name, case included: "pac" does not find "pack". The result points into the
// constant table, so it stays valid and nobody frees it; null means there is no such command.
const Command *find_command(const char *name) {
    for (const Command &command : kCommands)
        if (std::strcmp(command.name, name) == 0) return &command;
    return nullptr;
}

void print_overview() {
    std::printf("usage: winbriv COMMAND [OPTION]... FILE...\n"
                "Tools for the data files of Winbriv games: packed files, nested chunks and PCX images.\n\n");
    // The column of 11 characters fits the longest name, "replay-keys", exactly; a longer name
    // would push its summary out of line.
    for (const Command &command : kCommands) std::printf("  %-11s %s\n", command.name, command.summary);
    std::printf("\n  FILE or OUT '-' is standard input or output.\n"
                "  winbriv help COMMAND   the options of one command (man winbriv-COMMAND: its manual)\n"
                "  winbriv --version      the version\n\n"
                "Exit status: 0 success, 1 a file could not be handled, 2 a wrong command line.\n");
}

// Takes its arguments as a subcommand does, with the word "help" in argv[0]. For `winbriv help
// pack`, main passes argc = 2 and argv[1] = "pack"; for a plain `winbriv help`, argc is 1 and the
// overview is printed.
int run_help(int argc, char **argv) {
    if (argc < 2) {
        print_overview();
        return kExitOk;
    }
    if (argc > 2) return usage_error("help", "one command at a time");
    // Checked here because print_command_help prints nothing for an unknown name, which would
    // otherwise look like success.
    if (find_command(argv[1]) == nullptr) return usage_error("help", std::string("no command ") + argv[1]);
    print_command_help(argv[1]);
    return kExitOk;
}

} // namespace

// Kept outside the unnamed namespace because parse_options calls it too, for -h and --help of a
// subcommand. An unknown name is ignored without a message, so a caller that takes the name from
// the user checks it first.
void print_command_help(const char *command) {
    const Command *found = find_command(command);
    if (found != nullptr) std::fputs(found->help, stdout);
}

} // namespace cli

int main(int argc, char **argv) {
    using namespace cli;
    // A write past the file-size limit fails with EFBIG and is reported, rather than ending the command
    // with its temporary files still there.
    std::signal(SIGXFSZ, SIG_IGN);
    // A bare `winbriv` prints the same overview as `winbriv help`, but returns the usage status,
    // so a script that lost its arguments does not see success.
    if (argc < 2) {
        print_overview();
        return kExitUsage;
    }
    const char *name = argv[1];
    // Recognised only as the first argument. After a subcommand's name, as in `winbriv pack
    // --version`, the word goes to that subcommand's own option parser instead.
    if (std::strcmp(name, "--version") == 0) {
        std::printf("winbriv %s\n", WINBRIV_VERSION_STRING);
        return kExitOk;
    }
    // All three spellings take an optional command name, so `winbriv --help pack` works like
    // `winbriv help pack`. Shifting by one drops the program's name and leaves the help word as
    // argv[0].
    if (std::strcmp(name, "help") == 0 || std::strcmp(name, "--help") == 0 || std::strcmp(name, "-h") == 0)
        return run_help(argc - 1, argv + 1);
    // Reached only when the first argument is none of the words above, so a table entry named
    // "help" would never be run.
    const Command *command = find_command(name);
    if (command == nullptr) {
        std::fprintf(stderr, "winbriv: no command '%s'; 'winbriv help' lists them\n", name);
        return kExitUsage;
    }
    // Catching the exception here also makes the stack unwind, so the destructors of OutputFile
    // and ScratchFile remove their temporary files. An exception that nobody catches may end the
    // process without running them. Other exception types are not handled here.
    try {
        return command->run(argc - 1, argv + 1);
    } catch (const std::bad_alloc &) {
        // Printed straight from C strings, without building a std::string as fail() needs, since
        // memory has just run out.
        std::fprintf(stderr, "winbriv %s: out of memory\n", name);
        return kExitBadInput;
    }
}
