/* A program written for a null window, as 0.1 allowed: the display mode and the keyboard are refused
 * (-1, as on Windows), and standard error says once in the process which handle to pass. */
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "winbriv.h"

int main(void) {
    char said[4096];
    size_t n;
    int attempt, failures = 0, lines = 0;
    FILE *err = tmpfile();
    if (err == NULL || dup2(fileno(err), STDERR_FILENO) < 0) return 2;
    for (attempt = 0; attempt < 2; ++attempt) {
        if (brivola_init(NULL, NULL) != 0) failures += printf("brivola_init refused a null window\n");
        if (_do_set_gfx_mode(1, 320, 200) != -1) failures += printf("a display mode without a window\n");
        if (_do_install_keyboard() != -1) failures += printf("a keyboard without a window\n");
        brivola_exit();
    }
    fflush(stderr);
    rewind(err);
    n = fread(said, 1, sizeof said - 1, err);
    said[n] = '\0';
    for (n = 0; said[n] != '\0'; ++n) lines += said[n] == '\n';
    if (lines != 1 || strstr(said, "standin_headless_window()") == NULL)
        failures += printf("standard error should be one line naming standin_headless_window(): %s", said);
    return failures != 0;
}
