// Changes a module's code as someone who knows the format would: each operand within its sort, as the instruction
// table gives it, each code into one of the same layout, and instructions put in and taken out with the jumps, calls,
// entries and fix-ups that follow them kept right. So most files that it makes get past the loader's layout checks to
// the check of the code, and many pass that too.
#pragma once

#include "tests/fuzz/ModuleImage.h"

#include <map>
#include <optional>
#include <random>
#include <set>

namespace velkarn {

class CodeMutator {
public:
    CodeMutator(ModuleImage& image, uint32_t seed);

    // One change or a few. Without growth the file gets no longer.
    void Mutate(bool mayGrow = true);

    // Takes out instructions or public symbols, which is what minimising a finding wants.
    void Shrink();

    // Puts a run of the other module's instructions into this one's code, with their operands made to fit this module.
    void Splice(const ModuleImage& donor);

private:
    bool MutateOnce(bool mayGrow);

    bool ChangeOperand();
    bool ChangeCode();
    bool ReplaceInstruction();
    bool InsertCopy();
    bool InsertNew();
    bool DeleteInstruction();
    bool SwapNeighbours();
    bool MoveInstruction();
    bool CopyRun();
    bool ChangeFunction();
    bool ChangeVariable();
    bool ChangeFixup();

    // Instructions from index on move up by count; what jumped to index lands on the first new one.
    void OpenGap(int32_t index, int32_t count);
    // The instructions at index go; what jumped to them lands on the one that follows.
    void CloseGap(int32_t index, int32_t count);
    // Whether the module has a table entry for each pointer operand of the code.
    bool CanBind(TVelkarnInstructionCode code) const;
    // Gives the pointer operands of the instruction at index their fix-ups, from those that it had where it can.
    void BindPointers(int32_t index, const std::set<std::pair<TVelkarnOperandKind, uint32_t>>& kept = {});
    std::set<std::pair<TVelkarnOperandKind, uint32_t>> UnbindPointers(int32_t index);

    // An instruction of the code, which it places at index, with the operands of the template where their sorts agree.
    TVelkarnInstruction Remade(TVelkarnInstructionCode code, const TVelkarnInstruction& model, int32_t index);
    void SetNewValue(TVelkarnInstruction& instruction, size_t position, int32_t index);

    // An operand of the same class from an instruction near the index, which is likely to be of the same function.
    template <class T>
    std::optional<T> Nearby(int32_t index, TVelkarnOperandKind kind);
    TVelkarnRegister NewRegister();
    TVelkarnStackOperand NewStackOperand(TVelkarnStackOperand old);
    int64_t NewInt(int64_t old);
    double NewFloat(double old);
    int64_t NewCount(TVelkarnInstructionCode code, size_t position, int64_t old);
    int32_t NewTarget(int32_t from);
    ModuleImage::Type NewType();

    int32_t Size() const { return static_cast<int32_t>(image_.Code.size()); }
    uint32_t Below(size_t bound) { return bound ? random_() % bound : 0; }
    bool OneIn(uint32_t chances) { return random_() % chances == 0; }
    template <class T>
    const T& Pick(const std::vector<T>& values) {
        return values[Below(values.size())];
    }

    ModuleImage& image_;
    std::mt19937 random_;

    // What the module holds already, which fits its code better than anything made up.
    std::vector<TVelkarnRegister> registers_;
    std::vector<TVelkarnStackOperand> stackOperands_;
    std::vector<TVelkarnStaticOperand> statics_;
    std::vector<int32_t> entries_; // of functions, and where jumps go
    std::map<std::pair<TVelkarnInstructionCode, size_t>, std::vector<int64_t>> counts_;
    std::map<TVelkarnInstructionCode, std::vector<uint32_t>> tableIndexes_; // that the code's pointer is fixed up to
};

} // namespace velkarn
