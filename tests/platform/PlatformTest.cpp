#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(Files, KeepEveryByte) {
    const ScratchDirectory scratch;
    for (const std::string& bytes : {""s, "a\r\n\0\x1A"s, std::string(40000, 'x')}) {
        ASSERT_TRUE(WriteFile("data", bytes));
        EXPECT_EQ(ReadFile("data"), bytes);
    }
}

TEST(Files, RefuseWhatIsNoFile) {
    const ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile("data", ""));
    for (const std::string& name : {"missing"s, "."s, ""s, "data\0tail"s}) {
        EXPECT_FALSE(FileExists(name));
        EXPECT_EQ(ReadFile(name), std::nullopt);
    }
    EXPECT_FALSE(WriteFile("missing/data", "x"));
}

TEST(Clock, FollowsTheTimeZone) {
    setenv("TZ", "EAST-3", 1);
    tzset();
    const auto universal = std::chrono::system_clock::now().time_since_epoch();
    EXPECT_EQ(std::chrono::round<std::chrono::hours>(LocalNow().time_since_epoch() - universal), 3h);
    EXPECT_EQ(DateTimeText(LocalTime(24h + 61s + 999ms)), "1970-01-02 00:01:01");
}

} // namespace
} // namespace platform
