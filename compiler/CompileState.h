// What all the parts of the parser share during one compilation.
#pragma once

#include "compiler/Compiler.h"
#include "compiler/IdentifierTable.h"
#include "compiler/ImportedSymbols.h"
#include "compiler/Registers.h"
#include "compiler/Scanner.h"
#include "engine/values/ScopeExit.h"

namespace velkarn {

// Unwinds the parser once an error has been reported.
struct CompilationStopped {};

// An error is reported at the scanner's position, and an instruction is stamped with the scanner's line. So the
// moments at which a routine advances and emits show in messages, and are to be kept.
class TVelkarnCompileState {
public:
    TVelkarnCompileState(TVelkarnCustomCompiler& compiler, std::string_view source)
        : Compiler(compiler), Module(compiler.Module), Scanner(source) {}

    TVelkarnCustomCompiler& Compiler;
    TVelkarnModule& Module;

    // Symbols.
    TVelkarnScanner Scanner;
    TVelkarnSymbol Symbol = tsNone;
    std::string SymbolText;

    void Advance() { Symbol = Scanner.GetNextSymbol(SymbolText); }
    bool Accept(TVelkarnSymbol symbol);
    void RequireSymbol(TVelkarnSymbolSet expected); // reports any other, and stays on it
    void ExpectSymbol(TVelkarnSymbol expected);     // the same, but goes past it

    // Errors.
    [[noreturn]] void Fail(std::string_view message);
    [[noreturn]] void FailUnexpectedSymbol(TVelkarnSymbolSet expected = {});
    [[noreturn]] void FailNesting() { Fail("Statements or expressions are nested too deeply."); }

    // Held by whatever can contain itself, so that no script can exhaust the native stack.
    [[nodiscard]] auto Nest() {
        if (++depth_ > MaxDepth)
            FailNesting();
        return ScopeExit([this] { --depth_; });
    }

    // Names.
    TVelkarnIdentifierTable Identifiers;
    TVelkarnImportedSymbols ImportedSymbols;
    TVelkarnScope CurrentScope = scModule;
    int32_t StackCount = 0; // the globals so far, or in a function its locals
    // The function as the table has it, and the module's copy that is to learn its entry.
    std::vector<std::pair<const TVelkarnFunction*, TVelkarnFunction*>> PublicPrototypes;

    // What the body declares is forgotten and popped after it.
    void InScope(const auto& body) {
        const size_t mark = Identifiers.Count();
        body();
        LeaveScope(mark);
    }

    // The function and the loop or switch that the parser is in.
    TVelkarnTypeSpec FunctionResultType;
    TVelkarnJumpList BreakJumps;
    std::optional<int32_t> BreakStackCount; // the locals that outlive the innermost loop or switch

    // The default values that if statements have pushed for the declarations that a path passes by.
    size_t BypassedDeclarations = 0;

    // Registers.
    TVelkarnHeldRegister AllocateRegister();
    TVelkarnRegister HighestUsedRegister() const { return registerUsage_.HighestUsedRegister(); }

    // Code. It goes to the module, unless it is being captured.
    int32_t EmitInstruction(const TVelkarnInstruction& instruction); // returns its index where it went
    void EmitCode(std::span<const TVelkarnInstruction> code);        // keeps the lines that it has
    void EmitPop(int32_t count);
    void EmitClear(TVelkarnRegister number, const TVelkarnTypeSpec& type); // if that type holds anything
    TVelkarnInstruction Stamped(TVelkarnInstruction instruction) const;
    TVelkarnInstruction& Emitted(int32_t index);

    // The index in the module of its next instruction.
    int32_t NextIndex() const { return Module.Instructions.InsertionPoint(); }
    void JumpHere(int32_t jump) { Module.Instructions[jump].SetTarget(NextIndex()); }

    // Adds the code that the body emits to the buffer, for the caller to place.
    void Capture(TVelkarnInstructionArray& buffer, const auto& body) {
        const ScopeExit restore([this, outer = std::exchange(codeBuffer_, &buffer)] { codeBuffer_ = outer; });
        body();
    }

private:
    static constexpr int32_t MaxDepth = 3200;

    void LeaveScope(size_t mark);

    TVelkarnRegisterUsage registerUsage_;
    TVelkarnInstructionArray* codeBuffer_ = nullptr;
    int32_t depth_ = 0;
};

} // namespace velkarn
