/*
 * Turns a module's instructions into the steps that the machine runs. One pass over the code emits
 * the steps, with each operand resolved to a place such as a register, a constant or a stack
 * entry; a pass over the steps then turns jump targets from instruction indexes into step indexes.
 * Constants, errors, register sets and call sites go into the StepResources, which the steps refer
 * to and which must therefore outlive them. Operands that do not exist and codes that cannot run
 * become fault steps, so decoding goes on past them.
 */
#include "engine/machine/Decoder.h"

#include <optional>

namespace velkarn {
namespace {

// The flags are addressed as the register after the last ordinary one, so compares, branches and
// the liveness lookup treat them like any other register.
constexpr Operand Flags{Area::Registers, FlagsRegister};

// Good for one run, as Run moves the list out at its end. The helpers take the current instruction
// from index_ and instruction_, which Run sets before each DecodeInstruction.
class Decoder {
public:
    Decoder(const DecoderInput& input, StepResources& resources) : input_(input), resources_(resources) {}

    StepList Run() {
        const auto code = input_.Module.Instructions.Records();
        // A guess at the size, with a quarter to spare and one for the halt: 100 instructions
        // reserve 126 steps. The list may still grow beyond it.
        list_.Steps.reserve(code.size() + code.size() / 4 + 1);
        for (; index_ < std::ssize(code); ++index_) {
            // Noted before decoding, so that a jump lands on the first step of the instruction,
            // ahead of any MarkTop, CheckGlobal or fault that its operands need. An instruction
            // without steps, such as tiVAFINISH, shares its start with the next one.
            list_.Starts.push_back(static_cast<int32_t>(list_.Steps.size()));
            instruction_ = code[index_];
            DecodeInstruction();
        }
        // Leaving the code, by running off its end or by a jump, ends the run.
        const auto halt = static_cast<int32_t>(list_.Steps.size());
        // The loop below can translate targets only now, since a forward jump needs the start of
        // an instruction that comes later. If instruction 2 starts at step 3, a jump to 2 gets 3.
        // A negative target turns into a huge size_t and so goes to the halt as well.
        Emit({Action::Halt});
        for (Step& step : list_.Steps)
            if (HasTarget(step.Does))
                step.Number = size_t(step.Number) < code.size() ? list_.Starts[step.Number] : halt;
        return std::move(list_);
    }

private:
    using enum Action;

