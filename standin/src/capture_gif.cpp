// Captured frames written as an animated GIF through giflib: each frame with its own colour map and a
// graphics-control block whose delay is the time to the next shown frame's vertical blank at 60 Hz.
#include "standin/display_control.h"

#include <gif_lib.h>

#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace standin {
namespace {

// Shorter delays are shown as a tenth of a second by common viewers, so no frame is kept for less.
constexpr uint64_t kShortestDelay = 2; // hundredths of a second
constexpr uint64_t kLastFrameDelay = 100;

// Hundredths of a second in `blanks` vertical blanks at 60 Hz, rounded.
uint64_t hundredths(uint64_t blanks) {
    return (blanks * 100 + 30) / 60;
}

struct TimedFrame {
    size_t index; // into the captured frames
    int delay;    // hundredths of a second
};

// The frames the GIF shows and for how long. Each starts at the rounded time of its vertical blank, so
// the GIF's clock never drifts from the display's: a frame that would follow the one before sooner than
// the shortest delay (flips faster than 50 a second) is left out, the earlier one staying up until the
// next kept frame. The last frame is always kept, in place of the one before it when they come too close.
std::vector<TimedFrame> timed_frames(const std::vector<Frame> &frames) {
    std::vector<TimedFrame> kept;
    std::vector<uint64_t> starts;
    const uint64_t first = frames.front().vblank;
    for (size_t i = 0; i < frames.size(); ++i) {
        const uint64_t at = frames[i].vblank > first ? hundredths(frames[i].vblank - first) : 0;
        const bool last = i + 1 == frames.size();
        if (!kept.empty() && at < starts.back() + kShortestDelay) {
            if (!last) continue;
            kept.pop_back();
            starts.pop_back();
        }
        if (!kept.empty())
            kept.back().delay = static_cast<int>(std::min<uint64_t>(at - starts.back(), 0xFFFF));
        kept.push_back({i, kLastFrameDelay});
        starts.push_back(at);
    }
    return kept;
}

struct MapDeleter {
    void operator()(ColorMapObject *map) const { GifFreeMapObject(map); }
};

// Loops for ever (the application extension that animated GIFs carry).
bool put_loop_extension(GifFileType *gif) {
    static const GifByteType kApplication[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
    static const GifByteType kLoopForever[] = {1, 0, 0};
    return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kApplication, kApplication) == GIF_OK &&
           EGifPutExtensionBlock(gif, sizeof kLoopForever, kLoopForever) == GIF_OK &&
           EGifPutExtensionTrailer(gif) == GIF_OK;
}

bool put_frame(GifFileType *gif, const Frame &frame, int delay) {
    GraphicsControlBlock control = {};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.UserInputFlag = false;
    control.DelayTime = delay;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK)
        return false;

    std::unique_ptr<ColorMapObject, MapDeleter> map(GifMakeMapObject(256, nullptr));
    if (map == nullptr) return false;
    for (int i = 0; i < 256; ++i)
        map->Colors[i] =
            GifColorType{frame.palette[i].peRed, frame.palette[i].peGreen, frame.palette[i].peBlue};
    if (EGifPutImageDesc(gif, 0, 0, frame.width, frame.height, false, map.get()) != GIF_OK) return false;
    // giflib may write to the line it is given: each row goes through a buffer of its own.
    std::vector<GifPixelType> row(static_cast<size_t>(frame.width));
    for (int y = 0; y < frame.height; ++y) {
        const uint8_t *from = frame.pixels.data() + static_cast<size_t>(y) * frame.width;
        std::copy(from, from + frame.width, row.begin());
        if (EGifPutLine(gif, row.data(), frame.width) != GIF_OK) return false;
    }
    return true;
}

bool valid_frame(const Frame &frame) {
    return frame.width > 0 && frame.height > 0 && frame.width <= 0xFFFF && frame.height <= 0xFFFF &&
           frame.pixels.size() == static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
}

} // namespace

bool write_gif(const std::vector<Frame> &frames, const std::string &path) {
    if (frames.empty() || !std::all_of(frames.begin(), frames.end(), valid_frame)) return false;
    // The logical screen holds the largest frame; every frame is drawn from its top-left corner.
    int width = 0;
    int height = 0;
    for (const Frame &frame : frames) {
        width = std::max(width, frame.width);
        height = std::max(height, frame.height);
    }
    // Opened here rather than by giflib, which would make the file readable by its owner only.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    int error = 0;
    GifFileType *gif = EGifOpenFileHandle(fd, &error);
    if (gif == nullptr) {
        ::close(fd);
        return false;
    }
    EGifSetGifVersion(gif, true);
    bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, nullptr) == GIF_OK && put_loop_extension(gif);
    for (const TimedFrame &shown : timed_frames(frames))
        ok = ok && put_frame(gif, frames[shown.index], shown.delay);
    if (EGifCloseFile(gif, &error) != GIF_OK) ok = false;
    return ok;
}

} // namespace standin
