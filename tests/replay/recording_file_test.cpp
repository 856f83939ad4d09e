// Recording files natively: a recording cut short anywhere replays up to its last whole block (also
// one copied while its game still runs), files that are no recording, damaged or of another mode fail
// with their message, and the replay's three endings and its report of polls at other frames.
#include "replay_game.h"
#include "scratch.h"

#include "standin/display_control.h"
#include "winbriv.h"
#include "winbriv_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr int kFrames = 150; // three blocks: 60, 60 and 30 polls

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// replay opens it. An existing file is replaced, which lets the cases reuse one name.
void write_file(const std::string &path, const std::string &bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Where each chunk of a recording ends, from the chunk headers after the stored magic.
std::vector<size_t> chunk_ends(const std::string &bytes) {
    std::vector<size_t> ends;
    // A chunk is 8 header bytes and a body, whose length is the header's first four bytes, highest
    // first. With 00 00 00 3C at byte 4 the chunk ends at 4 + 8 + 60 = 72. A body that runs past
    // the end of the file is not noticed here; SetUp checks that the last end is the file's size.
    for (size_t at = 4; at + 8 <= bytes.size();) {
        const auto *p = reinterpret_cast<const unsigned char *>(bytes.data() + at);
        at += 8 + (size_t{p[0]} << 24 | size_t{p[1]} << 16 | size_t{p[2]} << 8 | p[3]);
        ends.push_back(at);
    }
    return ends;
}

// Holds Z down on the real keyboard: a poll that shows it came from the keyboard, not the recording.
void hold_z(int) {
    standin::set_key(KEY_Z, true);
}

// The polls a replay gave before the real keyboard (Z held) came through.
int polls_replayed(const Played &played) {
    // The recordings hold only the A key, so the first poll whose text contains "44," is the first
    // live one, and its index is the number of polls replayed. If there is none, all polls count
    // as replayed.
    for (size_t i = 0; i < played.polls.size(); ++i)
        if (played.polls[i].find("44,") != std::string::npos) return static_cast<int>(i);
    return static_cast<int>(played.polls.size());
}

// Every case starts from a fresh recording of kFrames polls, made in SetUp by playing the game
// once. The cases then cut, damage, copy or replay that file and compare the result with the polls
// the game saw while recording.
class RecordingFile : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        standin::reset();
        clear_replay_variables();
        recording_ = path("game.rec");
        set_variable("WINBRIV_RECORD", recording_.c_str());
        // A is down for three frames in every seven, so the keys change inside each block and a
        // replay shifted by a poll would not match.
        recorded_ = play_game(kFrames, [](int frame) { standin::set_key(KEY_A, frame % 7 < 3); });
        // With the variable left set, the next game would record over the file that the cases are
        // about to use.
        clear_replay_variables();
        standin::reset();
        ASSERT_TRUE(recorded_.started);
        bytes_ = read_file(recording_);
        ends_ = chunk_ends(bytes_);
        ASSERT_EQ(ends_.size(), 4u) << "a header and three blocks";
        ASSERT_EQ(ends_.back(), bytes_.size());
    }
    void TearDown() override {
        clear_replay_variables();
        standin::reset();
        ScratchTest::TearDown();
    }
    // Replays `file` with Z held on the real keyboard.
    Played replay(const std::string &file, int frames = kFrames + 10) {
        // The variable stays set after the call, so a case that goes on to play without a replay
        // must clear it first. The ten extra frames run past the recording's end, where Z shows
        // that the real keyboard has taken over.
        set_variable("WINBRIV_REPLAY", file.c_str());
        return play_game(frames, hold_z);
    }
    // Starts a replay of these bytes that is expected to fail: its message.
    std::string refused(const std::string &bytes) {
        const std::string file = path("bad.rec");
        write_file(file, bytes);
        CaptureStderr();
        const Played played = replay(file);
        std::string message = GetCapturedStderr();
        // This check is not fatal, so the message is still returned and compared when the start
        // wrongly succeeds.
        EXPECT_FALSE(played.started);
        return message;
    }

    std::string recording_;
    Played recorded_;
    std::string bytes_;
    // ends_[0] is the end of the header and ends_[n] the end of block n, so block n begins at
    // ends_[n - 1].
    std::vector<size_t> ends_;
};

