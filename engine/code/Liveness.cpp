#include "engine/code/Liveness.h"

#include <algorithm>

namespace velkarn {
namespace {

void ForEachRead(const TVelkarnInstruction& instruction, auto visit) {
    const TVelkarnInstructionCode code = instruction.Code();
    if (code == tiINTB || (IsJump(code) && code != tiJMP))
        visit(FlagsRegister);
    for (const TVelkarnOperandInfo operand : instruction.Operands())
        if (operand.Reads())
            visit(instruction.At<TVelkarnRegister>(operand.Offset));
}

bool Names(const TVelkarnInstruction& instruction, TVelkarnRegister number, auto isWanted) {
    for (const TVelkarnOperandInfo operand : instruction.Operands())
        if (isWanted(operand) && instruction.At<TVelkarnRegister>(operand.Offset) == number)
            return true;
    return false;
}

bool Overwrites(const TVelkarnInstruction& instruction, TVelkarnRegister number) {
    if (number == FlagsRegister)
        return IsCompare(instruction.Code());
    return Names(instruction, number, [](TVelkarnOperandInfo operand) { return operand.Overwrites(); });
}

// The instructions from which control can come to each one.
class Predecessors {
public:
    explicit Predecessors(std::span<const TVelkarnInstruction> code)
        : code_(code), firstJump_(code.size(), End), nextJump_(code.size(), End) {
        for (uint32_t index = 0; index < code.size(); ++index) {
            const uint32_t target = code[index].Target();
            if (IsJump(code[index].Code()) && target < code.size()) {
                nextJump_[index] = firstJump_[target];
                firstJump_[target] = index;
            }
        }
    }

    void ForEach(uint32_t index, auto visit) const {
        if (index > 0 && FallsThrough(code_[index - 1].Code()))
            visit(index - 1);
        for (uint32_t jump = firstJump_[index]; jump != End; jump = nextJump_[jump])
            visit(jump);
    }

private:
    static constexpr uint32_t End = UINT32_MAX;

    std::span<const TVelkarnInstruction> code_;
    std::vector<uint32_t> firstJump_; // The jumps to one target form a chain.
    std::vector<uint32_t> nextJump_;
};

} // namespace

bool RegisterChanged(const TVelkarnInstruction& instruction, TVelkarnRegister number) {
    if (IsScriptCall(instruction.Code()))
        return number > SavedRegisterHigh(instruction);
    return Overwrites(instruction, number) ||
           Names(instruction, number, [](TVelkarnOperandInfo operand) { return operand.Kind == okTake; });
}

bool RegisterAccessed(const TVelkarnInstruction& instruction, TVelkarnRegister number) {
    bool read = false;
    ForEachRead(instruction, [&](TVelkarnRegister other) { read |= other == number; });
    return read || RegisterChanged(instruction, number);
}

// Goes back from the last instruction to the first, and again over each instruction after which more has become live.
// Straight code is passed once, and a loop adds a pass over its body for each loop that it is in; each pass over an
// instruction takes a few words, and an instruction is passed again only when a register has become live after it, so
// never more often than there are registers.
TVelkarnLiveness::TVelkarnLiveness(std::span<const TVelkarnInstruction> code)
    : flagsLive_(code.size()), readsAhead_(code.size()) {
    TVelkarnRegister highest = 0;
    bool readsAny = false;
    for (const TVelkarnInstruction& instruction : code)
        ForEachRead(instruction, [&](TVelkarnRegister number) {
            if (number != FlagsRegister) {
                highest = std::max(highest, number);
                readsAny = true;
            }
        });
    width_ = readsAny ? highest / 64u + 1 : 0;
    liveAfter_.resize(code.size() * width_);

    const Predecessors predecessors(code);
    std::vector<uint32_t> pending(code.size());
    std::vector<bool> isPending(code.size(), true);
    for (uint32_t index = 0; index < code.size(); ++index)
        pending[index] = index; // The last instruction comes first.
    std::array<uint64_t, TVelkarnRegisterSet::WordCount> before{};
    while (!pending.empty()) {
        const uint32_t index = pending.back();
        pending.pop_back();
        isPending[index] = false;
        // What is live before it: what it reads, and what is live after it that it does not overwrite.
        const TVelkarnInstruction& instruction = code[index];
        std::copy_n(liveAfter_.data() + index * width_, width_, before.data());
        bool flags = flagsLive_[index] && !Overwrites(instruction, FlagsRegister);
        for (const TVelkarnOperandInfo operand : instruction.Operands())
            if (operand.Overwrites()) {
                const auto number = instruction.At<TVelkarnRegister>(operand.Offset);
                if (number / 64u < width_)
                    before[number / 64] &= ~(uint64_t{1} << number % 64);
            }
        ForEachRead(instruction, [&](TVelkarnRegister number) {
            if (number == FlagsRegister)
                flags = true;
            else
                before[number / 64] |= uint64_t{1} << number % 64;
        });
        bool readsAhead = flags;
        for (size_t word = 0; word < width_; ++word)
            readsAhead |= before[word] != 0;
        readsAhead_[index] = readsAhead;
        if (!readsAhead)
            continue;
        predecessors.ForEach(index, [&](uint32_t earlier) {
            bool grows = flags && !flagsLive_[earlier];
            if (flags)
                flagsLive_[earlier] = true;
            uint64_t* after = liveAfter_.data() + earlier * width_;
            for (size_t word = 0; word < width_; ++word) {
                grows |= (before[word] & ~after[word]) != 0;
                after[word] |= before[word];
            }
            if (grows && !isPending[earlier]) {
                isPending[earlier] = true;
                pending.push_back(earlier);
            }
        });
    }
    // Next to each other, instructions mostly have the same live after them. That is kept once for each run of them,
    // moved down over rows that have been read already.
    rowOf_.resize(code.size());
    size_t rows = 0;
    for (size_t index = 0; index < code.size(); ++index) {
        const uint64_t* row = liveAfter_.data() + index * width_;
        if (rows == 0 || !std::equal(row, row + width_, liveAfter_.data() + (rows - 1) * width_)) {
            if (rows != index)
                std::copy_n(row, width_, liveAfter_.data() + rows * width_);
            ++rows;
        }
        rowOf_[index] = static_cast<uint32_t>(rows - 1);
    }
    liveAfter_.resize(rows * width_);
    liveAfter_.shrink_to_fit();
}

} // namespace velkarn
