// The recording's format (docs/recording-format.md): a stored packed file whose chunks are a header and
// blocks of keyboard polls. Written against the exported stream functions only and allocating nothing,
// so that the winbriv command reads recordings with the same code as the library.
#pragma once

#include "winbriv.h"

#include <cstdint>

namespace recording {

constexpr int32_t kMagic = 0x57425243;    // "WBRC": the header chunk's first bytes
constexpr int kVersion = 1;               // the format version this code writes and reads
constexpr int32_t kBlockTag = 0x4B455953; // "KEYS": a block chunk's first bytes
constexpr int kBlockPolls = 60;           // polls a block holds at most: a second of play at 60 Hz
constexpr int kBlockHeadBytes = 10;       // a block's tag, first poll number and poll count
constexpr int kFrameFollows = 255;        // a poll's advance byte: an absolute frame number follows
constexpr int kBuildNameMax = 40;         // longest build name in the header
// The longest poll: advance, frame, status, change count, and every one of the 256 keys changed.
constexpr int kMaxPollBytes = 1 + 4 + 4 + 2 + 2 * 256;
// The largest block's data: tag, first poll, poll count, its polls and the CRC-32.
constexpr int kMaxBlockBytes = 4 + 4 + 2 + kBlockPolls * kMaxPollBytes + 4;

struct Header {
    int version;                   // format version of the file
    int width, height;             // the display mode of the recording, 0 x 0 when none was set
    char build[kBuildNameMax + 1]; // what made it: "Winbriv 0.3.0 windows-x86", NUL-terminated
};

// One poll as a game saw it.
struct Poll {
    uint32_t frame;    // flips of the screen since the mode was set
    int32_t status;    // what poll_keyboard returned
    uint8_t keys[256]; // the key array it left
};

// Why reading stopped: the file is whole, or ends or breaks at the block being read.
enum class Read : uint8_t {
    ok,        // the header or block was read whole and checks
    end,       // the data ended cleanly before it
    cut_short, // the file ends inside it: a recording whose game was ended before it closed the file
    damaged,   // it is there, but does not check (sizes, tag, order, CRC-32)
    foreign,   // the file is not a recording (no stored magic, or no recording header)
    newer,     // a recording of a later format version
};
// Words for the message of a failed read: "is cut short", "is damaged", ...
const char *read_problem(Read what);

// The build this library was compiled for, as the header names it.
const char *this_build();

// Writes the header as a stored chunk of `file`; false when the stream failed.
bool write_header(PackStream *file, const Header &header);
// Opens a recording file's data: past the stored magic, or null (foreign: false in *readable when the
// file could not be opened at all, errno telling why).
PackStream *open_for_reading(const char *name, bool *readable);
// Reads and checks the header chunk.
Read read_header(PackStream *file, Header &header);

// Appends one poll to a block's data at `out` (room for kMaxPollBytes): its changes from `before`, and
// its frame as an advance over `previous_frame`, or in full when `first` or when it does not follow.
// The number of bytes written.
int encode_poll(uint8_t *out, const Poll &poll, const uint8_t before[256], uint32_t previous_frame,
                bool first);
// The block data around `polls` encoded polls at data + 10 (`size` bytes of data so far, the polls'
// bytes included): fills in the tag, the first poll's number and the count, appends the CRC-32, and
// gives the data's whole size.
int finish_block(uint8_t *data, int size, uint32_t first_poll, int polls);
// Writes a finished block's data as a compressed chunk of `file`; false when the stream failed.
bool write_block(PackStream *file, const uint8_t *data, int size);

// Reads the next block chunk into `data` (kMaxBlockBytes) and checks it as the block that begins
// with poll number `first_poll`: its size in *size and its poll count in *polls.
Read read_block(PackStream *file, uint32_t first_poll, uint8_t *data, int *size, int *polls);
// Decodes the poll at data[*at] of a checked block into `poll`, whose keys and frame hold the
// previous poll's (the first poll of a block starts from no key down); moves *at past it.
void decode_poll(const uint8_t *data, int *at, bool first, Poll &poll);
// Bytes of a read stream not yet delivered.
int bytes_left(const PackStream *file);

} // namespace recording