    // The cases that the machine can run return, and so do those not implemented; only codes
    // unknown to it leave the switch and reach the fault at the end.
    void DecodeInstruction() {
        // clang-format off
        switch (instruction_.Code()) {
        case tiINT_S: case tiFLT_S: case tiSTRL_S: case tiCOPYR_ST: case tiMOVER_ST: case tiCOPYS_ST: case tiMOVES_ST:
            return Emit({.Does = Push, .A = Argument(0), .Takes = Takes(0)});
        case tiINT: case tiFLT: case tiSTRL:
        case tiCOPYR_S: case tiCOPYR_FS: case tiCOPYFS: case tiCOPYS: case tiCOPYR:
        case tiMOVER_S: case tiMOVER_FS: case tiMOVEFS: case tiMOVES: case tiMOVER:
            return Emit({.Does = Load, .A = Argument(0), .R = Argument(1), .Takes = Takes(0)});
        case tiSTR_S: return Emit({Push, Constant(InitBuiltInValue(btString))});
        case tiSTR: return Emit({.Does = Load, .A = Constant(InitBuiltInValue(btString)), .R = Argument(0)});
        case tiEXT_S: return EmitPushObject(*Immediate<const TVelkarnHostObjectType*>(0));
        // PushObject is the step that makes an object, so the register form makes it on the stack
        // too and pops it into the register at once.
        case tiEXT:
            EmitPushObject(*Immediate<const TVelkarnHostObjectType*>(0));
            return Emit({.Does = PopInto, .R = Argument(1)});
        case tiMOVES_S: case tiMOVEST: return Emit({.Does = PopInto, .R = Argument(0)});
        // A negative count is passed on as it is: with -3, the stack keeps its 3 lowest entries.
        case tiPOP_S: return Emit({.Does = Pop, .Number = Immediate<int32_t>(0)});
        case tiCLR: return Emit({.Does = Clear, .R = Argument(0)});

        case tiCASTIF: return Emit({.Does = IntToFloat, .A = Argument(0), .R = Argument(1)});
        case tiNEGI: return EmitInPlace(NegateInt);
        case tiNEGF: return EmitInPlace(NegateFloat);
        case tiNOT: return EmitInPlace(Not);
        case tiBNOT: return EmitInPlace(BoolNot);
        // Increments and decrements have no action of their own. They add or subtract a constant 1
        // in place.
        case tiINCI_S: case tiINCI_FS: case tiINCI: return EmitInPlace(AddInt, Constant(MakeIntValue(1)));
        case tiDECI_S: case tiDECI_FS: case tiDECI: return EmitInPlace(SubtractInt, Constant(MakeIntValue(1)));
        case tiINCF_S: case tiINCF_FS: case tiINCF: return EmitInPlace(AddFloat, Constant(MakeFloatValue(1)));
        case tiDECF_S: case tiDECF_FS: case tiDECF: return EmitInPlace(SubtractFloat, Constant(MakeFloatValue(1)));
        case tiADDI: return EmitBinary(AddInt);
        case tiADDF: return EmitBinary(AddFloat);
        case tiADDS: return EmitBinary(Concatenate);
        case tiSUBI: return EmitBinary(SubtractInt);
        case tiSUBF: return EmitBinary(SubtractFloat);
        case tiMULI: return EmitBinary(MultiplyInt);
        case tiMULF: return EmitBinary(MultiplyFloat);
        case tiDIVI: return EmitBinary(DivideInt);
        case tiDIVF: return EmitBinary(DivideFloat);
        case tiMOD: return EmitBinary(Modulo);
        case tiAND: return EmitBinary(And);
        case tiOR: return EmitBinary(Or);
        case tiXOR: return EmitBinary(Xor);
        case tiSHL: return EmitBinary(ShiftLeft);
        case tiSHR: return EmitBinary(ShiftRight);

        case tiCMPI: return EmitCompare(CompareInts);
        case tiCMPIF: return EmitCompare(CompareIntFloat);
        case tiCMPF: return EmitCompare(CompareFloats);
        case tiCMPFI: return EmitCompare(CompareFloatInt);
        case tiCMPS: return EmitCompare(CompareStrings);
        case tiINTB:
            return Emit({.Does = TestFlags, .A = Flags, .R = Argument(0), .When = ConditionOf(Immediate<int32_t>(1))});
        case tiJMP: return Emit({.Does = Jump, .Number = instruction_.Target()});
        case tiJE: return EmitBranch(cdEqual);
        case tiJNE: return EmitBranch(cdNotEqual);
        case tiJGT: return EmitBranch(cdGreater);
        case tiJGE: return EmitBranch(cdGreaterEqual);
        case tiJLT: return EmitBranch(cdLess);
        case tiJLE: return EmitBranch(cdLessEqual);

        // StackEffectOf reads the counts of the call instructions at the same positions and with
        // the same types, so a change to their operands concerns both.
        case tiCALL:
            return EmitCall(Call, input_.Module.EngineIndex, Immediate<uint16_t>(2), Immediate<int32_t>(3));
        case tiFCALL: return EmitCall(Call, Immediate<int32_t>(1), Immediate<uint16_t>(3), Immediate<int32_t>(4));
        // The parameter count is spread over two operands, which are added: 2 and 3 make 5.
        case tiCALL_D:
            return EmitCall(CallInFrame, input_.Module.EngineIndex, Immediate<uint16_t>(1),
                            Immediate<uint32_t>(2) + Immediate<uint32_t>(4));
        // The result is taken from frame entry 1, which is where StackEntry puts the local with
        // offset 0.
        case tiRET: return Emit({.Does = Return, .A = {Area::Frame, 1}, .Takes = true});
        case tiXCALL: return EmitHostCall(CallHost, {});
        case tiXCALL_M: return EmitHostCall(CallMethod, Argument(1));

        case tiXPGET:
            return Emit({.Does = GetProperty, .R = Argument(1), .On{.Property = Immediate<TVelkarnLibraryProperty*>(0)}});
        case tiXPSET:
            return Emit({.Does = SetProperty, .A = Argument(1), .Takes = true,
                         .On{.Property = Immediate<TVelkarnLibraryProperty*>(0)}});
        case tiXFGET:
            return Emit({.Does = GetField, .B = Argument(1), .R = Argument(2), .On{.Field = Immediate<int64_t>(0)}});
        case tiXFSET:
            return Emit({.Does = SetField, .A = Argument(2), .B = Argument(1), .Takes = true,
                         .On{.Field = Immediate<int64_t>(0)}});
        case tiXIGET:
            return Emit({.Does = GetElement, .A = Argument(0), .B = Argument(1), .R = Argument(2), .Takes = true});
        case tiXISET:
            // SetElement has no room for a third operand that it reads, so the index goes over the
            // stack.
            Emit({Push, Argument(0)});
            // Emit judges the last use by what is live after the whole instruction, but here a
            // later step of the same instruction can still read the register.
            list_.Steps.back().IsLastUseOfA = false; // The index may be the object or the value as well.
            Emit({.Does = SetElement, .A = Argument(1), .B = Argument(2), .Takes = true});
            // This has to stay behind SetElement, which may read the same register.
            return Emit({.Does = Clear, .R = Argument(0)});
        case tiXCT: return Emit({ControlByHost, Argument(0)});

        // A block grows as it is filled, so the sizes that announce it are not needed.
        case tiVASTART: case tiVASTART_T: return EmitPushObject(input_.BlockType);
        case tiVA_I8: case tiVA_I16: case tiVA_I32: case tiVA_I64: case tiVA_I8S: case tiVA_I16S: case tiVA_I32S:
        case tiVA_I64S: case tiVA_F32: case tiVA_F64: case tiVA_F80: case tiVA_S: case tiVA_X:
            // The number is the instruction code itself here, which says as what type the value is
            // packed.
            return Emit({.Does = PackArgument, .A = Argument(0), .Number = instruction_.Code()});
        case tiVAT_F: case tiVAT_I: case tiVAT_S: case tiVAT_X:
            return Emit({.Does = AddArgument, .A = Argument(0), .Takes = Takes(0), .Number = instruction_.Code()});
        case tiVAFINISH: return;

        // An unimplemented instruction raises its error when it is reached, so a module that holds
        // one can run up to there. tiCASTES raises a different exception type from the others.
        VELKARN_NOT_IMPLEMENTED(VELKARN_CASE)
            if (instruction_.Code() == tiCASTES)
                return EmitFault(EVelkarnException(NotImplemented()));
            return EmitFault(EVelkarnRuntimeException(NotImplemented()));
        VELKARN_UNKNOWN_TO_THE_MACHINE(VELKARN_CASE)
            break;
        }
        // clang-format on
        // These, and the codes past the last row of the table.
        EmitFault(EVelkarnRuntimeException("Unknown opcode: " + std::to_string(instruction_.Code()) + " (" +
                                           InfoOf(instruction_.Code()).Name + ")"));
    }

