// What the files of the winbriv command share: exit codes, messages, safe output files, progress,
// reading through the library's streams, and the subcommands themselves.
#pragma once

#include "replay/recording_format.h"
#include "winbriv.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <sys/types.h>

namespace cli {

using Bytes = std::vector<uint8_t>;

// Exit statuses, as gzip has them: 1 for a file that cannot be handled, 2 for a wrong command line.
constexpr int kExitOk = 0;
constexpr int kExitBadInput = 1;
constexpr int kExitUsage = 2;

// Block size of the streaming commands: their memory does not grow with the file.
constexpr int kBlockSize = 64 * 1024;

// ---- Messages (messages.cpp) ------------------------------------------------------------------------

// "winbriv: FILE: WHAT" on standard error; returns kExitBadInput.
int fail(const std::string &file, const std::string &what);
// "winbriv CMD: WHAT" and a pointer to the command's help; returns kExitUsage.
int usage_error(const char *command, const std::string &what);
// The C library's text for an errno value; "read error" style text for the library's own -1.
std::string errno_text(int error);
// "34.5%": part as a percentage of whole, one decimal; "-" when whole is 0.
std::string percent(int64_t part, int64_t whole);

// ---- Command lines (options.cpp) ---------------------------------------------------------------------

// The options of all commands; each command names the ones it takes.
struct Options {
    std::string output;       // -o, --output
    bool force = false;       // -f, --force
    bool quiet = false;       // -q, --quiet
    bool stored = false;      // -s, --stored
    bool packed = false;      // -p, --packed
    bool json = false;        // --json
    std::string offset;       // --offset N
    std::string depth;        // --depth D
    std::string extract;      // --extract PATH
    std::string keep_index0;  // --keep-index0 RGB
    bool transparent = false; // --transparent
    std::string threshold;    // --threshold ALPHA
    std::string background;   // --background RGB
    std::vector<std::string> files;
};
// What parse_options gives when the command is to go on.
constexpr int kContinue = -1;
// Parses argv[1..] of `command`, accepting the options whose letters are in `allowed` (o f q s p, and for
// the long-only ones: j --json, O --offset, D --depth, x --extract, k --keep-index0, t --transparent, T
// --threshold, b --background) and -h/--help. kContinue; or the exit status after printing the help (kExitOk)
// or a usage message (kExitUsage).
int parse_options(const char *command, int argc, char **argv, const char *allowed, Options &options);
// Parses a whole non-negative number below 2^31; false when `text` is anything else.
bool parse_count(const std::string &text, int64_t &value);
// Prints the help of one command (its synopsis and options) to standard output.
void print_command_help(const char *command);

// ---- Input files (input.cpp) ------------------------------------------------------------------------

class ScratchFile;

// What a regular file the library can read looks like, or why it cannot be read: empty problem when
// it can. The library's streams count sizes in 32 bits, so files of 2 GiB and more are refused.
// "-" is standard input, copied first into a scratch file that lives as long as this record.
struct InputFile {
    std::string path; // the file the library opens
    std::string name; // the file as messages name it: the path, or "standard input"
    std::shared_ptr<ScratchFile> spool;
    int64_t size = 0;
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
    std::string problem;
};
InputFile inspect_input(const std::string &path);
// The first bytes of a file (at most `n`), read through a plain stream.
Bytes read_head(const std::string &path, int n);
// The whole file through a plain stream (PCX files, chunk listings); false with a message on failure.
bool read_whole(const InputFile &file, Bytes &out);

// The kinds of file the command knows by their first bytes.
enum class Kind { packed, stored, pcx, other };
Kind kind_of(const Bytes &head);
const char *magic_name(Kind kind); // "kvt!" or "kvt."
// "6b 76 74 3f": the first four bytes, for "unexpected magic" messages.
std::string hex_bytes(const Bytes &bytes, size_t n);

// Where a packed file's body stops short of its last item: the file offset at which it ends, or -1 when
// it ends where a complete body may end. Reads the file through a plain stream in constant memory.
int64_t packed_body_cut(const InputFile &file);

// Why a file is not a packed or stored file whose data can be read whole ("not a packed file ...",
// "packed data ends early at byte N"), or "".
std::string packed_problem(const InputFile &file);
// Opens a packed or stored file to read its data, after packed_problem; null after a message.
PackStream *open_data(const InputFile &file);
// Whether a packed stream that has given `total` bytes stopped at the most a stream delivers (2 GiB - 1)
// with compressed bytes still unread: its data goes on, and what was read is not all of it.
bool stopped_at_stream_limit(const PackStream *stream, int64_t total);
constexpr const char *kPastStreamLimit =
    "its data goes on past 2 GiB - 1 bytes, more than the library's streams read";
// Closes a stream and gives the error of any failed load or flush, or 0. Other calls between opening
// and closing may have left errno set, which the stream's own close would report.
int close_stream(PackStream *stream);

// A big-endian 32-bit value, as magic numbers and chunk headers are stored.
inline uint32_t big_endian(const uint8_t *p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// ---- Chunk sequences (chunk_tiling.cpp) ------------------------------------------------------------

// Whether data fed block by block tiles exactly into chunk headers and bodies, as a chunk sequence
// does: each header's stored size fits the data, a stored chunk's data size equals its stored size.
class ChunkTiling {
  public:
    void feed(const uint8_t *data, size_t n);
    // True when the data ended just after a chunk and held at least one.
    bool complete() const;
    int64_t chunks() const { return chunks_; }
    // Why the data is not a chunk sequence (after the last feed), for messages.
    std::string problem() const;

  private:
    uint8_t header_[8] = {};
    int header_fill_ = 0;     // header bytes collected for the chunk being read
    int64_t body_left_ = 0;   // body bytes of the current chunk still to skip
    int64_t offset_ = 0;      // bytes fed so far
    int64_t chunk_start_ = 0; // offset of the chunk being read
    int64_t chunks_ = 0;      // complete chunks so far
    std::string bad_header_;  // the first header that cannot be a chunk's, once met
};

// ---- Recordings of keyboard polls (recording.cpp) ---------------------------------------------------

// What a recording holds, read through.
struct Recording {
    recording::Header header{};
    int64_t file_size = 0;    // the file's size, for the offsets of messages
    int64_t polls = 0;        // polls in its whole blocks
    int64_t frames = 0;       // frames they span (the frame counts restart with each display mode)
    bool keys_used[256] = {}; // keys down at some poll
    int64_t cut_at = -1;      // where a file cut short stops being whole, or -1
    std::string problem;      // why it could not be read
};
// Called for each poll in order, with its index from 0.
using PollVisitor = std::function<void(int64_t index, const recording::Poll &poll)>;
// Whether a file is a Winbriv recording: a stored file whose first chunk is a recording header.
bool is_recording(const std::string &path);
// Reads a recording through with the library's reader, calling `each` for every poll of its whole
// blocks; false with `problem` set when it cannot be read or is damaged.
bool read_recording(const std::string &path, Recording &out, const PollVisitor &each);
// "Winbriv recording (format 1, ...), 320 x 200 mode, 150 frames (2.5 s at 60 Hz), ...", for info.
std::string describe_recording(const Recording &recording);
// The name winbriv_keys.h gives a key number without its KEY_ ("A", "LEFT"), or "0x7f".
std::string key_name(int number);

// ---- PCX files (pcx_file.cpp) ------------------------------------------------------------------------

// The header fields of a PCX file a user checks, and where its parts lie, found without decoding it.
struct PcxInfo {
    int64_t file_size = 0;
    bool header_complete = false; // all 128 header bytes are there
    int version = 0, bits_per_pixel = 0, planes = 0, bytes_per_line = 0;
    int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
    int width = 0, height = 0;   // from the window, as the reader takes them (may be 0 or less)
    int palette_info = 0;        // 1 colour, 2 grey, as the header says
    int64_t pixel_end = -1;      // offset just after the pixel data; -1 when the file ends inside it
    bool end_palette = false;    // a 12 after the pixel data and 768 palette bytes after it
    int64_t end_palette_at = -1; // offset of those 768 bytes
};
PcxInfo inspect_pcx(const Bytes &file);
// Whether load_pcx loads the file as the picture it holds: 8 bits in one plane.
inline bool library_loads(const PcxInfo &info) {
    return info.bits_per_pixel == 8 && info.planes == 1;
}
// Why the converters cannot decode a PCX of this depth and number of planes, or "" (pcx_decode.cpp).
std::string pcx_kind_problem(const PcxInfo &info);
struct Picture;
// Decodes a PCX of any common kind (after pcx_problem found it whole); false with the reason.
bool decode_pcx(const Bytes &file, const PcxInfo &info, Picture &picture, std::string &problem);
// Why the image would not load as the picture the file holds: "" when it loads whole.
std::string pcx_problem(const PcxInfo &info);
// Reads and checks a PCX file, then loads it with load_pcx: the bitmap (the caller destroys it) and
// its palette, or null after a message. Starts the library first.
GfxBitmap *load_pcx_file(const InputFile &file, RgbEntry *palette);
// load_pcx_file for a file read_pcx has read and checked.
GfxBitmap *load_checked_pcx(const InputFile &file, const PcxInfo &info, RgbEntry *palette);
// Reads, checks and decodes a PCX file of any common kind; false after a message.
bool read_pcx(const InputFile &file, Bytes &bytes, PcxInfo &info);
bool read_pcx_picture(const InputFile &file, Picture &picture);
// The 8-bit component of a palette's 6-bit one, as the PCX writer scales it, and back as the reader does.
inline uint8_t component_to_8bit(uint8_t c) {
    return static_cast<uint8_t>(c * 255 / 63);
}
inline uint8_t component_to_6bit(uint8_t c) {
    return static_cast<uint8_t>(c >> 2);
}

// ---- PNG files (png_file.cpp) and quantization (quantize.cpp) ---------------------------------------

// An image as read from a PNG or a PCX file: palette indices and the palette for an indexed image, else
// RGBA pixels.
struct Picture {
    uint32_t width = 0, height = 0;
    bool indexed = false;
    Bytes pixels;  // width * height indices, or 4 bytes a pixel (r, g, b, alpha)
    Bytes palette; // indexed: the colours as r, g, b bytes (at most 256)
    Bytes alpha;   // indexed: the alpha of the first entries (a PNG's tRNS), opaque past its end
};
// Reads a PNG with libpng; false after a message naming the file.
bool read_png(const InputFile &file, Picture &image);
// Writes an 8-bit indexed PNG of `width` x `height` indices (rows `pitch` bytes apart) with the 256
// palette colours scaled to 8 bits; false after a message naming `shown_name`.
bool write_png(const std::string &path, const std::string &shown_name, int width, int height,
               const uint8_t *pixels, int pitch, const RgbEntry *palette);
// Writes a picture as it is: an indexed PNG of its colours, or RGB (RGBA where any pixel is not opaque).
bool write_picture_png(const std::string &path, const std::string &shown_name, const Picture &picture);

struct KeyColour {
    bool set = false;
    uint8_t r = 0, g = 0, b = 0;
};
// "ff00ff", "#ff00ff" or "255,0,255"; false for anything else.
bool parse_colour(const std::string &text, KeyColour &colour);

// What png2pcx does with index 0, the transparent colour of the library's bitmaps, and with alpha.
struct AlphaRules {
    KeyColour key;            // --keep-index0: pixels of this colour take index 0, whose colour it is
    bool transparent = false; // --transparent: pixels whose alpha is below the threshold take index 0
    int threshold = 128;      // --threshold
    KeyColour background;     // --background: the other pixels' alpha composited on this colour
    // Whether index 0 is kept for transparent (and key) pixels alone.
    bool reserves_index0() const { return key.set || transparent; }
};
// The colour index 0 is given when it is reserved: the key's, else the background's, else black.
RgbEntry index0_colour(const AlphaRules &rules);
// Truecolour pixels (transparency.cpp): alpha below the threshold made 0 (with --transparent), the
// others composited on the background (with --background) and made opaque.
void apply_alpha(Picture &image, const AlphaRules &rules);
// An indexed image's palette in 6 bits, its entries' alpha composited on the background (with
// --background); with --transparent, the entries below the threshold all moved to index 0 and the
// pixels remapped to match.
void indexed_palette(Picture &image, const AlphaRules &rules, RgbEntry *palette);

// Maps an RGBA image to at most 256 colours with libimagequant: one index a pixel and a 6-bit palette.
// When the rules reserve index 0, fully transparent pixels (and pixels of the key colour) take it, and
// no other pixel does; otherwise alpha is ignored. False with the reason.
bool quantize(const Picture &image, const AlphaRules &rules, Bytes &indices, RgbEntry *palette,
              std::string &problem);

// ---- Output files (output_file.cpp) ----------------------------------------------------------------

// An output written under a temporary name beside its target, renamed into place only once complete.
// Until commit() succeeds the target is untouched; on failure or destruction the temporary file goes.
// The target "-" is standard output: the temporary file is then in $TMPDIR, copied out at commit().
class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // Checks the target before any work: it must not exist unless `force`, and never be the input
    // itself; standard output must not be a terminal for `binary` data. Creates the temporary file
    // with the input's permission bits. False with a message.
    bool create(const std::string &target, bool force, const InputFile *input, bool binary = true);
    const std::string &temp_name() const { return temp_; }
    // Flushes the temporary file to disk and renames it onto the target (without replacing a file
    // that appeared meanwhile, unless `force`). False with a message; the temporary file is removed.
    bool commit();

    // "standard output" for "-", else the target.
    const std::string &name() const { return name_; }

  private:
    bool copy_to_standard_output();
    void discard();
    std::string target_;
    std::string name_;
    std::unique_ptr<ScratchFile> scratch_; // the temporary file for standard output
    std::string temp_;
    bool force_ = false;
};

// A scratch file in $TMPDIR (for the chunk listing, standard input and standard output), removed on
// destruction (and on an interrupt).
// Temporary files of both kinds are removed when the command is interrupted (SIGINT, SIGTERM, SIGHUP)
// or writes to a closed pipe (SIGPIPE); SIGXFSZ is ignored, so a write past `ulimit -f` fails (EFBIG).
class ScratchFile {
  public:
    ScratchFile() = default;
    ~ScratchFile();
    ScratchFile(const ScratchFile &) = delete;
    ScratchFile &operator=(const ScratchFile &) = delete;
    // Replaces the file's contents with `data`; false with the reason on failure.
    bool write(const Bytes &data, std::string &problem);
    // Fills the file with everything the file descriptor gives; false with the reason on failure.
    bool fill_from(int fd, std::string &problem);
    const std::string &name() const { return name_; }

