// Memory bitmaps, sub-bitmaps, locks and the pixel primitives, on the platform's own surfaces.
#include "display_fixture.h"

#include <cstring>

namespace {

using Bitmaps = DisplayTest;

// pixel_base is null while a bitmap is unlocked, and pitch stays 0 until a first lock fills it in.
TEST_F(Bitmaps, NewBitmapIsUnlockedWithZeroedDescriptor) {
    GfxBitmap *b = create_bitmap(40, 30);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, 40);
    EXPECT_EQ(b->height, 30);
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_EQ(b->offset_x, 0);
    EXPECT_EQ(b->offset_y, 0);
    EXPECT_NE(b->surface, nullptr);
    EXPECT_EQ(b->front_surface, nullptr);
    EXPECT_EQ(b->pixel_base, nullptr);
    EXPECT_EQ(b->pitch, 0);
    ASSERT_NE(b->lock_desc, nullptr);
    // Its first fields (size, flags, height, width, pitch...) at least; the record's size is the platform's.
    const auto *desc = static_cast<const unsigned char *>(b->lock_desc);
    EXPECT_TRUE(std::all_of(desc, desc + 32, [](unsigned char c) { return c == 0; }));
    destroy_bitmap(b);
}

TEST_F(Bitmaps, SizesThatCannotBeBitmaps) {
    // Each pair has one bad dimension beside a valid 10, so width and height are each tried with
    // zero and with a negative value on their own.
    for (auto size : {std::pair{0, 10}, std::pair{10, 0}, std::pair{-5, 10}, std::pair{10, -1}}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        EXPECT_EQ(create_bitmap(size.first, size.second), nullptr);
    }
}

TEST_F(Bitmaps, SubBitmapStoresItsRectangleUnchanged) {
    GfxBitmap *parent = create_bitmap(16, 16);
    // The rectangle reaches far outside the 16 x 16 parent, to column 40 and row 60, and is
    // neither clipped nor refused. Clipping is left to the drawing calls.
    GfxBitmap *sub = create_sub_bitmap(parent, 10, 20, 30, 40);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->parent, parent);
    EXPECT_EQ(sub->offset_x, 10);
    EXPECT_EQ(sub->offset_y, 20);
    EXPECT_EQ(sub->width, 30);
    EXPECT_EQ(sub->height, 40);
    // A sub-bitmap has no surface or lock record of its own; it is a rectangle with a pointer to
    // its parent.
    EXPECT_EQ(sub->surface, nullptr);
    EXPECT_EQ(sub->lock_desc, nullptr);
    GfxBitmap *outside = create_sub_bitmap(parent, -7, 99, -1, 0);
    EXPECT_EQ(outside->offset_x, -7);
    EXPECT_EQ(outside->width, -1);
    destroy_bitmap(outside);
    destroy_bitmap(sub);
    // The parent is untouched by its sub-bitmaps' end.
    ASSERT_EQ(bitmap_lock(parent), parent);
    putpixel(parent, 1, 1, 9);
    EXPECT_EQ(getpixel(parent, 1, 1), 9);
    bitmap_unlock(parent);
    destroy_bitmap(parent);
    // Null is accepted and ignored.
    destroy_bitmap(nullptr);
}

TEST_F(Bitmaps, SubBitmapIsNoLockTarget) {
    GfxBitmap *parent = create_bitmap(16, 16);
    GfxBitmap *sub = create_sub_bitmap(parent, 2, 2, 4, 4);
    // A refused lock returns null and leaves pixel_base null; the matching unlock reports failure
    // with a non-zero value.
    EXPECT_EQ(bitmap_lock(sub), nullptr);
    EXPECT_EQ(sub->pixel_base, nullptr);
    EXPECT_NE(bitmap_unlock(sub), 0);
    destroy_bitmap(sub);
    destroy_bitmap(parent);
}

