// Capture: frames recorded at flips, written as a PNG and an animated GIF that read back with libpng
// and giflib to the same pixels, colours and timing.
#include "ddraw_fixture.h"
#include "scratch.h"

#include <gif_lib.h>
#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>

namespace {

// A PNG read back with libpng's own reader: what the file says, not what the writer meant.
struct PngImage {
    bool ok = false;
    int width = 0, height = 0, bit_depth = 0, colour_type = 0;
    std::vector<png_color> palette;
    std::vector<uint8_t> pixels;
};

PngImage read_png(const std::string &path) {
    PngImage image;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return image;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        image.width = static_cast<int>(png_get_image_width(png, info));
        image.height = static_cast<int>(png_get_image_height(png, info));
        image.bit_depth = png_get_bit_depth(png, info);
        image.colour_type = png_get_color_type(png, info);
        png_colorp colours = nullptr;
        int count = 0;
        if (png_get_PLTE(png, info, &colours, &count) != 0) image.palette.assign(colours, colours + count);
        if (image.bit_depth == 8) {
            image.pixels.resize(static_cast<size_t>(image.width) * image.height);
            for (int y = 0; y < image.height; ++y)
                png_read_row(png, image.pixels.data() + y * image.width, nullptr);
            image.ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return image;
}

class Capture : public DirectDrawFixture<ScratchTest> {
  protected:
    // Draws a picture of `seed` into the back buffer and flips it into view.
    void show(int seed) {
        std::vector<uint8_t> picture = pattern(kW, kH);
        for (uint8_t &p : picture) p = static_cast<uint8_t>(p + seed);
        write_pixels(back, picture);
        ASSERT_STATUS(DD_OK, primary->Flip(nullptr, 0));
    }
    void wait_blanks(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_STATUS(DD_OK, ddraw->WaitForVerticalBlank(DDWAITVB_BLOCKBEGIN, nullptr));
    }
    void attach_palette() {
        PALETTEENTRY entries[256];
        for (int i = 0; i < 256; ++i)
            entries[i] =
                PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i * 3), static_cast<BYTE>(255 - i), 0};
        ASSERT_STATUS(DD_OK,
                      ddraw->CreatePalette(DDPCAPS_8BIT | DDPCAPS_ALLOW256, entries, &palette, nullptr));
        ASSERT_STATUS(DD_OK, primary->SetPalette(palette));
    }

    static constexpr int kW = 21;
    static constexpr int kH = 9;
    IDirectDrawPalette *palette = nullptr;
};

TEST_F(Capture, PngIsThe8BitPaletteImageOfTheFrame) {
    set_mode(kW, kH);
    attach_palette();
    show(3);
    const standin::Frame frame = standin::visible_frame();
    const std::string file = path("frame.png");
    ASSERT_TRUE(standin::write_png(frame, file));

    const PngImage image = read_png(file);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.colour_type, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(image.bit_depth, 8);
    EXPECT_EQ(image.width, kW);
    EXPECT_EQ(image.height, kH);
    EXPECT_EQ(image.pixels, frame.pixels);
    ASSERT_EQ(image.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(image.palette[i].red, frame.palette[i].peRed);
        EXPECT_EQ(image.palette[i].green, frame.palette[i].peGreen);
        EXPECT_EQ(image.palette[i].blue, frame.palette[i].peBlue);
    }
    EXPECT_FALSE(standin::write_png(standin::Frame{}, path("empty.png")));
    EXPECT_FALSE(standin::write_png(frame, path("no/such/dir/frame.png")));
}