    template <class T>
    T Immediate(size_t position) const {
        return instruction_.Operand<T>(position);
    }

    // Whether an operand is taken from its register or left there is read from the operand table,
    // so copying and moving codes can share a case.
    bool Takes(size_t position) const { return instruction_.Operands()[position].Kind == okTake; }

    std::string NotImplemented() const {
        return std::string("Instruction ") + InfoOf(instruction_.Code()).Mnemonic + " not implemented yet.";
    }

    // The place of one of the instruction's operands. This may emit a step that has to go before the use.
    Operand Argument(size_t position) {
        switch (instruction_.Operands()[position].Kind) {
        case okInt: return Constant(MakeIntValue(Immediate<int64_t>(position)));
        case okFloat: return Constant(MakeFloatValue(Immediate<double>(position)));
        case okLiteral: return Literal(Immediate<int32_t>(position));
        case okStack: return StackEntry(Immediate<TVelkarnStackOperand>(position));
        case okStatic: return Global(Immediate<TVelkarnStaticOperand>(position));
        // Registers that are read, written or taken all end up here.
        default: return {Area::Registers, instruction_.Register(position)};
        }
    }

    Operand Constant(TVelkarnValue value) {
        // Steps refer to constants by index, so the table may move as it grows. Equal values are
        // not merged here; Literal does that for the string table.
        resources_.Constants.push_back(std::move(value));
        return {Area::Constants, static_cast<int32_t>(resources_.Constants.size() - 1)};
    }

