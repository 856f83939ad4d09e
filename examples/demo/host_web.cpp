// The demo's host in the web build: in a browser the page's canvas "#canvas", with the --out folder kept
// across visits; under Node (the test run) the headless display. The browser runs the event loop: each
// flip and each wait for the vertical blank gives it the thread.
#include "host.h"

#include "winbriv_standin.h"

#include <emscripten.h>

#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <string>

namespace {

// JavaScript: kept out of clang-format, which would split its === operators.
// clang-format off
EM_JS(int, in_browser, (), { return typeof document !== "undefined" ? 1 : 0; });

// Keeps the canvas's pixels under Module.winbrivSnapshots[name], for the page and its test to look at.
EM_JS(void, keep_snapshot, (const char *name), {
    var canvas = document.querySelector("#canvas");
    var context = canvas && canvas.getContext("2d");
    if (!context) return;
    Module.winbrivSnapshots = Module.winbrivSnapshots || {};
    Module.winbrivSnapshots[UTF8ToString(name)] = context.getImageData(0, 0, canvas.width, canvas.height);
});
// clang-format on

// "a.pcx, b.pcx" of the files in a folder, or "" when there are none.
std::string files_in(const std::string &folder) {
    std::string names;
    DIR *dir = opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        names += (names.empty() ? "" : ", ") + std::string(entry->d_name);
    }
    closedir(dir);
    return names;
}

std::string base_name(const std::string &path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool host_open(Host *host, int argc, char **argv) {
    if (!in_browser()) {
        host->window = standin_headless_window();
        return true;
    }
    host->window = standin_canvas_window("#canvas");
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--out") != 0) continue;
        if (standin_persist_folder(argv[i + 1]) != 0) {
            std::printf("demo: this browser keeps no files: %s lasts for this visit only\n", argv[i + 1]);
            continue;
        }
        const std::string kept = files_in(argv[i + 1]);
        if (!kept.empty())
            std::printf("demo: kept from an earlier visit in %s: %s\n", argv[i + 1], kept.c_str());
    }
    return true;
}

bool host_pump(Host *) {
    return true;
}

void host_record(Host *) {}

bool host_snapshot(Host *host, const std::string &path) {
    if (host->window == standin_headless_window()) return false;
    keep_snapshot(base_name(path).c_str());
    return true;
}

bool host_save_animation(Host *, const std::string &) {
    return false;
}

void host_close(Host *) {}
