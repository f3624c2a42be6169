#include "engine/machine/StackDepths.h"

#include <gtest/gtest.h>

namespace velkarn {
namespace {

constexpr int32_t U = UnknownDepth;

// The initialisation code at 0 jumps over a function at 1, which is the way in.
std::vector<int32_t> DepthsOf(TVelkarnInstructionArray body, bool callsKeepTheirFrames = true) {
    body.insert(body.begin(), Instr_JMP(-2));
    const int32_t entries[] = {0, 1};
    return StackDepths(body, entries, callsKeepTheirFrames);
}

TEST(StackDepths, FollowEachWayFromTheEntriesOfFunctions) {
    const std::pair<TVelkarnInstructionArray, std::vector<int32_t>> cases[] = {
        {{Instr_INT_S(1), Instr_STR_S(), Instr_POP_S(1), Instr_RET()}, {U, 0, 1, 2, 1}},
        {{Instr_INT_S(1), Instr_CALL(1, 2, 1, 1), Instr_CALL(1, 2, 0, 1), Instr_RET()}, {U, 0, 1, 1, 0}},
        // Two ways that meet with one entry more on one of them.
        {{Instr_INT(0, 2), Instr_CMPI(2, 2), Instr_JE(5), Instr_INT_S(1), Instr_INT_S(2), Instr_RET()},
         {U, 0, 0, 0, 0, U, U}},
        {{Instr_POP_S(1), Instr_INT_S(1), Instr_RET()}, {U, 0, U, U}},  // a pop of the frame itself
        {{Instr_POP_S(-2), Instr_INT_S(1), Instr_RET()}, {U, 0, U, U}}, // a cut to a count from the bottom
        {{Instr_NOOP(0, nullptr, 0, 0), Instr_RET()}, {U, 0, U}},       // past what the machine refuses
        {{Instr_RET(), Instr_INT_S(1), Instr_RET()}, {U, 0, U, U}},     // where no way leads
    };
    for (const auto& [body, depths] : cases)
        EXPECT_EQ(DepthsOf(body), depths);
    // Where a function may change its frame, a call gives what it likes.
    EXPECT_EQ(DepthsOf({Instr_INT_S(1), Instr_CALL(1, 2, 1, 1), Instr_RET()}, false),
              (std::vector<int32_t>{U, 0, 1, U}));
}

} // namespace
} // namespace velkarn
