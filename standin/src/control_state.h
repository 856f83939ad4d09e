// Shared between the stand-in's runtime calls and its control interface.
#pragma once

#include "standin/control.h"

namespace standin {

// Counts a call of `op`; true when it is to fail, with the errno to report in *error.
bool crt_should_fail(CrtOp op, int *error);

} // namespace standin
