#include "compiler/expressions/Increment.h"

#include "compiler/OperationTables.h"

namespace velkarn {

void RequireIncrementableType(TVelkarnCompileState& state, const TVelkarnTypeSpec& type) {
    if (type.Kind != tkBuiltIn)
        state.Fail("Cannot apply ++/-- operator on extended values or functions.");
    if (TVelkarnTypeSpec unused; !IsUnaryOperationAvailable(type, toIncDec, unused))
        state.Fail("Cannot apply ++/-- operator on the given type.");
}

void EmitIncrement(TVelkarnCompileState& state, TVelkarnSymbol symbol, const TVelkarnTypeSpec& type,
                   const TVelkarnInstruction& load) {
    RequireIncrementableType(state, type);
    const auto emit = [&](const TVelkarnInstruction& operands, std::array<TVelkarnInstructionCode, 4> codes) {
        state.EmitInstruction(WithCode(codes[2 * (symbol == tsMinusMinus) + type.Is(btFloat)], operands));
    };
    if (load.Code() == tiCOPYS)
        emit(Instr_INCI_S(load.Operand<TVelkarnStackOperand>(0)), {tiINCI_S, tiINCF_S, tiDECI_S, tiDECF_S});
    else if (load.Code() == tiCOPYFS)
        emit(Instr_INCI_FS(load.Operand<TVelkarnStaticOperand>(0)), {tiINCI_FS, tiINCF_FS, tiDECI_FS, tiDECF_FS});
    else
        emit(Instr_INCI(load.Register(0)), {tiINCI, tiINCF, tiDECI, tiDECF});
}

void FailOperator(TVelkarnCompileState& state, TVelkarnSymbol symbol, const char* operand) {
    state.Fail(std::string("Cannot apply ") + SymbolInfos[symbol].Description + " to " + operand + ".");
}

} // namespace velkarn
