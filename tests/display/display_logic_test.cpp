// The presentation decision apart from any window: the settings' names, when the exclusive mode is
// given up, where the picture goes in a client area, the framed window's size, the Alt+Enter switch and
// which palette changes are shown again.
#include "platform/presentation.h"

#include "winbriv_keys.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <vector>

namespace {

using platform::DisplaySetting;
using platform::PresentedWindow;
using platform::PresentRect;
using platform::ScaleSetting;

// Names match as whole strings, case included: "Window" fails on its capital, "exclusive " on its
// trailing space, "full" and "windowed" on their length. "auto" gives the same result as an
// unknown word, and a null pointer is accepted like an empty name.
TEST(DisplaySettingNames, KnownNamesAndEverythingElseIsAuto) {
    EXPECT_EQ(platform::display_setting_named("exclusive"), DisplaySetting::exclusive);
    EXPECT_EQ(platform::display_setting_named("fullscreen"), DisplaySetting::fullscreen);
    EXPECT_EQ(platform::display_setting_named("window"), DisplaySetting::window);
    for (const char *other : {"auto", "", "Window", "windowed", "exclusive ", "full"})
        EXPECT_EQ(platform::display_setting_named(other), DisplaySetting::automatic) << other;
    EXPECT_EQ(platform::display_setting_named(nullptr), DisplaySetting::automatic);
}

// The same exact matching as for the display names. "4:3" is not another spelling of aspect43, and
// a null name gives integer.
TEST(ScaleSettingNames, KnownNamesAndEverythingElseIsInteger) {
    EXPECT_EQ(platform::scale_setting_named("fit"), ScaleSetting::fit);
    EXPECT_EQ(platform::scale_setting_named("aspect43"), ScaleSetting::aspect43);
    for (const char *other : {"integer", "", "FIT", "4:3", "stretch"})
        EXPECT_EQ(platform::scale_setting_named(other), ScaleSetting::integer) << other;
    EXPECT_EQ(platform::scale_setting_named(nullptr), ScaleSetting::integer);
}

TEST(DisplayFallback, OnlyAutoGivesUpARefusedExclusiveMode) {
    struct Rule {
        DisplaySetting setting;
        bool tries_exclusive, falls_back;
        PresentedWindow presented;
    };
    // One row for each setting, in the order of the struct's fields. The exclusive row still
    // expects a full-screen presented window although it never falls back, so presented_window has
    // to answer for that setting too.
    const Rule rules[] = {
        {DisplaySetting::automatic, true, true, PresentedWindow::fullscreen},
        {DisplaySetting::exclusive, true, false, PresentedWindow::fullscreen},
        {DisplaySetting::fullscreen, false, false, PresentedWindow::fullscreen},
        {DisplaySetting::window, false, false, PresentedWindow::framed},
    };
    for (const Rule &rule : rules) {
        // Adds the setting's number to a failure message, since the three checks below read the
        // same for every row.
        SCOPED_TRACE(static_cast<int>(rule.setting));
        EXPECT_EQ(platform::tries_exclusive(rule.setting), rule.tries_exclusive);
        EXPECT_EQ(platform::falls_back_to_presenting(rule.setting), rule.falls_back);
        EXPECT_EQ(platform::presented_window(rule.setting), rule.presented);
    }
}

// One case for destination_rect. The name also becomes part of the test's name, so it has to be
// unique and made of letters, digits and underscores.
struct Placement {
    const char *name;
    ScaleSetting scale;
    int32_t mode_width, mode_height, client_width, client_height;
    PresentRect expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct's raw bytes.
std::ostream &operator<<(std::ostream &out, const Placement &p) {
    return out << p.name;
}

class Destination : public ::testing::TestWithParam<Placement> {};

TEST_P(Destination, CentredAtTheSettingsSize) {
    const Placement &p = GetParam();
    const PresentRect r =
        platform::destination_rect(p.scale, p.mode_width, p.mode_height, p.client_width, p.client_height);
    EXPECT_EQ(r.x, p.expected.x);
    EXPECT_EQ(r.y, p.expected.y);
    EXPECT_EQ(r.width, p.expected.width);
    EXPECT_EQ(r.height, p.expected.height);
    // Whatever the setting, the picture stays inside the client area.
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, 0);
    // A negative client size counts as zero here: for a width of -5 the expected rectangle ends at
    // 0, which a comparison with -5 itself would reject.
    EXPECT_LE(r.x + r.width, p.client_width < 0 ? 0 : p.client_width);
    EXPECT_LE(r.y + r.height, p.client_height < 0 ? 0 : p.client_height);
}

// Integer takes the smaller whole quotient: 1920/320 is 6 and 1080/200 is 5, so 1600 x 1000, with
// margins (1920-1600)/2 = 160 and 40. Odd margins round down: 1001-960 = 41 gives 20. Under 1x it
// shrinks in proportion: 300*200/320 gives 187. Fit needs no whole multiple: 1080*320/200 = 1728.
// Aspect43 scales 320 x 200 as if it were 320 x 240: 1080/240 gives 4, so 1280 x 960.
const Placement kPlacements[] = {
    {"integer_320x200_in_1080p_is_5x", ScaleSetting::integer, 320, 200, 1920, 1080, {160, 40, 1600, 1000}},
    {"integer_640x480_in_1080p_is_2x", ScaleSetting::integer, 640, 480, 1920, 1080, {320, 60, 1280, 960}},
    {"integer_exact_fit_has_no_border", ScaleSetting::integer, 320, 200, 960, 600, {0, 0, 960, 600}},
    {"integer_odd_client_size", ScaleSetting::integer, 320, 200, 1001, 677, {20, 38, 960, 600}},
    {"integer_one_pixel_short_of_2x", ScaleSetting::integer, 320, 200, 639, 400, {159, 100, 320, 200}},
    {"integer_smaller_than_the_mode_shrinks_to_fit",
     ScaleSetting::integer,
     320,
     200,
     300,
     200,
     {0, 6, 300, 187}},
    {"fit_320x200_in_1080p_fills_the_height", ScaleSetting::fit, 320, 200, 1920, 1080, {96, 0, 1728, 1080}},
    {"fit_in_a_tall_window_fills_the_width", ScaleSetting::fit, 320, 200, 500, 900, {0, 294, 500, 312}},
    {"aspect43_320x200_in_1080p", ScaleSetting::aspect43, 320, 200, 1920, 1080, {320, 60, 1280, 960}},
    {"aspect43_320x200_in_a_square", ScaleSetting::aspect43, 320, 200, 1000, 1000, {20, 140, 960, 720}},
    {"aspect43_640x480_is_as_integer", ScaleSetting::aspect43, 640, 480, 1920, 1080, {320, 60, 1280, 960}},
    {"aspect43_too_small_keeps_4_to_3", ScaleSetting::aspect43, 320, 200, 200, 400, {0, 125, 200, 150}},
    {"minimised_window_is_empty", ScaleSetting::integer, 320, 200, 0, 0, {0, 0, 0, 0}},
    {"no_height_is_empty", ScaleSetting::fit, 320, 200, 640, 0, {0, 0, 0, 0}},
    {"negative_size_is_empty", ScaleSetting::aspect43, 320, 200, -5, 400, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Placements, Destination, ::testing::ValuesIn(kPlacements),
                         [](const ::testing::TestParamInfo<Placement> &info) {
                             return std::string(info.param.name);
                         });

TEST(WindowClientSize, LargestWholeMultipleThatFitsAtLeastOnce) {
    struct Case {
        ScaleSetting scale;
        int32_t mode_width, mode_height, room_width, room_height, width, height;
    };
    // The room is divided as for the integer picture: 1018/320 and 739/200 both give 3, so 960 x
    // 600. Aspect43 counts 240 lines, so 1051/240 gives 4 and 1280 x 960. Unlike destination_rect,
    // which shrinks the picture, this size never drops below one whole multiple.
    const Case cases[] = {
        {ScaleSetting::integer, 320, 200, 1914, 1051, 1600, 1000}, // 1080p less a frame
        {ScaleSetting::integer, 320, 200, 1018, 739, 960, 600},    // 1024 x 768 less a frame
        {ScaleSetting::integer, 640, 480, 1914, 1051, 1280, 960},
        {ScaleSetting::fit, 320, 200, 1914, 1051, 1600, 1000}, // the window's size is a multiple all the same
        {ScaleSetting::aspect43, 320, 200, 1914, 1051, 1280, 960},
        {ScaleSetting::integer, 320, 200, 300, 100, 320, 200}, // a room too small still gives 1x
        {ScaleSetting::integer, 320, 200, -20, 0, 320, 200},
    };
    for (const Case &c : cases) {
        // Only the width and height are compared; the rectangle's position is left unchecked.
        const PresentRect r =
            platform::window_client_size(c.scale, c.mode_width, c.mode_height, c.room_width, c.room_height);
        EXPECT_EQ(r.width, c.width) << c.room_width << "x" << c.room_height;
        EXPECT_EQ(r.height, c.height) << c.room_width << "x" << c.room_height;
    }
}

TEST(AltEnter, OncePerPressOfEnterWhileAltIsDown) {
    struct Poll {
        std::vector<int> down;
        bool switches;
    };
    // The rows are successive polls of one keyboard, so their order matters. A switch comes when
    // Enter and Alt go from not both down to both down. Counting from 0, Enter stays down from
    // poll 5 to poll 7, yet poll 7 switches again because Alt was up in poll 6.
    const Poll polls[] = {
        {{}, false},
        {{KEY_LALT}, false},
        {{KEY_LALT, KEY_ENTER}, true},
        {{KEY_LALT, KEY_ENTER}, false}, // held: no second switch
        {{KEY_LALT}, false},
        {{KEY_LALT, KEY_ENTER}, true}, // Enter again with Alt still down
        {{KEY_ENTER}, false},          // Alt let go first
        {{KEY_ENTER, KEY_RALT}, true}, // Enter held, then the other Alt
        {{}, false},
        {{KEY_ENTER}, false},
        {{KEY_KP_ENTER, KEY_LALT}, true},
        {{KEY_LSHIFT, KEY_SPACE}, false},
    };
    // Shared by all the polls; a fresh state for each row would make the held keys of poll 3
    // switch again.
    platform::AltEnterState state{};
    int poll_number = 0;
    for (const Poll &poll : polls) {
        // Cleared for each poll, so a key missing from the row counts as released.
        unsigned char key[256] = {};
        for (int k : poll.down) key[k] = 0x80;
        EXPECT_EQ(platform::alt_enter_pressed(state, key), poll.switches) << "poll " << poll_number;
        ++poll_number;
    }
}

TEST(AltEnter, OnlyTheHighBitCountsAsDown) {
    platform::AltEnterState state{};
    unsigned char key[256] = {};
    // 0x7F sets every bit but the high one, so Alt is still up; 0x81 below has the high bit and
    // counts as down. The refused call must not use up the Enter that is already held.
    key[KEY_LALT] = 0x7F;
    key[KEY_ENTER] = 0x80;
    EXPECT_FALSE(platform::alt_enter_pressed(state, key));
    key[KEY_LALT] = 0x81;
    EXPECT_TRUE(platform::alt_enter_pressed(state, key));
}

PALETTEENTRY entry(int r, int g, int b) {
    return PALETTEENTRY{static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b), 0};
}

// Each colour is packed as 0x00RRGGBB: entry 200 is (200, 55, 100), hence 0xC83764. The words
// start at 0 and entry 0 is pure green, so even the first entry is a change.
TEST(PaletteUpdate, ShowsOnlyChangedColoursAndKeepsThemAsRgbWords) {
    uint32_t colours[256] = {};
    PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) palette[i] = entry(i, 255 - i, i / 2);
    EXPECT_TRUE(platform::palette_update(colours, palette, 0, 255));
    EXPECT_EQ(colours[0], 0x00FF00u);
    EXPECT_EQ(colours[200], 0xC83764u);
    // The same entries again (a fade shows each step twice): nothing to show.
    EXPECT_FALSE(platform::palette_update(colours, palette, 0, 255));
    // A change outside the range handed over is not looked at; inside it, one entry is enough.
    palette[10] = entry(1, 2, 3);
    // The skipped change must stay pending: colours[10] keeps its old word, so the next call,
    // whose range is the single entry 10 with both ends included, still finds it.
    EXPECT_FALSE(platform::palette_update(colours, palette, 11, 255));
    EXPECT_TRUE(platform::palette_update(colours, palette, 10, 10));
    EXPECT_EQ(colours[10], 0x010203u);
    // The filler byte is no colour.
    palette[20].peFlags = 7;
    EXPECT_FALSE(platform::palette_update(colours, palette, 0, 255));
}

TEST(PaletteUpdate, EmptyAndOutOfRangeRangesReadNothingOutside) {
    uint32_t colours[256];
    // Fills the top byte too, which a stored colour leaves at 0. An all-black palette therefore
    // still counts as a change, and an untouched word stays recognisable.
    std::memset(colours, 0xAB, sizeof colours);
    PALETTEENTRY palette[256] = {};
    // A first index above the last is an empty range: nothing is written, and the result is false.
    EXPECT_FALSE(platform::palette_update(colours, palette, 9, 8));
    EXPECT_EQ(colours[8], 0xABABABABu);
    // Ends outside 0 to 255 are cut to the table: -5 to 0 updates entry 0 alone, and 255 to 400
    // below updates entry 255 alone, leaving 254 with its fill.
    EXPECT_TRUE(platform::palette_update(colours, palette, -5, 0));
    EXPECT_EQ(colours[0], 0u);
    EXPECT_TRUE(platform::palette_update(colours, palette, 255, 400));
    EXPECT_EQ(colours[255], 0u);
    EXPECT_EQ(colours[254], 0xABABABABu);
}

} // namespace
