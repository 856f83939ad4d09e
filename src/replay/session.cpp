// The record and replay session: reading the environment at start-up, the hooks of the mode set and
// of each poll, and the messages. The host's errno is kept across every call: the stream functions
// used underneath set it, and the calls that reach here set none of their own.
#include "replay.h"

#include "core/globals.h"
#include "platform/host_process.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Keeps errno as the host left it while the session uses the streams.
struct KeptErrno {
    int saved = errno;
    ~KeptErrno() { errno = saved; }
};

// Whether two file names are one name as every platform's file rules take it: letters of either case
// and either separator name the same file, so writing one while the other is replayed would empty it.
bool same_file_name(const char *a, const char *b) {
    auto folded = [](unsigned char c) {
        return c == '\\' ? '/' : c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    };
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (folded(static_cast<unsigned char>(*a)) != folded(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

// Reads WINBRIV_REPLAY_END and WINBRIV_REPLAY_STRICT; false (with a message) for an unknown ending.
bool read_replay_settings(PollPlayer &p) {
    char value[64];
    p.end = ReplayEnd::live;
    if (platform::environment("WINBRIV_REPLAY_END", value, sizeof value)) {
        if (std::strcmp(value, "exit") == 0) {
            p.end = ReplayEnd::exit;
        } else if (std::strcmp(value, "hold") == 0) {
            p.end = ReplayEnd::hold;
        } else if (std::strcmp(value, "live") != 0 && value[0] != '\0') {
            report("WINBRIV_REPLAY_END", value, "is not one of live, exit and hold");
            return false;
        }
    }
    p.strict =
        platform::environment("WINBRIV_REPLAY_STRICT", value, sizeof value) && std::strcmp(value, "1") == 0;
    return true;
}

} // namespace

void report(const char *variable, const char *file, const char *what) {
    char line[kReplayNameMax + 300];
    std::snprintf(line, sizeof line, "winbriv: %s: %s %s", variable, file, what);
    platform::report_line(line);
}

int32_t report_open_failure(const char *variable, const char *file, const char *what) {
    // The streams give -1, not a reason, for a file they could not open for reading.
    const int error = errno;
    char reason[200];
    std::snprintf(reason, sizeof reason, "%s (%s)", what, error > 0 ? std::strerror(error) : "no such file?");
    report(variable, file, reason);
    return -1;
}

int32_t replay_start() {
    KeptErrno kept;
    replay_stop();
    ReplaySession &s = replay_session;
    const bool replaying = platform::environment("WINBRIV_REPLAY", s.replay_name, sizeof s.replay_name);
    const bool recording = platform::environment("WINBRIV_RECORD", s.record_name, sizeof s.record_name);
    if (replaying && s.replay_name[0] != '\0') {
        if (!read_replay_settings(s.player) || player_start(s.player, s.replay_name) != 0) return -1;
    }
    if (recording && s.record_name[0] != '\0') {
        if (replaying && same_file_name(s.record_name, s.replay_name)) {
            report("WINBRIV_RECORD", s.record_name, "is the file being replayed (WINBRIV_REPLAY)");
            return -1;
        }
        if (recorder_start(s.recorder, s.record_name) != 0) return -1;
    }
    return 0;
}

void replay_stop() {
    KeptErrno kept;
    recorder_stop(replay_session.recorder);
    player_stop(replay_session.player);
    std::memset(&replay_session.player, 0, sizeof replay_session.player);
}

bool replay_mode_set(int width, int height) {
    KeptErrno kept;
    replay_session.frame = 0;
    recorder_mode_set(replay_session.recorder, width, height);
    return player_mode_set(replay_session.player, width, height);
}

int32_t replay_poll(int32_t status) {
    KeptErrno kept;
    ReplaySession &s = replay_session;
    status = player_poll(s.player, s.frame, status);
    recorder_poll(s.recorder, s.frame, status);
    return status;
}
