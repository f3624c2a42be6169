// The rule of each instruction: what it needs of the kinds that reach it, what it leaves, and where control goes on.
#include "engine/binding/LibraryProperty.h"
#include "engine/code/Liveness.h"
#include "engine/code/StackEffect.h"
#include "engine/modules/verifier/Verifier.h"

#include <algorithm>

namespace velkarn::verifier {

// The effect of one instruction: where control goes on, or Stop. Its rule comes first; then each register that the
// table marks as giving up its value holds no more than what giving it up leaves, unless the instruction also writes
// that register, which it does last. Only a jump hands the kinds on before that, so no jump may give up a register.
static_assert([] {
    for (const TVelkarnInstructionInfo& info : layout::Infos) // the table, while the check is compiled
        for (const TVelkarnOperandInfo operand : info.Operands)
            if (operand.Kind == okTake && IsJump(TVelkarnInstructionCode(&info - layout::Infos)))
                return false;
    return true;
}());

int64_t CodeVerifier::Execute(int32_t at, State& state) {
    at_ = at;
    const int64_t next = ApplyRule(at, state);
    const TVelkarnInstruction& instruction = code_[at];
    const auto number = [&](TVelkarnOperandInfo operand) { return instruction.At<TVelkarnRegister>(operand.Offset); };
    for (const TVelkarnOperandInfo taken : instruction.Operands()) { // the few of its row of the table
        const auto isWritten = [&](TVelkarnOperandInfo operand) {
            return operand.Overwrites() && number(operand) == number(taken);
        };
        if (taken.Kind == okTake && std::ranges::none_of(instruction.Operands(), isWritten))
            state.Registers[number(taken)] = kinds_.Taken(state.Registers[number(taken)]);
    }
    return next;
}

int64_t CodeVerifier::ApplyRule(int32_t at, State& state) {
    const TVelkarnInstruction& instruction = code_[at];
    const int64_t next = at + 1;
    // The depth of the stack changes only as the instruction's stack effect says. A rule reads what the instruction
    // takes from the first of the entries that the effect counts, and leaves the kind of what it puts on.
    const TVelkarnStackEffect effect = StackEffectOf(instruction);
    const auto firstTaken = [&] { return FirstTaken(state, effect); };
    const auto leave = [&](Kind kind) {
        Require(entries_.Apply(state, effect, kind), HostControl);
        return next;
    };
    const auto push = [&](Kind kind) {
        firstTaken();
        return leave(kind);
    };
    const auto reg = [&](size_t position) -> Kind& { return state.Registers[instruction.Register(position)]; };
    const auto need = [&](size_t position, Kind required) {
        Require(kinds_.Serves(reg(position), required), WrongKind);
    };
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
        Require(kinds_.Serves(Read(place, state), kind), WrongKind);
        Write(place, kind, state);
    };
    const auto changeStatic = [&](Kind kind) {
        const Place place = StaticPlace(instruction.Operand<TVelkarnStaticOperand>(0));
        Require(kinds_.Serves(Read(place, state), kind), WrongKind);
        Write(place, kind, state);
    };
    // An element of a typed block is packed by its instruction's code, which all elements of the block share.
    const auto element = [&](bool typed, Kind required) {
        AddElement(state, typed, typed ? instruction.Code() : -1);
        need(0, required);
    };
    const auto objectElement = [&](bool typed) {
        AddElement(state, typed, typed ? instruction.Code() : -1, kinds_.GoesToHost(reg(0)));
        Require(IsObject(reg(0)), WrongKind);
    };
    const auto stackAt = [&](size_t position, bool pushesFirst = false) {
        return StackPlace(instruction.Operand<TVelkarnStackOperand>(position), state, pushesFirst);
    };
    const auto staticAt = [&](size_t position) {
        return StaticPlace(instruction.Operand<TVelkarnStaticOperand>(position));
    };

