// A scratch directory per test case, made fresh in the working directory and removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

class ScratchTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The path of `name` inside the scratch directory, with '/' between directories.
    std::string path(const std::string &name) const;
    // The scratch directory itself, without a trailing separator.
    const std::string &dir() const { return dir_; }

  private:
    std::string dir_;
};
