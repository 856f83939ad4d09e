// Record and replay as a game sees them, in every build: a game recorded while keys are pressed
// replays to the same polls and pictures whatever the keyboard does then, and the recordings kept in
// data/ (one made natively, one made by Winbriv.dll under Wine, both with keys pressed by the test)
// replay in this build to the polls and pictures their recording runs noted.
#include "display.h"
#include "replay_game.h"
#include "scratch.h"

#include "winbriv_keys.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>

namespace {

constexpr int kFrames = 150;

class Replay : public ScratchTest {
  protected:
    void SetUp() override {
        ScratchTest::SetUp();
        clear_replay_variables();
    }
    void TearDown() override {
        clear_replay_variables();
        ScratchTest::TearDown();
    }
};

// Presses A for a while, then cursor left, as a player would.
void steer(int frame) {
    if (frame == 5) press_key(KEY_A, true);
    if (frame == 40) press_key(KEY_A, false);
    if (frame == 60) press_key(KEY_LEFT, true);
    if (frame == 100) press_key(KEY_LEFT, false);
}

// Holds Space down during the replay: the game must not see it.
void press_space(int frame) {
    if (frame == 2) press_key(KEY_SPACE, true);
    if (frame == kFrames - 1) press_key(KEY_SPACE, false);
}

bool saw_key(const Played &played, int key_number) {
    const std::string mark = std::to_string(key_number) + ",";
    for (const auto &line : played.polls)
        if (line.find("[" + mark) != std::string::npos || line.find("," + mark) != std::string::npos)
            return true;
    return false;
}

TEST_F(Replay, ARecordedGameReplaysToTheSamePollsAndPictures) {
    const std::string file = path("game.rec");
    set_variable("WINBRIV_RECORD", file.c_str());
    const Played recorded = play_game(kFrames, steer);
    ASSERT_TRUE(recorded.started);
    ASSERT_TRUE(saw_key(recorded, KEY_A) && saw_key(recorded, KEY_LEFT)) << "the keys never reached the game";

    clear_replay_variables();
    set_variable("WINBRIV_REPLAY", file.c_str());
    set_variable("WINBRIV_REPLAY_STRICT", "1");
    errno = 0;
    const Played replayed = play_game(kFrames, press_space);
    ASSERT_TRUE(replayed.started);
    EXPECT_EQ(errno, 0) << "record and replay leave the host's errno alone";
    EXPECT_FALSE(saw_key(replayed, KEY_SPACE)) << "the real keyboard shows through the replay";
    EXPECT_EQ(joined(replayed.polls), joined(recorded.polls));
    // The keyboard is still the real one once the game is over.
    press_key(KEY_SPACE, false);
}

TEST_F(Replay, APollAtAnotherFrameIsReportedOnce) {
    set_variable("WINBRIV_REPLAY", (std::string(REPLAY_DATA) + "/native.rec").c_str());
    testing::internal::CaptureStderr();
    const Played twice = play_game(kFrames, {}, 2);
    const std::string message = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(twice.started);
    EXPECT_NE(message.find("native.rec: poll 2 came at frame 2, recorded at frame 1; the replay goes on\n"),
              std::string::npos)
        << message;
    EXPECT_EQ(message.find("WINBRIV_REPLAY"), message.rfind("WINBRIV_REPLAY")) << "reported more than once";
}

// Writes the recording and the polls it made into data/ (REPLAY_MAKE_DATA=1), for the test below.
TEST_F(Replay, CommittedRecordingsReplayInThisBuild) {
    const char *made = std::getenv("REPLAY_MAKE_DATA");
    if (made != nullptr && made[0] == '1') {
        const std::string file = std::string(REPLAY_DATA) + "/" + REPLAY_THIS_BUILD + ".rec";
        set_variable("WINBRIV_RECORD", file.c_str());
        const Played recorded = play_game(kFrames, steer);
        ASSERT_TRUE(recorded.started && saw_key(recorded, KEY_A) && saw_key(recorded, KEY_LEFT));
        write_lines(std::string(REPLAY_DATA) + "/" + REPLAY_THIS_BUILD + ".polls", recorded.polls);
        clear_replay_variables();
    }
    for (const char *build : {"native", "dll"}) {
        SCOPED_TRACE(build);
        const std::string base = std::string(REPLAY_DATA) + "/" + build;
        const std::vector<std::string> expected = read_lines(base + ".polls");
        ASSERT_EQ(expected.size(), static_cast<size_t>(kFrames));
        set_variable("WINBRIV_REPLAY", (base + ".rec").c_str());
        set_variable("WINBRIV_REPLAY_STRICT", "1");
        const Played replayed = play_game(kFrames, press_space);
        ASSERT_TRUE(replayed.started);
        EXPECT_EQ(joined(replayed.polls), joined(expected));
    }
}

} // namespace
