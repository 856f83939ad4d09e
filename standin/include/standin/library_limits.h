// Limits that hosts of the native build set through the control header for the library to obey; the
// library reads them from its platform layer, as the Windows build takes them from how it was built.
#pragma once

#include <cstdint>

namespace standin {

// The most pixels of a bitmap that load_pcx makes, as the host lowered it; 0 when it did not.
int64_t pcx_pixel_limit();
void set_pcx_pixel_limit(int64_t pixels);

} // namespace standin
