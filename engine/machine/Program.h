// The steps of all the modules that a machine runs.
#pragma once

#include "engine/machine/Decoder.h"

#include <optional>

namespace velkarn {

class TVelkarnRegisterOwnership;
class TVelkarnUnfinishedEntries;

// Folding changes no result, nor when an object is let go of, though a string may stay in a register for longer. It
// can be left out to test that.
enum class TVelkarnFolding { Off, On };

class TVelkarnProgram {
public:
    // The modules are given in the order of their engine indexes. The program looks at the bases when it decodes.
    TVelkarnProgram(std::span<const TVelkarnModule* const> modules, const TVelkarnIntList& globalBases,
                    TVelkarnFolding folding);

    const TVelkarnModule& Module(int32_t index) const;

    // Throws away all steps. Each module is decoded again when it is next entered.
    void Forget();
    void StopFolding();

    // Decodes the module if need be. Null if folding has left no way in at that instruction.
    const Step* StepAt(int32_t module, int32_t instruction);

    // The module that a step belongs to, or null.
    const TVelkarnModule* ModuleOf(const Step* step) const;

    // What the steps of the modules that have been decoded take, with their starts, call sites and sets of registers.
    size_t KeptBytes() const;

    // Steps hold the addresses of their operands, so they have to be told where the registers and the stack are.
    void Locate(TVelkarnValue* registers, TVelkarnValue* bottom);
    void LocateOperands(Step& step, TVelkarnValue* top = nullptr);

private:
    struct Unit {
        const TVelkarnModule& Module;
        TVelkarnIntList Entries{}; // where the host or a call can enter
        StepList List{};
        std::optional<TVelkarnLiveness> Liveness{}; // until the module is first decoded
    };

    void CollectEntries(Unit& unit);
    void DecodeUnit(Unit& unit);
    static bool KeepsRegistersWithinFunctions(const Unit& unit, const TVelkarnLiveness& liveness);
    // Says for each call and return what it lets go of, and for each call how many entries under its frame are no
    // finished globals.
    void SettleSites(StepList& list, const TVelkarnUnfinishedEntries& unfinished,
                     const TVelkarnRegisterOwnership* ownership, const TVelkarnLiveness& liveness);

    const TVelkarnIntList& globalBases_;
    TVelkarnArgumentBlockType blockType_;
    StepResources resources_;
    std::vector<Unit> units_;
    bool registersStayInFunctions_; // of every module
    bool folds_;
    bool callsKeepTheirFrames_; // No function changes the frame that its call made.
    TVelkarnValue* registers_ = nullptr;
    TVelkarnValue* bottom_ = nullptr;
};

} // namespace velkarn
