// Data files preloaded into the web build's file system (emcc --preload-file), as a game ships its
// data: read with the PCX reader and the packed-file streams, found by the directory queries, and
// written beside (the preloaded folder is as writable as any other). The files come from
// tests/web/make_data.py, written by other programs than the library.
#include "display.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

namespace {

class Preloaded : public ::testing::Test {
  protected:
    // Memory bitmaps, and so the PCX reader, need a display mode.
    void SetUp() override {
        ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
        ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    }
    void TearDown() override { brivola_exit(); }
};

TEST_F(Preloaded, PcxImageLoadsWithItsPixelsAndColours) {
    Palette palette;
    GfxBitmap *sprite = load_pcx("/data/sprite.pcx", palette);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->width, 16);
    EXPECT_EQ(sprite->height, 8);
    ASSERT_NE(bitmap_lock(sprite), nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) EXPECT_EQ(getpixel(sprite, x, y), x + 16 * y) << x << ", " << y;
    bitmap_unlock(sprite);
    // 8-bit components come back as 6-bit ones: divided by 4.
    for (int i : {0, 1, 100, 255}) {
        EXPECT_EQ(palette[i].r, ((4 * i) % 256) / 4) << i;
        EXPECT_EQ(palette[i].g, (255 - i) / 4) << i;
        EXPECT_EQ(palette[i].b, (i / 2) / 4) << i;
    }
    destroy_bitmap(sprite);
}

TEST_F(Preloaded, StoredPackedFileReadsBackAsText) {
    PackStream *f = pack_fopen("/data/notes.kvt", "rp");
    ASSERT_NE(f, nullptr);
    char line[64];
    ASSERT_NE(pack_fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "Preloaded, not compiled in.");
    EXPECT_EQ(pack_fclose(f), 0);
}

TEST_F(Preloaded, DirectoryQueriesSeeTheFiles) {
    errno = 0;
    EXPECT_EQ(exists("/data/sprite.pcx"), -1);
    EXPECT_EQ(file_size("/data/notes.kvt"), 32);
    std::set<std::string> seen;
    auto collect = [](const char *path, int, int param) {
        reinterpret_cast<std::set<std::string> *>(static_cast<intptr_t>(param))->insert(path);
    };
    // "*.*" matches every entry, the folder's "." and ".." included, as on Windows.
    EXPECT_EQ(for_each_file("/data/*.*", 0, collect, static_cast<int>(reinterpret_cast<intptr_t>(&seen))), 4);
    EXPECT_EQ(seen, (std::set<std::string>{"/data/.", "/data/..", "/data/notes.kvt", "/data/sprite.pcx"}));
}

TEST_F(Preloaded, MissingFileFailsAsElsewhere) {
    Palette palette;
    errno = 0;
    EXPECT_EQ(load_pcx("/data/missing.pcx", palette), nullptr);
    EXPECT_EQ(pack_fopen("/data/missing.kvt", "rp"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(Preloaded, SavedImageBesideThePreloadedOnesLoadsBack) {
    Palette palette;
    GfxBitmap *sprite = load_pcx("/data/sprite.pcx", palette);
    ASSERT_NE(sprite, nullptr);
    // save_pcx answers errno as it stands after closing: a value left by earlier calls counts too.
    errno = 0;
    ASSERT_EQ(save_pcx("/data/copy.pcx", sprite, palette), 0);
    Palette again;
    GfxBitmap *copy = load_pcx("/data/copy.pcx", again);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(bitmap_lock(copy), nullptr);
    EXPECT_EQ(getpixel(copy, 15, 7), 127);
    bitmap_unlock(copy);
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(again[i].r, palette[i].r) << i;
        EXPECT_EQ(again[i].g, palette[i].g) << i;
        EXPECT_EQ(again[i].b, palette[i].b) << i;
    }
    EXPECT_EQ(delete_file("/data/copy.pcx"), 0);
    destroy_bitmap(copy);
    destroy_bitmap(sprite);
}

} // namespace
