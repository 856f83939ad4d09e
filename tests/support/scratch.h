// A scratch directory per test case, made fresh in the working directory and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

// The directory itself, named after the running test; fixtures that have another base use it directly.
class ScratchDir {
  public:
    void create();
    void remove();
    // The path of `name` inside the directory, with '/' between directories.
    std::string path(const std::string &name) const { return dir_ + "/" + name; }
    // The directory, without a trailing separator.
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
};

class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override { scratch_.create(); }
    void TearDown() override { scratch_.remove(); }
    std::string path(const std::string &name) const { return scratch_.path(name); }
    const std::string &dir() const { return scratch_.dir(); }

  private:
    ScratchDir scratch_;
};
