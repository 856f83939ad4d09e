// Byte strings for tests.
#include "bytes.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>

// Supplies tests with byte strings: whole files, generated data and a short hex rendering. Each
// seeded generator draws raw values from its own std::mt19937, whose sequence the C++ standard
// fixes, so equal arguments give equal bytes. The order of draws is part of the result: one more
// or one fewer shifts what follows. A file that cannot be opened reads as an empty string.
Bytes read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string &path, const Bytes &data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
}

Bytes bytes_of(const std::string &text) {
    return Bytes(text.begin(), text.end());
}

std::string hex(const Bytes &data) {
    std::string out;
    char cell[8];
    // Up to 64 bytes are printed whole; 65 bytes give "65 bytes:", the first 32 and " ...".
    size_t shown = data.size() <= 64 ? data.size() : 32;
    if (shown < data.size()) out = std::to_string(data.size()) + " bytes:";
    for (size_t i = 0; i < shown; ++i) {
        std::snprintf(cell, sizeof cell, "%s%02X", out.empty() ? "" : " ", data[i]);
        out += cell;
    }
    if (shown < data.size()) out += " ...";
    return out;
}

Bytes random_bytes(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(n);
    for (auto &b : out) b = static_cast<uint8_t>(rng());
    return out;
}

Bytes repeated_bytes(size_t n, uint8_t value) {
    // Parentheses choose count and value; braces would mean a list of two elements.
    return Bytes(n, value);
}

Bytes text_bytes(size_t n, uint32_t seed) {
    static const char *const words[] = {"the",   "sprite", "palette", "of",    "a",      "game",
                                        "level", "and",    "player",  "score", "screen", "to",
                                        "fade",  "in",     "with",    "frame", "blit",   "key"};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n);
    while (out.size() < n) {
        const char *w = words[rng() % (sizeof words / sizeof *words)];
        // The length test cuts the last word, so the result has exactly n bytes: for n = 5, a
        // first word "the" leaves room for a space and one letter.
        for (const char *c = w; *c != '\0' && out.size() < n; ++c) out.push_back(static_cast<uint8_t>(*c));
        if (out.size() < n) out.push_back(rng() % 9 == 0 ? '\n' : ' ');
    }
    return out;
}

Bytes image_bytes(size_t width, size_t height, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes out(width * height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            uint8_t v;
            if (y < height / 3)
                v = static_cast<uint8_t>(16 + (x * 32) / width); // sky gradient
            else if ((x / 16 + y / 16) % 5 == 0)
                v = static_cast<uint8_t>(rng() % 8 + 200); // noisy sprite blocks
            else
                v = static_cast<uint8_t>(64 + (y / 8) % 4); // flat ground bands
            out[y * width + x] = v;
        }
    }
    return out;
}

Bytes dither_bytes(size_t width, size_t height, uint32_t seed) {
    static const uint8_t kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::mt19937 rng(seed);
    Bytes tile(16 * 16);
    // Filled before the pixel loop, so the sprite noise continues the sequence after these 256
    // draws.
    for (uint8_t &b : tile) b = static_cast<uint8_t>(32 + rng() % 16);
    Bytes out(width * height);
    for (size_t y = 0; y < height; ++y) {
        for (size_t x = 0; x < width; ++x) {
            uint8_t v;
            if ((x / 32 + y / 32) % 7 == 0)
                v = static_cast<uint8_t>(200 + rng() % 8); // noisy sprites
            else if (y / 64 % 3 == 0)
                v = static_cast<uint8_t>(((x + y) & 1) != 0 ? 90 : 91 + y / 64 % 4); // checkerboard
            else if (y / 64 % 3 == 1)
                v = static_cast<uint8_t>(kBayer[y % 4][x % 4] < x * 16 / width ? 100 : 101); // gradient
            else
                v = tile[(y % 16) * 16 + x % 16]; // tiles
            out[y * width + x] = v;
        }
    }
    return out;
}

Bytes binary_bytes(size_t n, uint32_t seed) {
    static const uint8_t opcodes[][3] = {{0x8B, 0x45, 0},    {0x89, 0x45, 0}, {0xE8, 0, 0},   {0x83, 0xC4, 0},
                                         {0x55, 0x89, 0xE5}, {0x5D, 0xC3, 0}, {0x31, 0xC0, 0}};
    std::mt19937 rng(seed);
    Bytes out;
    out.reserve(n);
    while (out.size() < n) {
        // The 7 must match the number of rows in opcodes.
        const uint8_t *op = opcodes[rng() % 7];
        for (int i = 0; i < 3 && out.size() < n; ++i)
            out.push_back(op[i] != 0 ? op[i] : static_cast<uint8_t>(rng()));
    }
    return out;
}

Bytes mixed_bytes(size_t n, uint32_t seed) {
    Bytes out;
    out.reserve(n);
    uint32_t part = 0;
    while (out.size() < n) {
        Bytes block;
        // part is already incremented when the seeds are formed: the first text block uses seed +
        // 1, the binary one seed + 2.
        switch (part++ % 3) {
        case 0: block = text_bytes(48 * 1024, seed + part); break;
        case 1: block = binary_bytes(32 * 1024, seed + part); break;
        default: block = image_bytes(320, 200, seed + part); break;
        }
        // Trims the last block: n = 50000 takes 49152 text bytes and 848 binary ones.
        size_t take = std::min(block.size(), n - out.size());
        out.insert(out.end(), block.begin(), block.begin() + static_cast<long>(take));
    }
    return out;
}
