// Temporary names in the native build: the stand-in already creates its files exclusively.
#include "crt.h"

namespace crt {

char *tmpnam() {
    return standin::tmpnam(nullptr);
}

} // namespace crt
