// PCX files exchanged with two general image tools, Pillow (python3-pil) and ImageMagick: the files they
// write load with the indices and palette they read back themselves, and the files save_pcx writes read
// back in both with the bitmap's pixels and palette. Every file is made during the run.
#include "bytes.h"
#include "display_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

namespace {

constexpr const char *kPython = "/usr/bin/python3";
constexpr const char *kConvert = "/usr/bin/convert";

// Pillow's side of the exchange, written to the scratch directory and run with kPython.
constexpr const char *kPillowScript = R"(# Makes and reads PCX files with Pillow.
#   make INDICES PALETTE WIDTH HEIGHT OUT  a palette image of those indices and 768 palette bytes, as PCX
#   dump PCX OUT                           the file as Pillow reads it: width and height (32-bit little
#                                          endian), one index a pixel, then the 768 palette bytes
import struct
import sys
from PIL import Image

if sys.argv[1] == 'make':
    indices, palette, width, height, out = sys.argv[2:]
    with open(indices, 'rb') as f:
        im = Image.frombytes('P', (int(width), int(height)), f.read())
    with open(palette, 'rb') as f:
        im.putpalette(f.read())
    im.save(out, format='PCX')
else:
    src, out = sys.argv[2:]
    im = Image.open(src)
    if im.format != 'PCX' or im.mode != 'P':
        sys.exit('%s: read as %s, mode %s' % (src, im.format, im.mode))
    with open(out, 'wb') as f:
        f.write(struct.pack('<II', im.width, im.height) + im.tobytes() + bytes(im.getpalette()))
)";

// An image as a tool reads it: one palette index a pixel, row after row, and 8-bit RGB triples.
struct Picture {
    int width = 0, height = 0;
    Bytes pixels;
    Bytes palette;
};

// The images exchanged: an odd width (Pillow pads its lines to an even length), runs longer than a
// packet holds on lines longer than one, colours from 192 up (never stored bare), flat areas and noise.
struct Case {
    const char *what;
    int width, height;
    int (*pixel)(int x, int y);
};

int noise(int x, int y) {
    return static_cast<int>(((x * 2654435761u) ^ (y * 40503u + 0x9E37u)) >> 11 & 0xFF);
}

// Even rows: runs of 1, 2, 3, 62, 63, 64, 65, 126 and 127 pixels (513 in all), alternately of a colour
// below and above 192; odd rows: one colour across the line, whose runs must end with the line.
int runs(int x, int y) {
    if (y % 2) return 0xC0 + y;
    static const int lengths[] = {1, 2, 3, 62, 63, 64, 65, 126, 127};
    int k = 0;
    for (int end = lengths[0]; x >= end; end += lengths[k]) ++k;
    return k % 2 ? 0xC0 + 7 * k : 5 * k + 1;
}

int mixed(int x, int y) {
    if (y < 70) return (y / 10) * 37 % 256;
    if (y < 140) return (x / 5 + y) % 256;
    return noise(x, y);
}

const Case kCases[] = {
    {"one pixel of colour 200", 1, 1, [](int, int) { return 200; }},
    {"77 x 5 noise over all colours", 77, 5, noise},
    {"513 x 6 runs", 513, 6, runs},
    {"320 x 200 flat bands, a gradient and noise", 320, 200, mixed},
};

Bytes indices_of(const Case &c) {
    Bytes out;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) out.push_back(static_cast<uint8_t>(c.pixel(x, y)));
    return out;
}

// The palette the tools are given: 8-bit, no two entries alike, none grey, low bits set (they go when
// the reader divides by 4).
Bytes tool_palette() {
    Bytes out;
    for (int i = 0; i < 256; ++i)
        for (int v : {i, 255 - i, (i * 37 + 11) % 256}) out.push_back(static_cast<uint8_t>(v));
    return out;
}

// The palette save_pcx is given: 6-bit, no two entries alike.
void library_palette(RgbEntry *pal) {
    for (int i = 0; i < 256; ++i)
        pal[i] = RgbEntry{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(i / 4),
                          static_cast<unsigned char>((i * 5 + 1) % 64), 0};
}

// What save_pcx should store for that palette: each component c as c * 255 / 63.
Bytes library_palette_in_file() {
    Palette pal;
    library_palette(pal);
    Bytes out;
    for (const RgbEntry &e : pal)
        for (int v : {e.r, e.g, e.b}) out.push_back(static_cast<uint8_t>(v * 255 / 63));
    return out;
}

// Three bytes a pixel: each index looked up in an 8-bit palette.
Bytes rgb_of(const Bytes &pixels, const Bytes &palette) {
    Bytes out;
    for (uint8_t p : pixels) out.insert(out.end(), palette.begin() + 3 * p, palette.begin() + 3 * p + 3);
    return out;
}

// Empty when equal, else the first difference.
std::string mismatch(const Bytes &got, const Bytes &want) {
    std::ostringstream out;
    if (got.size() != want.size()) out << got.size() << " bytes, not " << want.size() << "; ";
    for (size_t i = 0; i < got.size() && i < want.size(); ++i)
        if (got[i] != want[i]) {
            out << "byte " << i << " is " << int{got[i]} << ", not " << int{want[i]};
            break;
        }
    return out.str();
}

