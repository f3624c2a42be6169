#include "platform/Clock.h"

#include <array>
#include <ctime>

namespace platform {

using namespace std::chrono;

LocalTime LocalNow() {
    const auto now = system_clock::now();
    const std::time_t universal = system_clock::to_time_t(now);
    // Looking up the zone costs many times more than reading the clock, so it is done once a second.
    static std::time_t lookedUpAt = -1;
    static std::tm fields;
    if (universal != lookedUpAt)
        localtime_r(&(lookedUpAt = universal), &fields);
    return LocalTime(floor<milliseconds>(now.time_since_epoch()) + seconds(fields.tm_gmtoff));
}

std::string DateTimeText(LocalTime time) {
    const std::time_t count = floor<seconds>(time).time_since_epoch().count();
    std::tm fields{};
    gmtime_r(&count, &fields); // The zone's offset is part of the count already.
    std::array<char, 32> text;
    return {text.data(), std::strftime(text.data(), text.size(), "%Y-%m-%d %H:%M:%S", &fields)};
}

} // namespace platform
