// Random programs that are well typed and come to an end. A seed gives the same program everywhere.
#pragma once

#include <cstdint>
#include <string>

namespace velkarn {

// Both modules import the libraries of a TestEngine.
struct RandomProgram {
    // Hidden passes each constant through a function that gives it back, which keeps the compiler from folding the
    // operations that it takes part in: the machine does them instead. The program is otherwise the same.
    enum class Constants { Folded, Hidden };

    explicit RandomProgram(uint64_t seed, Constants constants = Constants::Folded);

    static constexpr const char* SharedName = "shared";

    std::string Shared;
    std::string Main; // It imports the other one. Its public functions take no arguments and are meant to be run.
};

} // namespace velkarn
