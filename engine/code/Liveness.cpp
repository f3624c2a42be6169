#include "engine/code/Liveness.h"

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

// Walks back from every read to the writes that can feed it. No stretch is walked twice for one register, so the
// work is the sum of the lifetimes, however deep the loops are nested.
TVelkarnLiveness::TVelkarnLiveness(std::span<const TVelkarnInstruction> code) : readsAhead_(code.size()) {
    const Predecessors predecessors(code);
    std::vector<uint32_t> pending;
    for (uint32_t reader = 0; reader < code.size(); ++reader) {
        ForEachRead(code[reader], [&](TVelkarnRegister number) {
            std::vector<bool>& live = liveAfter_.at(number);
            if (live.empty()) {
                live.resize(code.size());
                readRegisters_.push_back(number);
            }
            for (pending.push_back(reader); !pending.empty();) {
                const uint32_t index = pending.back();
                pending.pop_back();
                readsAhead_[index] = true;
                predecessors.ForEach(index, [&](uint32_t before) {
                    if (!live[before] && !Overwrites(code[before], number))
                        pending.push_back(before);
                    live[before] = true;
                });
            }
        });
    }
}

std::vector<TVelkarnRegister> TVelkarnLiveness::LiveAfter(size_t index) const {
    std::vector<TVelkarnRegister> live;
    for (const TVelkarnRegister number : readRegisters_)
        if (liveAfter_[number][index])
            live.push_back(number);
    return live;
}

} // namespace velkarn
