/*
 * Writes the session log and formats bytes for it. StartLog empties the file, then goes through
 * LogLine, which appends, so it has to run before any other line is logged.
 */
#include "kit/log.h"

#include <cstdarg>
#include <cstdio>

#include "platform/winapi.h"

namespace vt {

namespace {

// Counts the terminating zero, which leaves 255 characters of text.
constexpr size_t kLongestLine = 256;

} // namespace

void StartLog() {
    std::FILE* f = std::fopen(kLogFile, "wb");
    if (f != nullptr) std::fclose(f);
    // When the game started, so that a log sent with a report can be matched to what the player saw.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    LogLine("started %04u-%02u-%02u %02u:%02u:%02u (local time)", now.wYear, now.wMonth, now.wDay, now.wHour,
            now.wMinute, now.wSecond);
}

void LogLine(const char* format, ...) {
    char line[kLongestLine];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the length the whole text needs, not what it stored: for 300 characters,
    // 255 are written.
    const size_t used =
        static_cast<size_t>(length) < sizeof line ? static_cast<size_t>(length) : sizeof line - 1;
    std::FILE* f = std::fopen(kLogFile, "ab");
    if (f == nullptr) return;
    std::fwrite(line, 1, used, f);
    std::fwrite("\r\n", 1, 2, f);
    std::fclose(f);
}

// Eight bytes fill HexText exactly: 16 digits, 7 spaces and the zero make 24. A count of 0 gives
// an empty string.
void FormatHex(const uint8_t* bytes, size_t count, HexText& text) {
    static const char kDigits[] = "0123456789ABCDEF";
    size_t n = 0;
    for (size_t i = 0; i < count && i < kLongestHexRun; ++i) {
        if (i > 0) text[n++] = ' ';
        text[n++] = kDigits[bytes[i] >> 4];
        text[n++] = kDigits[bytes[i] & 0xF];
    }
    text[n] = '\0';
}

} // namespace vt
