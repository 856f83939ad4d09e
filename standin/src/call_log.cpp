// The call log, injected answers and status names of the stand-in's DirectDraw and DirectInput.
#include "call_log.h"

#include "standin/display_control.h"

#include <cstdio>
#include <deque>
#include <map>
#include <string_view>

namespace standin {
namespace {

// One scripted answer for an operation. inject queues it, and take_injection spends skip first,
// then count, before dropping it. With skip 2 and count 1, two calls go through normally, the
// third gets the result, and the next entry in the queue takes over after that.
struct Injection {
    int skip = 0;  // calls still to answer normally
    int count = 0; // calls still to answer with `result`
    HRESULT result = DD_OK;
};

std::vector<PlatformCall> &the_log() {
    static std::vector<PlatformCall> log;
    return log;
}

// The injections of each operation, in the order they were made; the first one applies.
std::map<std::string, std::deque<Injection>, std::less<>> &the_injections() {
    // The transparent std::less<> lets take_injection search by string_view without building a
    // std::string for each call.
    static std::map<std::string, std::deque<Injection>, std::less<>> injections;
    return injections;
}

} // namespace

// Writes *result only when it returns true; on false the caller carries on with its normal answer.
bool take_injection(const char *op, HRESULT *result) {
    auto found = the_injections().find(std::string_view(op));
    if (found == the_injections().end()) return false;
    std::deque<Injection> &queue = found->second;
    while (!queue.empty() && queue.front().count <= 0) queue.pop_front();
    if (queue.empty()) return false;
    Injection &in = queue.front();
    // Only the front entry counts down, so a later entry's skip starts once those before it are
    // used up.
    if (in.skip > 0) {
        --in.skip;
        return false;
    }
    --in.count;
    *result = in.result;
    return true;
}

void log_call(const std::string &object, const char *op, std::string args, HRESULT result) {
    if (!recording_calls_now) return;
    the_log().push_back(PlatformCall{object, op, std::move(args), result});
}

// Returns false when an injected status replaced the release: the count is then unchanged and
// *result carries the status. Otherwise the count drops by one but not below floor: with refs 1
// and floor 1 it stays 1.
bool release_reference(const std::string &object, ULONG *refs, ULONG *result, ULONG floor) {
    HRESULT injected;
    if (injections_pending && take_injection("Release", &injected)) {
        log_call(object, "Release", "refs=" + std::to_string(*refs), injected);
        *result = static_cast<ULONG>(injected);
        return false;
    }
    if (*refs > floor) --*refs;
    log_call(object, "Release", "refs=" + std::to_string(*refs), DD_OK);
    *result = *refs;
    return true;
}

void reset_call_log() {
    the_log().clear();
    the_injections().clear();
    injections_pending = false;
    recording_calls_now = false;
}

std::string hex(DWORD value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", static_cast<unsigned>(value));
    return text;
}

std::string rect_text(const RECT *rect) {
    if (rect == nullptr) return "null";
    return std::to_string(rect->left) + "," + std::to_string(rect->top) + "," + std::to_string(rect->right) +
           "," + std::to_string(rect->bottom);
}

std::string set_or_null(const void *pointer) {
    return pointer == nullptr ? "null" : "set";
}

std::string window_text(HWND window) {
    return window == standin_headless_window() ? "headless" : set_or_null(window);
}

std::string status_name(HRESULT status) {
    return standin_status_name(status);
}

// The reference is to the live log: further recorded calls may reallocate it, and clearing empties
// it.
const std::vector<PlatformCall> &calls() {
    return the_log();
}

void record_calls(bool on) {
    recording_calls_now = on;
}

// Leaves pending injections and the recording switch as they are, unlike reset_call_log.
void clear_calls() {
    the_log().clear();
}

std::string describe(const PlatformCall &call) {
    std::string text = call.object.empty() ? call.op : call.object + "." + call.op;
    return text + "(" + call.args + ") -> " + status_name(call.result);
}

// A negative skip counts as 0. An entry with a count of 0 or less answers nothing: take_injection
// discards it at the front, whatever its skip.
void inject(const std::string &op, int skip, int count, HRESULT result) {
    the_injections()[op].push_back(Injection{skip < 0 ? 0 : skip, count, result});
    injections_pending = true;
}

} // namespace standin