    switch (instruction.Code()) {
    case tiINT_S: return push(kinds_.Constant(instruction.Operand<int64_t>(0)));
    case tiINT: reg(1) = kinds_.Constant(instruction.Operand<int64_t>(0)); return next;
    case tiINTB: reg(0) = kInt; return next;
    case tiFLT_S: return push(kFloat);
    case tiFLT: reg(1) = kFloat; return next;
    case tiSTR_S:
    case tiSTRL_S: return push(kString);
    case tiSTR: reg(0) = kString; return next;
    case tiSTRL: reg(1) = kString; return next;
    case tiEXT_S: return push(kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0)));
    case tiEXT: reg(1) = kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0)); return next;

    // All but the pops and the operands that give up their value make a copy.
    case tiCOPYR_S: Write(stackAt(1), kinds_.Copied(reg(0)), state); return next;
    case tiCOPYR_ST: return push(kinds_.Copied(reg(0)));
    case tiCOPYR_FS:
    case tiMOVER_FS: Write(staticAt(1), kinds_.Copied(reg(0)), state); return next;
    case tiCOPYS_ST:
    case tiMOVES_ST: return push(kinds_.Copied(Read(stackAt(0, true), state)));
    case tiCOPYFS:
    case tiMOVEFS: reg(1) = kinds_.Copied(Read(staticAt(0), state)); return next;
    case tiCOPYS:
    case tiMOVES: reg(1) = kinds_.Copied(Read(stackAt(0), state)); return next;
    case tiCOPYR:
    case tiMOVER: reg(1) = kinds_.Copied(reg(0)); return next;
    case tiMOVES_S: {
        const Place place = stackAt(0);
        Write(place, entries_.At(state, firstTaken()), state);
        return leave(kNothing);
    }
    case tiMOVER_S: Write(stackAt(1), reg(0), state); return next;
    case tiMOVER_ST: return push(reg(0));
    case tiMOVEST: reg(0) = entries_.At(state, firstTaken()); return leave(kNothing);
    // A negative count keeps entries from the bottom, which no rule allows.
    case tiPOP_S: firstTaken(); return leave(kNothing);
    // A register is cleared when nothing reads it again. A call need not give such a one back as it was.
    case tiCLR: reg(0) = kAnything; return next;

    case tiCASTIF:
        need(0, kInt);
        reg(1) = kFloat;
        return next;
    case tiCMPI: compare(kInt, kInt); return next;
    case tiCMPIF: compare(kInt, kFloat); return next;
    case tiCMPF: compare(kFloat, kFloat); return next;
    case tiCMPFI: compare(kFloat, kInt); return next;
    case tiCMPS: compare(kString, kString); return next;
    case tiADDI:
    case tiSUBI:
    case tiMULI:
    case tiDIVI:
    case tiMOD:
    case tiAND:
    case tiOR:
    case tiXOR:
    case tiSHL:
    case tiSHR: binary(kInt, kInt, kInt); return next;
    case tiADDF:
    case tiSUBF:
    case tiMULF:
    case tiDIVF: binary(kFloat, kFloat, kFloat); return next;
    case tiADDS: binary(kString, kString, kString); return next;
    case tiNEGI:
    case tiNOT:
    case tiBNOT:
    case tiINCI:
    case tiDECI: inPlace(kInt); return next;
    case tiNEGF:
    case tiINCF:
    case tiDECF: inPlace(kFloat); return next;
    case tiINCI_S:
    case tiDECI_S: changeEntry(kInt); return next;
    case tiINCF_S:
    case tiDECF_S: changeEntry(kFloat); return next;
    case tiINCI_FS:
    case tiDECI_FS: changeStatic(kInt); return next;
    case tiINCF_FS:
    case tiDECF_FS: changeStatic(kFloat); return next;

    case tiXPGET: reg(1) = kinds_.Of(instruction.Operand<TVelkarnLibraryProperty*>(0)->GetType()); return next;
    case tiXPSET: {
        const TVelkarnLibraryProperty& property = *instruction.Operand<TVelkarnLibraryProperty*>(0);
        Require(!property.GetStatic(), ReadOnly);
        need(1, kinds_.Of(property.GetType()));
        Require(!kinds_.MayBeBlock(reg(1)), BlockLeaves);
        return next;
    }
    case tiXFGET: reg(2) = FieldKind(instruction.Operand<int64_t>(0), reg(1)); return next;
    case tiXFSET: need(2, FieldKind(instruction.Operand<int64_t>(0), reg(1))); return next;
    case tiXIGET: reg(2) = ElementKind(reg(1), reg(0)); return next;
    case tiXISET: need(1, ElementKind(reg(2), reg(0))); return next;
    case tiXCT:
        Require(IsObject(reg(0)), WrongKind);
        Require(HandsToHost(at, state), HostControl);
        if (reg(0) != kNothing)
            reg(0) = kinds_.ToHost(*kinds_.TypeOf(reg(0)));
        return next;

    case tiVASTART: return push(kinds_.Block({true, -1, 0}));
    case tiVASTART_T: return push(kinds_.Block({false, -1, 0}));
    case tiVA_I8:
    case tiVA_I16:
    case tiVA_I32:
    case tiVA_I64:
    case tiVA_I8S:
    case tiVA_I16S:
    case tiVA_I32S:
    case tiVA_I64S: element(true, kInt); return next;
    case tiVA_F32:
    case tiVA_F64:
    case tiVA_F80: element(true, kFloat); return next;
    case tiVA_S: element(true, kString); return next;
    case tiVA_X: objectElement(true); return next;
    case tiVAT_F: element(false, kFloat); return next;
    case tiVAT_I: element(false, kInt); return next;
    case tiVAT_S: element(false, kString); return next;
    case tiVAT_X: objectElement(false); return next;
    case tiVAFINISH: return next;

    case tiJMP: return Follow(instruction.Target(), state);
    case tiJE:
    case tiJNE:
    case tiJGT:
    case tiJGE:
    case tiJLT:
    case tiJLE: JumpTo(instruction.Target(), state); return next;

    case tiCALL: {
        const int32_t parameterCount = instruction.Operand<int32_t>(3);
        const uint16_t resultCount = instruction.Operand<uint16_t>(2);
        Require(resultCount <= 1 && parameterCount >= 0, CallShape);
        const size_t first = firstTaken();
        Context& callee = ContextFor(instruction.Target(), parameterCount, resultCount == 1);
        AddCaller(callee);
        for (size_t index = 0; index < size_t(parameterCount); ++index) // entries that it takes, each read paid for
            JoinParameter(callee, index, entries_.At(state, first + index));
        if (context_->IsInitialisation)
            LendGlobals(at, state, parameterCount);
        WalkNow(callee);
        FinishCall(state, effect, callee.Result, SavedRegisterHigh(instruction));
        return next;
    }
    case tiFCALL: {
        const TVelkarnFunction* found =
            foreign_.FindFunction(instruction.Operand<int32_t>(1), instruction.Target(),
                                  instruction.Operand<uint16_t>(3), instruction.Operand<int32_t>(4));
        Require(found != nullptr, NoSuchSymbol);
        // It has the counts of parameters and results that the call names.
        const TVelkarnFunction& function = *found;
        const size_t first = firstTaken();
        for (size_t index = 0; index < function.Prototype.size(); ++index) // entries that it takes, read as above
            Require(kinds_.Serves(entries_.At(state, first + index), kinds_.Of(function.Prototype[index])), WrongKind);
        const bool hasResult = !function.ReturnTypes.empty();
        FinishCall(state, effect, hasResult ? kinds_.Of(function.ReturnTypes[0]) : kNothing,
                   SavedRegisterHigh(instruction));
        return next;
    }
    case tiXCALL:
    case tiXCALL_M: HostCall(instruction, effect, state); return next;
    case tiCALL_D: Refuse(CallShape); // It would change the frame under the function's feet.
    case tiRET:
        Require(!context_->IsInitialisation, Control);
        Require(!entries_.GoesToHostFrom(state, 0), HostControl);
        if (context_->HasResult) {
            Require(Pushed(state) >= 1, StackDepth);
            context_->Result = kinds_.Join(context_->Result, kinds_.Widened(entries_.At(state, context_->Base())));
        }
        return Stop;

        // The machine answers these with an error of its own, which ends the path.
        VELKARN_NOT_IMPLEMENTED(VELKARN_CASE)
        VELKARN_UNKNOWN_TO_THE_MACHINE(VELKARN_CASE)
        return Stop;
    }
    // So does a code past the last row of the table. One in the table that has no rule here is refused.
    Require(!IsInTable(instruction.Code()), NoRule);
    return Stop;
}

