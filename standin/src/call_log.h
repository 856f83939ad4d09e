// The call log and injected answers of the stand-in's DirectDraw and DirectInput, as the objects use
// them, and the formatting of the logged arguments.
#pragma once

#include "standin/windows.h"

#include <string>

namespace standin {

// Whether calls are recorded, and whether any answer is injected: read on every call, so kept inline.
inline bool recording_calls_now = false;
inline bool injections_pending = false;

// Counts a call of `op`; true when its answer is injected, with that answer in *result.
bool take_injection(const char *op, HRESULT *result);
// Appends a call to the log, when calls are being recorded.
void log_call(const std::string &object, const char *op, std::string args, HRESULT result);
// Forgets the log and the injections.
void reset_call_log();

// Runs one logged call: the injected answer, if any, in place of `body`, then the record of it. The
// argument text is made before the call, since the call may change what it describes, and only while
// calls are recorded, so a host that never reads the log pays nothing for it.
template <typename Args, typename Body>
HRESULT logged_call(const std::string &object, const char *op, Args args, Body body) {
    HRESULT result;
    if (!recording_calls_now) {
        if (!injections_pending || !take_injection(op, &result)) result = body();
        return result;
    }
    std::string text = args();
    if (!injections_pending || !take_injection(op, &result)) result = body();
    log_call(object, op, std::move(text), result);
    return result;
}

// One Release of an object with `*refs` references: unless its answer is injected (then *result), the
// count drops by one while it is above `floor`, and *result is the references left. Logged either way.
// True when the count was lowered, so the caller destroys the object at 0, after the log is written.
bool release_reference(const std::string &object, ULONG *refs, ULONG *result, ULONG floor = 0);

// Argument texts of the log: "0x1F", "L,T,R,B" or "null", "set" or "null".
std::string hex(DWORD value);
std::string rect_text(const RECT *rect);
std::string set_or_null(const void *pointer);
// A window handle: "headless" for the headless display's token, else as set_or_null.
std::string window_text(HWND window);

} // namespace standin
