// The file conformance suite's frame: files made, read, removed and searched through the runtime.
#include "file_fixture.h"

#include "platform/crt.h"

#include <cerrno>
#include <filesystem>

Answer error(int code) {
    return "errno " + std::to_string(code);
}

Answer body(const std::string &text) {
    return "body '" + text + "'";
}

// The base class runs first because it sets up the scratch directory that path() names. errno is
// cleared last, so a case starts from 0 whatever that setup left behind.
void FileRules::SetUp() {
    ScratchTest::SetUp();
    errno = 0;
}

void FileRules::make(const std::string &name, const std::string &text) {
    int handle = crt::open(path(name).c_str(), crt::kOpenWriteFlags, crt::kOpenPermission);
    // A failed ASSERT only returns from make; the calling case runs on unless it checks for the
    // failure itself.
    ASSERT_GE(handle, 0) << name << ": errno " << errno;
    ASSERT_EQ(crt::write(handle, text.data(), static_cast<unsigned>(text.size())),
              static_cast<int>(text.size()));
    crt::close(handle);
}

void FileRules::make_dir(const std::string &name) {
    std::filesystem::create_directories(path(name));
}

Answer FileRules::read(const std::string &name) const {
    // A successful call need not reset errno, so it is cleared here to make the code reported
    // below belong to this open.
    errno = 0;
    int handle = crt::open(path(name).c_str(), crt::kOpenReadFlags, crt::kOpenPermission);
    if (handle < 0) return error(errno);
    char text[256];
    // There is a single read, so a file longer than 256 bytes is answered by its first 256 at
    // most. An empty file and a failed read both give "body ''", because n is then 0 or negative.
    int n = crt::read(handle, text, sizeof text);
    crt::close(handle);
    return body(std::string(text, n > 0 ? static_cast<size_t>(n) : 0));
}

Answer FileRules::remove(const std::string &name) const {
    errno = 0;
    if (crt::remove(path(name).c_str()) == 0) return "removed";
    return error(errno);
}

std::vector<std::string> FileRules::found(const std::string &pattern, bool with_dots) const {
    std::vector<std::string> names;
    crt::FindData entry;
    // findfirst already fills entry with the first match, so the loop handles an entry before
    // asking for the next. After a failed search there is no handle to close.
    crt::FindHandle search = crt::findfirst(path(pattern).c_str(), &entry);
    if (search == -1) return names;
    do {
        std::string name = entry.name;
        if (with_dots || (name != "." && name != "..")) names.push_back(name);
    } while (crt::findnext(search, &entry) == 0);
    crt::findclose(search);
    return names;
}

int FileRules::search_error(const std::string &pattern) const {
    errno = 0;
    crt::FindData entry;
    crt::FindHandle search = crt::findfirst(path(pattern).c_str(), &entry);
    if (search == -1) return errno;
    crt::findclose(search);
    return 0;
}
