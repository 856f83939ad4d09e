// The platform calls of the display mode, flips, blits, fills, bitmaps and shutdown, read from the
// stand-in's call log, and what the library does when the platform refuses a step.
#include "display_fixture.h"

#include "standin/display_control.h"

#include <string>
#include <vector>

namespace {

// The log as lines "object.Op(args) -> STATUS", easy to compare and to read in a failure.
std::vector<std::string> log_lines() {
    std::vector<std::string> lines;
    for (const auto &call : standin::calls()) lines.push_back(standin::describe(call));
    return lines;
}

// Builds an expected line through the same describe that log_lines uses, so the two sides can
// differ in content but not in layout. The object is empty for a call made on no object, such as
// DirectDrawCreate.
std::string line(const std::string &object, const std::string &op, const std::string &args,
                 HRESULT result = DD_OK) {
    return standin::describe({object, op, args, result});
}

class Calls : public ::testing::Test {
  protected:
    void SetUp() override {
        standin::reset();
        standin::record_calls(true);
    }
    void TearDown() override {
        brivola_exit();
        standin::reset();
    }
    // The platform structures contain pointers, so their sizes differ between 32-bit and 64-bit
    // builds; the expected text takes them from sizeof.
    const std::string kDescSize = std::to_string(sizeof(DDSURFACEDESC));
    const std::string kFxSize = std::to_string(sizeof(DDBLTFX));
};

// The first expected line comes from brivola_init and the rest from the mode set. Surface 1 is the
// primary and surface 2 the back buffer attached to it. The back buffer is filled with colour 0
// and flipped before the palette is set, so the picture is already blank when the colours arrive.
TEST_F(Calls, ModeSetMakesItsSixStepsInOrder) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    const std::vector<std::string> want = {
        line("", "DirectDrawCreate", "guid=null outer=null"),
        line("ddraw", "SetCooperativeLevel", "window=headless flags=0x11"),
        line("ddraw", "SetDisplayMode", "width=320 height=200 bpp=8"),
        line("ddraw", "CreateSurface",
             "size=" + kDescSize + " flags=0x21 caps=0x218 backbuffers=1 outer=null"),
        line("surface 1", "GetAttachedSurface", "caps=0x4"),
        line("ddraw", "CreatePalette", "flags=0x44 outer=null"),
        line("surface 2", "Blt",
             "dest=null source=null src=null flags=0x1000400 fx=size=" + kFxSize + ",fill=0"),
        line("surface 1", "Flip", "target=null flags=0x0"),
        line("surface 1", "SetPalette", "palette=palette 1"),
    };
    EXPECT_EQ(log_lines(), want);
}

// Refuses one step per row and checks that nothing is called after it. With GetAttachedSurface
// refused, for example, the log holds four calls and that one is the last.
TEST_F(Calls, EachRefusedModeStepEndsTheModeSet) {
    const struct {
        const char *op;
        int skip;
        int calls_made; // platform calls of the mode set, the refused one included
        bool primary;   // a primary surface exists afterwards
    } cases[] = {
        {"SetCooperativeLevel", 0, 1, false}, {"SetDisplayMode", 0, 2, false}, {"CreateSurface", 0, 3, false},
        {"GetAttachedSurface", 0, 4, true},   {"CreatePalette", 0, 5, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.op);
        standin::reset();
        standin::record_calls(true);
        ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
        // Drops the DirectDrawCreate entry that brivola_init logged, so that calls_made counts the
        // mode set alone.
        standin::clear_calls();
        standin::inject(c.op, c.skip, 1, DDERR_GENERIC);
        EXPECT_EQ(_do_set_gfx_mode(1, 320, 200), -1);
        EXPECT_EQ(export_screen(), nullptr);
        ASSERT_EQ(standin::calls().size(), size_t(c.calls_made));
        EXPECT_EQ(standin::calls().back().op, c.op);
        EXPECT_EQ(standin::calls().back().result, DDERR_GENERIC);
        // Shutdown releases what the failed mode set left, without a screen to clear and flip.
        standin::clear_calls();
        brivola_exit();
        for (const auto &call : standin::calls()) EXPECT_NE(call.op, "Flip") << standin::describe(call);
        // The later rows fail when a surface chain already exists, so a shutdown that skipped its
        // releases for want of a screen would leave objects behind here.
        EXPECT_EQ(standin::live_objects(), 0);
    }
}

