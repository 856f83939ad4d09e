// Record and replay of the keyboard: what the rest of the library calls (start-up, shutdown, the mode
// set, each poll) and the state record that globals.cpp holds. WINBRIV_RECORD names a file that gets
// every poll_keyboard (its frame, result and key array); WINBRIV_REPLAY names one whose polls are given
// back in place of the keyboard's (WINBRIV_REPLAY_END, WINBRIV_REPLAY_STRICT say how it ends).
#pragma once

#include "recording_format.h"

#include <cstdint>

// What a replay does once its recording is used up (WINBRIV_REPLAY_END).
enum class ReplayEnd : uint8_t {
    live, // the real keyboard again (the default)
    exit, // the next poll shuts the library down and ends the program with status 0
    hold, // every later poll gives the last recorded key array, with success
};

constexpr int kReplayNameMax = 1024; // longest file name the two variables may give

// The recording being written. Polls gather in `block` and go to the file as one compressed chunk when
// the block is full or the library shuts down; the file is flushed after each, so a game that is
// killed leaves every block but the one it was filling.
struct PollRecorder {
    PackStream *file;                         // the file, stored ("w!"); null when not recording
    bool header_written;                      // the header chunk is in the file
    bool failed;                              // a write failed: reported once, nothing more goes in
    int mode_width, mode_height;              // the first display mode set while recording, 0 x 0 before
    uint32_t polls_written;                   // polls in the blocks already in the file
    int block_polls;                          // polls gathered in `block`, 0..kBlockPolls
    int block_size;                           // bytes of `block` used, from its head on
    recording::Poll last;                     // the poll gathered last: its frame and key array
    uint8_t block[recording::kMaxBlockBytes]; // the block being gathered
};

// The recording being replayed. brivola_init reads it through once, checking every block, so that a
// damaged file fails there; then it is read again from its start a block at a time as the polls come.
struct PollPlayer {
    PackStream *file;                         // the file past its header; null when not replaying
    ReplayEnd end;                            // what happens once `polls_total` polls were given
    bool strict;                              // a poll at another frame ends the program (status 3)
    bool reported;                            // a poll at another frame has been reported already
    bool mode_checked;                        // the first mode set was compared with the recording's
    int mode_width, mode_height;              // the recording's display mode (0 x 0: none)
    uint32_t polls_total;                     // polls in the recording's whole blocks
    uint32_t polls_given;                     // polls given so far
    int block_at;                             // where the next poll of `block` begins
    int block_polls_left;                     // polls of `block` not given yet
    recording::Poll last;                     // the poll given last (the start of the next one's delta)
    uint8_t block[recording::kMaxBlockBytes]; // the block being given
};

// The library's record and replay state.
struct ReplaySession {
    uint32_t frame;                   // flips of the screen since the mode was set: flip counts,
                                      // the mode set resets; each poll reads it
    PollRecorder recorder;            // WINBRIV_RECORD
    PollPlayer player;                // WINBRIV_REPLAY
    char record_name[kReplayNameMax]; // the file names, for messages: replay_start writes them
    char replay_name[kReplayNameMax];
};

// brivola_init: reads the variables, opens and checks the files. 0, or -1 with a message on standard
// error when a variable names a file that cannot be used.
int32_t replay_start();
// brivola_exit: writes what the recording gathered and closes both files.
void replay_stop();
// A display mode of width x height was set: frames count from it, and the recording notes its first
// one. False (with a message) when a replay's recording was made in another mode.
bool replay_mode_set(int width, int height);
// poll_keyboard, after it read the keyboard with this result into `key`: records the poll, or gives
// the recorded one in its place. The result the game sees.
int32_t replay_poll(int32_t status);

// ===================================================================================================
// Within src/replay: the recorder, the player and their messages
// ===================================================================================================

// One line on standard error (and the debugger's output on Windows): "winbriv: VARIABLE: FILE WHAT".
void report(const char *variable, const char *file, const char *what);
// The same for a file that could not be opened, with the runtime's reason; gives -1.
int32_t report_open_failure(const char *variable, const char *file, const char *what);

int32_t recorder_start(PollRecorder &recorder, const char *name);
void recorder_mode_set(PollRecorder &recorder, int width, int height);
void recorder_poll(PollRecorder &recorder, uint32_t frame, int32_t status);
void recorder_stop(PollRecorder &recorder);

int32_t player_start(PollPlayer &player, const char *name);
bool player_mode_set(PollPlayer &player, int width, int height);
// Gives the next recorded poll in `key`, or decides what the recording's end means; the result.
int32_t player_poll(PollPlayer &player, uint32_t frame, int32_t status);
void player_stop(PollPlayer &player);
