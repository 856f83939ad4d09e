/* A program of the Microsoft toolchain (clang for the MSVC target, lld-link), linked against Winbriv.lib
 * alone: no C runtime, no other import library. Windows loads it only if every import of its table
 * (winbriv_every_import, one entry for each function the import library names) resolves in Winbriv.dll;
 * it then writes and reads back a packed file, starts the display object and sees a null window refused,
 * and ends with 0, or the number of the step that failed. */
#include "winbriv.h"

extern void (*const winbriv_every_import[])(void);
extern const int winbriv_import_count;

static int same(const char *a, const char *b) {
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

int start(void) {
    char line[32];
    PackStream *f;
    int i;
    for (i = 0; i < winbriv_import_count; ++i)
        if (winbriv_every_import[i] == 0) return 1;
    f = pack_fopen("msvc.pak", "wp");
    if (f == 0 || pack_fputs("linked by lld-link\n", f) != 0 || pack_fclose(f) != 0) return 2;
    f = pack_fopen("msvc.pak", "rp");
    if (f == 0 || pack_fgets(line, sizeof line, f) == 0 || !same(line, "linked by lld-link")) return 3;
    if (pack_fclose(f) != 0 || delete_file("msvc.pak") != 0 || file_exists("msvc.pak", 0, 0)) return 4;
    if (!same(get_extension("dir\\name.pcx"), "pcx")) return 5;
    if (brivola_init(0, 0) != 0) return 6;
    if (_do_set_gfx_mode(1, 320, 200) != -1 || export_screen() != 0) return 7;
    brivola_exit();
    return 0;
}
