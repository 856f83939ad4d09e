/* The file probe: each thing a program does with names that once differed between the platforms, one
 * transcript line each, written as a game would write it. Its transcript is compared with the one in
 * probe_transcript.txt natively, in the web build and under Wine. */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "winbriv.h"

#if defined(_WIN32)
#include <direct.h>
#define make_folder(name) _mkdir(name)
#else
#include <sys/stat.h>
#define make_folder(name) mkdir(name, 0777)
#endif

/* errno by name: the web build numbers the same names its own way. */
static const char *errno_name(int code) {
    static char number[16];
    switch (code) {
    case 0: return "0";
    case ENOENT: return "ENOENT";
    case EACCES: return "EACCES";
    case EINVAL: return "EINVAL";
    default: sprintf(number, "%d", code); return number;
    }
}

static void write_text(const char *name, const char *text) {
    PackStream *f = pack_fopen(name, "w");
    if (f == NULL) {
        printf("cannot write %s: %s\n", name, errno_name(errno));
        return;
    }
    pack_fwrite((void *)text, (int)strlen(text), f);
    pack_fclose(f);
}

/* "opened, 5 bytes 'level'" or the errno of the failure. */
static const char *open_answer(const char *name) {
    static char answer[128];
    char text[64];
    int n;
    PackStream *f = pack_fopen(name, "r");
    if (f == NULL) {
        sprintf(answer, "not opened, %s", errno_name(errno));
        return answer;
    }
    n = pack_fread(text, (int)sizeof text - 1, f);
    pack_fclose(f);
    text[n > 0 ? n : 0] = '\0';
    sprintf(answer, "opened, %d bytes '%s'", n > 0 ? n : 0, text);
    return answer;
}

/* Every path a walk finds, on one line; "." and ".." are left out, as a game leaves them out. */
static char found[512];

static void WINBRIV_CALL note_path(const char *path, int attrib, int param) {
    const char *name = get_filename(path);
    (void)attrib;
    (void)param;
    if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0) return;
    strcat(found, " ");
    strcat(found, path);
}

/* "kept" or "gone"; exists fails whenever errno is already set, so it is cleared first. */
static const char *kept_or_gone(const char *name) {
    errno = 0;
    return exists(name) ? "kept" : "gone";
}

static const char *walk(const char *pattern) {
    found[0] = '\0';
    errno = 0;
    for_each_file(pattern, 0, note_path, 0);
    return found[0] != '\0' ? found + 1 : "(nothing)";
}

int main(void) {
    PackStream *held;
    int code;

    make_folder("op");
    write_text("op/held.dat", "held");
    held = pack_fopen("op/held.dat", "r");
    errno = 0;
    code = delete_file("op/held.dat");
    printf("delete_file of a file a stream holds open: %s, %s\n", errno_name(code),
           kept_or_gone("op/held.dat"));
    pack_fclose(held);
    errno = 0;
    code = delete_file("op/held.dat");
    printf("delete_file once the stream is closed: %s, %s\n", errno_name(code), kept_or_gone("op/held.dat"));

    make_folder("fm");
    write_text("fm/B.dat", "1");
    write_text("fm/a.dat", "22");
    errno = 0;
    printf("file_size(\"fm/*.dat\"), the first match: %d\n", file_size("fm/*.dat"));
    printf("for_each_file(\"FM\\*.DAT\"): %s\n", walk("FM\\*.DAT"));

    make_folder("wc");
    write_text("wc/a.pcx", "pcx");
    printf("pack_fopen(\"wc/A.PCX\") when the file is wc/a.pcx: %s\n", open_answer("wc/A.PCX"));
    make_folder("game");
    make_folder("game/data");
    write_text("game/data/level1.pak", "level");
    printf("pack_fopen(\"game\\DATA\\LEVEL1.PAK\") when the file is game/data/level1.pak: %s\n",
           open_answer("game\\DATA\\LEVEL1.PAK"));

    make_folder("td");
    write_text("td/name.", "dot");
    write_text("td/space ", "space");
    errno = 0;
    printf("exists(\"td/name\") after writing \"td/name.\": %d\n", exists("td/name"));
    printf("exists(\"td/space\") after writing \"td/space \": %d\n", exists("td/space"));
    printf("for_each_file(\"td/*\"): %s\n", walk("td/*"));

    write_text("up.dat", "up");
    printf("pack_fopen(\"nofolder/../up.dat\"): %s\n", open_answer("nofolder/../up.dat"));

    make_folder("pd");
    write_text("pd/noext", "");
    write_text("pd/with.ext", "");
    write_text("pd/two.dots.x", "");
    printf("for_each_file(\"pd/*.\"): %s\n", walk("pd/*."));

    make_folder("dt");
    write_text("dt/a.tmp", "");
    write_text("dt/b.tmp", "");
    errno = 0;
    printf("delete_file(\"dt/*.tmp\"): %s\n", errno_name(delete_file("dt/*.tmp")));
    printf("for_each_file(\"dt/*.tmp\") afterwards: %s\n", walk("dt/*.tmp"));
    return 0;
}
