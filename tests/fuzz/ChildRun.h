// Runs code that might never end, or might crash, in a child process. The child's coverage is lost to the fuzzer.
#pragma once

#include <chrono>
#include <functional>

namespace velkarn {

// False if the work ran out of time and was killed. The child reads nothing and writes only to the standard error,
// and ends with _exit, so that none of the parent's exit handlers run twice. A child that fails in any other way,
// by a signal, a sanitizer's report, a leak or an exception that leaves the work, is a finding: this throws.
bool RunInChild(const std::function<void()>& work, std::chrono::milliseconds limit);

} // namespace velkarn
