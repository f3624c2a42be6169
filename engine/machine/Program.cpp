#include "engine/machine/Program.h"

#include "engine/machine/RegisterOwnership.h"
#include "engine/machine/StackDepths.h"
#include "engine/machine/StepFolding.h"
#include "engine/modules/UnfinishedGlobals.h"

#include <algorithm>
#include <optional>

namespace velkarn {

TVelkarnProgram::TVelkarnProgram(std::span<const TVelkarnModule* const> modules, const TVelkarnIntList& globalBases,
                                 TVelkarnFolding folding)
    : globalBases_(globalBases) {
    units_.reserve(modules.size());
    for (const TVelkarnModule* module : modules)
        units_.push_back({*module});
    for (Unit& unit : units_)
        CollectEntries(unit);
    // What is live is kept until a module is first decoded, rather than for as long as the program lives.
    for (Unit& unit : units_)
        unit.Liveness.emplace(unit.Module.Instructions.Records());
    registersStayInFunctions_ = std::ranges::all_of(
        units_, [](const Unit& unit) { return KeepsRegistersWithinFunctions(unit, *unit.Liveness); });

    folds_ = folding == TVelkarnFolding::On && registersStayInFunctions_;
    callsKeepTheirFrames_ = std::ranges::none_of(units_, [](const Unit& unit) {
        return std::ranges::any_of(unit.Module.Instructions.Records(), [](const TVelkarnInstruction& instruction) {
            return instruction.Code() == tiCALL_D;
        });
    });
}

void TVelkarnProgram::CollectEntries(Unit& unit) {
    const auto add = [](Unit& target, int32_t entry) {
        if (target.Module.Instructions.GetInstruction(entry))
            target.Entries.push_back(entry);
    };
    add(unit, 0);
    for (const TVelkarnFunction& function : unit.Module.PublicFunctions)
        add(unit, function.EntryIndex);
    for (const TVelkarnInstruction& call : unit.Module.Instructions.Records()) {
        if (call.Code() == tiCALL || call.Code() == tiCALL_D)
            add(unit, call.Target());
        else if (call.Code() == tiFCALL && call.Operand<uint32_t>(1) < units_.size())
            add(units_[call.Operand<uint32_t>(1)], call.Target());
    }
}

// Folding looks at one function at a time, and calls and returns let go of what the registers of a function hold once
// it is done with them. That is right for all compiled code; code that was put together by hand may hand registers
// into a call or out of it, and runs as it is.
bool TVelkarnProgram::KeepsRegistersWithinFunctions(const Unit& unit, const TVelkarnLiveness& liveness) {
    const auto code = unit.Module.Instructions.Records();
    for (size_t index = 0; index < code.size(); ++index)
        if (IsScriptCall(code[index].Code()) &&
            (liveness.IsLiveAfter(index, FlagsRegister) ||
             TVelkarnRegisterSet::HasAbove(liveness.WordsAfter(index), SavedRegisterHigh(code[index]))))
            return false;
    return std::ranges::none_of(unit.Entries, [&](int32_t entry) { return liveness.ReadsAhead(entry); });
}

const TVelkarnModule& TVelkarnProgram::Module(int32_t index) const {
    return ItemAt(units_, index).Module;
}

void TVelkarnProgram::Forget() {
    for (Unit& unit : units_)
        unit.List = {};
    resources_ = {};
}

void TVelkarnProgram::StopFolding() {
    folds_ = false;
    Forget();
}

void TVelkarnProgram::DecodeUnit(Unit& unit) {
    // What the calls of the initialisation code find unfinished is looked up before anything else is kept.
    const TVelkarnUnfinishedEntries unfinished(unit.Module);
    std::optional<TVelkarnRegisterOwnership> ownership;
    {
        const TVelkarnLiveness liveness = unit.Liveness ? *std::exchange(unit.Liveness, std::nullopt)
                                                        : TVelkarnLiveness(unit.Module.Instructions.Records());
        unit.List = Decode({unit.Module, globalBases_, blockType_, folds_ ? &liveness : nullptr}, resources_);
        if (registersStayInFunctions_)
            ownership.emplace(unit.List, liveness);
        SettleSites(unit.List, unfinished, ownership ? &*ownership : nullptr, liveness);
    }
    // Folding needs no more of what is live than the steps already say, so it is not kept while they are folded.
    if (ownership && folds_) {
        const std::vector<int32_t> depths =
            StackDepths(unit.Module.Instructions.Records(), unit.Entries, callsKeepTheirFrames_);
        FoldSteps(unit.List, {unit.Entries, depths, globalBases_.empty() ? 0 : globalBases_.back(), &*ownership},
                  resources_.Constants);
    }
    for (Step& step : unit.List.Steps) {
        const Step& next = (&step)[1]; // The last step is a Halt.
        step.KeepsSaved = step.Does == Action::Call && step.R.In == Area::None && next.Does == Action::Call &&
                          step.On.Site->SavedCount > 0 && !step.On.Site->MayReturnOwning &&
                          next.On.Site->SavedRegisters == step.On.Site->SavedRegisters;
        step.Handler = HandlerOf(step.Does, step.Reuses);
        LocateOperands(step);
        if (HasTarget(step.Does))
            step.On.Target = &unit.List.Steps[step.Number];
    }
}

// Folded or not, the same registers are let go of at the same steps. A site that decoding gave to several calls is
// copied for a call that lets go of other registers, or finds other globals unfinished, than the call before it.
void TVelkarnProgram::SettleSites(StepList& list, const TVelkarnUnfinishedEntries& unfinished,
                                  const TVelkarnRegisterOwnership* ownership, const TVelkarnLiveness& liveness) {
    TVelkarnRegisterSets& sets = resources_.RegisterSets;
    std::unordered_map<const CallSite*, CallSite*> lastCopy; // of each shared site
    // The steps come in the order of their instructions, and so do the calls that find globals unfinished.
    auto nextUnfinished = unfinished.Calls().begin();
    // Once the ownership of registers is not known, what a call lets go of follows from what is live after it.
    std::optional<std::pair<uint32_t, const TVelkarnRegisterSet*>> lastLetGo; // for a row of what is live
    for (Step& step : list.Steps) {
        if (step.Does == Action::Return && ownership)
            step.On.LetGo = sets.Share(ownership->OwningBefore(step.Origin));
        if (step.Does == Action::CallInFrame && ownership)
            step.On.Site->LetGo = sets.Share(ownership->OwningBefore(step.Origin));
        if (step.Does != Action::Call)
            continue;
        CallSite* site = step.On.Site;
        while (nextUnfinished != unfinished.Calls().end() && nextUnfinished->first < step.Origin)
            ++nextUnfinished;
        const bool findsUnfinished = nextUnfinished != unfinished.Calls().end() && nextUnfinished->first == step.Origin;
        const int32_t entries = findsUnfinished ? nextUnfinished->second : site->ParameterCount;
        const TVelkarnRegisterSet* letGo = nullptr;
        if (ownership && ownership->HasGivenUp()) {
            const uint32_t row = liveness.RowAfter(step.Origin);
            if (!lastLetGo || lastLetGo->first != row)
                lastLetGo.emplace(row, sets.Share(ownership->DeadAt(step.Origin, liveness)));
            letGo = lastLetGo->second;
        } else if (ownership) {
            letGo = sets.Share(ownership->DeadAt(step.Origin, liveness));
        }
        if (site->IsShared) {
            const auto [last, isFirst] = lastCopy.try_emplace(site, site);
            if (!isFirst && (last->second->Unfinished != entries || last->second->LetGo != letGo))
                last->second = &resources_.Sites.emplace_back(*site);
            step.On.Site = site = last->second;
        }
        site->Unfinished = entries;
        site->LetGo = letGo;
        site->MayReturnOwning = !ownership;
    }
}

size_t TVelkarnProgram::KeptBytes() const {
    size_t bytes = resources_.Constants.size() * sizeof(TVelkarnValue) + resources_.Sites.size() * sizeof(CallSite) +
                   resources_.Errors.size() * sizeof(std::exception_ptr) +
                   resources_.RegisterSets.Count() * (sizeof(TVelkarnRegisterSet) + 2 * sizeof(void*));
    for (const Unit& unit : units_)
        bytes += unit.List.Steps.capacity() * sizeof(Step) + unit.List.Starts.capacity() * sizeof(int32_t);
    return bytes;
}

void TVelkarnProgram::Locate(TVelkarnValue* registers, TVelkarnValue* bottom) {
    if (registers == registers_ && bottom == bottom_)
        return;
    registers_ = registers;
    bottom_ = bottom;
    for (Unit& unit : units_)
        for (Step& step : unit.List.Steps)
            LocateOperands(step);
}

void TVelkarnProgram::LocateOperands(Step& step, TVelkarnValue* top) {
    const auto addressOf = [&](Operand operand) {
        switch (operand.In) {
        case Area::Registers: return Address(registers_, operand.Index);
        case Area::Constants: return Address(&resources_.Constants[operand.Index], 0);
        case Area::Bottom: return Address(bottom_, operand.Index);
        case Area::Top: return Address(top, operand.Index);
        default: return Address::InFrame(operand.Index);
        }
    };
    step.AtA = addressOf(step.A);
    step.AtB = addressOf(step.B);
    step.AtR = addressOf(step.R);
}

const Step* TVelkarnProgram::StepAt(int32_t module, int32_t instruction) {
    const bool isInside = Module(module).Instructions.GetInstruction(instruction);
    Unit& unit = units_[module];
    if (unit.List.Steps.empty())
        DecodeUnit(unit);
    if (!isInside)
        return &unit.List.Steps.back();
    const int32_t start = unit.List.Starts[instruction];
    return start < 0 ? nullptr : &unit.List.Steps[start];
}

const TVelkarnModule* TVelkarnProgram::ModuleOf(const Step* step) const {
    for (const Unit& unit : units_) {
        const std::vector<Step>& steps = unit.List.Steps;
        if (std::less_equal()(steps.data(), step) && std::less()(step, steps.data() + steps.size()))
            return &unit.Module;
    }
    return nullptr;
}

} // namespace velkarn
