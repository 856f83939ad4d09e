// The platform calls of the keyboard, read from the stand-in's call log: installation step by step,
// its failures, polls, removal and shutdown, and the device's foreground rules.
#include "display.h"

#include "standin/display_control.h"
#include "winbriv.h"

#include <gtest/gtest.h>

namespace {

// Runs the keyboard functions of the display library against a simulated platform and compares the
// platform calls they make, their results and the key array. Setup initialises the library with
// recording on and then empties the log, so a test starts with keyboard calls alone. The tests
// install, poll and remove, then read the log through calls(), which gives whole lines, or
// count(), which tallies one operation on one object. Log, injected failures, held keys and
// foreground state are shared globals, which is why they are reset on both sides of a test.
class KeyboardCalls : public ::testing::Test {
  protected:
    void SetUp() override {
        standin::reset();
        standin::record_calls(true);
        ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
        standin::clear_calls();
    }
    void TearDown() override {
        // The library shuts down before the reset, while the objects it still holds exist. Tests
        // that shut it down themselves come through here a second time.
        brivola_exit();
        standin::reset();
    }
    static std::vector<std::string> calls() {
        std::vector<std::string> out;
        // A call without an object gets no dot in front: "DirectInputCreateA(...)" beside
        // "keyboard.Acquire()".
        for (const auto &call : standin::calls())
            out.push_back((call.object.empty() ? "" : call.object + ".") + call.op + "(" + call.args + ")");
        return out;
    }
    static int count(const std::string &object, const std::string &op) {
        int n = 0;
        // Adds 1 for a match. The call's result is not looked at, so a refused call counts too.
        for (const auto &call : standin::calls()) n += call.object == object && call.op == op;
        return n;
    }
};

TEST_F(KeyboardCalls, InstallPollAndRemove) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    standin::set_key(0x10, true);
    EXPECT_EQ(poll_keyboard(), 0);
    EXPECT_EQ(export_key()[0x10], 0x80);
    remove_keyboard();
    // Comparing the whole log fixes order and arguments and rules out extra calls. The flags 0x6
    // are DISCL_NONEXCLUSIVE (2) plus DISCL_FOREGROUND (4), the source of the foreground rules
    // tested below.
    EXPECT_EQ(calls(), (std::vector<std::string>{
                           "DirectInputCreateA(version=0x300 outer=null)",
                           "dinput.CreateDevice(device=keyboard outer=null)",
                           "keyboard.SetDataFormat(format=keyboard)",
                           "keyboard.SetCooperativeLevel(window=headless flags=0x6)",
                           "keyboard.Acquire()",
                           "keyboard.GetDeviceState(size=256)",
                           "keyboard.Unacquire()",
                           "keyboard.Release(refs=0)",
                       }));
}

TEST_F(KeyboardCalls, EachRefusedInstallStep) {
    const struct {
        const char *op;
        // Counts the refused call as well, so it is also the step's position in the installation.
        int calls_made;
        bool device_left; // an unacquired device stays for remove_keyboard
    } cases[] = {
        {"DirectInputCreateA", 1, false}, {"CreateDevice", 2, false}, {"SetDataFormat", 3, true},
        {"SetCooperativeLevel", 4, true}, {"Acquire", 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.op);
        // The library outlives a loop pass, so it is shut down and started afresh; otherwise a
        // DirectInput object kept from the previous case would shift the counts.
        brivola_exit();
        standin::reset();
        standin::record_calls(true);
        ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
        standin::clear_calls();
        standin::inject(c.op, 0, 1, DIERR_INVALIDPARAM);
        EXPECT_EQ(_do_install_keyboard(), -1);
        // No call follows the refused one, not even a Release: a failed installation leaves its
        // device behind. Stopping here on a wrong count also keeps back() off an empty log.
        ASSERT_EQ(standin::calls().size(), size_t(c.calls_made));
        EXPECT_EQ(standin::calls().back().op, c.op);
        standin::clear_calls();
        remove_keyboard();
        EXPECT_EQ(count("keyboard", "Release"), c.device_left ? 1 : 0);
        // The next installation tries again, reusing the DirectInput object when it was made.
        standin::clear_calls();
        // Succeeds without the injection being cleared, as the refusal was used up by the first
        // attempt.
        EXPECT_EQ(_do_install_keyboard(), 0);
        EXPECT_EQ(count("", "DirectInputCreateA"), c.calls_made == 1 ? 1 : 0);
    }
}

