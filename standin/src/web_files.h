// Files kept across page loads in the web build: the C runtime tells it when files may have changed.
#pragma once

namespace standin {

#ifdef __EMSCRIPTEN__
// A file was closed or removed: what changed under a kept folder is written back to the browser soon.
void note_file_change();
#else
inline void note_file_change() {}
#endif

} // namespace standin
