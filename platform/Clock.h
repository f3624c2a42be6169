// The wall clock, in the user's time zone.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// A local date and time, counted from 1970-01-01 00:00:00 of the same zone.
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

LocalTime LocalNow();

// "2026-12-31 23:59:59"
std::string DateTimeText(LocalTime time);

} // namespace platform
