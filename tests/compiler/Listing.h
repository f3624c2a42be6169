// Code as one line of text that is easy to write by hand: "L1: int 5 %exp1; jmp L1".
#pragma once

#include "engine/code/InstructionText.h"
#include "engine/modules/Module.h"

#include <map>
#include <sstream>

namespace velkarn {

// What stands for the pointer or the literal of an instruction that has one.
inline std::string OperandName(const TVelkarnModule& module, const TVelkarnInstruction& instruction) {
    switch (instruction.Operands()[0].Kind) {
    case okLiteral: return "'" + module.StringTable[instruction.Operand<int32_t>(0)] + "'";
    case okHostType: return instruction.Operand<const TVelkarnHostObjectType*>(0)->Name;
    case okCallable: return instruction.Operand<const TVelkarnHostCallableBase*>(0)->Name;
    default: return "PROPERTY";
    }
}

// The instruction's text with those names and with plain decimal numbers.
inline std::string ShortText(const TVelkarnModule& module, const TVelkarnInstruction& instruction) {
    const std::string text = InstructionToString(instruction);
    std::ostringstream brief;
    for (size_t at = 0, length = 0; at < text.size(); ++at) {
        if (text[at] == '[') {
            brief << OperandName(module, instruction);
            at = text.find(']', at);
        } else if (text.substr(at).starts_with("$0x")) {
            brief << static_cast<int32_t>(std::stoull(text.substr(at + 1), &length, 16));
            at += length;
        } else if (text[at] == '$') {
            brief << std::stod(text.substr(at + 1), &length);
            at += length + (text[at + length + 1] == 'f');
        } else if (text.substr(at) != " ") {
            brief << text[at];
        }
    }
    return brief.str();
}

// The instructions from first up to end. The places that they jump to or call are labelled in their order.
inline std::string Listing(const TVelkarnModule& module, int32_t first, int32_t end) {
    std::map<int32_t, std::string> labels;
    for (const TVelkarnInstruction& instruction : module.Instructions.Records().subspan(first, end - first))
        if (HasLocalTarget(instruction.Code()) && instruction.Target() >= first && instruction.Target() <= end)
            labels[instruction.Target()];
    for (int number = 0; auto& [index, label] : labels)
        label = 'L' + std::to_string(++number);

    std::string listing;
    for (int32_t index = first; index < end; ++index) {
        const TVelkarnInstruction& instruction = module.Instructions[index];
        std::string text = ShortText(module, instruction);
        if (HasLocalTarget(instruction.Code()) && labels.contains(instruction.Target()))
            text.replace(text.find(' ') + 1, std::to_string(instruction.Target()).size(), labels[instruction.Target()]);
        listing += (index == first ? "" : "; ") + (labels.contains(index) ? labels[index] + ": " : "") + text;
    }
    return labels.contains(end) ? listing + "; " + labels[end] + ":" : listing;
}

inline std::string Listing(const TVelkarnModule& module) {
    return Listing(module, 0, module.Instructions.Count());
}

} // namespace velkarn
