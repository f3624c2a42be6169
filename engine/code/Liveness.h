// Which registers each instruction touches, and which of them some later instruction can still read.
#pragma once

#include "engine/code/Instruction.h"

namespace velkarn {

// The compare flags count as one more register, which no call preserves.
inline constexpr TVelkarnRegister FlagsRegister = RegisterCount;

// The highest register that a tiCALL or tiFCALL gives back as it was.
inline TVelkarnRegister SavedRegisterHigh(const TVelkarnInstruction& call) {
    return call.Register(call.Code() == tiCALL ? 1 : 2);
}

// Whether the register may hold something else afterwards.
bool RegisterChanged(const TVelkarnInstruction& instruction, TVelkarnRegister number);

// Whether it is read or changed.
bool RegisterAccessed(const TVelkarnInstruction& instruction, TVelkarnRegister number);

// Follows jumps but not calls: compiled functions get nothing in registers and leave nothing there.
class TVelkarnLiveness {
public:
    explicit TVelkarnLiveness(std::span<const TVelkarnInstruction> code);

    bool IsLiveAfter(size_t index, TVelkarnRegister number) const {
        return index < liveAfter_[number].size() && liveAfter_[number][index];
    }
    std::vector<TVelkarnRegister> LiveAfter(size_t index) const;

    // Whether the code from here on can read a register that it has not written.
    bool ReadsAhead(size_t index) const { return readsAhead_[index]; }

private:
    std::array<std::vector<bool>, FlagsRegister + 1> liveAfter_; // by register, then by instruction
    std::vector<TVelkarnRegister> readRegisters_;                // the others have no row
    std::vector<bool> readsAhead_;
};

} // namespace velkarn
