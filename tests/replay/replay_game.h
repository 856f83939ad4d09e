// A small game for the record and replay tests: it starts the library (which reads the variables then),
// and for each frame polls the keyboard, moves a block by the arrow key, draws and flips, noting what
// each poll gave and what the display showed.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Sets an environment variable of this process, or clears it when value is null.
void set_variable(const char *name, const char *value);
// Clears every variable of record and replay.
void clear_replay_variables();

struct Played {
    bool started = false;           // brivola_init and the mode set succeeded
    std::vector<std::string> polls; // per frame: "status keys-down position picture-hash"
};

// Plays `frames` frames of `flips` flips each; before_poll(i) runs before the poll of frame i (to
// press keys). Shuts the library down at the end.
Played play_game(int frames, const std::function<void(int)> &before_poll = {}, int flips = 1);
// The lines of a text file, or of what `play_game` noted, as one string for comparisons.
std::string joined(const std::vector<std::string> &lines);
std::vector<std::string> read_lines(const std::string &path);
void write_lines(const std::string &path, const std::vector<std::string> &lines);
