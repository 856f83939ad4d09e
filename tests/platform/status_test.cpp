// Status values: the numbers the library hands to its host (bitmap_unlock, the fills, poll_keyboard)
// are the platform's own in both builds.
#include "platform_fixture.h"

#include "status_table.h"

namespace {

TEST(StatusValues, HeadersGiveThePlatformsNumbers) {
#define PLATFORM_STATUS_CHECK(name, value) EXPECT_EQ(static_cast<uint32_t>(name), value##u) << #name;
    PLATFORM_STATUSES(PLATFORM_STATUS_CHECK)
#undef PLATFORM_STATUS_CHECK
}

} // namespace