uint32_t le32(const Bytes &b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

class PcxInterop : public DisplayScratchTest {
  protected:
    // A path quoted for the shell (scratch paths hold no quote).
    std::string arg(const std::string &name) const { return "'" + path(name) + "'"; }

    static bool missing(const char *tool) { return access(tool, X_OK) != 0; }

    // Runs a shell command; on failure its exit status and output.
    ::testing::AssertionResult run(const std::string &command) const {
        int status = std::system((command + " >" + arg("log.txt") + " 2>&1").c_str());
        if (status == 0) return ::testing::AssertionSuccess();
        Bytes log = read_file(path("log.txt"));
        return ::testing::AssertionFailure() << command << "\nexit status " << status << ":\n"
                                             << std::string(log.begin(), log.end());
    }

    // Pillow: the case's indices and tool_palette() saved as a PCX file.
    ::testing::AssertionResult pillow_write(const Case &c, const std::string &pcx) {
        write_file(path("pillow.py"), bytes_of(kPillowScript));
        write_file(path("indices"), indices_of(c));
        write_file(path("palette"), tool_palette());
        return run(std::string(kPython) + " " + arg("pillow.py") + " make " + arg("indices") + " " +
                   arg("palette") + " " + std::to_string(c.width) + " " + std::to_string(c.height) + " " +
                   arg(pcx));
    }
    // Pillow: the PCX file as Pillow reads it.
    ::testing::AssertionResult pillow_read(const std::string &pcx, Picture *out) {
        write_file(path("pillow.py"), bytes_of(kPillowScript));
        ::testing::AssertionResult ran =
            run(std::string(kPython) + " " + arg("pillow.py") + " dump " + arg(pcx) + " " + arg("dump"));
        if (!ran) return ran;
        Bytes d = read_file(path("dump"));
        if (d.size() < 8) return ::testing::AssertionFailure() << "a dump of " << d.size() << " bytes";
        out->width = static_cast<int>(le32(d, 0));
        out->height = static_cast<int>(le32(d, 4));
        size_t n = static_cast<size_t>(out->width) * static_cast<size_t>(out->height);
        if (d.size() < 8 + n) return ::testing::AssertionFailure() << "a dump of " << d.size() << " bytes";
        out->pixels.assign(d.begin() + 8, d.begin() + static_cast<long>(8 + n));
        out->palette.assign(d.begin() + static_cast<long>(8 + n), d.end());
        return ::testing::AssertionSuccess();
    }

    // ImageMagick: the case's pixels in the colours of tool_palette(), given as a PPM file, converted to
    // a palette PCX file (ImageMagick numbers the colours itself). ImageMagick chooses the layout from
    // the content: grey images become three planes, two-level ones one bit, so it is checked here.
    ::testing::AssertionResult imagemagick_write(const Case &c, const std::string &pcx) {
        std::string head = "P6\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n255\n";
        Bytes ppm = bytes_of(head), rgb = rgb_of(indices_of(c), tool_palette());
        ppm.insert(ppm.end(), rgb.begin(), rgb.end());
        write_file(path("source.ppm"), ppm);
        ::testing::AssertionResult ran =
            run(std::string(kConvert) + " " + arg("source.ppm") + " -type Palette PCX:" + arg(pcx));
        if (!ran) return ran;
        Bytes f = read_file(path(pcx));
        if (f.size() < 128 || f[3] != 8 || f[65] != 1)
            return ::testing::AssertionFailure() << "ImageMagick wrote " << (f.size() < 128 ? 0 : f[3])
                                                 << " bits and " << (f.size() < 128 ? 0 : f[65]) << " planes";
        return ::testing::AssertionSuccess();
    }
    // ImageMagick: the PCX file as ImageMagick reads it, taken from its uncompressed MIFF form (a text
    // header ending in ":\x1A", the colour map as 8-bit triples, then one index a pixel).
    ::testing::AssertionResult imagemagick_read(const std::string &pcx, Picture *out) {
        ::testing::AssertionResult ran =
            run(std::string(kConvert) + " " + arg(pcx) + " -depth 8 -compress none MIFF:" + arg("dump.miff"));
        if (!ran) return ran;
        Bytes d = read_file(path("dump.miff"));
        std::string text(d.begin(), d.end());
        size_t end = text.find(":\x1A");
        if (end == std::string::npos) return ::testing::AssertionFailure() << "no MIFF header end";
        std::istringstream words(text.substr(0, end));
        std::string word, pseudo_class;
        int colours = 0, depth = 0;
        while (words >> word) {
            size_t eq = word.find('=');
            if (eq == std::string::npos) continue;
            std::string key = word.substr(0, eq), value = word.substr(eq + 1);
            if (key == "class") pseudo_class = value;
            if (key == "colors") colours = std::atoi(value.c_str());
            if (key == "columns") out->width = std::atoi(value.c_str());
            if (key == "rows") out->height = std::atoi(value.c_str());
            if (key == "depth") depth = std::atoi(value.c_str());
        }
        size_t map = 3 * static_cast<size_t>(colours);
        size_t n = static_cast<size_t>(out->width) * static_cast<size_t>(out->height);
        if (pseudo_class != "PseudoClass" || depth != 8 || colours < 1 || colours > 256 ||
            d.size() != end + 2 + map + n)
            return ::testing::AssertionFailure()
                   << "a MIFF image of class " << pseudo_class << ", depth " << depth << ", " << colours
                   << " colours, " << d.size() << " bytes";
        auto at = d.begin() + static_cast<long>(end + 2);
        out->palette.assign(at, at + static_cast<long>(map));
        out->pixels.assign(at + static_cast<long>(map), d.end());
        return ::testing::AssertionSuccess();
    }

    // Loads the file and checks it against the tool's reading: the same size and indices, and each
    // palette entry the tool's 8-bit value / 4.
    void expect_loads_as(const std::string &pcx, const Picture &tool) {
        Palette pal;
        std::memset(pal, 0x55, sizeof pal);
        GfxBitmap *b = load_pcx(path(pcx).c_str(), pal);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->width, tool.width);
        EXPECT_EQ(b->height, tool.height);
        EXPECT_EQ(mismatch(pixels_of(b), tool.pixels), "") << "pixels";
        destroy_bitmap(b);
        Bytes got, want;
        for (const RgbEntry &e : pal) got.insert(got.end(), {e.r, e.g, e.b});
        for (uint8_t v : tool.palette) want.push_back(static_cast<uint8_t>(v / 4));
        EXPECT_EQ(mismatch(got, want), "") << "palette";
    }

    // Saves the case's bitmap with library_palette().
    void save(const Case &c, const std::string &pcx) {
        GfxBitmap *b = bitmap_of(c.width, c.height, c.pixel);
        Palette pal;
        library_palette(pal);
        EXPECT_EQ(save_pcx(path(pcx).c_str(), b, pal), 0);
        destroy_bitmap(b);
    }

    // Checks a tool's reading of a saved case.
    static void expect_saved(const Picture &tool, const Case &c) {
        EXPECT_EQ(tool.width, c.width);
        EXPECT_EQ(tool.height, c.height);
        EXPECT_EQ(mismatch(tool.pixels, indices_of(c)), "") << "pixels";
        EXPECT_EQ(mismatch(tool.palette, library_palette_in_file()), "") << "palette";
    }
};

