// Whether a test program of the Windows build runs under Wine, for the cases where Wine answers
// otherwise than Windows.
#pragma once

// Never true natively or in the web build.
bool on_wine();
