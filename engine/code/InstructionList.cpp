#include "engine/code/InstructionList.h"

namespace velkarn {

const TVelkarnInstruction* TVelkarnInstructions::GetInstruction(int32_t index) const {
    return index >= 0 && index < Count() ? &records_[index] : nullptr;
}

int32_t TVelkarnInstructions::AddInstructions(std::span<const TVelkarnInstruction> instructions) {
    records_.insert(records_.begin() + insertionPoint_, instructions.begin(), instructions.end());
    insertionPoint_ += static_cast<int32_t>(instructions.size());
    return insertionPoint_ - 1;
}

void TVelkarnInstructions::DeleteInstructions(int32_t index, int32_t count) {
    records_.erase(records_.begin() + index, records_.begin() + index + count);
    insertionPoint_ = Count();
}

void TVelkarnInstructions::SetInsertionPoint(int32_t index, int32_t firstJump) {
    if (index > Count())
        return;
    if (insertionPoint_ != Count()) {
        const int32_t inserted = insertionPoint_ - insertionStart_;
        for (TVelkarnInstruction& record : Records().subspan(firstJump))
            if (IsJump(record.Code()) && record.Target() >= insertionStart_)
                record.SetTarget(record.Target() + inserted);
        for (TVelkarnJumpList* list : jumpLists_)
            list->ShiftIndexes(inserted, insertionStart_);
        for (int32_t* address : addresses_)
            if (*address >= insertionStart_)
                *address += inserted;
    }
    insertionPoint_ = insertionStart_ = index;
}

void TVelkarnInstructions::Finish() {
    records_.shrink_to_fit();
    for (TVelkarnInstruction& record : records_)
        if (record.Code() == tiNOOP && record.Operand<uint16_t>(0) == 1)
            record = CallInstruction(*record.Operand<const TVelkarnFunction*>(1), record.Operand<int32_t>(2),
                                     record.Register(3));
}

void TVelkarnInstructions::SaveToStream(TVelkarnWriter& stream) const {
    stream.Write<uint32_t>(records_.size());
    for (TVelkarnInstruction record : records_) {
        record.ClearPointers();
        stream.Write<TVelkarnInstruction>(record);
    }
}

void TVelkarnInstructions::LoadFromStream(TVelkarnReader& stream) {
    Clear();
    for (uint32_t count = stream.Read<uint32_t>(); count > 0; --count)
        AddInstruction(stream.Read<TVelkarnInstruction>());
}

} // namespace velkarn