// The initialisation code calls a function, which may use the finished globals below its arguments.
void CodeVerifier::LendGlobals(int32_t call, State& state, int32_t parameterCount) {
    const int64_t unfinished = unfinished_.At(call, parameterCount);
    const auto depth = static_cast<int64_t>(entries_.Depth(state));
    const auto finished = static_cast<size_t>(std::max<int64_t>(depth - unfinished, 0));
    // A function could write over what is lent to it.
    Require(!entries_.GoesToHostIn(state, 0, finished), HostControl);
    entries_.Lend(state, finished);
}

// The entries that the instruction takes, counted by its stack effect, must lie above the frame, or in the
// initialisation code exist. The answer is the index of the first of them.
size_t CodeVerifier::FirstTaken(const State& state, const TVelkarnStackEffect& effect) const {
    Require(effect.IsCount() && effect.Pops <= Pushed(state), StackDepth);
    return entries_.Depth(state) - static_cast<size_t>(effect.Pops);
}

void CodeVerifier::FinishCall(State& state, const TVelkarnStackEffect& effect, Kind result,
                              TVelkarnRegister savedHigh) {
    Require(entries_.Apply(state, effect, result), HostControl);
    // What the callee may leave in the registers that the call does not give back is not known.
    state.Registers.Assign(size_t{savedHigh} + 1, unknownRegisters_);
}

} // namespace velkarn::verifier
