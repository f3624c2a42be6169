// Proves that the machine can run a module's code as it stands, before the module is accepted.
#pragma once

#include "engine/modules/Module.h"

namespace velkarn {

// Follows the code from every way in: the initialisation code, each public function and each call target. For every
// instruction that can be reached it proves that
//   - each register and stack operand holds a value of the kind that the instruction needs;
//   - each stack operand names an entry that exists there, and paths that meet agree on the depth of the stack;
//   - each jump and call goes to an instruction of the code, and each path ends in a return, in a fault of the
//     machine's own making, or, in the initialisation code, by leaving the code.
// What it cannot prove makes the file count as corrupted. The module must be linked: its pointers are those of the
// running host, and the modules that it requires are loaded.
void VerifyCode(const TVelkarnModule& module);

// Why the check refused code. The loader reports every refusal as a corrupted file, which tells nothing about the
// code, so only tests of the check ask.
enum class TVelkarnRefusal {
    TooCostly, // the proof would take longer than its budget
};

class EVelkarnRefusedCode : public EVelkarnVerificationException {
public:
    explicit EVelkarnRefusedCode(TVelkarnRefusal reason)
        : EVelkarnVerificationException("Corrupted file."), Reason(reason) {}

    TVelkarnRefusal Reason;
};

} // namespace velkarn
