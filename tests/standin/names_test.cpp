// Names that differ only in case, which a native file system may hold and Windows' never does: the first
// of them in the search order is the one a name of another case finds, every time.
#include "bytes.h"
#include "scratch.h"

#include "standin/crt.h"

#include <filesystem>
#include <string>

namespace {

using CaseTies = ScratchTest;

std::string read_whole(const std::string &name) {
    int handle = standin::_open(name.c_str(), standin::kO_RDONLY, standin::kS_IREAD);
    if (handle < 0) return "missing";
    char text[64];
    int n = standin::_read(handle, text, sizeof text);
    standin::_close(handle);
    return std::string(text, n > 0 ? static_cast<size_t>(n) : 0);
}

TEST_F(CaseTies, TheFirstInTheSearchOrderIsTaken) {
    for (const char *name : {"dup", "Dup", "DUP"}) write_file(path(name), bytes_of(name));
    std::filesystem::create_directory(path("sub"));
    std::filesystem::create_directory(path("SUB"));
    write_file(path("sub/f"), bytes_of("lower"));
    write_file(path("SUB/f"), bytes_of("upper"));

    EXPECT_EQ(read_whole(path("dup")), "dup") << "an exact name is itself";
    EXPECT_EQ(read_whole(path("dUP")), "DUP");
    EXPECT_EQ(read_whole(path("Sub/F")), "upper");
    standin::finddata_t entry;
    intptr_t search = standin::_findfirst(path("dUp").c_str(), &entry);
    ASSERT_NE(search, -1);
    EXPECT_STREQ(entry.name, "DUP");
    standin::_findclose(search);

    // Writing the name of another case writes that file.
    int handle = standin::_open(
        path("duP").c_str(), standin::kO_WRONLY | standin::kO_CREAT | standin::kO_TRUNC, standin::kS_IWRITE);
    ASSERT_GE(handle, 0);
    standin::_close(handle);
    EXPECT_EQ(read_file(path("DUP")), Bytes{});
    EXPECT_EQ(read_file(path("dup")), bytes_of("dup"));
    EXPECT_FALSE(std::filesystem::exists(path("duP")));
}

} // namespace
