// The clocks the plug-in is given on Linux, where the simulator supplies GetLocalTime
// (clock_linux.cpp) and GetSystemTimeAsFileTime (winapi_linux.cpp): the local time is a fixed one, so
// that every run writes the same log, unless a test sets another; the system time is the system's
// clock, unless a test puts it ahead. On Windows the plug-in asks the system's clocks.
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

// GetSystemTimeAsFileTime gives the system's clock `seconds` ahead from now on (0: the clock as it
// is; a test has time pass without a frame, or files stamped far from the clock). Linux only.
void SetSystemClockAhead(int64_t seconds);
int64_t SystemClockAhead();

} // namespace sim
