#include "engine/code/StackEffect.h"

namespace velkarn {
namespace {

using Effect = TVelkarnStackEffect;

constexpr Effect Pushes(int64_t count) {
    return {Effect::Plain, 0, count};
}

Effect CallOf(int32_t parameterCount, uint16_t resultCount) {
    if (parameterCount < 0)
        return {Effect::Irregular};
    // The machine gives a result only for a count of one.
    return {Effect::Call, parameterCount, resultCount == 1};
}

Effect PopOf(int32_t count) {
    if (count < 0)
        return {.Sort = Effect::CutToCount, .Remaining = -int64_t{count}};
    return {Effect::Plain, count, 0};
}

} // namespace

// Every code is listed, so that the build warns about one that is added to the set and not here.
TVelkarnStackEffect StackEffectOf(const TVelkarnInstruction& instruction) {
    // clang-format off
    switch (instruction.Code()) {
    case tiINT_S: case tiFLT_S: case tiSTR_S: case tiSTRL_S: case tiEXT_S:
    case tiCOPYR_ST: case tiCOPYS_ST: case tiMOVER_ST: case tiMOVES_ST:
    case tiVASTART: case tiVASTART_T:
        return Pushes(1);
    case tiMOVES_S: case tiMOVEST: return {Effect::Plain, 1, 0};
    case tiPOP_S: return PopOf(instruction.Operand<int32_t>(0));

    // An object that is made on the stack and moved into a register, and the index that an element is set at, come
    // and go within the instruction.
    case tiINT: case tiINTB: case tiFLT: case tiSTR: case tiSTRL: case tiEXT:
    case tiCOPYR_S: case tiCOPYR_FS: case tiCOPYFS: case tiCOPYS: case tiCOPYR:
    case tiMOVER_S: case tiMOVER: case tiMOVES: case tiMOVER_FS: case tiMOVEFS:
    case tiCLR: case tiCASTIF:
    case tiCMPI: case tiCMPIF: case tiCMPF: case tiCMPFI: case tiCMPS:
    case tiADDI: case tiADDF: case tiADDS: case tiSUBI: case tiSUBF: case tiMULI: case tiMULF: case tiDIVI: case tiDIVF:
    case tiNEGI: case tiNEGF: case tiNOT: case tiBNOT: case tiMOD: case tiAND: case tiOR: case tiXOR: case tiSHL:
    case tiSHR:
    case tiINCI_S: case tiINCF_S: case tiINCI_FS: case tiINCF_FS: case tiINCI: case tiINCF:
    case tiDECI_S: case tiDECF_S: case tiDECI_FS: case tiDECF_FS: case tiDECI: case tiDECF:
    case tiXPGET: case tiXPSET: case tiXFGET: case tiXFSET: case tiXIGET: case tiXISET: case tiXCT:
    case tiVA_I8: case tiVA_I16: case tiVA_I32: case tiVA_I64: case tiVA_I8S: case tiVA_I16S: case tiVA_I32S:
    case tiVA_I64S: case tiVA_F32: case tiVA_F64: case tiVA_F80: case tiVA_S: case tiVA_X:
    case tiVAT_F: case tiVAT_I: case tiVAT_S: case tiVAT_X: case tiVAFINISH:
    case tiJMP: case tiJE: case tiJNE: case tiJGT: case tiJGE: case tiJLT: case tiJLE:
        return Pushes(0);

    case tiCALL: return CallOf(instruction.Operand<int32_t>(3), instruction.Operand<uint16_t>(2));
    case tiFCALL: return CallOf(instruction.Operand<int32_t>(4), instruction.Operand<uint16_t>(3));
    case tiXCALL: case tiXCALL_M:
        return HostCallStackEffect(*instruction.Operand<const TVelkarnHostCallableBase*>(0));
    case tiCALL_D: return {Effect::CallInFrame};
    case tiRET: return {Effect::Return};

    VELKARN_NOT_IMPLEMENTED(VELKARN_CASE)
    VELKARN_UNKNOWN_TO_THE_MACHINE(VELKARN_CASE)
        return {Effect::Fault};
    }
    // clang-format on
    return {Effect::Fault}; // a code outside the set
}

} // namespace velkarn
