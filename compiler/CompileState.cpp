/*
 * Checks the current symbol against what the grammar allows, reports errors, and emits
 * instructions for the parser's routines. A mismatch ends in Fail, which records the message with
 * the compiler and throws, so nothing after the call runs. Emitted code goes to the buffer that
 * Capture has set, or else to the module, and EmitInstruction, EmitCode and Emitted each make that
 * choice anew. Leaving a scope keeps the identifiers, the emitted pops and StackCount in step.
 */
#include "compiler/CompileState.h"

namespace velkarn {

bool TVelkarnCompileState::Accept(TVelkarnSymbol symbol) {
    if (Symbol != symbol)
        return false;
    Advance();
    return true;
}

void TVelkarnCompileState::RequireSymbol(TVelkarnSymbolSet expected) {
    if (!expected.Contains(Symbol))
        FailUnexpectedSymbol(expected);
}

// The check comes before Advance, so that an error is reported while the scanner still stands at
// the offending symbol.
void TVelkarnCompileState::ExpectSymbol(TVelkarnSymbol expected) {
    RequireSymbol({expected});
    Advance();
}

void TVelkarnCompileState::Fail(std::string_view message) {
    // When the parser has stumbled over something that is no symbol, the scanner knows best what is wrong.
    Compiler.CompilerError(Symbol == tsError ? "Parser error: " + SymbolText : std::string(message), Scanner.Column(),
                           Scanner.Line());
    throw CompilationStopped();
}

void TVelkarnCompileState::FailUnexpectedSymbol(TVelkarnSymbolSet expected) {
    std::string message = std::string("Unexpected symbol: ") + SymbolInfos[Symbol].Description;
    if (Symbol == tsUnknown)
        message += "('" + SymbolText + "')";
    if (expected == TVelkarnSymbolSet{tsNone})
        message += " (expected end of stream).";
    else if (Symbol == tsIdentifier)
        message += " ('" + SymbolText + "')";
    Fail(message);
}

void TVelkarnCompileState::LeaveScope(size_t mark) {
    const int32_t count = Identifiers.ClearFrom(mark);
    EmitPop(count);
    StackCount -= count;
}

TVelkarnHeldRegister TVelkarnCompileState::AllocateRegister() {
    const TVelkarnRegister number = registerUsage_.Allocate();
    if (number == NoRegister)
        Fail("Need more expression registers (currently " + std::to_string(RegisterCount - FirstExpressionRegister) +
             "). Recompile compiler with more registers or try to crop down your expressions.");
    return {registerUsage_, number};
}

TVelkarnInstruction TVelkarnCompileState::Stamped(TVelkarnInstruction instruction) const {
    instruction.SetCodeLine(Scanner.CodeLine());
    return instruction;
}

// During a capture the index is a place in the buffer, otherwise one in the module. It is good for
// Emitted only while the same destination is set, and JumpHere, which looks only in the module,
// cannot take one from a buffer.
int32_t TVelkarnCompileState::EmitInstruction(const TVelkarnInstruction& instruction) {
    if (!codeBuffer_)
        return Module.Instructions.AddInstruction(Stamped(instruction));
    codeBuffer_->push_back(Stamped(instruction));
    return static_cast<int32_t>(codeBuffer_->size() - 1);
}

void TVelkarnCompileState::EmitCode(std::span<const TVelkarnInstruction> code) {
    if (codeBuffer_)
        codeBuffer_->insert(codeBuffer_->end(), code.begin(), code.end());
    else
        Module.Instructions.AddInstructions(code);
}

void TVelkarnCompileState::EmitPop(int32_t count) {
    if (count > 0)
        EmitInstruction(Instr_POP_S(count));
}

void TVelkarnCompileState::EmitClear(TVelkarnRegister number, const TVelkarnTypeSpec& type) {
    if (TypeSpecNeedsClear(type))
        EmitInstruction(Instr_CLR(number));
}

TVelkarnInstruction& TVelkarnCompileState::Emitted(int32_t index) {
    return codeBuffer_ ? (*codeBuffer_)[index] : Module.Instructions[index];
}

} // namespace velkarn
