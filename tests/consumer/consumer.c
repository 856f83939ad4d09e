/* Uses the installed library from C: writes a packed file and reads it back. */
#include <stdio.h>
#include <string.h>

#include "winbriv.h"

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "consumer.pak";
    char line[32];
    PackStream *f = pack_fopen(name, "wp");
    if (f == NULL || pack_fputs("installed\n", f) != 0 || pack_fclose(f) != 0) return 1;
    f = pack_fopen(name, "rp");
    if (f == NULL || pack_fgets(line, sizeof line, f) == NULL || strcmp(line, "installed") != 0) return 1;
    pack_fclose(f);
    puts("the installed package works");
    return delete_file(name);
}
