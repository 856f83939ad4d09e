// The call log and injected answers of the stand-in's DirectDraw and DirectInput, as the objects use
// them, and the formatting of the logged arguments.
#pragma once

#include "standin/windows.h"

#include <string>

namespace standin {

// Counts a call of `op`; true when its answer is injected, with that answer in *result.
bool take_injection(const char *op, HRESULT *result);
// Appends a call to the log.
void log_call(const std::string &object, const char *op, std::string args, HRESULT result);
// Forgets the log and the injections.
void reset_call_log();

// Runs one logged call: the injected answer, if any, in place of `body`, then the record of it.
template <typename Body>
HRESULT logged_call(const std::string &object, const char *op, std::string args, Body body) {
    HRESULT result;
    if (!take_injection(op, &result)) result = body();
    log_call(object, op, std::move(args), result);
    return result;
}

// Argument texts of the log: "0x1F", "L,T,R,B" or "null", "set" or "null".
std::string hex(DWORD value);
std::string rect_text(const RECT *rect);
std::string set_or_null(const void *pointer);

} // namespace standin
