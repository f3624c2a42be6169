/*
 * Runs the verifier over a linked module and puts its rules into words. A failed proof leaves as
 * an exception, so a normal return means that the module passed, and VerifyCode can drop the step
 * count.
 */
#include "engine/modules/CodeVerifier.h"

#include "engine/modules/verifier/Verifier.h"

namespace velkarn {

void VerifyCode(const TVelkarnModule& module) {
    ProofSteps(module);
}

uint64_t ProofSteps(const TVelkarnModule& module) {
    return verifier::CodeVerifier(module).Verify();
}

const char* NameOf(TVelkarnProofRule rule) {
    using enum TVelkarnProofRule;
    switch (rule) {
    case WrongKind: return "wrong kind";
    case NoSuchEntry: return "no such entry";
    case StackDepth: return "stack depth";
    case Control: return "control";
    case CallShape: return "call shape";
    case NoSuchSymbol: return "no such symbol";
    case ReadOnly: return "read-only";
    case BlockLeaves: return "block leaves";
    case HostControl: return "host control";
    case ListShape: return "list shape";
    case NoSuchMember: return "no such member";
    case HostRoutine: return "host routine";
    case NoSuchGlobal: return "no such global";
    case TooCostly: return "too costly";
    case NoRule: return "no rule";
    }
    // Reached only by a value that is none of the enumerators, such as one cast from a number.
    return "?";
}

} // namespace velkarn
