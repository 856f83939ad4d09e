// Calls out of order: before brivola_init, after brivola_exit, without a display mode, without a
// keyboard, on a bitmap that is not locked, and on a memory bitmap kept past brivola_exit (after it and
// in the next session). Each returns its failure value and leaves what the host drew or wrote as it was. In a
// process of its own: it starts from the state of a library just loaded.
#include "display.h"
#include "scratch.h"

#include "winbriv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

namespace {

// The statuses of refused calls, by their platform names.
constexpr int32_t kInvalidObject = static_cast<int32_t>(0x88760082u);  // DDERR_INVALIDOBJECT
constexpr int32_t kNotInitialized = static_cast<int32_t>(0x80070015u); // DIERR_NOTINITIALIZED
constexpr int32_t kNoSurface = static_cast<int32_t>(0x80070057u);      // DDERR_INVALIDPARAMS
// What getpixel answers for a bitmap that is not locked.
constexpr int32_t kNoPixel = -256;

enum class State { before_init, no_mode, no_keyboard, unlocked, after_exit, kept, kept_restarted };

const char *state_name(State s) {
    switch (s) {
    case State::before_init: return "before_init";
    case State::no_mode: return "no_mode";
    case State::no_keyboard: return "no_keyboard";
    case State::unlocked: return "unlocked";
    case State::after_exit: return "after_exit";
    case State::kept: return "kept";
    case State::kept_restarted: return "kept_restarted";
    }
    return "?";
}

// What a case works on: the screen as export_screen gives it in that state (null without a mode, the
// old record after a shutdown), a memory bitmap where the state has one, a palette, a file.
struct World {
    GfxBitmap *screen = nullptr;
    GfxBitmap *bitmap = nullptr;
    RgbEntry palette[256];
    std::string pcx;     // a PCX file written while the library ran
    std::string kept;    // a file that a refused save_pcx must leave alone
    std::string content; // what the kept file holds
};

struct Case {
    const char *call;
    State state;
    std::function<int64_t(World &)> run; // the call's result, or what shows that nothing happened
    int64_t expected;
};

std::ostream &operator<<(std::ostream &out, const Case &c) {
    return out << c.call << " " << state_name(c.state);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every colour of the palette still the filler pattern that the case put there.
bool untouched(const RgbEntry *palette) {
    for (int i = 0; i < 256; ++i)
        if (palette[i].r != 7 || palette[i].g != 8 || palette[i].b != 9) return false;
    return true;
}

// The pixel at (1, 1) of a bitmap, read under a lock of its own.
int32_t pixel_1_1(GfxBitmap *bitmap) {
    if (bitmap_lock(bitmap) == nullptr) return 1000;
    int32_t pixel = getpixel(bitmap, 1, 1);
    bitmap_unlock(bitmap);
    return pixel;
}

int64_t made(const GfxBitmap *bitmap) {
    return bitmap != nullptr ? 1 : 0;
}

class OutOfOrder : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override {
        scratch_.create();
        world_.pcx = scratch_.path("picture.pcx");
        world_.kept = scratch_.path("kept.pcx");
        world_.content = "a file the host wrote";
        std::ofstream(world_.kept, std::ios::binary) << world_.content;
        for (RgbEntry &c : world_.palette) c = RgbEntry{7, 8, 9, 0};

        // A PCX file from a running library, for the loads.
        ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
        ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
        GfxBitmap *picture = create_bitmap(4, 4);
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(save_pcx(world_.pcx.c_str(), picture, world_.palette), 0);
        destroy_bitmap(picture);
        ASSERT_EQ(_do_install_keyboard(), 0);
        const State state = GetParam().state;
        if (state == State::kept || state == State::kept_restarted) {
            world_.bitmap = create_bitmap(8, 8);
            ASSERT_NE(world_.bitmap, nullptr);
            ASSERT_EQ(clear_to_color(world_.bitmap, 5), 0);
        }
        brivola_exit();
        if (state == State::after_exit || state == State::kept) {
            world_.screen = export_screen();
            return;
        }
        // The first start of a process has no earlier screen record; brivola_init forgets this one.
        ASSERT_EQ(brivola_init(test_instance(), test_window()), 0);
        if (state == State::before_init) {
            brivola_exit();
            world_.screen = nullptr;
            return;
        }
        if (state == State::no_mode) return;
        ASSERT_EQ(_do_set_gfx_mode(1, 320, 200), 0);
        world_.screen = export_screen();
        ASSERT_EQ(clear_to_color(world_.screen, 6), 0);
        if (state == State::kept_restarted) return;
        world_.bitmap = create_bitmap(8, 8);
        ASSERT_NE(world_.bitmap, nullptr);
        ASSERT_EQ(clear_to_color(world_.bitmap, 5), 0);
    }
    void TearDown() override {
        // For a bitmap kept past brivola_exit, this destroy is the one that must be harmless.
        destroy_bitmap(world_.bitmap);
        brivola_exit();
        scratch_.remove();
    }

    World world_;
    ScratchDir scratch_;
};

TEST_P(OutOfOrder, FailsWithoutHarm) {
    EXPECT_EQ(GetParam().run(world_), GetParam().expected);
    EXPECT_EQ(read_file(world_.kept), world_.content) << "a refused call wrote a file";
}

const Case kCases[] = {
    // Before brivola_init: nothing of the display exists.
    {"create_bitmap", State::before_init, [](World &) { return made(create_bitmap(8, 8)); }, 0},
    {"load_pcx", State::before_init, [](World &w) { return made(load_pcx(w.pcx.c_str(), w.palette)); }, 0},
    {"_do_set_gfx_mode", State::before_init, [](World &) { return _do_set_gfx_mode(1, 320, 200); }, -1},
    {"flip(NULL)", State::before_init, [](World &) { return flip(nullptr); }, 0},
    {"bitmap_lock(NULL)", State::before_init, [](World &) { return made(bitmap_lock(nullptr)); }, 0},
    {"bitmap_unlock(NULL)", State::before_init, [](World &) { return bitmap_unlock(nullptr); },
     kInvalidObject},
    {"clear_to_color(NULL)", State::before_init, [](World &) { return clear_to_color(nullptr, 1); },
     kInvalidObject},
    {"rectfill(NULL)", State::before_init, [](World &) { return rectfill(nullptr, 0, 0, 4, 4, 1); },
     kInvalidObject},
    {"blit, draw_sprite (NULL)", State::before_init,
     [](World &) {
         blit(nullptr, nullptr, 0, 0, 0, 0, 4, 4);
         blit_trans(nullptr, nullptr, 0, 0, 0, 0, 4, 4);
         draw_sprite(nullptr, nullptr, 0, 0);
         return 0;
     },
     0},
    {"create_sub_bitmap(NULL)", State::before_init,
     [](World &) { return made(create_sub_bitmap(nullptr, 0, 0, 4, 4)); }, 0},
    {"putpixel(NULL)", State::before_init,
     [](World &) {
         putpixel(nullptr, 1, 1, 3);
         hline(nullptr, 0, 1, 5, 3);
         return 0;
     },
     0},
    {"getpixel(NULL)", State::before_init, [](World &) { return getpixel(nullptr, 1, 1); }, kNoPixel},
    {"set_pallete", State::before_init, [](World &w) { return set_pallete(w.palette); }, kInvalidObject},
    {"get_pallete", State::before_init,
     [](World &w) {
         get_pallete(w.palette);
         get_pallete_range(w.palette, 0, 255);
         get_color(3, &w.palette[3]);
         return int64_t{untouched(w.palette)};
     },
     1},
    {"fade_in", State::before_init, [](World &w) { return fade_in(w.palette, 1); }, kInvalidObject},
    {"fade_out", State::before_init, [](World &) { return fade_out(1); }, kInvalidObject},
    {"poll_keyboard", State::before_init, [](World &) { return poll_keyboard(); }, kNotInitialized},
    {"_do_install_keyboard", State::before_init,
     [](World &) { return int64_t{_do_install_keyboard() == -1 && poll_keyboard() == kNotInitialized}; }, 1},
    {"save_pcx(NULL)", State::before_init,
     [](World &w) { return save_pcx(w.kept.c_str(), nullptr, w.palette); }, EFAULT},

    // After brivola_init, before a mode: no screen, no palette.
    {"flip(export_screen())", State::no_mode, [](World &) { return flip(export_screen()); }, 0},
    {"clear(export_screen())", State::no_mode, [](World &) { return clear(export_screen()); },
     kInvalidObject},
    {"create_sub_bitmap(export_screen())", State::no_mode,
     [](World &) { return made(create_sub_bitmap(export_screen(), 0, 0, 4, 4)); }, 0},
    {"set_color", State::no_mode, [](World &w) { return set_color(1, &w.palette[1]); }, kInvalidObject},
    {"set_pallete_range", State::no_mode, [](World &w) { return set_pallete_range(w.palette, 0, 255, 1); },
     kInvalidObject},
    {"fade_out_range", State::no_mode, [](World &) { return fade_out_range(2, 0, 15); }, kInvalidObject},

    // A mode and no keyboard: the key array keeps what it had.
    {"poll_keyboard", State::no_keyboard,
     [](World &) {
         int32_t status = poll_keyboard();
         return status == kNotInitialized && export_key()[0] == 0 ? int64_t{1} : int64_t{status};
     },
     1},
    {"poll_keyboard after remove_keyboard", State::no_keyboard,
     [](World &) {
         if (_do_install_keyboard() != 0 || poll_keyboard() != 0) return int64_t{-1};
         remove_keyboard();
         remove_keyboard();
         return int64_t{poll_keyboard()};
     },
     kNotInitialized},

    // Pixel primitives on bitmaps that are not locked: nothing written, the documented value read.
    {"putpixel, hline", State::unlocked,
     [](World &w) {
         putpixel(w.bitmap, 1, 1, 3);
         hline(w.bitmap, 0, 1, 5, 3);
         putpixel(w.screen, 1, 1, 3);
         return int64_t{pixel_1_1(w.bitmap) * 100 + pixel_1_1(w.screen)};
     },
     506},
    {"getpixel", State::unlocked, [](World &w) { return int64_t{getpixel(w.bitmap, 1, 1)}; }, kNoPixel},
    {"getpixel (screen)", State::unlocked, [](World &w) { return int64_t{getpixel(w.screen, 1, 1)}; },
     kNoPixel},
    {"getpixel after bitmap_unlock", State::unlocked,
     [](World &w) {
         if (bitmap_lock(w.bitmap) == nullptr) return int64_t{1000};
         bitmap_unlock(w.bitmap);
         return int64_t{getpixel(w.bitmap, 1, 1)};
     },
     kNoPixel},

    // After brivola_exit: export_screen still gives the old record, whose surfaces are gone.
    {"flip(export_screen())", State::after_exit, [](World &w) { return flip(w.screen); }, 0},
    {"clear_to_color(export_screen())", State::after_exit,
     [](World &w) { return clear_to_color(w.screen, 1); }, kInvalidObject},
    {"bitmap_lock(export_screen())", State::after_exit, [](World &w) { return made(bitmap_lock(w.screen)); },
     0},
    {"bitmap_unlock(export_screen())", State::after_exit, [](World &w) { return bitmap_unlock(w.screen); },
     kInvalidObject},
    {"blit to export_screen()", State::after_exit,
     [](World &w) {
         blit(w.screen, w.screen, 0, 0, 10, 10, 4, 4);
         draw_sprite(w.screen, w.screen, 0, 0);
         return 0;
     },
     0},
    {"create_bitmap", State::after_exit, [](World &) { return made(create_bitmap(8, 8)); }, 0},
    {"load_pcx", State::after_exit, [](World &w) { return made(load_pcx(w.pcx.c_str(), w.palette)); }, 0},
    {"_do_set_gfx_mode", State::after_exit, [](World &) { return _do_set_gfx_mode(1, 320, 200); }, -1},
    {"set_pallete", State::after_exit, [](World &w) { return set_pallete(w.palette); }, kInvalidObject},
    {"fade_in", State::after_exit, [](World &w) { return fade_in(w.palette, 1); }, kInvalidObject},
    {"poll_keyboard", State::after_exit, [](World &) { return poll_keyboard(); }, kNotInitialized},
    {"_do_install_keyboard", State::after_exit,
     [](World &) { return int64_t{_do_install_keyboard() == -1 && poll_keyboard() == kNotInitialized}; }, 1},
    {"save_pcx(export_screen())", State::after_exit,
     [](World &w) { return save_pcx(w.kept.c_str(), w.screen, w.palette); }, EFAULT},

    // A memory bitmap kept past brivola_exit: a record without pixels, refused by every call, and
    // freed by destroy_bitmap (TearDown) without reaching the surface that the shutdown released.
    {"bitmap_lock(kept)", State::kept, [](World &w) { return made(bitmap_lock(w.bitmap)); }, 0},
    {"clear_to_color(kept)", State::kept, [](World &w) { return clear_to_color(w.bitmap, 1); },
     kInvalidObject},
    {"save_pcx(kept)", State::kept, [](World &w) { return save_pcx(w.kept.c_str(), w.bitmap, w.palette); },
     EFAULT},
    {"create_sub_bitmap(kept) and blits", State::kept,
     [](World &w) {
         GfxBitmap *view = create_sub_bitmap(w.bitmap, 1, 1, 4, 4);
         blit(view, w.bitmap, 0, 0, 0, 0, 4, 4);
         destroy_bitmap(view);
         return made(view);
     },
     1},
    // ... and in the next session, with a display object again.
    {"blit(kept, screen)", State::kept_restarted,
     [](World &w) {
         blit(w.bitmap, w.screen, 0, 0, 0, 0, 8, 8);
         draw_sprite(w.screen, w.bitmap, 0, 0);
         GfxBitmap *view = create_sub_bitmap(w.bitmap, 1, 1, 4, 4);
         blit(view, w.screen, 0, 0, 0, 0, 4, 4);
         destroy_bitmap(view);
         return int64_t{pixel_1_1(w.screen)};
     },
     6},
    {"blit(screen, kept)", State::kept_restarted,
     [](World &w) {
         blit(w.screen, w.bitmap, 0, 0, 0, 0, 8, 8);
         return made(bitmap_lock(w.bitmap));
     },
     0},
    {"rectfill(kept)", State::kept_restarted, [](World &w) { return rectfill(w.bitmap, 0, 0, 4, 4, 1); },
     kNoSurface},
    {"bitmap_unlock(kept)", State::kept_restarted, [](World &w) { return bitmap_unlock(w.bitmap); },
     kNoSurface},
    {"save_pcx(kept)", State::kept_restarted,
     [](World &w) { return save_pcx(w.kept.c_str(), w.bitmap, w.palette); }, EFAULT},
};

std::string case_name(const ::testing::TestParamInfo<Case> &info) {
    std::string name = std::string(state_name(info.param.state)) + "_" + info.param.call;
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name + "_" + std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(Calls, OutOfOrder, ::testing::ValuesIn(kCases), case_name);

} // namespace
