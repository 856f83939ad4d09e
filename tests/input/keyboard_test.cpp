// The keyboard as a user presses it: the high bit of a key's byte follows the key after each poll,
// and removing and installing again works with the same key array.
#include "display_fixture.h"

#include <chrono>
#include <thread>

namespace {

class Keyboard : public DisplayTest {
  protected:
    void SetUp() override {
        DisplayTest::SetUp();
        ASSERT_EQ(_do_install_keyboard(), 0);
    }
    // Polls until the key's high bit is as wanted (a key event takes a moment to reach the device).
    static bool poll_until(int key_number, bool down) {
        for (int attempt = 0; attempt < 250; ++attempt) {
            pump_messages();
            if (poll_keyboard() == 0 && ((export_key()[key_number] & 0x80) != 0) == down) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    static int keys_down() {
        const unsigned char *k = export_key();
        return static_cast<int>(std::count_if(k, k + 256, [](unsigned char b) { return b & 0x80; }));
    }
};

TEST_F(Keyboard, HighBitFollowsTheKeys) {
    EXPECT_EQ(poll_keyboard(), 0);
    EXPECT_EQ(keys_down(), 0);
    unsigned char *keys = export_key();
    ASSERT_TRUE(press_key(0x1E, true));
    ASSERT_TRUE(poll_until(0x1E, true));
    ASSERT_TRUE(press_key(0xCB, true));
    ASSERT_TRUE(poll_until(0xCB, true));
    EXPECT_EQ(keys_down(), 2) << "A and cursor left, nothing else";
    ASSERT_TRUE(press_key(0x1E, false));
    ASSERT_TRUE(poll_until(0x1E, false));
    EXPECT_TRUE(export_key()[0xCB] & 0x80);
    ASSERT_TRUE(press_key(0xCB, false));
    ASSERT_TRUE(poll_until(0xCB, false));
    EXPECT_EQ(keys_down(), 0);
    EXPECT_EQ(export_key(), keys) << "polling never moves the array";
}

TEST_F(Keyboard, RemoveKeepsTheArrayAndInstallWorksAgain) {
    ASSERT_TRUE(press_key(0x39, true));
    ASSERT_TRUE(poll_until(0x39, true));
    remove_keyboard();
    remove_keyboard();
    EXPECT_TRUE(export_key()[0x39] & 0x80) << "the last poll's state stays";
    ASSERT_TRUE(press_key(0x39, false));
    ASSERT_EQ(_do_install_keyboard(), 0);
    EXPECT_TRUE(poll_until(0x39, false));
}

} // namespace
