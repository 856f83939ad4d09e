/* Uses the installed stand-in's C controls beside the library, built with pkg-config's flags alone:
 * names a status code and writes and reads a packed file. */
#include <stdio.h>
#include <string.h>

#include "winbriv.h"
#include "winbriv_keys.h"
#include "winbriv_standin.h"

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "consumer.pak";
    PackStream *f;
    if (strcmp(standin_status_name(STANDIN_DDERR_SURFACELOST), "DDERR_SURFACELOST") != 0 || KEY_ESC != 0x01)
        return 1;
    f = pack_fopen(name, "wp");
    if (f == NULL || pack_putc(KEY_ESC, f) != KEY_ESC || pack_fclose(f) != 0) return 1;
    f = pack_fopen(name, "rp");
    if (f == NULL || pack_getc(f) != KEY_ESC) return 1;
    pack_fclose(f);
    puts("the installed controls work");
    return delete_file(name);
}
