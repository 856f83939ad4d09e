// Writing a recording: a stored packed file with a header chunk and compressed blocks of polls, each
// block gathered in memory and written whole, then flushed to the file.
#include "replay.h"

#include "core/globals.h"
#include "packed/packed.h"

#include <cstring>

namespace {

constexpr uint8_t kNoKeys[256] = {}; // what a block's first poll is stored against

// A failed write ends the recording where its last whole block ends; the game goes on.
void record_failed(PollRecorder &r) {
    report("WINBRIV_RECORD", replay_session.record_name,
           "could not be written; the recording ends at its last whole block");
    r.failed = true;
}

bool write_header_once(PollRecorder &r) {
    if (r.header_written) return true;
    recording::Header header{};
    header.version = recording::kVersion;
    header.width = r.mode_width;
    header.height = r.mode_height;
    std::strncpy(header.build, recording::this_build(), recording::kBuildNameMax);
    r.header_written = true;
    return recording::write_header(r.file, header);
}

// Writes the gathered polls as a block, and the header first if it is not in the file yet.
void write_gathered(PollRecorder &r) {
    if (r.failed) return;
    bool ok = write_header_once(r);
    if (ok && r.block_polls > 0) {
        const int size = recording::finish_block(r.block, r.block_size, r.polls_written, r.block_polls);
        ok = recording::write_block(r.file, r.block, size);
        r.polls_written += static_cast<uint32_t>(r.block_polls);
        r.block_polls = 0;
    }
    // Onto the disk now: a game killed later leaves this block readable.
    if (!ok || stream_flush(r.file, 0) != 0) record_failed(r);
}

} // namespace

int32_t recorder_start(PollRecorder &r, const char *name) {
    r.file = pack_fopen(name, "w!");
    if (r.file == nullptr) return report_open_failure("WINBRIV_RECORD", name, "cannot be created");
    return 0;
}

void recorder_mode_set(PollRecorder &r, int width, int height) {
    if (r.file == nullptr || r.header_written) return;
    r.mode_width = width;
    r.mode_height = height;
    write_gathered(r);
}

void recorder_poll(PollRecorder &r, uint32_t frame, int32_t status) {
    if (r.file == nullptr || r.failed) return;
    const bool first = r.block_polls == 0;
    if (first) r.block_size = recording::kBlockHeadBytes;
    const recording::Poll &before = r.last;
    recording::Poll now;
    now.frame = frame;
    now.status = status;
    std::memcpy(now.keys, key, sizeof now.keys);
    r.block_size += recording::encode_poll(r.block + r.block_size, now, first ? kNoKeys : before.keys,
                                           before.frame, first);
    r.last = now;
    if (++r.block_polls == recording::kBlockPolls) write_gathered(r);
}

void recorder_stop(PollRecorder &r) {
    if (r.file == nullptr) return;
    write_gathered(r);
    if (pack_fclose(r.file) != 0 && !r.failed)
        report("WINBRIV_RECORD", replay_session.record_name, "could not be written completely");
    std::memset(&r, 0, sizeof r);
}