// The driver number is refused before the cooperative level or the display mode is touched, so a
// wrong number cannot disturb the desktop.
TEST_F(Calls, DriverNumberIsCheckedFirst) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    standin::clear_calls();
    EXPECT_EQ(_do_set_gfx_mode(2, 320, 200), -1);
    EXPECT_TRUE(standin::calls().empty());
}

// flip repeats the platform call as long as the answer is "still drawing". A lost surface gets one
// Restore and no second Flip, and other failures are dropped. The result is 1 in each of these
// cases, so the host cannot tell from it whether the frame was shown.
TEST_F(Calls, FlipRetriesWhileStillDrawingAndRestoresALostSurface) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *s = export_screen();
    const struct {
        const char *what;
        int still_drawing;
        HRESULT then;
        std::vector<std::string> ops;
    } cases[] = {
        {"at once", 0, DD_OK, {"Flip"}},
        {"after five busy answers", 5, DD_OK, {"Flip", "Flip", "Flip", "Flip", "Flip", "Flip"}},
        {"after a loss", 0, DDERR_SURFACELOST, {"Flip", "Restore"}},
        {"busy, then lost", 2, DDERR_SURFACELOST, {"Flip", "Flip", "Flip", "Restore"}},
        {"after another failure", 0, DDERR_GENERIC, {"Flip"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standin::clear_calls();
        if (c.still_drawing > 0) standin::inject("Flip", 0, c.still_drawing, DDERR_WASSTILLDRAWING);
        // Injected answers are used up in the order they were added. For "busy, then lost", two
        // Flips answer busy, the third reports the loss, and Restore follows.
        if (c.then != DD_OK) standin::inject("Flip", 0, 1, c.then);
        EXPECT_EQ(flip(s), 1);
        std::vector<std::string> ops;
        for (const auto &call : standin::calls()) ops.push_back(call.op);
        EXPECT_EQ(ops, c.ops);
    }
    standin::clear_calls();
    // Unlike an injected answer, this loss is a state of the surfaces that lasts until Restore.
    // The first flip only repairs the chain, and its frame is not shown; the second one flips.
    standin::lose_surfaces();
    EXPECT_EQ(flip(s), 1);
    EXPECT_EQ(flip(s), 1) << "flips again once restored";
    std::vector<std::string> ops;
    for (const auto &call : standin::calls())
        ops.push_back(call.op + "=" + standin::status_name(call.result));
    EXPECT_EQ(ops, (std::vector<std::string>{"Flip=DDERR_SURFACELOST", "Restore=DD_OK", "Flip=DD_OK"}));
}

TEST_F(Calls, BitmapsBlitsAndFills) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *s = export_screen();
    standin::clear_calls();
    GfxBitmap *b = create_bitmap(16, 16);
    GfxBitmap *sub = create_sub_bitmap(b, 4, 5, 8, 8);
    // A view of a view adds up the offsets: (4,5) plus (1,1) places this one at (5,6) in b. The
    // blit_trans below starts at (0,1) within it, so its source rectangle is 5,7,7,9 on surface 3.
    GfxBitmap *subsub = create_sub_bitmap(sub, 1, 1, 2, 2);
    bitmap_lock(b);
    bitmap_unlock(b);
    // Clipping moves both rectangles together. A target x of -3 cuts three columns, so the source
    // x goes from 1 to 4 and the width from 10 to 7: target 0,4,7,10 and source 4,2,11,8.
    blit(b, s, 1, 2, -3, 4, 10, 6);
    blit_trans(subsub, s, 0, 1, 5, 6, 2, 2);
    // Only two columns and one row of the 16 by 16 sprite fit at (318,199) on a 320 by 200 screen.
    draw_sprite(s, b, 318, 199);
    // This blit and the next two leave no entry in the log. The first starts just below the last
    // row, the second ends at column 0 with nothing visible, and the third goes from b to a view
    // of b itself.
    blit(b, s, 0, 0, 0, 200, 16, 16);
    blit(b, s, 0, 0, -16, 0, 16, 16);
    blit(b, sub, 0, 0, 0, 0, 2, 2);
    // The colour is passed on without being cut to eight bits: 0x1FF arrives as fill=511.
    rectfill(s, 0, 0, 10, 10, 0x1FF);
    clear_to_color(b, 7);
    // Destroying the views makes no platform call, since they borrow b's surface. Only b gives the
    // surface up, which is the single Release at the end of the log.
    destroy_bitmap(subsub);
    destroy_bitmap(sub);
    destroy_bitmap(b);
    const std::vector<std::string> want = {
        line("ddraw", "CreateSurface",
             "size=" + kDescSize + " flags=0x7 caps=0x840 width=16 height=16 outer=null"),
        line("surface 3", "SetColorKey", "flags=0x8 low=0 high=0"),
        line("surface 3", "Lock", "rect=null size=" + kDescSize + " flags=0x1 event=null"),
        line("surface 3", "Unlock", "data=desc"),
        line("surface 2", "Blt", "dest=0,4,7,10 source=surface 3 src=4,2,11,8 flags=0x1000000 fx=null"),
        line("surface 2", "Blt", "dest=5,6,7,8 source=surface 3 src=5,7,7,9 flags=0x1008000 fx=null"),
        line("surface 2", "Blt", "dest=318,199,320,200 source=surface 3 src=0,0,2,1 flags=0x1008000 fx=null"),
        line("surface 2", "Blt",
             "dest=0,0,10,10 source=null src=null flags=0x1000400 fx=size=" + kFxSize + ",fill=511"),
        line("surface 3", "Blt",
             "dest=null source=null src=null flags=0x1000400 fx=size=" + kFxSize + ",fill=7"),
        line("surface 3", "Release", "refs=0"),
    };
    EXPECT_EQ(log_lines(), want);
}

