// Recordings of keyboard polls (WINBRIV_RECORD), read with the library's own reader: what info says of
// one, and replay-keys, which lists the presses and releases by frame.
#include "cli.h"

#include "replay/recording_format.h"
#include "winbriv_standin.h"

#include <cstdio>
#include <cstring>

namespace cli {
namespace {

// The names of winbriv_keys.h without their KEY_ prefix, made from it at configure time.
struct KeyName {
    int number;
    const char *name;
};
// Scanned from the top by key_name, so if two entries share a number the earlier one gives the
// name.
const KeyName kKeyNames[] = {
#include "key_names.inc"
};

// The frames a poll's frame number adds to the recording's length: the advance since the last poll,
// or, once a new display mode restarted the count, the frames since then.
int64_t frames_since(uint32_t previous, uint32_t frame) {
    // From 100 to 103 adds 3; from 100 to 5 the count has restarted and adds 5. Two polls in the
    // same frame add 0.
    return frame >= previous ? frame - previous : frame;
}

} // namespace

std::string key_name(int number) {
    for (const KeyName &k : kKeyNames)
        if (k.number == number) return k.name;
    // Key numbers 0 to 255 need five bytes with the terminator, such as "0x7f".
    char text[8];
    std::snprintf(text, sizeof text, "0x%02x", number);
    return text;
}

bool is_recording(const std::string &path) {
    bool readable = false;
    PackStream *file = recording::open_for_reading(path.c_str(), &readable);
    if (file == nullptr) return false;
    recording::Header header{};
    const recording::Read read = recording::read_header(file, header);
    pack_fclose(file);
    // Any result but foreign counts, so a recording whose header read_recording would refuse is
    // still recognised as one.
    return read != recording::Read::foreign;
}

// The caller sets out.file_size first, since block offsets are worked out from it, and passes a
// fresh Recording, because frames, polls and keys_used are added to. On false, out.problem holds
// the reason, and polls of earlier blocks may already have reached the visitor.
bool read_recording(const std::string &path, Recording &out, const PollVisitor &each) {
    bool readable = false;
    PackStream *file = recording::open_for_reading(path.c_str(), &readable);
    if (file == nullptr) {
        // The readable flag separates a file that opened but has the wrong contents from one the
        // system refused, where errno has the reason.
        out.problem = readable ? "is not a Winbriv recording" : errno_text(errno);
        return false;
    }
    const recording::Read header = recording::read_header(file, out.header);
    if (header != recording::Read::ok) {
        pack_fclose(file);
        out.problem = recording::read_problem(header);
        return false;
    }
    // Static, so shared by every call: a visitor must not call read_recording itself, or the rest
    // of its block would be overwritten.
    static uint8_t block[recording::kMaxBlockBytes];
    // Declared outside both loops, so each decode is handed the poll as the previous one left it.
    recording::Poll poll{};
    uint32_t previous_frame = 0;
    for (int index = 1;; ++index) {
        int size = 0, polls = 0;
        // Taken before the block is read, so it names the block's first byte: 1000 bytes in all
        // with 400 left gives 600.
        const int offset = static_cast<int>(out.file_size) - recording::bytes_left(file);
        const recording::Read read =
            recording::read_block(file, static_cast<uint32_t>(out.polls), block, &size, &polls);
        if (read == recording::Read::end) break;
        // A truncated tail is no failure: the polls of the whole blocks before it stand, and the
        // function still returns true.
        if (read == recording::Read::cut_short) {
            out.cut_at = offset;
            break;
        }
        if (read != recording::Read::ok) {
            pack_fclose(file);
            out.problem = "is damaged: block " + std::to_string(index) + " (at byte " +
                          std::to_string(offset) + ") does not check";
            return false;
        }
        int at = recording::kBlockHeadBytes;
        for (int i = 0; i < polls; ++i) {
            recording::decode_poll(block, &at, i == 0, poll);
            // The first poll has no predecessor and adds its own frame number. Polls at frames 10,
            // 12 and then 3 add 10 + 2 + 3 = 15.
            out.frames += out.polls == 0 ? poll.frame : frames_since(previous_frame, poll.frame);
            previous_frame = poll.frame;
            for (int k = 0; k < 256; ++k)
                if (poll.keys[k] & 0x80) out.keys_used[k] = true;
            // The visitor gets a zero-based index, as the count goes up only afterwards. An empty
            // visitor is skipped.
            if (each) each(out.polls, poll);
            ++out.polls;
        }
    }
    pack_fclose(file);
    return true;
}

std::string describe_recording(const Recording &r) {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", static_cast<double>(r.frames) / 60.0);
    std::string text = "Winbriv recording (format " + std::to_string(r.header.version) + ", " +
                       r.header.build + "), " + std::to_string(r.file_size) + " bytes, ";
    text += r.header.width > 0
                ? std::to_string(r.header.width) + " x " + std::to_string(r.header.height) + " mode"
                : "no display mode";
    text += ", " + std::to_string(r.frames) + " frames (" + seconds + " at 60 Hz), " +
            std::to_string(r.polls) + (r.polls == 1 ? " poll" : " polls") + ", keys used: ";
    std::string keys;
    for (int k = 0; k < 256; ++k)
        if (r.keys_used[k]) keys += (keys.empty() ? "" : " ") + key_name(k);
    text += keys.empty() ? "none" : keys;
    // Zero or more means cut, so an uncut recording must carry a negative cut_at.
    if (r.cut_at >= 0) text += "; cut short at byte " + std::to_string(r.cut_at) + " (replays up to there)";
    return text;
}

int run_replay_keys(int argc, char **argv) {
    Options options;
    int rc = parse_options("replay-keys", argc, argv, "", options);
    if (rc != kContinue) return rc;
    if (options.files.size() != 1) return usage_error("replay-keys", "one recording at a time");
    const std::string &path = options.files[0];
    InputFile input = inspect_input(path);
    if (!input.problem.empty()) return fail(path, input.problem);
    Recording r;
    r.file_size = input.size;
    // This first pass has no visitor and only gathers the totals, so a damaged recording fails
    // here before any heading or event is printed.
    if (!read_recording(path, r, {})) return fail(path, r.problem);
    std::printf("%s: %s\n%8s %8s  %s\n", path.c_str(), describe_recording(r).c_str(), "FRAME", "POLL",
                "EVENTS");
    // Starting with all keys up and status 0 makes keys already held in the first poll show as
    // presses.
    uint8_t keys[256] = {};
    int32_t status = 0;
    // A second, fresh Recording, since reading into r again would double its totals.
    Recording again;
    again.file_size = input.size;
    const bool read = read_recording(path, again, [&](int64_t index, const recording::Poll &poll) {
        std::string events;
        if (poll.status != status)
            events += poll.status == 0 ? "keyboard back"
                                       : std::string("poll fails: ") + standin_status_name(poll.status);
        status = poll.status;
        for (int k = 0; k < 256; ++k) {
            // Only the 0x80 bit, key down, is compared; changes in the other bits are not events.
            if ((poll.keys[k] & 0x80) == (keys[k] & 0x80)) continue;
            events += (events.empty() ? "" : ", ") +
                      std::string(poll.keys[k] & 0x80 ? "press " : "release ") + key_name(k);
        }
        // Copied only after the comparison, which needs the previous poll's keys.
        std::memcpy(keys, poll.keys, sizeof keys);
        if (!events.empty())
            std::printf("%8lu %8lld  %s\n", static_cast<unsigned long>(poll.frame),
                        static_cast<long long>(index + 1), events.c_str());
    });
    return read ? kExitOk : fail(path, again.problem);
}

} // namespace cli
