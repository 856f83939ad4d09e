// A plain LZSS encoder for the tests: the tree algorithm as the format describes it, written for
// reading, not speed, so that the library's encoder can be checked against it byte for byte.
#pragma once

#include "bytes.h"

// The compressed body of `data`, all of it at once (the empty body for empty data).
Bytes reference_encode(const Bytes &data);
