// The local time the plug-in is given on Linux, where the simulator supplies GetLocalTime
// (clock_linux.cpp): a fixed one, so that every run writes the same log, unless a test sets another.
// On Windows the plug-in asks the system's clock.
#pragma once

#include <cstdint>

namespace sim {

struct LocalTime {
    uint16_t year, month, day, hour, minute, second, milliseconds;
};

// 2001-02-03 04:05:06.789: every field of its own width and value, so a field printed in another's
// place or without its leading zero shows.
constexpr LocalTime kFixedLocalTime{2001, 2, 3, 4, 5, 6, 789};

// What GetLocalTime gives from now on. Linux only.
void SetLocalTime(const LocalTime& time);

} // namespace sim
