// The plug-in's log, "Vantorel.log" in the working folder: a few lines per session for players to
// read and send along with a report. Each line is written on its own (opened, appended, closed), so
// no handle is held across host calls and a line written is on disk at once. A log that cannot be
// written changes nothing else.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// The log's file, named so in the working folder.
constexpr const char* kLogFile = "Vantorel.log";

// Starts a new log in place of the previous session's, with one line: the local date and time of
// the start ("started 2024-05-17 21:04:09 (local time)").
void StartLog();

// Appends one line, formatted as printf formats it, ended by "\r\n" (players open the log in Windows
// editors, and both builds write the same bytes). A line longer than 255 characters is cut.
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Bytes as the log shows them: two hexadecimal digits each, separated by spaces; the first
// kLongestHexRun of them.
constexpr size_t kLongestHexRun = 8;
using HexText = char[3 * kLongestHexRun];
void FormatHex(const uint8_t* bytes, size_t count, HexText& text);

} // namespace vt
