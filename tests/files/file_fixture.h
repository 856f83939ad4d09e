// The file conformance suite's frame: the platform's C runtime (the stand-in natively and in the web
// build, the real one in the Windows build), a scratch directory per case, and the answers it expects.
//
// A case states the answer of Windows. Where Wine answers otherwise, the case says so with
// EXPECT_FILES_WINE in one line: under Wine that answer is accepted, everywhere else the Windows one is
// required (the stand-in gives the Windows answer).
#pragma once

#include "scratch.h"
#include "wine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#define EXPECT_FILES_WINE(windows, wine, why, actual)                                                        \
    EXPECT_EQ(actual, on_wine() ? (wine) : (windows)) << "Wine differs: " why

// An open handle's answer, or a failure's errno, in one readable line: "body 'x'", "errno 2".
using Answer = std::string;

class FileRules : public ScratchTest {
  protected:
    void SetUp() override;

    // Writes a file through the runtime (created, or truncated when it exists) under the scratch
    // directory; `name` is relative to it and may use either separator.
    void make(const std::string &name, const std::string &body);
    // Makes a directory (and those above it) under the scratch directory, outside the runtime.
    void make_dir(const std::string &name);
    // Reads a file through the runtime: "body '...'", or "errno N" when it cannot be opened.
    Answer read(const std::string &name) const;
    // The runtime's remove: "removed", or "errno N".
    Answer remove(const std::string &name) const;
    // The names a search of the pattern reports, in its order, without "." and ".." unless asked for;
    // empty when it finds nothing.
    std::vector<std::string> found(const std::string &pattern, bool with_dots = false) const;
    // The errno of a search that finds nothing, 0 when it finds something.
    int search_error(const std::string &pattern) const;
};

// "errno N".
Answer error(int code);
Answer body(const std::string &text);
