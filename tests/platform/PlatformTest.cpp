#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Memory.h"
#include "platform/ResidentSize.h"
#include "tests/support/ScratchDirectory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr std::size_t AnySize = std::size_t{1} << 30;

TEST(Files, KeepEveryByte) {
    const ScratchDirectory scratch;
    // The s suffix keeps the zero byte inside the second text; a plain literal would end there.
    for (const std::string& bytes : {""s, "a\r\n\0\x1A"s, std::string(40000, 'x')}) {
        ASSERT_TRUE(WriteFile("data", bytes));
        EXPECT_EQ(ReadFile("data", AnySize), bytes);
        EXPECT_EQ(ReadFile("data", bytes.size()), bytes) << "a file as large as the limit is read";
    }
}

TEST(Files, RefuseWhatIsNoFile) {
    const ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile("data", ""));
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    // "data" exists, so a name cut at its zero byte would wrongly be found. Opening a pipe without
    // a writer can block, and /dev/zero never ends.
    for (const std::string& name : {"missing"s, "."s, ""s, "data\0tail"s, "pipe"s, "/dev/zero"s}) {
        EXPECT_FALSE(FileExists(name));
        std::string refusal;
        EXPECT_EQ(ReadFile(name, AnySize, &refusal), std::nullopt) << name;
        EXPECT_FALSE(refusal.empty()) << name;
    }
    EXPECT_FALSE(WriteFile("missing/data", "x"));
}

TEST(Files, JudgeTheSizeBeforeReading) {
    const ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile("data", "12345"));
    std::string refusal;
    EXPECT_EQ(ReadFile("data", 4, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "The file is larger than 4 bytes");
    // A sparse file claims far more than it holds, and is refused without a byte of it being read.
    ASSERT_EQ(truncate("data", off_t{1} << 40), 0);
    EXPECT_EQ(ReadFile("data", AnySize, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "The file is larger than 1073741824 bytes");
}

TEST(Files, LeaveRoomInTheMemory) {
    const ScratchDirectory scratch;
    ASSERT_TRUE(WriteFile("data", std::string(4096, 'x')));
    // Leaves room for 4095 bytes, one less than the file needs; giving back a single byte makes it
    // fit exactly.
    const std::size_t taken = Memory::Room() - 4095;
    Memory::Add(taken);
    std::string refusal;
    EXPECT_EQ(ReadFile("data", AnySize, &refusal), std::nullopt);
    EXPECT_EQ(refusal, "The file is larger than the memory that is left");
    Memory::Give(1);
    EXPECT_EQ(ReadFile("data", AnySize)->size(), 4096u);
    Memory::Give(taken - 1);
}

TEST(Memory, ClaimsFollowWhatIsKept) {
    const std::size_t before = Memory::Used();
    {
        MemoryClaim claim;
        claim.Set(1000);
        EXPECT_EQ(Memory::Used(), before + 1000);
        EXPECT_FALSE(claim.TrySet(Memory::Bound + 1));
        EXPECT_THROW(claim.Set(Memory::Bound + 1), std::bad_alloc);
        EXPECT_EQ(claim.Bytes(), 1000u) << "a refused claim keeps what it had";
        // A new size replaces the old one, so the count is 10 above the start, not 1010.
        EXPECT_TRUE(claim.TrySet(10));
        EXPECT_EQ(Memory::Used(), before + 10);
    }
    EXPECT_EQ(Memory::Used(), before);
}

TEST(Memory, HasABackstopInTheResidentSize) {
    const std::size_t resident = ResidentSize();
    EXPECT_GT(resident, std::size_t{1} << 20);
    EXPECT_LT(resident, MaxResidentSize);
    EXPECT_NO_THROW(RequireResidentSize());
    if (ResidentSizeIsBounded)
        EXPECT_THROW(RequireResidentSize(resident / 2), std::bad_alloc);
    else
        EXPECT_NO_THROW(RequireResidentSize(resident / 2));
}

TEST(Clock, FollowsTheTimeZone) {
    // POSIX counts offsets westward, so -3 means three hours ahead of universal time.
    setenv("TZ", "EAST-3", 1);
    tzset();
    const auto universal = std::chrono::system_clock::now().time_since_epoch();
    // Rounding absorbs the moment between the two clock readings.
    EXPECT_EQ(std::chrono::round<std::chrono::hours>(LocalNow().time_since_epoch() - universal), 3h);
    // The 999 milliseconds are dropped, not rounded up.
    EXPECT_EQ(DateTimeText(LocalTime(24h + 61s + 999ms)), "1970-01-02 00:01:01");
}

} // namespace
} // namespace platform
