// How a typed list of a host routine takes an element: the code that packs it into the argument block, and its size
// there. The compiler emits these codes, and the check of compiled code holds the elements of a list to them.
#pragma once

#include "engine/binding/HostParameter.h"
#include "engine/code/Instruction.h"

namespace velkarn {

struct TVelkarnListElement {
    TVelkarnVarType Type;
    TVelkarnInstructionCode Code;
    int32_t Size; // 0 marks a reference
};

inline constexpr TVelkarnListElement ListElements[] = {
    {htI8, tiVA_I8, 1},     {htI16, tiVA_I16, 2},   {htI32, tiVA_I32, 4},   {htI64, tiVA_I64, 8}, {htI8S, tiVA_I8S, 1},
    {htI16S, tiVA_I16S, 2}, {htI32S, tiVA_I32S, 4}, {htI64S, tiVA_I64S, 8}, {htF32, tiVA_F32, 4}, {htF64, tiVA_F64, 8},
    {htF80, tiVA_F80, 10},  {htString, tiVA_S, 0},  {htExt, tiVA_X, 0},
};

// The form of an element of a typed list of this type; none for a type that no typed list holds.
constexpr const TVelkarnListElement* ListElementOf(TVelkarnVarType type) {
    for (const TVelkarnListElement& element : ListElements)
        if (element.Type == type)
            return &element;
    return nullptr;
}

} // namespace velkarn