TEST_F(Bitmaps, LockGivesRowsPitchApart) {
    // An odd width: rows of such surfaces are commonly padded, and the pitch says by how much.
    GfxBitmap *b = create_bitmap(13, 4);
    ASSERT_EQ(bitmap_lock(b), b);
    ASSERT_NE(b->pixel_base, nullptr);
    ASSERT_GE(b->pitch, 13);
    putpixel(b, 0, 1, 77);
    // Row y starts at pixel_base + y * pitch, so (0, 1) is at index pitch. Index 13, the width,
    // may be padding.
    EXPECT_EQ(b->pixel_base[b->pitch], 77);
    EXPECT_EQ(getpixel(b, 0, 1), 77);
    // Saved before the unlock for the comparison after it. Because pitch survives, only pixel_base
    // tells whether a bitmap is locked.
    int pitch = b->pitch;
    EXPECT_EQ(bitmap_unlock(b), 0);
    EXPECT_EQ(b->pixel_base, nullptr);
    EXPECT_EQ(b->pitch, pitch) << "unlock keeps the last pitch";
    destroy_bitmap(b);
}

TEST_F(Bitmaps, PixelsReadBackAsSignedBytes) {
    GfxBitmap *b = create_bitmap(8, 1);
    ASSERT_EQ(bitmap_lock(b), b);
    // putpixel keeps the low eight bits and getpixel extends the sign: 200 reads back as 200 - 256
    // = -56, and 0x1FF is stored as 0xFF and reads as -1. Code that wants the colour number has to
    // mask with 0xFF.
    const struct {
        int put;
        int got;
    } cases[] = {{0, 0}, {127, 127}, {128, -128}, {200, -56}, {255, -1}, {0x1FF, -1}, {0x105, 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.put);
        putpixel(b, 3, 0, c.put);
        EXPECT_EQ(getpixel(b, 3, 0), c.got);
        EXPECT_EQ(getpixel(b, 3, 0) & 0xFF, c.put & 0xFF);
    }
    bitmap_unlock(b);
    destroy_bitmap(b);
}

// Both x1 and x2 are drawn, so 5..7 gives three pixels and 3..3 gives one, while 3..2 gives none.
// rectfill differs: it leaves its end column out.
TEST_F(Bitmaps, HlineFillsBothEndsAndNoMore) {
    const struct {
        int x1, x2;
        const char *row; // 12 pixels after the line, '#' for colour 7
    } cases[] = {
        {3, 3, "...#........"},  {3, 2, "............"}, {0, 9, "##########.."},
        {1, 11, ".###########"}, {5, 7, ".....###...."}, {2, 6, "..#####....."},
    };
    GfxBitmap *b = create_bitmap(12, 3);
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.x1) + ".." + std::to_string(c.x2));
        // Wipes the line of the case before, ahead of the lock that the pixel calls need.
        clear(b);
        ASSERT_EQ(bitmap_lock(b), b);
        // Drawn in the middle one of three rows, so a spill up or down shows. Of 0x307 only the
        // low byte, 7, is stored.
        hline(b, c.x1, 1, c.x2, 0x307);
        std::string row, above, below;
        for (int x = 0; x < 12; ++x) {
            // A '?' marks a wrong colour, which keeps it distinct from a pixel that was not drawn.
            row += getpixel(b, x, 1) == 7 ? '#' : getpixel(b, x, 1) == 0 ? '.' : '?';
            above += getpixel(b, x, 0) == 0 ? '.' : '?';
            below += getpixel(b, x, 2) == 0 ? '.' : '?';
        }
        bitmap_unlock(b);
        EXPECT_EQ(row, c.row);
        EXPECT_EQ(above, "............");
        EXPECT_EQ(below, "............");
    }
    destroy_bitmap(b);
}

// Destroying the screen has no effect: the same pointer is still exported, and it can still be
// filled, locked and read.
TEST_F(Bitmaps, ScreenIsNotDestroyedByTheHost) {
    destroy_bitmap(screen);
    EXPECT_EQ(export_screen(), screen);
    EXPECT_EQ(clear_to_color(screen, 3), 0);
    ASSERT_EQ(bitmap_lock(screen), screen);
    EXPECT_EQ(getpixel(screen, 5, 5), 3);
    bitmap_unlock(screen);
}

} // namespace