TEST_F(RecordingFile, CutShortAnywhereReplaysUpToTheLastWholeBlock) {
    // Indexed like ends_: after the header alone no poll is whole, after block 1 there are 60.
    const int whole[] = {0, 60, 120, 150}; // polls up to the end of each chunk
    struct Cut {
        size_t at;
        int polls;
    };
    std::vector<Cut> cuts;
    // This gives 16 cuts: the four chunk ends, and four places inside each of the three blocks. A
    // cut inside a block counts only the blocks before it. Cuts inside the header are left out,
    // because those files are refused.
    for (size_t c = 0; c < ends_.size(); ++c) {
        cuts.push_back({ends_[c], whole[c]});
        if (c + 1 == ends_.size()) break;
        const size_t next = ends_[c + 1];
        // Inside the next chunk's header, just after it, in the middle of its body, one byte short.
        for (size_t at : {ends_[c] + 3, ends_[c] + 8, (ends_[c] + next) / 2, next - 1})
            cuts.push_back({at, whole[c]});
    }
    for (const Cut &cut : cuts) {
        SCOPED_TRACE("cut at byte " + std::to_string(cut.at));
        const std::string file = path("cut.rec");
        write_file(file, bytes_.substr(0, cut.at));
        const Played played = replay(file);
        ASSERT_TRUE(played.started);
        ASSERT_EQ(polls_replayed(played), cut.polls);
        for (int i = 0; i < cut.polls; ++i) ASSERT_EQ(played.polls[i], recorded_.polls[i]) << "poll " << i;
    }
}

TEST_F(RecordingFile, ACopyTakenWhileTheGameRunsHoldsItsWrittenBlocks) {
    const std::string file = path("running.rec"), copy = path("copy.rec");
    set_variable("WINBRIV_RECORD", file.c_str());
    // By frame 130 two blocks of 60 polls are in the file, and the polls since then are not. The
    // copy therefore replays 120, although the game goes on to 150.
    play_game(kFrames, [&](int frame) {
        if (frame == 130) std::filesystem::copy_file(file, copy);
    });
    clear_replay_variables();
    const Played played = replay(copy);
    ASSERT_TRUE(played.started);
    EXPECT_EQ(polls_replayed(played), 120);
}

