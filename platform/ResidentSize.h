// A backstop behind the count of platform/Memory.h: what the system itself holds in RAM for the process. What no count
// names, such as what a library keeps for itself, then still ends the game with a report before the system would have
// to kill it.
#pragma once

#include "platform/Memory.h"

#include <cstddef>

namespace platform {

// Beyond the bound, the program, its libraries and the display's driver, which take about 100 MiB, and what is
// decoded or copied for a moment before it is counted, such as a picture of at most 256 MiB.
constexpr std::size_t MaxResidentSize = Memory::Bound + (std::size_t{512} << 20);

// Under the address sanitizer, whose shadow and quarantine hold far more than the program asks for, there is no
// backstop.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ResidentSizeIsBounded = false;
#elif defined(__has_feature)
constexpr bool ResidentSizeIsBounded = !__has_feature(address_sanitizer);
#else
constexpr bool ResidentSizeIsBounded = true;
#endif

// The process's resident size in bytes; 0 where the system does not say.
std::size_t ResidentSize();

// Throws std::bad_alloc when the process holds more than that in RAM, where ResidentSizeIsBounded.
void RequireResidentSize(std::size_t most = MaxResidentSize);

} // namespace platform