TEST_F(Capture, GifHasEachFrameWithItsColoursAndTiming) {
    set_mode(kW, kH);
    attach_palette();
    standin::set_capture(true);
    show(0);
    wait_blanks(3); // 5 hundredths
    show(1);
    wait_blanks(60); // one second
    PALETTEENTRY grey = {128, 128, 128, 0};
    ASSERT_STATUS(DD_OK, palette->SetEntries(0, 0, 1, &grey));
    show(2); // the same blank: as short as a frame may be
    wait_blanks(1);
    show(3);
    const std::vector<standin::Frame> &frames = standin::captured_frames();
    ASSERT_EQ(frames.size(), 5u);
    const std::string file = path("capture.gif");
    ASSERT_TRUE(standin::write_gif(frames, file));

    int error = 0;
    GifFileType *gif = DGifOpenFileName(file.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    // Frames: two flips 3 blanks apart (5/100 s), the palette change 60 blanks later (100/100 s), a flip
    // in the same blank (left out: it would show for no time at all), a flip one blank after the change
    // (1.67/100 s, rounded to 2/100 s) and the last frame (1 s).
    ASSERT_EQ(gif->ImageCount, 4);
    const size_t shown[] = {0, 1, 2, 4};
    const int delays[] = {5, 100, 2, 100};
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE(i);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_EQ(control.DelayTime, delays[i]);
        const standin::Frame &frame = frames[shown[i]];
        const SavedImage &image = gif->SavedImages[i];
        ASSERT_EQ(image.ImageDesc.Width, kW);
        ASSERT_EQ(image.ImageDesc.Height, kH);
        ASSERT_NE(image.ImageDesc.ColorMap, nullptr) << "each frame has its own colours";
        ASSERT_EQ(image.ImageDesc.ColorMap->ColorCount, 256);
        EXPECT_EQ(std::vector<uint8_t>(image.RasterBits, image.RasterBits + kW * kH), frame.pixels);
        const GifColorType first = image.ImageDesc.ColorMap->Colors[0];
        EXPECT_EQ(first.Red, frame.palette[0].peRed);
        EXPECT_EQ(first.Blue, frame.palette[0].peBlue);
        EXPECT_EQ(image.ImageDesc.ColorMap->Colors[200].Green, frame.palette[200].peGreen);
    }
    EXPECT_EQ(gif->SavedImages[1].ImageDesc.ColorMap->Colors[0].Blue, 255);
    EXPECT_EQ(gif->SavedImages[2].ImageDesc.ColorMap->Colors[0].Blue, 128) << "the grey of the change";
    DGifCloseFile(gif, &error);

    EXPECT_FALSE(standin::write_gif({}, path("empty.gif")));
}

// Flips in every blank come faster than a GIF shows frames: the GIF leaves some out and keeps the
// display's clock, each frame it shows starting within 1/100 s of its blank's time.
TEST_F(Capture, GifKeepsTheClockOfFastFlips) {
    set_mode(kW, kH);
    attach_palette();
    standin::set_capture(true);
    show(0);
    for (int flip = 1; flip <= 120; ++flip) {
        wait_blanks(1);
        show(flip);
    }
    const std::vector<standin::Frame> &frames = standin::captured_frames();
    ASSERT_EQ(frames.size(), 121u);
    const std::string file = path("fast.gif");
    ASSERT_TRUE(standin::write_gif(frames, file));

    int error = 0;
    GifFileType *gif = DGifOpenFileName(file.c_str(), &error);
    ASSERT_NE(gif, nullptr) << GifErrorString(error);
    ASSERT_EQ(DGifSlurp(gif), GIF_OK) << GifErrorString(gif->Error);
    ASSERT_GT(gif->ImageCount, 60) << "most frames are kept";
    int elapsed = 0; // hundredths of a second from the first frame to the one being read
    for (int i = 0; i < gif->ImageCount; ++i) {
        SCOPED_TRACE(i);
        GraphicsControlBlock control;
        ASSERT_EQ(DGifSavedExtensionToGCB(gif, i, &control), GIF_OK);
        EXPECT_GE(control.DelayTime, 2);
        // The frame shown is the one of the display at this time: its picture is the seed of its flip.
        const int flip = static_cast<int>(std::lround(elapsed * 0.6));
        std::vector<uint8_t> picture = pattern(kW, kH);
        for (uint8_t &p : picture) p = static_cast<uint8_t>(p + flip);
        EXPECT_TRUE(std::equal(picture.begin(), picture.end(), gif->SavedImages[i].RasterBits))
            << "not the frame of flip " << flip;
        if (i + 1 < gif->ImageCount) elapsed += control.DelayTime;
    }
    EXPECT_NEAR(elapsed, 200, 1) << "120 blanks at 60 Hz: 2 s";
    DGifCloseFile(gif, &error);
}

} // namespace
