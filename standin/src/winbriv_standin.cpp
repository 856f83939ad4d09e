// The C entries of the stand-in's controls (winbriv_standin.h), over the C++ control interface, and
// the status names, made from the list that makes the status constants.
#include "winbriv_standin.h"

#include "frame_view.h"
#include "standin/control.h"
#include "standin/display_control.h"
#include "standin/library_limits.h"

#include <cstdio>

namespace {

// The code is a signed 32-bit value, the type the C entry takes, so the lookup compares like with
// like.
struct StatusName {
    int32_t code;
    const char *name;
};

// Pasting the u suffix makes the literal unsigned before the cast: 0x80004005 becomes 0x80004005u
// and is stored as -2147467259.
#define STANDIN_STATUS_NAME(name, value) {static_cast<int32_t>(value##u), #name},
// Codes that share a value (DDERR_INVALIDPARAMS, DIERR_INVALIDPARAM) take the first name.
constexpr StatusName kStatusNames[] = {STANDIN_STATUS_CODES(STANDIN_STATUS_NAME)
                                           STANDIN_MORE_STATUS_CODES(STANDIN_STATUS_NAME)};
#undef STANDIN_STATUS_NAME

standin::CrtOp crt_op(standin_crt_op op) {
    return static_cast<standin::CrtOp>(op);
}

// C lets a caller pass any integer as the enum, so this runs before the cast; the range holds only
// while OPEN stays the lowest and MALLOC the highest value.
bool valid_crt_op(standin_crt_op op) {
    return op >= STANDIN_CRT_OPEN && op <= STANDIN_CRT_MALLOC;
}

// The frame that standin_visible_frame last lent out.
standin::Frame &lent_visible_frame() {
    // A view only borrows pixels and colours, so the frame behind it must outlive the call; the
    // next call overwrites it and ends the earlier view.
    static standin::Frame frame;
    return frame;
}

} // namespace

extern "C" {

const char *standin_status_name(int32_t status) {
    for (const StatusName &known : kStatusNames)
        if (known.code == status) return known.name;
    // Room for "0x", eight digits and the terminator, 11 bytes; -1 reads "0xFFFFFFFF". The buffer
    // is shared, so the next unknown code replaces the text an earlier call returned.
    static char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(status));
    return text;
}

void standin_visible_frame(standin_frame *frame) {
    if (frame == nullptr) return;
    lent_visible_frame() = standin::visible_frame();
    *frame = standin::frame_view(lent_visible_frame());
}

#ifndef __EMSCRIPTEN__
int standin_write_png(const char *path) {
    // Takes its own copy of the frame, so a view lent by standin_visible_frame stays valid.
    return path != nullptr && standin::write_png(standin::visible_frame(), path) ? 0 : -1;
}

int standin_write_frame_png(const standin_frame *frame, const char *path) {
    return frame != nullptr && standin::write_png(*frame, path) ? 0 : -1;
}
#endif

void standin_set_capture(int on) {
    standin::set_capture(on != 0);
}

int standin_captured_frame_count(void) {
    return static_cast<int>(standin::captured_frames().size());
}

int standin_captured_frame(int index, standin_frame *frame) {
    const auto &frames = standin::captured_frames();
    // The view points into the capture list itself, so clearing the list or a reset invalidates
    // it.
    if (frame == nullptr || index < 0 || static_cast<size_t>(index) >= frames.size()) return -1;
    *frame = standin::frame_view(frames[static_cast<size_t>(index)]);
    return 0;
}

void standin_clear_captured_frames(void) {
    standin::clear_captured_frames();
}

#ifndef __EMSCRIPTEN__
int standin_write_gif(const char *path) {
    return path != nullptr && standin::write_gif(standin::captured_frames(), path) ? 0 : -1;
}
#endif

uint64_t standin_vblank_count(void) {
    return standin::vblank_count();
}

void standin_set_key(int key, int down) {
    standin::set_key(key, down != 0);
}

void standin_release_keys(void) {
    // Covers the whole 256-byte key array, since set_key ignores numbers outside 0 to 255.
    for (int key = 0; key < 256; ++key) standin::set_key(key, false);
}

void standin_set_foreground(int foreground) {
    // Going to the background makes the DirectDraw objects and keyboards lose the foreground at
    // once; coming back only sets the flag.
    standin::set_foreground(foreground != 0);
}

void standin_set_surface_memory_cap(size_t bytes) {
    // A cap of 0 means no cap.
    standin::set_surface_memory_cap(bytes);
}

void standin_set_pcx_pixel_limit(int64_t pixels) {
    standin::set_pcx_pixel_limit(pixels);
}

void standin_set_pitch_padding(int bytes) {
    standin::set_pitch_padding(bytes);
}

void standin_lose_surfaces(void) {
    standin::lose_surfaces();
}

size_t standin_surface_memory_in_use(void) {
    return standin::surface_memory_in_use();
}

int standin_live_objects(void) {
    return standin::live_objects();
}

void standin_record_calls(int on) {
    standin::record_calls(on != 0);
}

int standin_call_count(void) {
    return static_cast<int>(standin::calls().size());
}

int standin_call_at(int index, standin_call *call) {
    const auto &log = standin::calls();
    if (call == nullptr || index < 0 || static_cast<size_t>(index) >= log.size()) return -1;
    const standin::PlatformCall &made = log[static_cast<size_t>(index)];
    // The three strings belong to the log entry, so they must be copied before the log is cleared.
    call->object = made.object.c_str();
    call->op = made.op.c_str();
    call->args = made.args.c_str();
    call->result = made.result;
    return 0;
}

void standin_clear_calls(void) {
    standin::clear_calls();
}

void standin_inject(const char *op, int skip, int count, int32_t result) {
    if (op != nullptr) standin::inject(op, skip, count, result);
}

void standin_crt_inject_failure(standin_crt_op op, int skip, int count, int error) {
    if (valid_crt_op(op)) standin::crt_inject_failure(crt_op(op), skip, count, error);
}

void standin_crt_reset(void) {
    standin::crt_reset();
}

long standin_crt_call_count(standin_crt_op op) {
    return valid_crt_op(op) ? standin::crt_call_count(crt_op(op)) : 0;
}

void standin_reset(void) {
    // Restores the settings, releases the keys and drops captured frames; existing objects, the
    // memory they use and the vertical-blank count are left alone.
    standin::reset();
}

} // extern "C"
