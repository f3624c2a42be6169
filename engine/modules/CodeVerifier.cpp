#include "engine/modules/CodeVerifier.h"

#include "engine/modules/verifier/Verifier.h"

namespace velkarn {

void VerifyCode(const TVelkarnModule& module) {
    verifier::CodeVerifier(module).Verify();
}

} // namespace velkarn
