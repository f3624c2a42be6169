// Proves that the machine can run a module's code as it stands, before the module is accepted.
#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

// Follows the code from every way in: the initialisation code, each public function and each call target. For every
// instruction that can be reached it proves that
//   - each register and stack operand holds a value of the kind that the instruction needs;
//   - each stack operand names an entry that exists there, and paths that meet agree on the depth of the stack;
//   - each jump and call goes to an instruction of the code, and each path ends in a return, in an instruction that
//     the machine refuses to run, or, in the initialisation code, by leaving the code.
// What it cannot prove makes the file count as corrupted. The module must be linked: its pointers are those of the
// running host, and the modules that it requires are loaded.
void VerifyCode(const TVelkarnModule& module);

// The same, and the answer is how many steps the proof took. It may take 128 for each instruction and 65,536 more, and
// code whose proof would take more is refused as too costly. Each step is work of a size that no file can change.
uint64_t ProofSteps(const TVelkarnModule& module);

// The rule that a refused module breaks.
enum class TVelkarnProofRule : uint8_t {
    WrongKind,    // a register or an entry holds a value of another kind than the instruction needs
    NoSuchEntry,  // a stack operand names no entry that exists there
    StackDepth,   // too few entries for a pop, a call or a return, or paths that meet with stacks of other depths
    Control,      // a path that leaves the code or its function otherwise than by a return or, initialising, the end
    CallShape,    // a call of an entry outside the code, of more than one result, or one that changes the frame
    NoSuchSymbol, // another module's function or variable that is not there
    ReadOnly,     // a store into a static or into a property that scripts may not set
    BlockLeaves,  // an argument block that would leave the machine
    HostControl,  // an object put under host control that does not go at once to a host routine that takes it
    ListShape,    // a list that is not passed as its routine takes it
    NoSuchMember, // a field or an element that the object does not have, or of no type that a script knows
    HostRoutine,  // a host routine that a script cannot call so
    NoSuchGlobal, // a global that the initialisation code does not leave
    TooCostly,    // a proof that would take more work than its budget
    NoRule,       // a code of the table that the check has no rule for
};

const char* NameOf(TVelkarnProofRule rule);

// What the check throws. Reports name it as its base, with the base's text "Corrupted file.", as for any other damage
// of a file; the rule and the instruction (-1 where none is to blame) are for whoever looks closer.
class EVelkarnUnprovenCode final : public EVelkarnVerificationException {
public:
    EVelkarnUnprovenCode(TVelkarnProofRule rule, int32_t instruction)
        : EVelkarnVerificationException("Corrupted file."), Rule(rule), Instruction(instruction) {}

    TVelkarnProofRule Rule;
    int32_t Instruction;
};

} // namespace velkarn
