// A module's code. It grows at its end, or in the middle with every jump kept on the instruction that it meant.
#pragma once

#include "engine/code/Instruction.h"
#include "engine/code/JumpList.h"
#include "engine/values/Bytes.h"

#include <set>

namespace velkarn {

// Stands for a call of a function that is only declared so far. The module is an engine index, or -1 for this one.
inline TVelkarnInstruction CallPlaceholder(const TVelkarnFunction& function, int32_t module, TVelkarnRegister saved) {
    return Instr_NOOP(1, &function, module, saved);
}

// The call itself, once the entry is known. It is defined with the functions.
TVelkarnInstruction CallInstruction(const TVelkarnFunction& function, int32_t module, TVelkarnRegister saved);

class TVelkarnInstructions {
public:
    int32_t Count() const { return static_cast<int32_t>(records_.size()); }
    std::span<const TVelkarnInstruction> Records() const { return records_; }
    std::span<TVelkarnInstruction> Records() { return records_; }
    const TVelkarnInstruction& operator[](int32_t index) const { return records_[index]; }
    TVelkarnInstruction& operator[](int32_t index) { return records_[index]; }
    // Null outside the list.
    const TVelkarnInstruction* GetInstruction(int32_t index) const;

    // Both store at the insertion point, and return the index of the last record stored.
    int32_t AddInstruction(const TVelkarnInstruction& instruction) { return AddInstructions({&instruction, 1}); }
    int32_t AddInstructions(std::span<const TVelkarnInstruction> instructions);

    // Adjusts no jump.
    void DeleteInstructions(int32_t index, int32_t count);

    // The index that the next record gets: Count(), unless an insertion is open.
    int32_t InsertionPoint() const { return insertionPoint_; }

    // Closes an open insertion: jump targets, registered lists and registered indexes follow the records that it
    // moved. A caller who knows that no jump before firstJump reaches them spares a walk through the whole module.
    void SetInsertionPoint(int32_t index, int32_t firstJump = 0);

    void RegisterJumpList(TVelkarnJumpList& list) { jumpLists_.insert(&list); }
    void UnregisterJumpList(TVelkarnJumpList& list) { jumpLists_.erase(&list); }
    void RegisterAddress(int32_t& index) { addresses_.insert(&index); }
    void UnregisterAddress(int32_t& index) { addresses_.erase(&index); }

    // Turns the call placeholders into calls, or throws for a function that was never defined.
    void Finish();
    void Clear() { *this = {}; }

    // The count and the records. Pointer operands are written as zeros.
    void SaveToStream(TVelkarnWriter& stream) const;
    void LoadFromStream(TVelkarnReader& stream);

private:
    TVelkarnInstructionArray records_;
    int32_t insertionStart_ = 0;
    int32_t insertionPoint_ = 0;
    std::set<TVelkarnJumpList*> jumpLists_;
    std::set<int32_t*> addresses_;
};

} // namespace velkarn
