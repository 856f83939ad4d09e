/* Writes indexed PNG files with libpng itself, for the winbriv command's tests, into a directory:
 * libpng-8bit.png: 37 x 11, 8 bits an index, a palette of 256 colours, every index used.
 * libpng-4bit-interlaced.png: 29 x 13, 4 bits an index, 16 colours, Adam7 interlacing.
 * The indices follow (x * 7 + y * 13) modulo the palette size; colour i is (i, 255 - i, i * 3).
 * Usage: make_png DIR */
#include <png.h>
#include <stdio.h>

/* The libpng calls; libpng reports an error by a long jump here, after which nothing is read. */
static int write_rows(png_structp png, png_infop info, FILE *file, int width, int height, int bits,
                      int interlace) {
    png_color palette[256];
    png_byte row[64];
    const int colours = 1 << bits;
    int i, x, y;
    if (setjmp(png_jmpbuf(png))) return 0;
    png_init_io(png, file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, bits, PNG_COLOR_TYPE_PALETTE,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    for (i = 0; i < colours; ++i) {
        palette[i].red = (png_byte)i;
        palette[i].green = (png_byte)(255 - i);
        palette[i].blue = (png_byte)(i * 3);
    }
    png_set_PLTE(png, info, palette, colours);
    png_write_info(png, info);
    /* One index a byte in the rows handed over; libpng packs them to `bits`. */
    png_set_packing(png);
    for (i = 0; i < png_set_interlace_handling(png); ++i)
        for (y = 0; y < height; ++y) {
            for (x = 0; x < width; ++x) row[x] = (png_byte)((x * 7 + y * 13) % colours);
            png_write_row(png, row);
        }
    png_write_end(png, info);
    return 1;
}

static int write_png(const char *dir, const char *name, int width, int height, int bits, int interlace) {
    char path[1024];
    FILE *file;
    png_structp png;
    png_infop info;
    int ok;
    snprintf(path, sizeof path, "%s/%s", dir, name);
    file = fopen(path, "wb");
    if (file == NULL) return 1;
    png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
    info = png != NULL ? png_create_info_struct(png) : NULL;
    ok = info != NULL && write_rows(png, info, file, width, height, bits, interlace);
    png_destroy_write_struct(&png, &info);
    return fclose(file) != 0 || !ok;
}

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: make_png DIR\n");
        return 2;
    }
    if (write_png(argv[1], "libpng-8bit.png", 37, 11, 8, 0) ||
        write_png(argv[1], "libpng-4bit-interlaced.png", 29, 13, 4, 1)) {
        fprintf(stderr, "make_png: cannot write into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
