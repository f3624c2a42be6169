/*
 * Makes small random changes to a decoded module image in place, so that the file encoded from it
 * keeps its format while its code may or may not pass the loader's check. The constructor first
 * collects the registers, operands, counts, targets and table indexes that the image already uses,
 * and later changes draw most new values from these pools. Mutate, Shrink and Splice are the ways
 * in. Each change that moves instructions goes through OpenGap or CloseGap, or shifts the fix-ups
 * itself, because jump targets, function entries and fix-ups all refer to instructions by
 * position. Pointer operands get their value through fix-ups, so code that writes an instruction
 * with pointers has to bind them afterwards.
 */
#include "tests/fuzz/CodeMutator.h"

#include <algorithm>
#include <cmath>
#include <concepts>
#include <limits>
#include <map>

namespace velkarn {
namespace {

// The table is built from the same operand list that names the kinds, so the kind itself is the
// index. It holds only while the list and the kinds are in the same order.
constexpr size_t SizeOf(TVelkarnOperandKind kind) {
    constexpr size_t sizes[] = {
#define X(name, type) sizeof(type),
        VELKARN_OPERANDS(X)
#undef X
    };
    return sizes[kind];
}

// Relies on the register kinds standing first among the operand kinds, with okSaved the last of
// them. A register kind added after okSaved would be taken for something else here and in ClassOf.
constexpr bool IsRegister(TVelkarnOperandKind kind) {
    return kind <= okSaved;
}

// Operands of one class hold the same sort of thing, so a code can turn into another whose operands are of the same
// classes at the same offsets, and an operand can be taken over from an instruction of another code.
char ClassOf(TVelkarnOperandKind kind) {
    if (IsRegister(kind))
        return 'r';
    // Both fill eight bytes, so an integer's bits may be read as a double after a change of code:
    // the integer 1 becomes the smallest denormal.
    if (kind == okFloat)
        return ClassOf(okInt);
    if (kind == okHandle)
        return ClassOf(okDword);
    return static_cast<char>('a' + kind);
}

// True for a pointer that must have an entry in a table of the image. An unbound pointer has none,
// so no fix-up is made for it and ChangeOperand leaves it alone.
bool NeedsFixup(TVelkarnOperandInfo operand) {
    return operand.IsPointer() && operand.Kind != okUnbound;
}

// Two characters for each operand, its offset and its class, in operand order. Equal strings
// therefore mean that one code's operand bytes can be read by the other code.
std::string LayoutOf(TVelkarnInstructionCode code) {
    std::string layout;
    for (const TVelkarnOperandInfo operand : InfoOf(code).Operands)
        layout += {static_cast<char>(operand.Offset), ClassOf(operand.Kind)};
    return layout;
}

// The codes of each layout. One outside the set has no operands, so it goes with the codes that have none.
const std::vector<TVelkarnInstructionCode>& SiblingsOf(TVelkarnInstructionCode code) {
    // Grouped once, on the first call. The group of a code includes the code itself, so a random
    // pick from it can give back the same code.
    static const auto siblings = [] {
        std::map<std::string, std::vector<TVelkarnInstructionCode>> byLayout;
        for (int code = 0; code <= tiNOOP; ++code)
            byLayout[LayoutOf(TVelkarnInstructionCode(code))].push_back(TVelkarnInstructionCode(code));
        return byLayout;
    }();
    return siblings.at(LayoutOf(code));
}

// Copies raw bytes, so a float keeps its exact bits, even those of a NaN. The source must have an
// operand of the same class at the same offset, or the bytes would mean something else.
void CopyOperand(TVelkarnInstruction& to, const TVelkarnInstruction& from, TVelkarnOperandInfo operand) {
    for (size_t byte = 0; byte < SizeOf(operand.Kind); ++byte)
        to.SetAt(operand.Offset + byte, from.At<uint8_t>(operand.Offset + byte));
}

// A word is read without a sign and a dword with one, so the bytes FF FF give 65535 as a word,
// while a dword of all ones gives -1.
int64_t ReadNumber(const TVelkarnInstruction& instruction, TVelkarnOperandInfo operand) {
    switch (operand.Kind) {
    case okWord: return instruction.At<uint16_t>(operand.Offset);
    case okInt: return instruction.At<int64_t>(operand.Offset);
    default: return instruction.At<int32_t>(operand.Offset);
    }
}

// Keeps only the low bits that the operand has room for, so 0x100000000 written to a dword becomes
// 0, and -1 written to a word reads back as 65535.
void WriteNumber(TVelkarnInstruction& instruction, TVelkarnOperandInfo operand, int64_t number) {
    switch (operand.Kind) {
    case okWord: instruction.SetAt(operand.Offset, static_cast<uint16_t>(number)); break;
    case okInt: instruction.SetAt(operand.Offset, number); break;
    default: instruction.SetAt(operand.Offset, static_cast<int32_t>(number));
    }
}

// A number of a file can be anything, so a change wraps around.
template <std::integral T>
T Plus(T number, int64_t step) {
    using Bits = std::make_unsigned_t<T>;
    // The sum is made in unsigned numbers because signed overflow is undefined in C++ and would
    // itself trip a sanitizer in the fuzzer. The largest int32_t plus 1 gives the smallest.
    return static_cast<T>(static_cast<Bits>(number) + static_cast<Bits>(step));
}

// Where an index of the code goes when count instructions are put in at index at.
int32_t Opened(int32_t target, int32_t at, int32_t count) {
    // A target equal to the index stays, so a jump there now runs what was put in. With two
    // instructions put in at 5, target 5 stays 5, 6 becomes 8, and -1 is untouched.
    return target > at ? Plus(target, count) : target;
}

// Where an index goes when count instructions are taken out at index at. A target inside the gap
// falls to the first instruction after it: with two taken out at 5, targets 6 and 7 both become 5,
// 9 becomes 7, and 4 stays.
int32_t Closed(int32_t target, int32_t at, int32_t count) {
    return target >= at + count ? target - count : std::min(target, at);
}

// A fix-up counts bytes from the start of the code, and the division drops the operand's offset
// within the instruction.
int32_t InstructionOf(const TVelkarnFixup& fixup) {
    return static_cast<int32_t>(fixup.Offset / sizeof(TVelkarnInstruction));
}

constexpr TVelkarnOperandKind PointerKinds[] = {okHostType, okCallable, okProperty};

} // namespace

// The pools are filled from the image as it is now and are not updated by later changes. An entry
// or target picked after several changes may thus point to where something used to be, which is
// still a fair thing to try.
CodeMutator::CodeMutator(ModuleImage& image, uint32_t seed) : image_(image), random_(seed) {
    for (const TVelkarnInstruction& instruction : image.Code) {
        const auto operands = instruction.Operands();
        for (size_t position = 0; position < operands.size(); ++position) {
            const TVelkarnOperandInfo operand = operands[position];
            if (IsRegister(operand.Kind))
                registers_.push_back(instruction.Register(position));
            else if (operand.Kind == okStack)
                stackOperands_.push_back(instruction.Operand<TVelkarnStackOperand>(position));
            else if (operand.Kind == okStatic)
                statics_.push_back(instruction.Operand<TVelkarnStaticOperand>(position));
            else if (operand.Kind == okWord || operand.Kind == okDword || operand.Kind == okInt)
                counts_[{instruction.Code(), position}].push_back(ReadNumber(instruction, operand));
        }
        // Jump targets and function entries share one pool, since both are places where running is
        // known to start or go on.
        if (HasLocalTarget(instruction.Code()))
            entries_.push_back(instruction.Target());
    }
    for (const ModuleImage::Function& function : image.Functions)
        entries_.push_back(function.Entry);
    // The table indexes are grouped by the code that uses them, so that BindPointers can give an
    // instruction something that another of its code already uses. A fix-up can name a place past
    // the end of the code, and the test keeps it from being used to index Code.
    for (const TVelkarnOperandKind kind : PointerKinds)
        for (const TVelkarnFixup& fixup : image.FixupsOf(kind))
            if (const int32_t index = InstructionOf(fixup); index < Size())
                tableIndexes_[image.Code[index].Code()].push_back(fixup.Index);
}

void CodeMutator::Mutate(bool mayGrow) {
    // Each change is more likely to break the file than to keep it good, and the fuzzer piles them up anyway.
    int changes = 1;
    // One change in three cases of four, and all four changes in only one of 64.
    while (changes < 4 && OneIn(4))
        ++changes;
    // A change that cannot be made returns false and does not count, so another is tried. The
    // limit on tries ends the loop for an image on which hardly any change can be made, such as
    // one without code.
    for (int done = 0, tries = 0; done < changes && tries < 20 * changes; ++tries)
        done += MutateOnce(mayGrow);
}

// Makes one change, chosen by weight, and returns whether it was made. ChangeFunction counts as
// growing because it may add a parameter or a result.
bool CodeMutator::MutateOnce(bool mayGrow) {
    struct Change {
        unsigned Weight;
        bool Grows;
        bool (CodeMutator::*Make)();
    };
    static constexpr Change Changes[] = {
        {30, false, &CodeMutator::ChangeOperand},
        {14, false, &CodeMutator::ChangeCode},
        {5, false, &CodeMutator::ReplaceInstruction},
        {10, true, &CodeMutator::InsertCopy},
        {5, true, &CodeMutator::InsertNew},
        {10, false, &CodeMutator::DeleteInstruction},
        {6, false, &CodeMutator::SwapNeighbours},
        {4, false, &CodeMutator::MoveInstruction},
        {4, true, &CodeMutator::CopyRun},
        {5, true, &CodeMutator::ChangeFunction},
        {2, false, &CodeMutator::ChangeVariable},
        {3, false, &CodeMutator::ChangeFixup},
    };
    unsigned total = 0;
    for (const Change& change : Changes)
        total += change.Weight;
    // The weights add up to 98. A roll of 47 loses 30 for the first change and 14 for the second,
    // and the 3 left is below the 5 of ReplaceInstruction, so that one runs.
    unsigned roll = Below(total);
    for (const Change& change : Changes) {
        if (roll < change.Weight)
            return (mayGrow || !change.Grows) && (this->*change.Make)();
        roll -= change.Weight;
    }
    // Not reached as long as the roll is below the total.
    return false;
}

// Takes out one function, one variable or one run of instructions and stops at the first that
// works. Several tries are needed because the part picked may be empty.
void CodeMutator::Shrink() {
    for (int tries = 0; tries < 10; ++tries)
        switch (Below(4)) {
        case 0:
            if (!image_.Functions.empty()) {
                image_.Functions.erase(image_.Functions.begin() + Below(image_.Functions.size()));
                return;
            }
            break;
        case 1:
            if (!image_.Variables.empty()) {
                image_.Variables.erase(image_.Variables.begin() + Below(image_.Variables.size()));
                return;
            }
            break;
        // Two of the four rolls come here, so code is tried as often as functions and variables
        // together.
        default:
            if (Size() >= 2) {
                const auto at = static_cast<int32_t>(Below(Size()));
                // Half the time up to 16 instructions go, otherwise one or two, cut off at the end
                // of the code. A run from index 0 can take all of it, so changes that read an
                // instruction must test for empty code.
                CloseGap(at, std::min<int32_t>(1 + Below(OneIn(2) ? 16 : 2), Size() - at));
                return;
            }
        }
}

// Puts a run of one to four instructions of the donor at a random place. Registers and stack
// operands come over as they are, but what refers to the donor's code or tables has to be
// replaced, because those numbers mean something else in this module.
void CodeMutator::Splice(const ModuleImage& donor) {
    if (donor.Code.empty())
        return;
    const auto from = static_cast<int32_t>(Below(donor.Code.size()));
    const auto count = static_cast<int32_t>(1 + Below(std::min<size_t>(4, donor.Code.size() - from)));
    const auto at = static_cast<int32_t>(Below(Size() + 1));
    // The test of the whole run comes before the first change, so a donor run with a pointer that
    // this module has no table entry for leaves the image as it was.
    std::vector<TVelkarnInstruction> run(donor.Code.begin() + from, donor.Code.begin() + from + count);
    if (!std::ranges::all_of(run, [&](const TVelkarnInstruction& instruction) { return CanBind(instruction.Code()); }))
        return;

    // The gap must be open before references into Code are taken, since inserting may move the
    // vector's storage.
    OpenGap(at, count);
    for (int32_t offset = 0; offset < count; ++offset) {
        TVelkarnInstruction& instruction = image_.Code[at + offset] = run[offset];
        const auto operands = instruction.Operands();
        for (size_t position = 0; position < operands.size(); ++position) {
            const TVelkarnOperandKind kind = operands[position].Kind;
            // A jump within the run keeps its way; any other target, literal and global is one of this module's.
            if (position == 0 && IsJump(instruction.Code()) && instruction.Target() >= from &&
                instruction.Target() < from + count)
                instruction.SetTarget(at + instruction.Target() - from);
            else if ((position == 0 && HasLocalTarget(instruction.Code())) || kind == okLiteral ||
                     (kind == okStatic && !statics_.empty()))
                SetNewValue(instruction, position, at + offset);
        }
        // The donor's fix-ups are not copied. With nothing to keep, the pointers get indexes used
        // by this module's instructions of the same code, or random ones.
        BindPointers(at + offset);
    }
}

bool CodeMutator::ChangeOperand() {
    if (image_.Code.empty())
        return false;
    const auto index = static_cast<int32_t>(Below(Size()));
    TVelkarnInstruction& instruction = image_.Code[index];
    const auto operands = instruction.Operands();
    if (operands.empty())
        return false;
    const size_t position = Below(operands.size());
    if (operands[position].Kind == okUnbound)
        return false;
    if (NeedsFixup(operands[position])) {
        // The old fix-ups go first, as BindPointers only adds. Both calls work on the whole
        // instruction, so its other pointers may change too.
        UnbindPointers(index);
        BindPointers(index);
    } else {
        SetNewValue(instruction, position, index);
    }
    return true;
}

bool CodeMutator::ChangeCode() {
    if (image_.Code.empty())
        return false;
    TVelkarnInstruction& instruction = image_.Code[Below(Size())];
    const auto& siblings = SiblingsOf(instruction.Code());
    const TVelkarnInstructionCode code = Pick(siblings);
    // Reported as no change, so that Mutate tries again. A code without siblings ends here each
    // time.
    if (code == instruction.Code())
        return false;
    // The pointer operands are of the same sorts at the same places, so the fix-ups still fit.
    instruction = WithCode(code, instruction);
    return true;
}

bool CodeMutator::ReplaceInstruction() {
    if (image_.Code.empty())
        return false;
    const auto index = static_cast<int32_t>(Below(Size()));
    // Now and then a code that the machine does not know at all.
    const auto code = TVelkarnInstructionCode(OneIn(40) ? tiNOOP + 1 + Below(3) : Below(tiNOOP + 1));
    if (!CanBind(code))
        return false;
    // The fix-ups are tied to the old code's operand offsets, so they are taken off before the
    // code changes. What they pointed to is handed on, and a new operand of the same kind will
    // mostly get it back.
    const auto kept = UnbindPointers(index);
    image_.Code[index] = Remade(code, image_.Code[index], index);
    BindPointers(index, kept);
    return true;
}

bool CodeMutator::InsertCopy() {
    if (image_.Code.empty())
        return false;
    const auto from = static_cast<int32_t>(Below(Size()));
    const auto at = static_cast<int32_t>(Below(Size() + 1));
    TVelkarnInstruction copy = image_.Code[from];
    std::set<std::pair<TVelkarnOperandKind, uint32_t>> kept;
    // Gathered before the gap opens, since OpenGap shifts the fix-ups of later instructions and
    // from would then no longer find them.
    for (const TVelkarnOperandKind kind : PointerKinds)
        for (const TVelkarnFixup& fixup : image_.FixupsOf(kind))
            if (InstructionOf(fixup) == from)
                kept.emplace(kind, fixup.Index);
    OpenGap(at, 1);
    // The copy was taken out of the vector before OpenGap adjusted the targets there, so its own
    // needs the same step: a copied jump to 9 put in at 4 goes to 10.
    if (HasLocalTarget(copy.Code()))
        copy.SetTarget(Opened(copy.Target(), at, 1));
    image_.Code[at] = copy;
    if (OneIn(3) && !copy.Operands().empty())
        SetNewValue(image_.Code[at], Below(copy.Operands().size()), at);
    BindPointers(at, kept);
    return true;
}

bool CodeMutator::InsertNew() {
    const auto code = TVelkarnInstructionCode(Below(tiNOOP + 1));
    if (!CanBind(code))
        return false;
    // The model lends its line number and those operands that fit the new code, so that the new
    // instruction looks like its surroundings. In empty code a default instruction stands in for
    // it.
    const TVelkarnInstruction model = image_.Code.empty() ? TVelkarnInstruction() : image_.Code[Below(Size())];
    const auto at = static_cast<int32_t>(Below(Size() + 1));
    OpenGap(at, 1);
    image_.Code[at] = Remade(code, model, at);
    BindPointers(at);
    return true;
}

bool CodeMutator::DeleteInstruction() {
    if (Size() < 2)
        return false;
    const auto at = static_cast<int32_t>(Below(Size()));
    // Three times in four a single instruction, otherwise one to three, without going past the
    // end.
    CloseGap(at, std::min<int32_t>(OneIn(4) ? 1 + Below(3) : 1, Size() - at));
    return true;
}

// Jump targets and entries stay as they are, so a jump to the first of the two now arrives at the
// other instruction. Only the fix-ups follow their instructions.
bool CodeMutator::SwapNeighbours() {
    if (Size() < 2)
        return false;
    const auto at = static_cast<int32_t>(Below(Size() - 1));
    std::swap(image_.Code[at], image_.Code[at + 1]);
    for (const TVelkarnOperandKind kind : PointerKinds)
        for (TVelkarnFixup& fixup : image_.FixupsOf(kind)) {
            // The else matters: a fix-up moved on by one instruction now belongs to at + 1, and a
            // second separate test would move it straight back.
            if (InstructionOf(fixup) == at)
                fixup.Offset += sizeof(TVelkarnInstruction);
            else if (InstructionOf(fixup) == at + 1)
                fixup.Offset -= sizeof(TVelkarnInstruction);
        }
    return true;
}

// Takes an instruction out and puts it in elsewhere, with its pointers and target. The new place
// is picked from the shortened code and may be its end.
bool CodeMutator::MoveInstruction() {
    if (Size() < 2)
        return false;
    const auto from = static_cast<int32_t>(Below(Size()));
    TVelkarnInstruction moved = image_.Code[from];
    // Must come before CloseGap, which drops the fix-ups of what it removes without telling what
    // they pointed to.
    const auto kept = UnbindPointers(from);
    CloseGap(from, 1);
    const auto to = static_cast<int32_t>(Below(Size() + 1));
    OpenGap(to, 1);
    // The moved instruction was outside the vector during both steps, so its target takes them
    // here in the same order. Moved from 5 to 2 with target 8, it goes to 7 when the gap closes
    // and to 8 again when the new one opens.
    if (HasLocalTarget(moved.Code()))
        moved.SetTarget(Opened(Closed(moved.Target(), from, 1), to, 1));
    image_.Code[to] = moved;
    BindPointers(to, kept);
    return true;
}

bool CodeMutator::CopyRun() {
    if (image_.Code.empty())
        return false;
    const auto from = static_cast<int32_t>(Below(Size()));
    const auto count = static_cast<int32_t>(1 + Below(std::min<int32_t>(6, Size() - from)));
    const auto at = static_cast<int32_t>(Below(Size() + 1));
    // The run's own jumps keep their way, and the rest go where they went.
    std::vector<TVelkarnInstruction> run(image_.Code.begin() + from, image_.Code.begin() + from + count);
    // One set for each instruction of the run, taken while the indexes are still those from before
    // the gap. The run is a copy as well, so the gap may even open inside the original.
    std::vector<std::set<std::pair<TVelkarnOperandKind, uint32_t>>> kept(count);
    for (const TVelkarnOperandKind kind : PointerKinds)
        for (const TVelkarnFixup& fixup : image_.FixupsOf(kind))
            if (const int32_t index = InstructionOf(fixup); index >= from && index < from + count)
                kept[index - from].emplace(kind, fixup.Index);
    OpenGap(at, count);
    for (int32_t offset = 0; offset < count; ++offset) {
        TVelkarnInstruction instruction = run[offset];
        if (HasLocalTarget(instruction.Code())) {
            // With four instructions from 10 copied to 20, a jump to 13 becomes 20 + 13 - 10 = 23
            // and stays within the copy. A jump to 30 leads out of the run and becomes 34, where
            // its old goal now is.
            const int32_t target = instruction.Target();
            instruction.SetTarget(IsJump(instruction.Code()) && target >= from && target < from + count
                                      ? at + target - from
                                      : Opened(target, at, count));
        }
        image_.Code[at + offset] = instruction;
        BindPointers(at + offset, kept[offset]);
    }
    return true;
}

bool CodeMutator::ChangeFunction() {
    if (image_.Functions.empty())
        return false;
    ModuleImage::Function& function = image_.Functions[Below(image_.Functions.size())];
    std::vector<ModuleImage::Type>& parameters = function.Parameters;
    switch (Below(5)) {
    case 0:
        // Two times in three an entry or target from the pool, which is more likely to be a
        // sensible start than a random index.
        function.Entry = !entries_.empty() && !OneIn(3) ? Pick(entries_) : static_cast<int32_t>(Below(Size()));
        break;
    case 1:
        if (parameters.empty())
            return false;
        parameters[Below(parameters.size())] = NewType();
        break;
    case 2:
        // Keeps repeated changes from making ever longer parameter lists.
        if (parameters.size() >= 8)
            return false;
        parameters.insert(parameters.begin() + Below(parameters.size() + 1), NewType());
        break;
    case 3:
        if (parameters.empty())
            return false;
        parameters.erase(parameters.begin() + Below(parameters.size()));
        break;
    default:
        // A function has one result at most.
        if (!function.Results.empty() && OneIn(3))
            function.Results.clear();
        else
            function.Results = {NewType()};
    }
    return true;
}

bool CodeMutator::ChangeVariable() {
    if (image_.Variables.empty())
        return false;
    ModuleImage::Variable& variable = image_.Variables[Below(image_.Variables.size())];
    switch (Below(3)) {
    case 0: variable.VariableType = NewType(); break;
    case 1: variable.Index = Plus(variable.Index, OneIn(2) ? 1 : -1); break;
    default: variable.Static = !variable.Static;
    }
    return true;
}

// Points one fix-up at a random entry of the same table. The instruction and the operand that it
// fills stay the same, so only the meaning of the pointer changes.
bool CodeMutator::ChangeFixup() {
    const TVelkarnOperandKind kind = PointerKinds[Below(std::size(PointerKinds))];
    std::vector<TVelkarnFixup>& fixups = image_.FixupsOf(kind);
    if (fixups.empty())
        return false;
    fixups[Below(fixups.size())].Index = Below(image_.TableSize(kind));
    return true;
}

// A pointer operand can only be given a value if the table of its kind has an entry. Codes without
// such operands pass, since all_of is true for an empty list.
bool CodeMutator::CanBind(TVelkarnInstructionCode code) const {
    return std::ranges::all_of(InfoOf(code).Operands, [&](TVelkarnOperandInfo operand) {
        return !NeedsFixup(operand) || image_.TableSize(operand.Kind) > 0;
    });
}

// Makes room for count instructions and corrects the positions that refer to what lies behind. The
// gap holds default instructions that the caller must fill, and bind if they have pointers.
void CodeMutator::OpenGap(int32_t index, int32_t count) {
    for (TVelkarnInstruction& instruction : image_.Code)
        if (HasLocalTarget(instruction.Code()))
            instruction.SetTarget(Opened(instruction.Target(), index, count));
    for (ModuleImage::Function& function : image_.Functions)
        function.Entry = Opened(function.Entry, index, count);
    // Unlike a target, a fix-up at the index itself moves, because it belongs to the instruction
    // that moves. With two put in at 5, a fix-up of instruction 5 goes to 7 while a jump to 5
    // stays.
    for (const TVelkarnOperandKind kind : PointerKinds)
        for (TVelkarnFixup& fixup : image_.FixupsOf(kind))
            if (InstructionOf(fixup) >= index)
                fixup.Offset += count * sizeof(TVelkarnInstruction);
    // Inserted last, so that the loop over the targets sees only the old instructions.
    image_.Code.insert(image_.Code.begin() + index, count, TVelkarnInstruction());
}

// The reverse of OpenGap. When the gap was at the end of the code, a target inside it becomes the
// new size, one past the last instruction.
void CodeMutator::CloseGap(int32_t index, int32_t count) {
    image_.Code.erase(image_.Code.begin() + index, image_.Code.begin() + index + count);
    for (TVelkarnInstruction& instruction : image_.Code)
        if (HasLocalTarget(instruction.Code()))
            instruction.SetTarget(Closed(instruction.Target(), index, count));
    for (ModuleImage::Function& function : image_.Functions)
        function.Entry = Closed(function.Entry, index, count);
    for (const TVelkarnOperandKind kind : PointerKinds) {
        std::vector<TVelkarnFixup>& fixups = image_.FixupsOf(kind);
        // The fix-ups of the removed instructions must go before the later ones move. With two
        // taken out at 5, a fix-up of instruction 7 moves to 5, and would then be dropped as one
        // of the gap.
        std::erase_if(fixups, [&](const TVelkarnFixup& fixup) {
            return InstructionOf(fixup) >= index && InstructionOf(fixup) < index + count;
        });
        for (TVelkarnFixup& fixup : fixups)
            if (InstructionOf(fixup) >= index + count)
                fixup.Offset -= count * sizeof(TVelkarnInstruction);
    }
}

// The pairs it returns name the kind and the table entry but not the place, so BindPointers can
// put them on another index or another code.
std::set<std::pair<TVelkarnOperandKind, uint32_t>> CodeMutator::UnbindPointers(int32_t index) {
    std::set<std::pair<TVelkarnOperandKind, uint32_t>> removed;
    for (const TVelkarnOperandKind kind : PointerKinds)
        std::erase_if(image_.FixupsOf(kind), [&](const TVelkarnFixup& fixup) {
            return InstructionOf(fixup) == index && removed.emplace(kind, fixup.Index).second;
        });
    return removed;
}

// Adds a fix-up for each pointer operand of the instruction. The instruction must already be in
// the code, and its old fix-ups gone, or an operand would end up with two. A kind with an empty
// table is skipped.
void CodeMutator::BindPointers(int32_t index, const std::set<std::pair<TVelkarnOperandKind, uint32_t>>& kept) {
    const TVelkarnInstruction& instruction = image_.Code[index];
    for (const TVelkarnOperandInfo operand : instruction.Operands()) {
        const size_t tableSize = image_.TableSize(operand.Kind);
        if (!NeedsFixup(operand) || tableSize == 0)
            continue;
        // Seven times in eight an operand gets back what was kept for its kind. Otherwise it
        // mostly takes an index used by the same code, and now and then a random one, so that a
        // change does not usually lose a good pointer.
        const auto same =
            std::ranges::find_if(kept, [&](const auto& pointer) { return pointer.first == operand.Kind; });
        const std::vector<uint32_t>& used = tableIndexes_[instruction.Code()];
        const uint32_t tableIndex = same != kept.end() && !OneIn(8) ? same->second
                                    : !used.empty() && !OneIn(4)    ? Pick(used)
                                                                    : Below(tableSize);
        image_.FixupsOf(operand.Kind)
            .push_back({static_cast<uint32_t>(index * sizeof(TVelkarnInstruction) + operand.Offset), tableIndex});
    }
}

// Builds an instruction of the given code for the place index, with as much of the model as fits.
// Pointers get their real value only when the caller binds them after storing the result.
TVelkarnInstruction CodeMutator::Remade(TVelkarnInstructionCode code, const TVelkarnInstruction& model, int32_t index) {
    TVelkarnInstruction made(code);
    made.SetCodeLine(model.CodeLine());
    const auto operands = made.Operands();
    for (size_t position = 0; position < operands.size(); ++position) {
        const TVelkarnOperandInfo operand = operands[position];
        // A target is made anew even if the model has a number at the same offset, because a count
        // such as 3 says nothing about where to jump.
        const bool isTarget = position == 0 && HasLocalTarget(code);
        const auto alike = std::ranges::find_if(model.Operands(), [&](TVelkarnOperandInfo other) {
            return other.Offset == operand.Offset && ClassOf(other.Kind) == ClassOf(operand.Kind);
        });
        if (!isTarget && alike != model.Operands().end())
            CopyOperand(made, model, operand);
        else
            SetNewValue(made, position, index);
    }
    return made;
}

// The index is where the instruction stands or will stand. It sets the neighbourhood for
// registers, stack operands and targets, so the instruction need not be in the code yet.
void CodeMutator::SetNewValue(TVelkarnInstruction& instruction, size_t position, int32_t index) {
    const TVelkarnOperandInfo operand = instruction.Operands()[position];
    const TVelkarnInstructionCode code = instruction.Code();
    switch (operand.Kind) {
    case okIn:
    case okTake:
    case okInOut:
    case okOut:
    case okSaved: {
        const auto near = Nearby<TVelkarnRegister>(index, operand.Kind);
        instruction.SetOperand(position, near && !OneIn(3) ? *near : NewRegister());
        break;
    }
    case okStack: {
        const auto near = Nearby<TVelkarnStackOperand>(index, okStack);
        instruction.SetOperand(
            position, near && OneIn(2) ? *near : NewStackOperand(instruction.Operand<TVelkarnStackOperand>(position)));
        break;
    }
    case okStatic: {
        auto global = instruction.Operand<TVelkarnStaticOperand>(position);
        // Takes over a whole global that the file uses, or moves to the one beside the old and
        // keeps the rest of the operand.
        if (!statics_.empty() && !OneIn(4))
            global = Pick(statics_);
        else
            global.Offset = Plus(global.Offset, OneIn(2) ? 1 : -1);
        instruction.SetOperand(position, global);
        break;
    }
    case okFloat: instruction.SetOperand(position, NewFloat(instruction.Operand<double>(position))); break;
    case okDword:
        // The first dword of such a code is a place in the code, not a count, so it needs its own
        // choice of values.
        if (position == 0 && HasLocalTarget(code)) {
            instruction.SetTarget(NewTarget(index));
            break;
        }
        [[fallthrough]];
    case okInt:
    case okWord: WriteNumber(instruction, operand, NewCount(code, position, ReadNumber(instruction, operand))); break;
    case okHandle: instruction.SetOperand(position, static_cast<int32_t>(Below(4))); break;
    case okLiteral:
        // One time in 16 the range is one wider, so the index may be just past the last string:
        // with five strings, 5 instead of at most 4.
        instruction.SetOperand(position, static_cast<int32_t>(Below(image_.Strings.size() + OneIn(16))));
        break;
    case okEntry:
        instruction.SetTarget(!entries_.empty() && !OneIn(4) ? Pick(entries_) : static_cast<int32_t>(Below(Size())));
        break;
    default: break; // pointers, which fix-ups give
    }
}

// Picks an operand of the same class from the code around index, since neighbouring instructions
// tend to work on the same values. One used several times there is found several times and so is
// likelier. T must be the type that the class is stored as.
template <class T>
std::optional<T> CodeMutator::Nearby(int32_t index, TVelkarnOperandKind kind) {
    constexpr int32_t Reach = 12;
    std::vector<T> found;
    // From 12 before index to 11 after, within the code: around 5 in a code of 10 instructions,
    // all of 0 to 9.
    for (int32_t at = std::max(0, index - Reach); at < std::min(Size(), index + Reach); ++at) {
        const TVelkarnInstruction& instruction = image_.Code[at];
        const auto operands = instruction.Operands();
        for (size_t position = 0; position < operands.size(); ++position)
            if (ClassOf(operands[position].Kind) == ClassOf(kind))
                found.push_back(instruction.Operand<T>(position));
    }
    if (found.empty())
        return std::nullopt;
    return Pick(found);
}

TVelkarnRegister CodeMutator::NewRegister() {
    if (!registers_.empty() && !OneIn(4))
        return Pick(registers_);
    if (!OneIn(3)) {
        // Goes up to two past the highest register in use, so with 10 the highest, 0 to 12. That
        // tries registers that are just out of use, and the cap keeps it within the machine's
        // registers.
        const TVelkarnRegister highest = registers_.empty() ? FirstExpressionRegister : std::ranges::max(registers_);
        return static_cast<TVelkarnRegister>(Below(std::min<size_t>(highest + 3, RegisterCount)));
    }
    static constexpr TVelkarnRegister Edges[] = {0, 1, FirstExpressionRegister, RegisterCount - 1};
    return OneIn(2) ? Edges[Below(std::size(Edges))] : static_cast<TVelkarnRegister>(Below(RegisterCount));
}

// Three rolls in eight take a stack operand of the file, two move the offset by one or two, one
// changes only the scope, and two make a new operand. Without any in the file, the first three
// move the offset as well.
TVelkarnStackOperand CodeMutator::NewStackOperand(TVelkarnStackOperand old) {
    switch (Below(8)) {
    case 0:
    case 1:
    case 2:
        if (!stackOperands_.empty())
            return Pick(stackOperands_);
        [[fallthrough]];
    case 3:
    case 4: old.Offset = Plus(old.Offset, (OneIn(2) ? 1 : -1) * (OneIn(4) ? 2 : 1)); return old;
    case 5: old.Scope = TVelkarnScope(int(Below(5)) + scBottom); return old;
    default: {
        // The sign of the offset follows the scope, so that the result is plausible: a depth of 2
        // gives -2 from the top, -3 among the parameters and 2 elsewhere.
        const auto scope = TVelkarnScope(int(Below(5)) + scBottom);
        const auto depth = static_cast<int32_t>(Below(4));
        return {scope, scope == scTop ? -depth : scope == scParameters ? -1 - depth : depth};
    }
    }
}

// Mixes counts that the same operand of the same code has in the file with small steps, small
// numbers and edges. The edges are 64 bits wide, and WriteNumber cuts them to the operand. 2^53 +
// 1 is there as the first whole number that a double cannot hold.
int64_t CodeMutator::NewCount(TVelkarnInstructionCode code, size_t position, int64_t old) {
    static constexpr int64_t Edges[] = {0,
                                        1,
                                        -1,
                                        2,
                                        3,
                                        7,
                                        63,
                                        64,
                                        -64,
                                        255,
                                        0x7FFFFFFF,
                                        -0x80000000LL,
                                        0x100000000LL,
                                        (int64_t{1} << 53) + 1,
                                        std::numeric_limits<int64_t>::max(),
                                        std::numeric_limits<int64_t>::min()};
    const std::vector<int64_t>& seen = counts_[{code, position}];
    const uint32_t roll = Below(20);
    // Without a count seen for this operand, these rolls fall to the next test, so 15 of 20 change
    // the old number by one.
    if (roll < 9 && !seen.empty())
        return Pick(seen);
    if (roll < 15)
        return Plus(old, OneIn(2) ? 1 : -1);
    if (roll < 18)
        return Below(4);
    return Edges[Below(std::size(Edges))];
}

double CodeMutator::NewFloat(double old) {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    static const double Edges[] = {0.0,
                                   -0.0,
                                   0.5,
                                   1.0,
                                   -2.5,
                                   std::nan(""),
                                   -std::nan(""),
                                   Infinity,
                                   -Infinity,
                                   0x1p53,
                                   0x1p63,
                                   1e308,
                                   std::numeric_limits<double>::denorm_min()};
    switch (Below(4)) {
    // From 2^53 on, adding 1 may give the same number again, and negating 0.0 gives -0.0, which
    // compares equal but has other bits.
    case 0: return old + 1;
    case 1: return -old;
    default: return Edges[Below(std::size(Edges))];
    }
}

int32_t CodeMutator::NewTarget(int32_t from) {
    const uint32_t roll = Below(10);
    if (roll < 4 && Size() > 0)
        return std::clamp<int32_t>(from + static_cast<int32_t>(Below(17)) - 8, 0, Size() - 1);
    if (roll < 7 && !entries_.empty())
        return Pick(entries_);
    if (roll < 9)
        return static_cast<int32_t>(Below(Size()));
    // Out of the code, which only the initialisation code may do.
    return OneIn(3) ? -1 : Size() + static_cast<int32_t>(Below(2));
}

// A type of the host if the module names any, one time in four, otherwise a built-in one up to
// btString.
ModuleImage::Type CodeMutator::NewType() {
    if (!image_.HostTypes.empty() && OneIn(4))
        return {tkExtended, 0, Below(image_.HostTypes.size())};
    return {tkBuiltIn, 0, Below(btString + 1)};
}

} // namespace velkarn
