// The one key table: each key once in every column, and each row naming one key in all three.
#include "key_table.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(KeyTable, EachNumberScancodeAndCodeOnce) {
    std::set<int> numbers, scancodes;
    std::set<std::string> codes;
    for (const standin::KeyEntry &key : standin::kKeyTable) {
        EXPECT_NE(key.number, 0) << key.dom_code;
        EXPECT_TRUE(numbers.insert(key.number).second) << "number " << int(key.number) << " twice";
        EXPECT_TRUE(scancodes.insert(key.sdl_scancode).second) << key.dom_code << ": scancode twice";
        EXPECT_TRUE(codes.insert(key.dom_code).second) << key.dom_code << " twice";
        EXPECT_GT(key.sdl_scancode, SDL_SCANCODE_UNKNOWN);
        EXPECT_LT(key.sdl_scancode, SDL_NUM_SCANCODES);
    }
}

// Where SDL's name of a scancode is the key's label (letters, digits, function keys), the DOM code
// names the same label: a row with its columns from different keys shows here.
TEST(KeyTable, ScancodeAndCodeAreTheSameKey) {
    int compared = 0;
    for (const standin::KeyEntry &key : standin::kKeyTable) {
        const std::string code = key.dom_code;
        std::string label;
        if (code.rfind("Key", 0) == 0)
            label = code.substr(3);
        else if (code.rfind("Digit", 0) == 0)
            label = code.substr(5);
        else if (code.size() <= 3 && code[0] == 'F')
            label = code;
        else
            continue;
        EXPECT_EQ(SDL_GetScancodeName(static_cast<SDL_Scancode>(key.sdl_scancode)), label) << code;
        ++compared;
    }
    EXPECT_EQ(compared, 26 + 10 + 15);
}

} // namespace
