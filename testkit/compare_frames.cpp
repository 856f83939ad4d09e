// winbriv-compare-frames, the replay test kit's judge: compares the frames a replay captured with the
// pictures kept for them, in the order given, as the colours shown (any PNG a picture editor writes
// will do). At the first frame that differs it names the frame and the first pixel, writes the
// replay's picture beside the kept one (frame-N.actual.png) and fails; a kept picture that matches
// again loses its stale .actual.png.
//
// usage: winbriv-compare-frames KEPT_DIR CAPTURED_DIR FRAME...     exit 0 all match, 1 one differs
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> rgb; // three bytes a pixel, row after row
};

// Reads any PNG as 8-bit RGB; false with libpng's reason.
bool read_picture(const std::string &path, Picture &picture, std::string &problem) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        problem = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        problem = image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

// Compares one frame; 0 when it matches, 1 (after its message) when not.
int compare(const fs::path &kept_dir, const fs::path &captured_dir, const std::string &frame) {
    const std::string name = "frame-" + frame;
    const fs::path kept = kept_dir / (name + ".png"), captured = captured_dir / (name + ".png");
    const fs::path actual = kept_dir / (name + ".actual.png");
    std::error_code ignored;
    if (!fs::exists(captured)) {
        std::printf("frame %s: the replay never showed it (the game ended before, or took another path)\n",
                    frame.c_str());
        return 1;
    }
    if (!fs::exists(kept)) {
        fs::copy_file(captured, actual, fs::copy_options::overwrite_existing, ignored);
        std::printf("frame %s: no kept picture %s; the replay's is %s (rename it to keep it)\n",
                    frame.c_str(), kept.c_str(), actual.c_str());
        return 1;
    }
    Picture want, got;
    std::string problem;
    if (!read_picture(kept.string(), want, problem) || !read_picture(captured.string(), got, problem)) {
        std::printf("frame %s: %s\n", frame.c_str(), problem.c_str());
        return 1;
    }
    if (want.width != got.width || want.height != got.height) {
        fs::copy_file(captured, actual, fs::copy_options::overwrite_existing, ignored);
        std::printf("frame %s differs from %s: %u x %u, kept %u x %u; the replay's picture is %s\n",
                    frame.c_str(), kept.c_str(), got.width, got.height, want.width, want.height,
                    actual.c_str());
        return 1;
    }
    size_t differing = 0, first = 0;
    for (size_t p = 0; p < want.rgb.size(); p += 3) {
        if (want.rgb[p] == got.rgb[p] && want.rgb[p + 1] == got.rgb[p + 1] &&
            want.rgb[p + 2] == got.rgb[p + 2])
            continue;
        if (differing++ == 0) first = p / 3;
    }
    if (differing == 0) {
        fs::remove(actual, ignored);
        return 0;
    }
    fs::copy_file(captured, actual, fs::copy_options::overwrite_existing, ignored);
    std::printf("frame %s differs from %s: %zu pixels, the first at (%zu, %zu); the replay's picture is %s\n",
                frame.c_str(), kept.c_str(), differing, first % want.width, first / want.width,
                actual.c_str());
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: winbriv-compare-frames KEPT_DIR CAPTURED_DIR FRAME...\n");
        return 2;
    }
    for (int i = 3; i < argc; ++i)
        if (compare(argv[1], argv[2], argv[i]) != 0) return 1;
    std::printf("frames");
    for (int i = 3; i < argc; ++i) std::printf(" %s", argv[i]);
    std::printf(": the replay shows the kept pictures\n");
    return 0;
}
