/*
 * Keeps the listed jumps right while the code around them changes: aims them once their target is
 * known, and moves them when the code moves.
 */
#include "engine/code/JumpList.h"

#include "engine/code/InstructionList.h"

namespace velkarn {

void TVelkarnJumpList::ResolveFrom(size_t start, int32_t target, TVelkarnInstructions& instructions) {
    for (; items_.size() > start; items_.pop_back())
        instructions[items_.back()].SetTarget(target);
}

void TVelkarnJumpList::ShiftIndexes(int32_t delta, int32_t start) {
    for (int32_t& index : items_)
        if (index >= start)
            index += delta;
}

void TVelkarnJumpList::ShiftFrom(int32_t delta, int32_t start, TVelkarnInstructions& instructions) {
    // The code has moved already, so the indexes follow first and each jump is then read at its
    // new place.
    ShiftIndexes(delta, start);
    for (const int32_t index : items_)
        if (TVelkarnInstruction& jump = instructions[index]; jump.Target() >= start)
            jump.SetTarget(jump.Target() + delta);
}

} // namespace velkarn
