// Injected failures of the stand-in's C runtime, and the call counts that tests read.
#include "standin/control.h"
#include "control_state.h"

#include <array>
#include <cstddef>

namespace standin {
namespace {

struct Injection {
    int skip = 0;  // calls still to succeed before the failures start
    int fail = 0;  // calls still to fail
    int error = 0; // errno of a failing call
    long calls = 0;
};

std::array<Injection, static_cast<size_t>(CrtOp::count_)> injections;

Injection &of(CrtOp op) {
    return injections[static_cast<size_t>(op)];
}

} // namespace

void crt_inject_failure(CrtOp op, int skip, int count, int error) {
    Injection &in = of(op);
    in.skip = skip;
    in.fail = count;
    in.error = error;
}

void crt_reset() {
    injections = {};
}

long crt_call_count(CrtOp op) {
    return of(op).calls;
}

bool crt_should_fail(CrtOp op, int *error) {
    Injection &in = of(op);
    ++in.calls;
    if (in.fail <= 0) return false;
    if (in.skip > 0) {
        --in.skip;
        return false;
    }
    --in.fail;
    *error = in.error;
    return true;
}

} // namespace standin
