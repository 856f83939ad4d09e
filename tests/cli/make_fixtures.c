/* Writes the packed files the winbriv command is tested on, through the library, into a directory.
 * data.bin: the data itself, 20000 bytes of text, runs and noise.
 * plain.kvt, stored.kvt, empty.kvt: data.bin packed ("wp"), stored ("w!"), and nothing packed.
 * stored-too.kvt: data.bin in the mode "wp!" (the "!" undoes the "p": a stored file).
 * magic-data.kvt: data.bin in the mode "w!p", a packed file whose data begins with "kvt.".
 * nested.dat, nested.kvt, nested-stored.kvt: one chunk tree in a plain ("w"), a packed and a stored
 * file: 1 a stored chunk "abc"; 2 a compressed chunk holding 2.1, stored (the first 1000 bytes of
 * data.bin), and 2.2, compressed (data.bin); 3 an empty compressed chunk.
 * Usage: make_fixtures DIR */
#include <stdio.h>
#include <string.h>

#include "winbriv.h"

static unsigned char data[20000];

static void make_data(void) {
    unsigned int seed = 12345u;
    int i;
    for (i = 0; i < (int)sizeof data; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i < 8000)
            data[i] = (unsigned char)"the quick brown fox jumps over the lazy dog\n"[i % 44];
        else if (i < 12000)
            data[i] = (unsigned char)(i / 700);
        else
            data[i] = (unsigned char)(seed >> 16);
    }
}

static int write_file(const char *dir, const char *name, const char *mode, int chunks) {
    char path[1024];
    PackStream *f, *c, *inner;
    snprintf(path, sizeof path, "%s/%s", dir, name);
    f = pack_fopen(path, mode);
    if (f == NULL) return 1;
    if (!chunks) {
        if (strcmp(name, "empty.kvt") != 0) pack_fwrite(data, sizeof data, f);
        return pack_fclose(f);
    }
    c = pack_fopen_chunk(f, 0);
    pack_fwrite("abc", 3, c);
    f = pack_fclose_chunk(c);
    c = pack_fopen_chunk(f, 1);
    inner = pack_fopen_chunk(c, 0);
    pack_fwrite(data, 1000, inner);
    c = pack_fclose_chunk(inner);
    inner = pack_fopen_chunk(c, 1);
    pack_fwrite(data, sizeof data, inner);
    c = pack_fclose_chunk(inner);
    f = pack_fclose_chunk(c);
    c = pack_fopen_chunk(f, 1);
    f = pack_fclose_chunk(c);
    return pack_fclose(f);
}

int main(int argc, char **argv) {
    char path[1024];
    FILE *raw;
    if (argc != 2) {
        fprintf(stderr, "usage: make_fixtures DIR\n");
        return 2;
    }
    make_data();
    snprintf(path, sizeof path, "%s/data.bin", argv[1]);
    raw = fopen(path, "wb");
    if (raw == NULL || fwrite(data, 1, sizeof data, raw) != sizeof data || fclose(raw) != 0) return 1;
    if (write_file(argv[1], "plain.kvt", "wp", 0) || write_file(argv[1], "stored.kvt", "w!", 0) ||
        write_file(argv[1], "empty.kvt", "wp", 0) || write_file(argv[1], "stored-too.kvt", "wp!", 0) ||
        write_file(argv[1], "magic-data.kvt", "w!p", 0) || write_file(argv[1], "nested.dat", "w", 1) ||
        write_file(argv[1], "nested.kvt", "wp", 1) || write_file(argv[1], "nested-stored.kvt", "w!", 1)) {
        fprintf(stderr, "make_fixtures: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
