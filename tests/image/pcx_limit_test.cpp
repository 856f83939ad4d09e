// The pixel limit a host sets on load_pcx through the stand-in's controls: files describing more pixels
// load as null before anything is allocated, the rest as before.
#include "bytes.h"
#include "display_fixture.h"

#include "winbriv_standin.h"

namespace {

class PcxLimit : public DisplayScratchTest {
  protected:
    void TearDown() override {
        standin_reset();
        DisplayScratchTest::TearDown();
    }
    // A w x h image of colour 1, one byte a pixel.
    GfxBitmap *load_image(int w, int h) {
        Bytes f(128, 0);
        f[0] = 10;
        f[3] = 8;
        f[8] = static_cast<uint8_t>(w - 1);
        f[9] = static_cast<uint8_t>((w - 1) >> 8);
        f[10] = static_cast<uint8_t>(h - 1);
        f[11] = static_cast<uint8_t>((h - 1) >> 8);
        f[65] = 1;
        f[66] = static_cast<uint8_t>(w);
        f[67] = static_cast<uint8_t>(w >> 8);
        f.insert(f.end(), static_cast<size_t>(w) * static_cast<size_t>(h), 1);
        write_file(path("f.pcx"), f);
        Palette pal;
        return load_pcx(path("f.pcx").c_str(), pal);
    }
};

TEST_F(PcxLimit, HostLowersTheLimit) {
    standin_set_pcx_pixel_limit(1000);
    const struct {
        int w, h;
        bool loads;
    } cases[] = {{40, 25, true}, {1000, 1, true}, {41, 25, false}, {1, 1001, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        size_t memory = standin_surface_memory_in_use();
        GfxBitmap *b = load_image(c.w, c.h);
        EXPECT_EQ(b != nullptr, c.loads);
        if (!c.loads) {
            EXPECT_EQ(standin_surface_memory_in_use(), memory) << "nothing was allocated";
        }
        destroy_bitmap(b);
    }
    // 0 (and a reset) give back the built limit, which the host cannot raise.
    standin_set_pcx_pixel_limit(0);
    GfxBitmap *b = load_image(41, 25);
    EXPECT_NE(b, nullptr);
    destroy_bitmap(b);
    standin_set_pcx_pixel_limit(int64_t{1} << 40);
    b = load_image(41, 25);
    EXPECT_NE(b, nullptr);
    destroy_bitmap(b);
}

} // namespace
