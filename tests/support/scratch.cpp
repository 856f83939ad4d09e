// Scratch directories for tests.
#include "scratch.h"

#include <filesystem>

namespace fs = std::filesystem;

void ScratchDir::create() {
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("scratch-") + info->test_suite_name() + "-" + info->name();
    for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '-') c = '_';
    dir_ = name;
    std::error_code ec;
    fs::remove_all(dir_, ec);
    fs::create_directories(dir_);
}

void ScratchDir::remove() {
    std::error_code ec;
    // Read-only files left by a test must not keep the directory from going.
    for (const auto &entry : fs::recursive_directory_iterator(dir_, ec))
        fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
}
