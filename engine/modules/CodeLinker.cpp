/*
 * Turns code read from a file into code that points at this process's host objects, and fails as a
 * corrupted file on the first reference that does not resolve. The order matters: pointer operands
 * are blanked, then filled from the fixup tables, then checked, so that one which no fixup covered
 * is still null and is caught. The target of a call is settled after that instruction's own
 * operands have passed.
 */
#include "engine/modules/CodeLinker.h"

#include "engine/modules/ForeignSymbols.h"

namespace velkarn {
namespace {

void Require(bool condition) {
    if (!condition)
        FailCorruptedFile();
}

class CodeLinker {
public:
    explicit CodeLinker(TVelkarnModule& module)
        : module_(module), code_(module.Instructions.Records()), foreign_(module) {}

    void Link() {
        // Whatever the file has in a pointer operand is no pointer, and must not pass for one that was fixed up.
        for (TVelkarnInstruction& instruction : code_)
            instruction.ClearPointers();
        FixUp(module_.HostTypeRefs, module_.HostTypes, okHostType);
        FixUp(module_.HostFunctionRefs, module_.HostFunctions, okCallable);
        FixUp(module_.LibraryPropertyRefs, module_.LibraryProperties, okProperty);

        // The cast makes a negative entry a huge number, so the one comparison refuses both ends
        // of the range.
        for (const TVelkarnFunction& function : module_.PublicFunctions)
            Require(size_t(function.EntryIndex) < code_.size());
        for (TVelkarnInstruction& instruction : code_) {
            for (const TVelkarnOperandInfo operand : instruction.Operands())
                Require(IsValid(instruction, operand));
            LinkCall(instruction);
        }
    }

private:
    // Splits a byte offset into an instruction and a place within it: were a record 16 bytes long,
    // offset 36 would mean byte 4 of instruction 2. That place must be exactly where the first
    // operand starts, and its kind must match the table, or a pointer to one type would later be
    // read as another.
    void FixUp(const std::vector<TVelkarnFixup>& fixups, const auto& table, TVelkarnOperandKind kind) {
        for (const TVelkarnFixup& fixup : fixups) {
            const size_t index = fixup.Offset / sizeof(TVelkarnInstruction);
            Require(index < code_.size() && fixup.Index < table.size());
            const auto operands = code_[index].Operands();
            Require(!operands.empty() && operands[0].Kind == kind &&
                    operands[0].Offset == fixup.Offset % sizeof(TVelkarnInstruction));
            code_[index].SetOperand(0, table[fixup.Index]);
        }
    }

    // Literals and entries are read as unsigned, so a negative number fails the upper bound as
    // well. Kinds that reach the default are accepted as they stand.
    bool IsValid(const TVelkarnInstruction& instruction, TVelkarnOperandInfo operand) const {
        const size_t at = operand.Offset;
        switch (operand.Kind) {
        case okIn:
        case okTake:
        case okInOut:
        case okOut:
        case okSaved: return instruction.At<TVelkarnRegister>(at) < RegisterCount;
        case okLiteral: return instruction.At<uint32_t>(at) < module_.StringTable.size();
        case okEntry: return instruction.At<uint32_t>(at) < code_.size();
        case okHostType:
        case okProperty:
        case okCallable: return instruction.At<const void*>(at) != nullptr;
        case okStatic: return foreign_.FindVariable(instruction.At<TVelkarnStaticOperand>(at)) != nullptr;
        default: return true;
        }
    }

    void LinkCall(TVelkarnInstruction& call) const {
        // The result and parameter counts are part of the lookup, so a call that has the right
        // entry but passes 3 arguments to a function of 2 finds nothing and is refused.
        if (call.Code() == tiFCALL)
            Require(foreign_.FindFunction(call.Operand<int32_t>(1), call.Target(), call.Operand<uint16_t>(3),
                                          call.Operand<int32_t>(4)));
        if (call.Code() != tiXCALL && call.Code() != tiXCALL_M)
            return;

        // The file does not say which is meant when a type has a method and a static method of one name.
        const auto* callable = call.Operand<const TVelkarnHostCallableBase*>(0);
        if (call.Code() == tiXCALL && callable->OwnerType)
            callable = callable->OwnerType->FindStaticMethod(callable->Name);
        // The static lookup may come back empty, hence the null test. The kind must also fit the
        // instruction, as a plain call and a method call take different callables. The operand is
        // then written back because the lookup may have chosen another callable.
        Require(callable && callable->TypeSpec().Kind == (call.Code() == tiXCALL ? tkHostFunction : tkHostMethod));
        call.SetOperand(0, callable);
    }

    TVelkarnModule& module_;
    std::span<TVelkarnInstruction> code_;
    // Built with the linker from the module's required modules, so that list must be filled before
    // linking starts.
    const TVelkarnForeignSymbols foreign_;
};

} // namespace

void LinkCode(TVelkarnModule& module) {
    CodeLinker(module).Link();
}

} // namespace velkarn