TEST_F(KeyboardCalls, RemoveThenShutdownReleasesEachOnce) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    remove_keyboard();
    brivola_exit();
    EXPECT_EQ(count("keyboard", "Release"), 1);
    EXPECT_EQ(count("dinput", "Release"), 1);
    // Zero covers the display's objects too, not just the keyboard and DirectInput.
    EXPECT_EQ(standin::live_objects(), 0);
}

TEST_F(KeyboardCalls, ShutdownRemovesTheKeyboard) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    brivola_exit();
    std::vector<std::string> ops;
    for (const auto &call : standin::calls()) ops.push_back(call.object + "." + call.op);
    // The last four calls show the order of shutdown: the device goes after the display object but
    // before the DirectInput object that made it. The installation alone logs five calls, so
    // stepping back four stays inside the vector.
    EXPECT_EQ(std::vector<std::string>(ops.end() - 4, ops.end()),
              (std::vector<std::string>{"ddraw.Release", "keyboard.Unacquire", "keyboard.Release",
                                        "dinput.Release"}));
}

TEST_F(KeyboardCalls, DirectInputIsKeptAcrossRemovals) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    remove_keyboard();
    ASSERT_EQ(_do_install_keyboard(), 0);
    EXPECT_EQ(count("", "DirectInputCreateA"), 1);
    EXPECT_EQ(count("dinput", "CreateDevice"), 2);
}

TEST_F(KeyboardCalls, SecondInstallReplacesTheFirstDevice) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    ASSERT_EQ(_do_install_keyboard(), 0);
    EXPECT_EQ(count("dinput", "CreateDevice"), 2);
    EXPECT_EQ(count("keyboard", "Release"), 1) << "the first device, before the second is made";
    EXPECT_EQ(poll_keyboard(), 0);
    brivola_exit();
    EXPECT_EQ(standin::live_objects(), 0);
}

TEST_F(KeyboardCalls, BackgroundWindowGetsNoKeyboard) {
    standin::set_foreground(false);
    EXPECT_EQ(_do_install_keyboard(), -1);
    // The refused call is the last in the log, since the installation stops at it.
    EXPECT_EQ(standin::calls().back().result, DIERR_OTHERAPPHASPRIO);
    EXPECT_NE(poll_keyboard(), 0) << "the device stays unacquired";
    standin::set_foreground(true);
    EXPECT_NE(poll_keyboard(), 0) << "the library does not acquire it again by itself";
    remove_keyboard();
    ASSERT_EQ(_do_install_keyboard(), 0);
    EXPECT_EQ(poll_keyboard(), 0);
}

TEST_F(KeyboardCalls, LeavingTheForegroundLosesTheKeyboard) {
    ASSERT_EQ(_do_install_keyboard(), 0);
    standin::set_key(0x01, true);
    ASSERT_EQ(poll_keyboard(), 0);
    standin::set_foreground(false);
    // The first poll after the loss reports it as DIERR_INPUTLOST; the next finds the device
    // unacquired, although the window is in front again.
    EXPECT_EQ(poll_keyboard(), DIERR_INPUTLOST);
    standin::set_foreground(true);
    EXPECT_EQ(poll_keyboard(), DIERR_NOTACQUIRED);
    remove_keyboard();
    ASSERT_EQ(_do_install_keyboard(), 0);
    EXPECT_EQ(poll_keyboard(), 0);
    // The key was never let go in the simulated keyboard, so the new device reads it as down.
    EXPECT_EQ(export_key()[0x01], 0x80);
}

} // namespace