  private:
    int open_empty(std::string &problem);
    std::string name_;
    std::string dir_;
};

// Why writes to `path`, a temporary file about to be removed, failed: `known` when it is a system code;
// for the library's own EFAULT (a block it could not flush) the system's code of a further write at the
// file's end (no space, file too large, a quota), found by trying one.
std::string write_failure(const std::string &path, int known);

// Writes all n bytes to the file descriptor; false with errno set on failure.
bool write_all(int fd, const uint8_t *data, size_t n);

// ---- Progress (progress.cpp) ------------------------------------------------------------------------

// Bytes done and the rate on standard error, a few times a second, only when standard error is a
// terminal and -q was not given. `total` is -1 when unknown.
class Progress {
  public:
    Progress(const std::string &name, int64_t total, bool quiet);
    ~Progress();
    void update(int64_t done);

  private:
    std::string name_;
    int64_t total_;
    bool shown_;
    bool drawn_ = false;
    double start_ = 0, last_ = 0;
};

// ---- Library start-up (library.cpp) -----------------------------------------------------------------

// Starts the library for the image commands (memory bitmaps need a display object and a mode) and
// stops it at exit. False with a message when it cannot start.
bool start_library();

// ---- Subcommands ------------------------------------------------------------------------------------

int run_info(int argc, char **argv);
int run_pack(int argc, char **argv);
int run_unpack(int argc, char **argv);
int run_cat(int argc, char **argv);
int run_chunks(int argc, char **argv);
int run_pcx2png(int argc, char **argv);
int run_png2pcx(int argc, char **argv);
int run_view(int argc, char **argv);
int run_replay_keys(int argc, char **argv);

} // namespace cli
