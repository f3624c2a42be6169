#include "engine/code/InstructionText.h"

#include "engine/values/Text.h"

namespace velkarn {
namespace {

std::string OperandText(const TVelkarnInstruction& instruction, TVelkarnOperandInfo operand) {
    const size_t at = operand.Offset;
    const auto dword = [&](size_t offset) { return "$0x" + HexText(instruction.At<uint32_t>(offset), 8); };
    switch (operand.Kind) {
    case okIn:
    case okTake:
    case okInOut:
    case okOut:
    case okSaved: return "%" + RegisterName(instruction.At<TVelkarnRegister>(at));
    case okStack: return "%sp($0x" + HexText(instruction.At<uint16_t>(at), 4) + ", " + dword(at + 2) + ")";
    case okStatic: return dword(at) + "(, " + dword(at + 4) + ")";
    case okInt: return "$0x" + HexText(instruction.At<uint64_t>(at), 16);
    case okFloat: return "$" + FloatText(instruction.At<double>(at), std::chars_format::fixed, 8) + "f";
    case okWord: return "$" + std::to_string(instruction.At<uint16_t>(at));
    case okDword:
    case okEntry: return dword(at);
    case okHandle:
    case okLiteral: return "[" + dword(at) + "]";
    default: return "[$0x" + HexText(instruction.At<uint64_t>(at), 8) + "]";
    }
}

} // namespace

std::string RegisterName(TVelkarnRegister number) {
    if (number < FirstExpressionRegister)
        return "c" + std::to_string(number + 1);
    if (number < RegisterCount)
        return "exp" + std::to_string(number - 1);
    return number == NoRegister ? "inv" : "ERR";
}

std::string InstructionToString(const TVelkarnInstruction& instruction) {
    const TVelkarnInstructionInfo& info = InfoOf(instruction.Code());
    std::string text = info.Mnemonic;
    if (instruction.Code() == tiNOOP) {
        for (const size_t offset : {2, 10, 18})
            text += " 0x" + HexText(instruction.At<uint64_t>(offset), 16);
        return text;
    }
    text += ' ';
    for (const char ch : info.Text) {
        if (ch >= '0' && ch <= '9')
            text += OperandText(instruction, info.Operands[ch - '0']);
        else
            text += ch;
    }
    return text;
}

} // namespace velkarn
