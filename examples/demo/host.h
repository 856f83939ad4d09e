// What the demo needs from its host platform: a window to hand to the library, a message loop, and a
// place to leave pictures. One implementation for Windows, one for the native stand-in.
#pragma once

#include <string>

struct Host {
    void *instance = nullptr;
    void *window = nullptr;
};

// Makes the window (or takes the headless display's window token) from the command-line options.
bool host_open(Host *host, int argc, char **argv);
// Runs the host's message loop once; false when the user closed the window.
bool host_pump(Host *host);
// Starts recording what the display shows, where the platform can (the stand-in's headless capture).
void host_record(Host *host);
// Leaves a picture of what the display shows now (PNG), where the platform can; true when it did.
bool host_snapshot(Host *host, const std::string &path);
// Leaves the frames recorded so far as an animation (GIF), where the platform can; true when it did.
bool host_save_animation(Host *host, const std::string &path);
void host_close(Host *host);
