// The text of "Vantorel.ini": reading its values out of it and writing changed values back into it,
// keeping everything else of the player's (comments, blank lines, spacing, order, line ends). The
// plug-in (ini_file.cpp) and the settings tool read and write the file through these alone.
//
//     ; a comment
//     [Vantorel]
//     head-bob = 0.3
//     horizon-lock = on     ; a comment after a value
//
// Lines end with LF or CR LF; a UTF-8 byte-order mark at the start is skipped; spaces and tabs around
// keys, values and the section name are not part of them, and keys, the section's name and on/off are
// read in any case. The [Vantorel] section is optional: lines before any section are the plug-in's
// too, and those under another section are not. A line that is not understood, an unknown key and a
// value that is not a number or out of range change nothing (the key keeps its value from an earlier
// line, or its default) and are reported; a key given again takes the later line's value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "settings/ini_values.h"

namespace vt {

// What a line holds that is not used, for the log and the tool.
enum class IniProblemKind : uint8_t {
    NotKeyValue,  // neither blank, a comment, a section nor key = value
    UnknownKey,   // key = value with a key that is none of kIniKeys
    NotNumber,    // a number key whose value is not a decimal number
    NotSwitch,    // a switch whose value is neither on nor off
    OutOfRange,   // a number outside the key's range
    Repeated,     // the key was given on an earlier line too (`firstLine`); this line's value is used
    OtherSection, // a section that is not [Vantorel]: its lines are not the plug-in's
};

struct IniProblem {
    IniProblemKind kind;
    int line;      // 1-based
    int firstLine; // Repeated: the key's earlier line
    const IniKey* key;
    // The text in question as it stands in the file (the key, the value or the whole line), not
    // terminated.
    const char* text;
    size_t textLength;
};

// Called for each problem in the order of the lines.
using IniProblemSink = void (*)(const IniProblem& problem, void* context);

// The values of the text, every key without a usable line at its default; each problem is handed to
// `sink` (which may be null).
IniSettingsBlock ReadIniText(const char* text, size_t size, IniProblemSink sink, void* context);

// One problem in words, without the file's name: `line 3: unknown key "head-bobb"; the line is
// ignored`. Cut to fit `size`.
void IniProblemText(const IniProblem& problem, char* out, size_t size);

// The text with the values `values` in place of those it holds: each key whose value differs from
// what `text` gives has the value of its line in use (its last line with a usable value, else its
// last line) replaced, spacing and a comment after it kept; a key without a line is added as
// "key = value" after the last line of the plug-in's part of the file. An empty text becomes
// "[Vantorel]" with every key, in CR LF lines. Lines added take the file's line end (that of its first
// line). Returns the new text's length, or 0 when it does not fit `capacity`.
size_t WriteIniText(const char* text, size_t size, const IniSettingsBlock& values, char* out,
                    size_t capacity);

// A value as the file holds it: "on"/"off" for a switch, otherwise the shortest decimal text that
// reads back as the same float ("0.3"). At least 16 bytes of room.
void IniValueText(const IniKey& key, float value, char* out, size_t size);

// A decimal number as the file writes it: an optional sign, digits with at most one '.', an optional
// exponent (1e-3); at least one digit. False for anything else, and for a value that is not a finite
// float.
bool ReadIniNumber(const char* text, size_t length, float& value);

// The key named `name` (in any case), or null.
const IniKey* FindIniKey(const char* name, size_t length);

} // namespace vt