TEST_F(Calls, ShutdownClearsFlipsAndReleasesInOrder) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    // Puts colour 9 on show first, so the zeros counted in the last frame can only come from the
    // shutdown itself.
    clear_to_color(export_screen(), 9);
    flip(export_screen());
    standin::set_capture(true);
    standin::clear_calls();
    brivola_exit();
    std::vector<std::string> ops;
    for (const auto &call : standin::calls()) ops.push_back(call.object + "." + call.op);
    // Surface 2 gets no Release of its own: the back buffer belongs to the chain and goes with the
    // primary, as the live object count of 0 confirms.
    EXPECT_EQ(ops, (std::vector<std::string>{"surface 2.Blt", "surface 1.Flip", "surface 1.Release",
                                             "palette 1.Release", "ddraw.Release"}));
    ASSERT_EQ(standin::captured_frames().size(), 1u);
    const std::vector<uint8_t> &last = standin::captured_frames().back().pixels;
    EXPECT_EQ(std::count(last.begin(), last.end(), 0), 320 * 200) << "the last frame shown is colour 0";
    EXPECT_EQ(standin::live_objects(), 0);
    standin::clear_calls();
    brivola_exit();
    EXPECT_TRUE(standin::calls().empty()) << "a second shutdown finds nothing to release";
}

TEST_F(Calls, ShutdownReleasesTheBitmapsTheHostKept) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    GfxBitmap *kept = create_bitmap(8, 8);
    // This bitmap is destroyed before the shutdown, which must then not release its surface a
    // second time. The chain takes numbers 1 and 2, so the kept bitmap is surface 3 and this one
    // does not appear in the expected list.
    GfxBitmap *destroyed = create_bitmap(8, 8);
    GfxBitmap *view = create_sub_bitmap(kept, 2, 2, 4, 4);
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(destroyed, nullptr);
    destroy_bitmap(destroyed);
    standin::clear_calls();
    brivola_exit();
    std::vector<std::string> ops;
    for (const auto &call : standin::calls()) ops.push_back(call.object + "." + call.op);
    // The kept bitmap's surface goes before the DirectDraw object that made it.
    EXPECT_EQ(ops, (std::vector<std::string>{"surface 2.Blt", "surface 1.Flip", "surface 1.Release",
                                             "surface 3.Release", "palette 1.Release", "ddraw.Release"}));
    EXPECT_EQ(standin::live_objects(), 0);

    // Afterwards, and in the next session, the kept records reach no platform object.
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    standin::clear_calls();
    EXPECT_EQ(bitmap_lock(kept), nullptr);
    blit(kept, export_screen(), 0, 0, 0, 0, 8, 8);
    blit(view, export_screen(), 0, 0, 0, 0, 4, 4);
    blit(export_screen(), kept, 0, 0, 0, 0, 8, 8);
    destroy_bitmap(view);
    destroy_bitmap(kept);
    EXPECT_EQ(log_lines(), std::vector<std::string>{});
}

// Without a mode there is no back buffer to clear and nothing to flip, so the display object's
// release is the whole shutdown.
TEST_F(Calls, ShutdownBeforeAModeReleasesOnlyTheDisplayObject) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    standin::clear_calls();
    brivola_exit();
    ASSERT_EQ(standin::calls().size(), 1u);
    EXPECT_EQ(standin::calls()[0].object + "." + standin::calls()[0].op, "ddraw.Release");
}

