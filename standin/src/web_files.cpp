// Folders whose files outlive the page (the browser's IndexedDB through Emscripten's IDBFS), and the
// write-back after changes: one write-back at a time, and one more if files changed while it ran.
#include "web_files.h"

#include "winbriv_standin.h"

#include <emscripten.h>

namespace {

// JavaScript: kept out of clang-format, which would split its === operators.
// clang-format off
// Mounts IDBFS at the folder and brings back its files; 0, or -1 when the browser keeps no files.
EM_ASYNC_JS(int, mount_kept_folder, (const char *folder), {
    var path = UTF8ToString(folder);
    try {
        FS.mkdirTree(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        return -1;
    }
    Module.winbrivKeep = Module.winbrivKeep || {writing : false, again : false, written : 0};
    return await new Promise(function(done) {
        FS.syncfs(
            true, function(error) { done(error ? -1 : 0); });
    });
});

// Starts a write-back of every kept folder, or asks for one more when one is running. `written` counts
// the finished ones, for a page (or a test) that wants to know the files are safe.
EM_JS(void, write_back_kept_folders, (), {
    var keep = Module.winbrivKeep;
    if (!keep) return;
    if (keep.writing) {
        keep.again = true;
        return;
    }
    var run = function() {
        keep.writing = true;
        keep.again = false;
        FS.syncfs(
            false, function() {
                keep.writing = false;
                keep.written++;
                if (keep.again) run();
            });
    };
    run();
});
// clang-format on

} // namespace

namespace standin {

void note_file_change() {
    write_back_kept_folders();
}

} // namespace standin

int standin_persist_folder(const char *folder) {
    if (folder == nullptr || folder[0] != '/') return -1;
    return mount_kept_folder(folder);
}
