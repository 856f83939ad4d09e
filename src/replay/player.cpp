// Replaying a recording: the file is read through and checked whole at start-up, then read again a
// block at a time, each poll giving the recorded result and key array in place of the keyboard's.
#include "replay.h"

#include "core/globals.h"
#include "platform/host_process.h"

#include <cstdio>
#include <cstring>

namespace {

using recording::Read;

// Opens the file and reads its header; null (with a message) when it is not a recording.
PackStream *open_recording(const char *name, recording::Header &header) {
    bool readable = false;
    PackStream *file = recording::open_for_reading(name, &readable);
    if (!readable) {
        report_open_failure("WINBRIV_REPLAY", name, "cannot be opened");
        return nullptr;
    }
    Read read = file == nullptr ? Read::foreign : recording::read_header(file, header);
    if (read == Read::ok) return file;
    pack_fclose(file);
    if (file_size(name) == 0)
        report("WINBRIV_REPLAY", name, "is empty, not a Winbriv recording");
    else
        report("WINBRIV_REPLAY", name,
               read == Read::cut_short ? "is cut short inside its header" : recording::read_problem(read));
    return nullptr;
}

// Reads every block after the header: the polls of the whole ones, or -1 with a message at the first
// damaged one. A file cut short (its game ended before closing it) replays up to its last whole block.
int64_t count_whole_polls(PollPlayer &p, PackStream *file, const char *name) {
    const int total_bytes = static_cast<int>(file_size(name));
    uint32_t polls = 0;
    for (int index = 1;; ++index) {
        const int offset = total_bytes - recording::bytes_left(file);
        int size = 0, block_polls = 0;
        const Read read = recording::read_block(file, polls, p.block, &size, &block_polls);
        if (read == Read::end || read == Read::cut_short) return polls;
        if (read != Read::ok) {
            char what[120];
            std::snprintf(what, sizeof what, "is damaged: block %d (at byte %d) does not check", index,
                          offset);
            report("WINBRIV_REPLAY", name, what);
            return -1;
        }
        polls += static_cast<uint32_t>(block_polls);
    }
}

// Loads the next block; false when there is none (or it cannot be read this time).
bool next_block(PollPlayer &p) {
    int size = 0, polls = 0;
    if (recording::read_block(p.file, p.polls_given, p.block, &size, &polls) != Read::ok) return false;
    p.block_at = recording::kBlockHeadBytes;
    p.block_polls_left = polls;
    return true;
}

// Shuts the library down as brivola_exit does and ends the program.
[[noreturn]] void end_replay(int status) {
    brivola_exit();
    platform::end_program(status);
}

void report_other_frame(PollPlayer &p, uint32_t frame) {
    char line[kReplayNameMax + 200];
    std::snprintf(line, sizeof line,
                  "winbriv: WINBRIV_REPLAY: %s: poll %lu came at frame %lu, recorded at frame %lu; %s",
                  replay_session.replay_name, static_cast<unsigned long>(p.polls_given + 1),
                  static_cast<unsigned long>(frame), static_cast<unsigned long>(p.last.frame),
                  p.strict ? "the program ends (WINBRIV_REPLAY_STRICT)" : "the replay goes on");
    platform::report_line(line);
    p.reported = true;
}

} // namespace

int32_t player_start(PollPlayer &p, const char *name) {
    recording::Header header{};
    PackStream *file = open_recording(name, header);
    if (file == nullptr) return -1;
    const int64_t polls = count_whole_polls(p, file, name);
    pack_fclose(file);
    if (polls < 0) return -1;
    // Read again from the start, for the polls.
    file = open_recording(name, header);
    if (file == nullptr) return -1;
    p.file = file;
    p.polls_total = static_cast<uint32_t>(polls);
    p.mode_width = header.width;
    p.mode_height = header.height;
    return 0;
}

bool player_mode_set(PollPlayer &p, int width, int height) {
    if (p.file == nullptr || p.mode_checked) return true;
    p.mode_checked = true;
    if (p.mode_width == 0 || (p.mode_width == width && p.mode_height == height)) return true;
    char what[120];
    std::snprintf(what, sizeof what, "is a recording of the %d x %d mode, not of %d x %d", p.mode_width,
                  p.mode_height, width, height);
    report("WINBRIV_REPLAY", replay_session.replay_name, what);
    return false;
}

int32_t player_poll(PollPlayer &p, uint32_t frame, int32_t status) {
    if (p.file == nullptr) return status;
    if (p.polls_given == p.polls_total || (p.block_polls_left == 0 && !next_block(p))) {
        switch (p.end) {
        case ReplayEnd::live: player_stop(p); return status;
        case ReplayEnd::exit: end_replay(0);
        case ReplayEnd::hold:
            std::memcpy(key, p.last.keys, sizeof key);
            return 0; // the keyboard read, as DI_OK
        }
        return status;
    }
    const bool first = p.block_at == recording::kBlockHeadBytes;
    recording::decode_poll(p.block, &p.block_at, first, p.last);
    --p.block_polls_left;
    if (p.last.frame != frame && !p.reported) {
        report_other_frame(p, frame);
        if (p.strict) end_replay(3);
    }
    ++p.polls_given;
    std::memcpy(key, p.last.keys, sizeof key);
    return p.last.status;
}

void player_stop(PollPlayer &p) {
    if (p.file != nullptr) pack_fclose(p.file);
    p.file = nullptr;
}
