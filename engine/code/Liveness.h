// Which registers each instruction touches, and which of them some later instruction can still read.
#pragma once

#include "engine/code/RegisterSet.h"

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

// Follows jumps but not calls: compiled functions get nothing in registers and leave nothing there. What is live after
// each instruction is kept as bits, in as many words as the highest register that is read needs, once for a run of
// instructions after which the same is live, and the compare flags apart.
class TVelkarnLiveness {
public:
    explicit TVelkarnLiveness(std::span<const TVelkarnInstruction> code);

    bool IsLiveAfter(size_t index, TVelkarnRegister number) const {
        if (number == FlagsRegister)
            return index < flagsLive_.size() && flagsLive_[index];
        return number / 64u < width_ && index < readsAhead_.size() &&
               (WordsAfter(index)[number / 64] >> number % 64 & 1);
    }
    // The registers that are live after the instruction, the flags apart, as the words of a set.
    std::span<const uint64_t> WordsAfter(size_t index) const {
        return {liveAfter_.data() + size_t(rowOf_[index]) * width_, width_};
    }
    TVelkarnRegisterSet LiveAfter(size_t index) const { return TVelkarnRegisterSet::Of(WordsAfter(index)); }
    // Instructions with the same row have the same live after them, the flags apart.
    uint32_t RowAfter(size_t index) const { return rowOf_[index]; }

    // Whether the code from here on can read a register that it has not written.
    bool ReadsAhead(size_t index) const { return readsAhead_[index]; }

private:
    size_t width_ = 0;                // words for each instruction
    std::vector<uint64_t> liveAfter_; // by row, then by word
    std::vector<uint32_t> rowOf_;     // by instruction
    std::vector<bool> flagsLive_;     // by instruction
    std::vector<bool> readsAhead_;
};

} // namespace velkarn