    Operand Literal(int32_t index) {
        const std::vector<std::string>& table = input_.Module.StringTable;
        if (size_t(index) >= table.size())
            return Missing(EStringListError("List index (" + std::to_string(index) + ") out of bounds"));
        // The first literal makes room for the whole table and later calls change nothing. An
        // entry still at Area::None has no constant yet, so a string that is used ten times is
        // stored once.
        literals_.resize(table.size());
        if (literals_[index].In == Area::None)
            literals_[index] = Constant(MakeStringValue(table[index]));
        return literals_[index];
    }

    Operand StackEntry(TVelkarnStackOperand entry) {
        // Widened so that adding one below cannot overflow.
        const int64_t offset = entry.Offset;
        switch (entry.Scope) {
        case scModule: return Global({input_.Module.EngineIndex, entry.Offset});
        case scParameters: return {Area::Frame, entry.Offset};
        case scLocals: return {Area::Frame, int32_t(offset + 1)};
        case scTop: {
            // These two count from the entry that they push.
            const bool pushes = instruction_.Code() == tiCOPYS_ST || instruction_.Code() == tiMOVES_ST;
            // Has to come before the step that uses the entry, because that step may change the
            // depth of the stack. With an offset of -1, the place is 0 for the two codes that push
            // and -1 for others.
            Emit({MarkTop});
            return {Area::Top, int32_t(offset + pushes)};
        }
        default: return {Area::Bottom, entry.Offset};
        }
    }

    Operand Global(TVelkarnStaticOperand global) {
        const TVelkarnIntList& bases = input_.GlobalBases;
        const size_t module = global.Module;
        // A negative module turns into a huge size_t and fails the same test as one that is too
        // high.
        if (module >= bases.size())
            return Missing(EListError("List index out of bounds (" + std::to_string(global.Module) + ")"));
        const int64_t index = int64_t{bases[module]} + global.Offset;
        // A module's globals end where the next module's begin, so for the last base the end is
        // not known yet. With bases 0, 4 and 10, offset 5 in module 1 is entry 9, offset 6 is a
        // fault, and offset 3 in module 2 is entry 13 with a check when it runs.
        const bool isComplete = module + 1 < bases.size();
        // A negative offset would otherwise reach into the globals of an earlier module.
        if (global.Offset < 0 || index >= (isComplete ? bases[module + 1] : INT32_MAX))
            return Missing(EVelkarnRuntimeException("There is no such global variable."));
        if (!isComplete)
            Emit({.Does = CheckGlobal, .Number = static_cast<int32_t>(index)});
        return {Area::Bottom, int32_t(index)};
    }

    // An operand that does not exist is a fault if the instruction is reached, and not before.
    Operand Missing(const auto& error) {
        // The fault precedes the step that wanted the operand, and jumps land at or before it, so
        // the empty constant returned below only fills the place.
        EmitFault(error);
        return Constant({});
    }

    void Emit(Step step) {
        // A register that the step also writes counts as used for the last time even if it is live
        // afterwards: in "addi %exp1 %exp2 %exp1" the old value of %exp1 is not needed again.
        // Without liveness no use counts as the last.
        const auto isLastUse = [&](Operand operand) {
            return input_.Liveness && operand.In == Area::Registers &&
                   (operand == step.R || !input_.Liveness->IsLiveAfter(index_, operand.Index));
        };
        step.IsLastUseOfA = isLastUse(step.A);
        step.IsLastUseOfB = isLastUse(step.B);
        step.IsLastUseOfR =
            input_.Liveness && step.R.In == Area::Registers && !input_.Liveness->IsLiveAfter(index_, step.R.Index);
        // Leads from a step back to the instruction it came from, also where one instruction has
        // several steps.
        step.Origin = index_;
        list_.Steps.push_back(step);
    }

    // The parameter is a template so that make_exception_ptr copies the error with its own class;
    // through a common base class it would be cut down to that base.
    void EmitFault(const auto& error) { EmitRethrow(std::make_exception_ptr(error)); }
    void EmitRethrow(std::exception_ptr error) {
        // The step holds a pointer to the stored error, so adding further errors must not move the
        // earlier ones. The same goes for the call sites.
        Emit({.Does = Fault, .On{.Error = &resources_.Errors.emplace_back(error)}});
    }

    void EmitPushObject(const TVelkarnHostObjectType& type) { Emit({.Does = PushObject, .On{.HostType = &type}}); }
    // Braces evaluate their elements from left to right, and all of them before Emit runs, so the
    // steps that the operands need come first and in order.
    void EmitBinary(Action action) { Emit({action, Argument(0), Argument(1), Argument(2)}); }
    void EmitCompare(Action action) { Emit({action, Argument(0), Argument(1), Flags}); }