TEST_F(RecordingFile, FilesThatCannotBeReplayedFailTheStartWithTheirMessage) {
    std::string damaged = bytes_;
    // The byte lies in the middle of block 2, and an exclusive or with a value other than 0 is
    // sure to change it. The file keeps its length, so this is a damaged block, which is refused,
    // and not a short one, which would replay up to block 1.
    damaged[(ends_[1] + ends_[2]) / 2] ^= 0x5A;
    std::string newer = bytes_;
    // The index is 17: 4 bytes of magic, 8 of chunk header, then byte 5 of the header's body.
    newer[4 + 8 + 4 + 1] = 9; // the header's version
    std::string packed_file;
    {
        const std::string name = path("text.kvt");
        PackStream *f = pack_fopen(name.c_str(), "wp");
        pack_fputs("some text, not a recording\n", f);
        pack_fclose(f);
        packed_file = read_file(name);
    }
    // The texts with zero bytes are built with an explicit length, since a plain literal would end
    // at its first zero. The "kvt." case is a well-formed file with one chunk of two bytes, so it
    // is refused for its content and not for its framing.
    struct Case {
        const char *name;
        std::string bytes;
        std::string message;
    } cases[] = {
        {"empty", "", "bad.rec is empty, not a Winbriv recording"},
        {"cut in the magic", bytes_.substr(0, 2), "bad.rec is not a Winbriv recording"},
        {"cut in the header", bytes_.substr(0, ends_[0] - 5), "bad.rec is cut short inside its header"},
        {"a PCX image", "\x0a\x05\x01\x08" + std::string(200, '\0'), "bad.rec is not a Winbriv recording"},
        {"a packed file", packed_file, "bad.rec is not a Winbriv recording"},
        {"a stored file of other chunks", "kvt." + std::string("\0\0\0\x02\0\0\0\x02hi", 10),
         "bad.rec is not a Winbriv recording"},
        {"a later format", newer, "bad.rec is a recording of a later Winbriv"},
        {"damaged in block 2", damaged,
         "bad.rec is damaged: block 2 (at byte " + std::to_string(ends_[1]) + ")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string message = refused(c.bytes);
        // rfind from position 0 tests that the message starts with this text: the variable to
        // blame, then the file's full path.
        EXPECT_EQ(message.rfind("winbriv: WINBRIV_REPLAY: " + path("bad.rec"), 0), 0u) << message;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
    // This case cannot go through refused, which would create the file.
    CaptureStderr();
    set_variable("WINBRIV_REPLAY", path("missing.rec").c_str());
    EXPECT_NE(brivola_init(nullptr, standin::headless_window()), 0);
    brivola_exit();
    EXPECT_NE(GetCapturedStderr().find("missing.rec cannot be opened (No such file or directory)"),
              std::string::npos);
}

TEST_F(RecordingFile, AFailedWriteEndsTheRecordingAtItsLastWholeBlockAndTheGameGoesOn) {
    const std::string file = path("failing.rec");
    set_variable("WINBRIV_RECORD", file.c_str());
    // The header and the first block reach the file; the second block's chunk cannot be written.
    CaptureStderr();
    const Played played = play_game(kFrames, [](int frame) {
        standin::set_key(KEY_A, frame % 7 < 3);
        // Set at frame 61, after the first 60 polls, so block 1 is already written and block 2 is
        // the first to fail.
        if (frame == 61) standin_crt_inject_failure(STANDIN_CRT_WRITE, 0, 1000, 28);
    });
    // The injected failure must be gone before the replay below, which would otherwise run with
    // it.
    standin_crt_reset();
    // The whole of the error output is compared, so the warning must come once and nothing else
    // with it.
    EXPECT_EQ(GetCapturedStderr(), "winbriv: WINBRIV_RECORD: " + file +
                                       " could not be written; the recording ends at its last whole block\n");
    ASSERT_TRUE(played.started);
    EXPECT_EQ(joined(played.polls), joined(recorded_.polls)) << "the game saw the same keys";
    clear_replay_variables();
    EXPECT_EQ(polls_replayed(replay(file)), 60);

    set_variable("WINBRIV_RECORD", path("no-such-folder/x.rec").c_str());
    CaptureStderr();
    // Unlike a write that fails in mid-game, a recording that cannot be created stops the start.
    EXPECT_FALSE(play_game(1).started);
    EXPECT_NE(GetCapturedStderr().find("WINBRIV_RECORD: " + path("no-such-folder/x.rec") +
                                       " cannot be created (No such file or directory)"),
              std::string::npos);
}

TEST_F(RecordingFile, AReplayRecordedAgainGivesTheSamePolls) {
    const std::string again = path("again.rec");
    set_variable("WINBRIV_REPLAY", recording_.c_str());
    set_variable("WINBRIV_RECORD", again.c_str());
    // Exactly kFrames polls are played, so the replay never reaches the keyboard and the held Z
    // does not get into the new recording.
    const Played replayed = play_game(kFrames, hold_z);
    ASSERT_TRUE(replayed.started);
    clear_replay_variables();
    EXPECT_EQ(joined(replay(again, kFrames).polls), joined(recorded_.polls));
    // The same file by the same name, and by its name in capitals, which every platform's file rules
    // take for it: refused, and the recording is left whole.
    std::string capitals = recording_;
    // Only the file name is put in capitals; the folders keep their case, so the path still leads
    // to the same folder.
    for (size_t i = capitals.find_last_of("/\\") + 1; i < capitals.size(); ++i)
        capitals[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(capitals[i])));
    for (const std::string &record_name : {recording_, capitals}) {
        SCOPED_TRACE(record_name);
        set_variable("WINBRIV_RECORD", record_name.c_str());
        set_variable("WINBRIV_REPLAY", recording_.c_str());
        CaptureStderr();
        EXPECT_FALSE(play_game(1).started);
        EXPECT_NE(GetCapturedStderr().find("is the file being replayed"), std::string::npos);
        clear_replay_variables();
        // Replaying the original after each refusal shows that the attempt to record did not empty
        // or change it.
        EXPECT_EQ(joined(replay(recording_, kFrames).polls), joined(recorded_.polls));
    }
}

// Init accepts the recording because the mode is not known until it is set; the comparison with
// 320 x 200 comes at that call.
TEST_F(RecordingFile, ARecordingOfAnotherModeFailsTheModeSet) {
    set_variable("WINBRIV_REPLAY", recording_.c_str());
    ASSERT_EQ(brivola_init(nullptr, standin::headless_window()), 0);
    CaptureStderr();
    EXPECT_EQ(_do_set_gfx_mode(1, 640, 480), -1);
    EXPECT_NE(GetCapturedStderr().find("game.rec is a recording of the 320 x 200 mode, not of 640 x 480"),
              std::string::npos);
    brivola_exit();
}

TEST_F(RecordingFile, HoldKeepsTheLastKeysAndExitEndsTheProgram) {
    set_variable("WINBRIV_REPLAY", recording_.c_str());
    set_variable("WINBRIV_REPLAY_END", "hold");
    const Played held = play_game(kFrames + 20, hold_z);
    ASSERT_TRUE(held.started);
    // Z is held throughout, so a count equal to all 170 polls means that no live poll came
    // through, even after the 150 recorded ones.
    EXPECT_EQ(polls_replayed(held), kFrames + 20) << "the real keyboard came through";
    // Only the text before the closing bracket is compared; what follows it in a poll's text is
    // left out.
    const std::string last = recorded_.polls.back().substr(0, recorded_.polls.back().find(']'));
    for (int i = kFrames; i < kFrames + 20; ++i) EXPECT_EQ(held.polls[i].substr(0, last.size()), last);

    set_variable("WINBRIV_REPLAY_END", "exit");
    // The body runs in a child process. Exit code 7 would mean that play_game returned, so code 0
    // shows that the replay itself ended the program.
    EXPECT_EXIT(
        {
            play_game(kFrames + 20);
            std::exit(7);
        },
        testing::ExitedWithCode(0), "");
    set_variable("WINBRIV_REPLAY_END", "later");
    CaptureStderr();
    EXPECT_FALSE(play_game(1).started);
    EXPECT_NE(GetCapturedStderr().find("WINBRIV_REPLAY_END: later is not one of live, exit and hold"),
              std::string::npos);
}

TEST_F(RecordingFile, PollsAtOtherFramesAreReportedOnceAndStrictModeEnds) {
    set_variable("WINBRIV_REPLAY", recording_.c_str());
    CaptureStderr();
    // No callback is given, so no key is touched. The last argument makes poll 2 come at frame 2,
    // where the recording has it at frame 1.
    const Played twice = play_game(kFrames, {}, 2);
    const std::string message = GetCapturedStderr();
    ASSERT_TRUE(twice.started);
    // An exact comparison, so a second report later in the run would fail the case.
    EXPECT_EQ(message, "winbriv: WINBRIV_REPLAY: " + recording_ +
                           ": poll 2 came at frame 2, recorded at frame 1; the replay goes on\n");
    set_variable("WINBRIV_REPLAY_STRICT", "1");
    // Code 3 must come from the replay, since a game that ran to its end would leave with 0.
    EXPECT_EXIT(
        {
            play_game(kFrames, {}, 2);
            std::exit(0);
        },
        testing::ExitedWithCode(3), "poll 2 came at frame 2, recorded at frame 1; the program ends");
}

} // namespace