TEST_F(PcxInterop, LoadsWhatPillowWrites) {
    if (missing(kPython)) GTEST_SKIP() << kPython << " is missing: install python3-pil";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(pillow_write(c, "pillow.pcx"));
        Picture tool;
        ASSERT_TRUE(pillow_read("pillow.pcx", &tool));
        // Pillow keeps the indices and the palette it was given, so the comparison below is not vacuous.
        ASSERT_EQ(mismatch(tool.pixels, indices_of(c)), "") << "Pillow's pixels";
        ASSERT_EQ(mismatch(tool.palette, tool_palette()), "") << "Pillow's palette";
        expect_loads_as("pillow.pcx", tool);
    }
}

TEST_F(PcxInterop, LoadsWhatImageMagickWrites) {
    if (missing(kConvert)) GTEST_SKIP() << kConvert << " is missing: install imagemagick";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(imagemagick_write(c, "magick.pcx"));
        Picture tool;
        ASSERT_TRUE(imagemagick_read("magick.pcx", &tool));
        // ImageMagick renumbers the colours but keeps every one exactly.
        ASSERT_EQ(mismatch(rgb_of(tool.pixels, tool.palette), rgb_of(indices_of(c), tool_palette())), "")
            << "ImageMagick's colours";
        expect_loads_as("magick.pcx", tool);
    }
}

TEST_F(PcxInterop, PillowReadsWhatSavePcxWrites) {
    if (missing(kPython)) GTEST_SKIP() << kPython << " is missing: install python3-pil";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        save(c, "saved.pcx");
        Picture tool;
        ASSERT_TRUE(pillow_read("saved.pcx", &tool));
        expect_saved(tool, c);
    }
}

TEST_F(PcxInterop, ImageMagickReadsWhatSavePcxWrites) {
    if (missing(kConvert)) GTEST_SKIP() << kConvert << " is missing: install imagemagick";
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        save(c, "saved.pcx");
        Picture tool;
        ASSERT_TRUE(imagemagick_read("saved.pcx", &tool));
        expect_saved(tool, c);
        // And the colours it shows: each pixel's palette entry, c * 255 / 63.
        ASSERT_TRUE(
            run(std::string(kConvert) + " " + arg("saved.pcx") + " -depth 8 rgb:" + arg("saved.rgb")));
        EXPECT_EQ(mismatch(read_file(path("saved.rgb")), rgb_of(indices_of(c), library_palette_in_file())),
                  "")
            << "ImageMagick's colours";
    }
}

} // namespace