TEST_F(Calls, DisplayObjectRefused) {
    // The refusal has to be in place before brivola_init, which is where the display object is
    // created.
    standin::inject("DirectDrawCreate", 0, 1, DDERR_GENERIC);
    EXPECT_EQ(brivola_init(nullptr, test_window()), -1);
    EXPECT_EQ(export_screen(), nullptr);
}

TEST_F(Calls, SecondModeSetLeavesNothingBehind) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
    // The second mode set has to release the chain and palette of the first. If they stayed, the
    // count below would be 7 instead of 4.
    ASSERT_EQ(_do_set_gfx_mode(1, 640, 480), 0);
    // The display object, one chain of two surfaces and one palette.
    EXPECT_EQ(standin::live_objects(), 4);
    EXPECT_EQ(export_screen()->width, 640);
    brivola_exit();
    EXPECT_EQ(standin::live_objects(), 0);
}

TEST_F(Calls, BitmapsTheMemoryCannotHold) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0); // memory bitmaps need its cooperative level
    // The cap is set relative to the memory in use because the screen's surfaces count too. It
    // leaves 4096 bytes, exactly one 64 by 64 bitmap at a byte per pixel, so even a single further
    // pixel is refused.
    standin::set_surface_memory_cap(standin::surface_memory_in_use() + 64 * 64);
    GfxBitmap *fits = create_bitmap(64, 64);
    EXPECT_NE(fits, nullptr);
    EXPECT_EQ(create_bitmap(1, 1), nullptr) << "over the cap";
    // The area is 2 to the power 60, which would wrap to 0 in 32 bits and seem to fit.
    EXPECT_EQ(create_bitmap(1 << 30, 1 << 30), nullptr);
    destroy_bitmap(fits);
    // A cap of 0 means no limit, so the next refusal comes from the size alone.
    standin::set_surface_memory_cap(0);
    EXPECT_EQ(create_bitmap(1 << 30, 1 << 30), nullptr) << "too large for memory";
    EXPECT_EQ(standin::live_objects(), 4) << "only the display object, its chain and palette";
}

TEST_F(Calls, WiderPitchThanWidth) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0); // memory bitmaps need its cooperative level
    // The padding must be set before the bitmap is created. It makes a row 40 bytes long for 10
    // pixels, so code that stepped by width instead of pitch would write to the wrong place.
    standin::set_pitch_padding(24);
    GfxBitmap *b = create_bitmap(10, 3);
    ASSERT_EQ(bitmap_lock(b), b);
    EXPECT_EQ(b->pitch, 16 + 24) << "10 pixels take 16 bytes, and the padding";
    putpixel(b, 0, 1, 5);
    putpixel(b, 9, 2, 6);
    // Byte 40 is the first pixel of row 1, where putpixel(b, 0, 1, 5) must have landed.
    EXPECT_EQ(b->pixel_base[40], 5);
    EXPECT_EQ(getpixel(b, 9, 2), 6);
    hline(b, 0, 0, 9, 4);
    // Columns 0 to 9 are the row's pixels, so byte 10 is the first one past them.
    EXPECT_EQ(b->pixel_base[10], 0) << "hline stays in its row";
    bitmap_unlock(b);
    destroy_bitmap(b);
}

TEST_F(Calls, FailedLockLeavesTheBitmapUnlocked) {
    ASSERT_EQ(brivola_init(nullptr, test_window()), 0);
    ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0); // memory bitmaps need its cooperative level
    GfxBitmap *b = create_bitmap(8, 8);
    // A successful lock and unlock come first, so the checks after the refused lock would also
    // catch an address or pitch left over from this one.
    ASSERT_EQ(bitmap_lock(b), b);
    bitmap_unlock(b);
    standin::inject("Lock", 0, 1, DDERR_SURFACELOST);
    EXPECT_EQ(bitmap_lock(b), nullptr);
    EXPECT_EQ(b->pixel_base, nullptr);
    EXPECT_EQ(b->pitch, 0);
    // The platform's status for a refused Unlock reaches the host unchanged as the result of
    // bitmap_unlock.
    standin::inject("Unlock", 0, 1, DDERR_NOTLOCKED);
    EXPECT_EQ(bitmap_unlock(b), DDERR_NOTLOCKED);
    destroy_bitmap(b);
}

} // namespace
