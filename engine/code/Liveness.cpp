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

namespace {

// What is live before an instruction, from what is live after it: what it reads, and what it does not overwrite.
// The flags are apart, and the words are as wide as the highest register that the code reads needs.
struct LiveSet {
    std::array<uint64_t, TVelkarnRegisterSet::WordCount> Words{};
    bool Flags = false;

    void GoBackOver(const TVelkarnInstruction& instruction, size_t width) {
        Flags = Flags && !Overwrites(instruction, FlagsRegister);
        for (const TVelkarnOperandInfo operand : instruction.Operands())
            if (operand.Overwrites()) {
                const auto number = instruction.At<TVelkarnRegister>(operand.Offset);
                if (number / 64u < width)
                    Words[number / 64] &= ~(uint64_t{1} << number % 64);
            }
        ForEachRead(instruction, [&](TVelkarnRegister number) {
            if (number == FlagsRegister)
                Flags = true;
            else
                Words[number / 64] |= uint64_t{1} << number % 64;
        });
    }
    bool IsEmpty(size_t width) const {
        return !Flags && std::all_of(Words.begin(), Words.begin() + width, [](uint64_t word) { return word == 0; });
    }
};

} // namespace

// The code falls into blocks: an instruction begins one if a jump leads to it or the one before may not go on to it.
// What is live after each block is worked out first, from the last block back and again before each block after
// which more has become live; then each block is passed once more, to say what is live after each of its
// instructions. Straight code is passed twice, and a loop adds a pass over its body for each loop that it is in; each
// pass over an instruction takes a few words, and a block is passed again only when a register has become live after
// it, so never more often than there are registers. Only the blocks have a set of their own while it is worked out.
TVelkarnLiveness::TVelkarnLiveness(std::span<const TVelkarnInstruction> code)
    : rowOf_(code.size()), flagsLive_(code.size()), readsAhead_(code.size()) {
    TVelkarnRegister highest = 0;
    bool readsAny = false;
    for (const TVelkarnInstruction& instruction : code) // once over the code
        ForEachRead(instruction, [&](TVelkarnRegister number) {
            if (number != FlagsRegister) {
                highest = std::max(highest, number);
                readsAny = true;
            }
        });
    width_ = readsAny ? highest / 64u + 1 : 0;
    if (code.empty())
        return;

    // The first instruction of each block, and one past the last; and the block of each instruction.
    std::vector<uint32_t> blockOf(code.size());
    std::vector<uint32_t> starts;
    {
        std::vector<bool> begins(code.size() + 1);
        begins[0] = begins[code.size()] = true;
        for (size_t index = 0; index < code.size(); ++index) { // once over the code
            const TVelkarnInstructionCode instruction = code[index].Code();
            if (IsJump(instruction) && code[index].Target() < code.size())
                begins[code[index].Target()] = true;
            if (IsJump(instruction) || !FallsThrough(instruction))
                begins[index + 1] = true;
        }
        for (uint32_t index = 0; index <= code.size(); ++index) { // once over the code
            if (begins[index])
                starts.push_back(index);
            if (index < code.size())
                blockOf[index] = static_cast<uint32_t>(starts.size() - 1);
        }
    }
    const size_t blocks = starts.size() - 1;

    const Predecessors predecessors(code);
    std::vector<uint64_t> liveOut(blocks * width_); // by block, then by word
    std::vector<bool> flagsOut(blocks);
    std::vector<uint32_t> pending(blocks);
    std::vector<bool> isPending(blocks, true);
    for (uint32_t block = 0; block < blocks; ++block)
        pending[block] = block; // The last block comes first.
    while (!pending.empty()) {  // each turn a pass over a block, which the bound above counts
        const uint32_t block = pending.back();
        pending.pop_back();
        isPending[block] = false;
        LiveSet live;
        std::copy_n(liveOut.data() + block * width_, width_, live.Words.data());
        live.Flags = flagsOut[block];
        for (uint32_t index = starts[block + 1]; index-- > starts[block];)
            live.GoBackOver(code[index], width_);
        if (live.IsEmpty(width_))
            continue;
        predecessors.ForEach(starts[block], [&](uint32_t earlier) { // the jumps there, and the one before
            const uint32_t before = blockOf[earlier];
            bool grows = live.Flags && !flagsOut[before];
            if (live.Flags)
                flagsOut[before] = true;
            uint64_t* after = liveOut.data() + before * width_;
            for (size_t word = 0; word < width_; ++word) {
                grows |= (live.Words[word] & ~after[word]) != 0;
                after[word] |= live.Words[word];
            }
            if (grows && !isPending[before]) {
                isPending[before] = true;
                pending.push_back(before);
            }
        });
    }

    // Next to each other, instructions mostly have the same live after them. That is kept once for each run of them.
    size_t rows = 0;
    for (uint32_t block = static_cast<uint32_t>(blocks); block-- > 0;) { // once more over the code
        LiveSet live;
        std::copy_n(liveOut.data() + block * width_, width_, live.Words.data());
        live.Flags = flagsOut[block];
        for (uint32_t index = starts[block + 1]; index-- > starts[block];) {
            if (rows == 0 ||
                !std::equal(live.Words.begin(), live.Words.begin() + width_, liveAfter_.data() + (rows - 1) * width_)) {
                liveAfter_.insert(liveAfter_.end(), live.Words.begin(), live.Words.begin() + width_);
                ++rows;
            }
            rowOf_[index] = static_cast<uint32_t>(rows - 1);
            flagsLive_[index] = live.Flags;
            live.GoBackOver(code[index], width_);
            readsAhead_[index] = !live.IsEmpty(width_);
        }
    }
    liveAfter_.shrink_to_fit();
}

} // namespace velkarn
