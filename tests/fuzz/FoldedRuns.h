// Folding steps must keep the meaning of every module that the loader accepts, not only of those that the compiler
// makes.
#pragma once

#include "engine/machine/Program.h"

#include <string>
#include <string_view>

namespace velkarn {

// What a run of the file shows, in an engine of its own: how the initialisers end, what each public function gives or
// raises, called with zero values and then, if it has parameters, with others of their types, what the module prints,
// and how many test nodes are left once the machine is gone. The results are let go of only after the machine,
// as a host may do. Throws if the file does not load, or if a node outlives the engine.
std::string TranscriptOf(std::string_view file, TVelkarnFolding folding);

// Runs the file with and without folding in a child process, and throws if the two transcripts differ, or if the child
// crashes, leaks or raises a sanitizer's report. Running out of time is no finding.
void RequireFoldingKeepsMeaning(std::string_view file);

} // namespace velkarn
