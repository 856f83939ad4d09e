// The stand-in's control interface for hosts and tests: answers injected into the next calls of an
// operation. Outside the library's interface; the library never includes it.
#pragma once

#include "winbriv_standin.h"

namespace standin {

// The same operations as the C header's standin_crt_op, with its numbers.
enum class CrtOp {
    open = STANDIN_CRT_OPEN,
    read = STANDIN_CRT_READ,
    write = STANDIN_CRT_WRITE,
    findfirst = STANDIN_CRT_FINDFIRST,
    findnext = STANDIN_CRT_FINDNEXT,
    remove = STANDIN_CRT_REMOVE,
    tmpnam = STANDIN_CRT_TMPNAM,
    malloc = STANDIN_CRT_MALLOC,
    count_
};

// After `skip` more calls of `op` succeed, the following `count` calls fail: open, findfirst,
// findnext, remove and tmpnam with `error` in errno; malloc with null; read and write transfer
// fewer bytes than asked (none when the request is one byte), as a full device or short file does.
void crt_inject_failure(CrtOp op, int skip, int count, int error);
// Forgets every injected failure.
void crt_reset();
// Calls of `op` made since the last reset.
long crt_call_count(CrtOp op);

} // namespace standin
