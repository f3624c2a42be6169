// Standard input and output.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

void WriteConsole(std::string_view text);
void FlushConsole();

// The next line without its LF or CR LF, or nothing at the end of input. A prompt written before is shown first.
std::optional<std::string> ReadConsoleLine();

} // namespace platform
