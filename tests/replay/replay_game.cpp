// The record and replay tests' game, and setting the variables in either build.
#include "replay_game.h"

#include "display.h"
#include "winbriv.h"
#include "winbriv_keys.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#if defined(_WIN32)
#include <windows.h>
#endif

void set_variable(const char *name, const char *value) {
#if defined(_WIN32)
    // A null value deletes the variable here as well. The C runtime's own copy, which getenv
    // reads, does not change.
    SetEnvironmentVariableA(name, value);
#else
    if (value == nullptr)
        unsetenv(name);
    else
        setenv(name, value, 1);
#endif
}

void clear_replay_variables() {
    for (const char *name :
         {"WINBRIV_RECORD", "WINBRIV_REPLAY", "WINBRIV_REPLAY_END", "WINBRIV_REPLAY_STRICT"})
        set_variable(name, nullptr);
}

namespace {

// FNV-1a of the visible picture: equal pictures, equal hashes.
unsigned long picture_hash(GfxBitmap *screen) {
    unsigned long h = 2166136261u;
    // The mask keeps 32 bits where unsigned long has 64, so picture lines noted by different
    // builds can be compared.
    for (uint8_t p : visible_pixels(screen)) h = ((h ^ p) * 16777619u) & 0xFFFFFFFFu;
    return h;
}

} // namespace

Played play_game(int frames, const std::function<void(int)> &before_poll, int flips) {
    Played played;
    // When either call fails, the caller gets started false and no polls.
    if (brivola_init(test_instance(), test_window()) != 0 || _do_set_gfx_mode(1, 320, 200) != 0) {
        brivola_exit();
        return played;
    }
    played.started = true;
    _do_install_keyboard();
    GfxBitmap *screen = export_screen();
    const unsigned char *key = export_key();
    int x = 150;
    for (int i = 0; i < frames; ++i) {
        pump_messages();
        if (before_poll) before_poll(i);
        const int32_t status = poll_keyboard();
        std::string down;
        // Each number ends in a comma, as in "30,57,", so saw_key can look for "[30," or ",30,"
        // without matching part of a longer number.
        for (int k = 0; k < 256; ++k)
            if (key[k] & 0x80) down += std::to_string(k) + ",";
        // A frame with a nonzero status reinstalls the keyboard and leaves the block where it is,
        // but its line is still noted.
        if (status != 0) {
            remove_keyboard();
            _do_install_keyboard();
        } else if (key[KEY_LEFT] & 0x80) {
            // Left wins when both keys are down. The unequal steps keep the keys apart in the
            // position: 35 frames of A and then 40 of Left take x from 150 to 185 to 105.
            x -= 2;
        } else if (key[KEY_A] & 0x80) {
            x += 1;
        }
        clear_to_color(screen, 1);
        rectfill(screen, x, 90, x + 19, 109, 200);
        for (int f = 0; f < flips; ++f) flip(screen);
        char line[128];
        // Hashed after the flips, so the line describes the picture on display.
        std::snprintf(line, sizeof line, "%ld [%s] %d %08lx", static_cast<long>(status), down.c_str(), x,
                      picture_hash(screen));
        played.polls.push_back(line);
    }
    brivola_exit();
    return played;
}

std::string joined(const std::vector<std::string> &lines) {
    std::string out;
    for (const auto &line : lines) out += line + "\n";
    return out;
}

std::vector<std::string> read_lines(const std::string &path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        // getline removes only the newline, so a file with CRLF endings would otherwise differ
        // from the noted lines.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

void write_lines(const std::string &path, const std::vector<std::string> &lines) {
    // Binary: the same bytes in every build.
    std::ofstream(path, std::ios::binary) << joined(lines);
}
