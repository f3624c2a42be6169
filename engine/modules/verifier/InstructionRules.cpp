// The rule of each instruction: what it needs of the kinds that reach it, what it leaves, and where control goes on.
#include "engine/binding/LibraryProperty.h"
#include "engine/code/Liveness.h"
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

// The effect of one instruction: where control goes on, or Stop.
int64_t CodeVerifier::Execute(int32_t at, State& state) {
    const TVelkarnInstruction& instruction = code_[at];
    const int64_t next = at + 1;
    const auto reg = [&](size_t position) -> Kind& { return state.Registers[instruction.Register(position)]; };
    const auto need = [&](size_t position, Kind required) { Require(kinds_.Serves(reg(position), required)); };
    const auto take = [&](size_t position) { reg(position) = kinds_.Taken(reg(position)); };
    const auto compare = [&](Kind first, Kind second) {
        need(0, first);
        need(1, second);
    };
    const auto binary = [&](Kind first, Kind second, Kind result) {
        compare(first, second);
        reg(2) = result;
    };
    const auto inPlace = [&](Kind kind) {
        need(0, kind);
        reg(0) = kind;
    };
    const auto changeEntry = [&](Kind kind) {
        const Place place = StackPlace(instruction.Operand<TVelkarnStackOperand>(0), state, false);
        Require(kinds_.Serves(Read(place, state), kind));
        Write(place, kind, state);
    };
    const auto changeStatic = [&](Kind kind) {
        const Place place = StaticPlace(instruction.Operand<TVelkarnStaticOperand>(0));
        Require(kinds_.Serves(Read(place, state), kind));
        Write(place, kind, state);
    };
    // An element of a typed block is packed by its instruction's code, which all elements of the block share.
    const auto element = [&](bool typed, Kind required) {
        AddElement(state, typed, typed ? instruction.Code() : -1);
        need(0, required);
    };
    const auto objectElement = [&](bool typed) {
        AddElement(state, typed, typed ? instruction.Code() : -1);
        Require(IsObject(reg(0)));
    };
    const auto stackAt = [&](size_t position, bool pushesFirst = false) {
        return StackPlace(instruction.Operand<TVelkarnStackOperand>(position), state, pushesFirst);
    };
    const auto staticAt = [&](size_t position) {
        return StaticPlace(instruction.Operand<TVelkarnStaticOperand>(position));
    };

    switch (instruction.Code()) {
    case tiINT_S: Push(state, kinds_.Constant(instruction.Operand<int64_t>(0))); break;
    case tiINT: reg(1) = kinds_.Constant(instruction.Operand<int64_t>(0)); break;
    case tiINTB: reg(0) = kInt; break;
    case tiFLT_S: Push(state, kFloat); break;
    case tiFLT: reg(1) = kFloat; break;
    case tiSTR_S:
    case tiSTRL_S: Push(state, kString); break;
    case tiSTR: reg(0) = kString; break;
    case tiSTRL: reg(1) = kString; break;
    case tiEXT_S: Push(state, kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0))); break;
    case tiEXT: reg(1) = kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0)); break;

    // All but the pops and the operands that give up their value make a copy.
    case tiCOPYR_S: Write(stackAt(1), kinds_.Copied(reg(0)), state); break;
    case tiCOPYR_ST: Push(state, kinds_.Copied(reg(0))); break;
    case tiCOPYR_FS:
    case tiMOVER_FS: Write(staticAt(1), kinds_.Copied(reg(0)), state); break;
    case tiCOPYS_ST:
    case tiMOVES_ST: Push(state, kinds_.Copied(Read(stackAt(0, true), state))); break;
    case tiCOPYFS:
    case tiMOVEFS: reg(1) = kinds_.Copied(Read(staticAt(0), state)); break;
    case tiCOPYS:
    case tiMOVES: reg(1) = kinds_.Copied(Read(stackAt(0), state)); break;
    case tiCOPYR:
    case tiMOVER: reg(1) = kinds_.Copied(reg(0)); break;
    case tiMOVES_S: {
        const Place place = stackAt(0);
        Require(Pushed(state) >= 1);
        Write(place, At(state, state.Stack.size() - 1), state);
        Pop(state, 1);
        break;
    }
    case tiMOVER_S:
        Write(stackAt(1), reg(0), state);
        take(0);
        break;
    case tiMOVER_ST:
        Push(state, reg(0));
        take(0);
        break;
    case tiMOVEST:
        Require(Pushed(state) >= 1);
        reg(0) = At(state, state.Stack.size() - 1);
        Pop(state, 1);
        break;
    case tiPOP_S: {
        const int32_t count = instruction.Operand<int32_t>(0);
        Require(count >= 0 && count <= Pushed(state));
        Pop(state, count);
        break;
    }
    // A register is cleared when nothing reads it again. A call need not give such a one back as it was.
    case tiCLR: reg(0) = kAnything; break;

    case tiCASTIF:
        need(0, kInt);
        reg(1) = kFloat;
        break;
    case tiCMPI: compare(kInt, kInt); break;
    case tiCMPIF: compare(kInt, kFloat); break;
    case tiCMPF: compare(kFloat, kFloat); break;
    case tiCMPFI: compare(kFloat, kInt); break;
    case tiCMPS: compare(kString, kString); break;
    case tiADDI:
    case tiSUBI:
    case tiMULI:
    case tiDIVI:
    case tiMOD:
    case tiAND:
    case tiOR:
    case tiXOR:
    case tiSHL:
    case tiSHR: binary(kInt, kInt, kInt); break;
    case tiADDF:
    case tiSUBF:
    case tiMULF:
    case tiDIVF: binary(kFloat, kFloat, kFloat); break;
    case tiADDS: binary(kString, kString, kString); break;
    case tiNEGI:
    case tiNOT:
    case tiBNOT:
    case tiINCI:
    case tiDECI: inPlace(kInt); break;
    case tiNEGF:
    case tiINCF:
    case tiDECF: inPlace(kFloat); break;
    case tiINCI_S:
    case tiDECI_S: changeEntry(kInt); break;
    case tiINCF_S:
    case tiDECF_S: changeEntry(kFloat); break;
    case tiINCI_FS:
    case tiDECI_FS: changeStatic(kInt); break;
    case tiINCF_FS:
    case tiDECF_FS: changeStatic(kFloat); break;

    case tiXPGET: reg(1) = kinds_.Of(instruction.Operand<TVelkarnLibraryProperty*>(0)->GetType()); break;
    case tiXPSET: {
        const TVelkarnLibraryProperty& property = *instruction.Operand<TVelkarnLibraryProperty*>(0);
        Require(!property.GetStatic());
        need(1, kinds_.Of(property.GetType()));
        take(1);
        break;
    }
    case tiXFGET: reg(2) = FieldKind(instruction.Operand<int64_t>(0), reg(1)); break;
    case tiXFSET:
        need(2, FieldKind(instruction.Operand<int64_t>(0), reg(1)));
        take(2);
        break;
    case tiXIGET: {
        const Kind element = ElementKind(reg(1), reg(0));
        take(0);
        reg(2) = element;
        break;
    }
    case tiXISET:
        need(1, ElementKind(reg(2), reg(0)));
        take(1);
        take(0);
        break;
    case tiXCT: Require(IsObject(reg(0))); break;

    case tiVASTART: Push(state, kinds_.Block({true, -1, 0})); break;
    case tiVASTART_T: Push(state, kinds_.Block({false, -1, 0})); break;
    case tiVA_I8:
    case tiVA_I16:
    case tiVA_I32:
    case tiVA_I64:
    case tiVA_I8S:
    case tiVA_I16S:
    case tiVA_I32S:
    case tiVA_I64S: element(true, kInt); break;
    case tiVA_F32:
    case tiVA_F64:
    case tiVA_F80: element(true, kFloat); break;
    case tiVA_S: element(true, kString); break;
    case tiVA_X: objectElement(true); break;
    case tiVAT_F: element(false, kFloat); break;
    case tiVAT_I: element(false, kInt); break;
    case tiVAT_S: element(false, kString); break;
    case tiVAT_X:
        objectElement(false);
        take(0);
        break;
    case tiVAFINISH: break;

    case tiJMP: return Follow(instruction.Target(), state);
    case tiJE:
    case tiJNE:
    case tiJGT:
    case tiJGE:
    case tiJLT:
    case tiJLE: JumpTo(instruction.Target(), state); break;

    case tiCALL: {
        const int32_t parameterCount = instruction.Operand<int32_t>(3);
        const uint16_t resultCount = instruction.Operand<uint16_t>(2);
        Require(resultCount <= 1 && parameterCount >= 0 && parameterCount <= Pushed(state));
        Context& callee = ContextFor(instruction.Target(), parameterCount, resultCount == 1);
        AddCaller(callee);
        const size_t first = state.Stack.size() - parameterCount;
        for (size_t index = 0; index < size_t(parameterCount); ++index)
            JoinParameter(callee, index, At(state, first + index));
        if (context_->IsInitialisation)
            LendGlobals(at, state, parameterCount);
        WalkNow(callee);
        FinishCall(state, parameterCount, resultCount == 1, callee.Result, SavedRegisterHigh(instruction));
        break;
    }
    case tiFCALL: {
        const auto found = foreignFunctions_.find({instruction.Operand<int32_t>(1), instruction.Target()});
        Require(found != foreignFunctions_.end());
        const TVelkarnFunction& function = *found->second;
        const auto parameterCount = static_cast<int32_t>(function.Prototype.size());
        Require(instruction.Operand<int32_t>(4) == parameterCount && parameterCount <= Pushed(state) &&
                instruction.Operand<uint16_t>(3) == function.ReturnTypes.size());
        const size_t first = state.Stack.size() - parameterCount;
        for (size_t index = 0; index < size_t(parameterCount); ++index)
            Require(kinds_.Serves(At(state, first + index), kinds_.Of(function.Prototype[index])));
        const bool hasResult = !function.ReturnTypes.empty();
        FinishCall(state, parameterCount, hasResult, hasResult ? kinds_.Of(function.ReturnTypes[0]) : kNothing,
                   SavedRegisterHigh(instruction));
        break;
    }
    case tiXCALL:
    case tiXCALL_M: HostCall(instruction, state); break;
    case tiCALL_D: FailCorruptedFile(); // It would change the frame under the function's feet.
    case tiRET:
        Require(!context_->IsInitialisation);
        if (context_->HasResult) {
            Require(Pushed(state) >= 1);
            context_->Result = kinds_.Join(context_->Result, kinds_.Widened(state.Stack[context_->Base()]));
        }
        return Stop;

    // The machine answers these with an error of its own, which ends the path.
    default: return Stop;
    }
    return next;
}

void CodeVerifier::FinishCall(State& state, int32_t parameterCount, bool hasResult, Kind result,
                              TVelkarnRegister savedHigh) {
    Pop(state, parameterCount);
    if (hasResult)
        Push(state, result);
    // What the callee may leave in the registers that the call does not give back is not known.
    state.Registers.Assign(size_t{savedHigh} + 1, unknownRegisters_);
}

} // namespace velkarn::verifier