    void EmitInPlace(Action action, Operand second = {}) {
        // Resolved once and used both as source and as target, so a stack entry or a global gets
        // its preparing step once.
        const Operand place = Argument(0);
        Emit({action, place, second, place});
    }

    void EmitBranch(TVelkarnCondition condition) {
        Emit({.Does = BranchOnFlags, .A = Flags, .When = ConditionOf(condition), .Number = instruction_.Target()});
    }

    void EmitCall(Action action, int32_t module, uint16_t returnCount, int32_t parameterCount) {
        // The target stays an instruction index in the site, as Run translates just the numbers of
        // steps. A result count of 2 gives no result, the same as 0.
        CallSite site{module, instruction_.Target(), parameterCount, returnCount == 1};
        // Folded, a call keeps only the registers that are read after it. That holds where no function reads a
        // register that its caller wrote or hands one back, which the program makes sure of before it folds.
        if (action == Call)
            site.Save(SavedHere());
        Emit({.Does = action, .On{.Site = SiteLike(action, std::move(site))}});
    }

    // Calls next to each other mostly keep the same registers, which are shared once for all of them.
    const TVelkarnRegisterSet* SavedHere() {
        // The key stands for the set without building it: the liveness row, or else the highest
        // saved register. The two kinds cannot mix, as the whole run uses the same one.
        const uint32_t key = input_.Liveness ? input_.Liveness->RowAfter(index_) : SavedRegisterHigh(instruction_);
        if (!lastSaved_ || key != lastSaved_->first)
            lastSaved_.emplace(key, resources_.RegisterSets.Share(
                                        input_.Liveness ? input_.Liveness->LiveAfter(index_)
                                                        : TVelkarnRegisterSet::UpTo(SavedRegisterHigh(instruction_))));
        return lastSaved_->second;
    }

    // Calls of one function that keep the same registers share their site, which is told apart again where they let
    // go of other registers or find other globals unfinished. A few recent sites are remembered for it.
    CallSite* SiteLike(Action action, CallSite site) {
        // Only plain calls are shared; a call.d gets a site of its own each time.
        if (action != Call)
            return &resources_.Sites.emplace_back(std::move(site));
        const auto hash = std::hash<const void*>()(site.SavedRegisters) ^ size_t(site.Entry) * 0x9E3779B97F4A7C15u ^
                          size_t(site.Module) << 7 ^ size_t(site.ParameterCount) << 17;
        // A reference to the slot, so that the assignment at the end replaces what is there. A
        // site pushed out stays in use by its steps; a later call like it merely gets a new one.
        CallSite*& recent = recentSites_[hash % recentSites_.size()];
        // Different calls can fall into one slot, and the hash leaves the result out, so every
        // part is compared. Register sets are compared by address, which relies on Share giving
        // one address for equal sets.
        if (recent && recent->Module == site.Module && recent->Entry == site.Entry &&
            recent->ParameterCount == site.ParameterCount && recent->HasResult == site.HasResult &&
            recent->SavedRegisters == site.SavedRegisters) {
            // Steps emitted earlier point to this same site, so the mark holds for them too.
            recent->IsShared = true;
            return recent;
        }
        return recent = &resources_.Sites.emplace_back(std::move(site));
    }

    void EmitHostCall(Action action, Operand object) {
        // The callable is read here for its parameters, so it must be bound before decoding.
        const auto* callable = Immediate<const TVelkarnHostCallableBase*>(0);
        Emit({.Does = action,
              .A = object,
              .Number = ArgumentEntryCount(callable->Parameters),
              .On{.Callable = callable}});
    }

    // Both are held by reference and have to outlive the decoder.
    const DecoderInput& input_;
    StepResources& resources_;
    StepList list_;
    std::array<CallSite*, 64> recentSites_{};
    std::optional<std::pair<uint32_t, const TVelkarnRegisterSet*>> lastSaved_; // of a row of what is live, or a highest
    std::vector<Operand> literals_;                                            // by index in the string table
    int32_t index_ = 0;
    TVelkarnInstruction instruction_;
};

} // namespace

StepList Decode(const DecoderInput& input, StepResources& resources) {
    return Decoder(input, resources).Run();
}

} // namespace velkarn
