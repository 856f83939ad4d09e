/* Packs a file into a compressed packed file, unpacks it again, checks every byte and prints the sizes.
 * Usage: pack_roundtrip INPUT PACKED */
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "winbriv.h"

static int fail(const char *what, const char *name) {
    fprintf(stderr, "pack_roundtrip: %s %s (errno %d)\n", what, name, errno);
    return 1;
}

int main(int argc, char **argv) {
    unsigned char block[4096], check[4096];
    long size = 0, unpacked = 0;
    PackStream *in, *out, *packed;
    int n;

    if (argc != 3) {
        fprintf(stderr, "usage: pack_roundtrip INPUT PACKED\n");
        return 2;
    }

    /* Pack: read the input plainly, write it through the LZSS codec ("wp" writes the "kvt!" magic). */
    in = pack_fopen(argv[1], "r");
    if (in == NULL) return fail("cannot read", argv[1]);
    out = pack_fopen(argv[2], "wp");
    if (out == NULL) return fail("cannot write", argv[2]);
    while ((n = pack_fread(block, sizeof block, in)) > 0) {
        if (pack_fwrite(block, n, out) != n) return fail("write failed:", argv[2]);
        size += n;
    }
    pack_fclose(in);
    if (pack_fclose(out) != 0) return fail("write failed:", argv[2]);

    /* Unpack and compare with the input, block by block. */
    in = pack_fopen(argv[1], "r");
    packed = pack_fopen(argv[2], "rp");
    if (in == NULL || packed == NULL) return fail("cannot reopen", argv[2]);
    while ((n = pack_fread(block, sizeof block, packed)) > 0) {
        if (pack_fread(check, n, in) != n || memcmp(block, check, (size_t)n) != 0) {
            fprintf(stderr, "pack_roundtrip: %s does not unpack to %s (at byte %ld)\n", argv[2], argv[1],
                    unpacked);
            return 1;
        }
        unpacked += n;
    }
    pack_fclose(in);
    pack_fclose(packed);
    if (unpacked != size) {
        fprintf(stderr, "pack_roundtrip: %s unpacks to %ld bytes, not %ld\n", argv[2], unpacked, size);
        return 1;
    }

    printf("%-40s %9ld bytes, packed %9d bytes (%5.1f%%), unpacked and checked\n", argv[1], size,
           file_size(argv[2]), size > 0 ? 100.0 * file_size(argv[2]) / size : 0.0);
    return 0;
}
