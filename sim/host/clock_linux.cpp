// The stand-in for GetLocalTime, the Windows function the plug-in's log asks for the time of the
// start, and how far ahead the stand-in for GetSystemTimeAsFileTime (winapi_linux.cpp) is. The
// executable exports GetLocalTime, so the plug-in's undefined reference binds to it when it is
// loaded.
#include "sim/host/clock.h"

namespace sim {

namespace {

LocalTime g_now = kFixedLocalTime;
int64_t g_systemClockAhead = 0;

struct SystemTime { // SYSTEMTIME
    uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};
static_assert(sizeof(SystemTime) == 16);

// Day of the week, 0 = Sunday (Sakamoto's method for the Gregorian calendar).
uint16_t DayOfWeek(int year, int month, int day) {
    static const int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return static_cast<uint16_t>((year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) %
                                 7);
}

} // namespace

void SetLocalTime(const LocalTime& time) {
    g_now = time;
}

void SetSystemClockAhead(int64_t seconds) {
    g_systemClockAhead = seconds;
}

int64_t SystemClockAhead() {
    return g_systemClockAhead;
}

} // namespace sim

using namespace sim;

extern "C" __attribute__((stdcall, visibility("default"), used)) void GetLocalTime(SystemTime* time) {
    if (time == nullptr) return;
    *time = {g_now.year,   g_now.month,       DayOfWeek(g_now.year, g_now.month, g_now.day),
             g_now.day,    g_now.hour,        g_now.minute,
             g_now.second, g_now.milliseconds};
}
