/*
 * Translates between Windows virtual-key codes and the names a player types. ParseKey tries a
 * single letter or digit, then the name table, then a number, and throws when none fits; KeyName
 * goes the other way through the same forms and has an answer for any code. For a code from 1 to
 * 254, ParseKey reads KeyName's text back as the same code, so a change to one has to be matched
 * in the other.
 */
#include "cfgtool/keys.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

#include "cfgtool/errors.h"
#include "cfgtool/names.h"

namespace cfgtool {

namespace {

struct NamedKey {
    const char* name;
    int32_t code;
};

// Besides the letters and digits, whose codes are their upper-case characters. The first name of a
// code is the one shown.
constexpr NamedKey kNamedKeys[] = {
    {"backspace", 0x08}, {"tab", 0x09},     {"enter", 0x0D},   {"shift", 0x10},    {"ctrl", 0x11},
    {"control", 0x11},   {"alt", 0x12},     {"pause", 0x13},   {"capslock", 0x14}, {"escape", 0x1B},
    {"esc", 0x1B},       {"space", 0x20},   {"pageup", 0x21},  {"pagedown", 0x22}, {"end", 0x23},
    {"home", 0x24},      {"left", 0x25},    {"up", 0x26},      {"right", 0x27},    {"down", 0x28},
    {"insert", 0x2D},    {"delete", 0x2E},  {"numpad0", 0x60}, {"numpad1", 0x61},  {"numpad2", 0x62},
    {"numpad3", 0x63},   {"numpad4", 0x64}, {"numpad5", 0x65}, {"numpad6", 0x66},  {"numpad7", 0x67},
    {"numpad8", 0x68},   {"numpad9", 0x69}, {"f1", 0x70},      {"f2", 0x71},       {"f3", 0x72},
    {"f4", 0x73},        {"f5", 0x74},      {"f6", 0x75},      {"f7", 0x76},       {"f8", 0x77},
    {"f9", 0x78},        {"f10", 0x79},     {"f11", 0x7A},     {"f12", 0x7B},
};

// Virtual-key codes run from 1 to 254.
constexpr int32_t kFirstCode = 1;
constexpr int32_t kLastCode = 254;

// True only if the whole text is one number that fits: from_chars stops at the first character it
// cannot use, so "12a" fails on the end test, and an empty or overflowing number fails on the
// error code.
bool ParseCode(const std::string& digits, int base, int32_t& code) {
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, code, base);
    return ec == std::errc() && ptr == end;
}

} // namespace

int32_t ParseKey(const std::string& text) {
    const std::string key = Lower(text);
    // Comes before the number, so "5" is the key 5 (code 0x35), not code 5. The casts are needed
    // because these functions are undefined for negative char values.
    if (key.size() == 1 && std::isalnum(static_cast<unsigned char>(key[0])))
        return std::toupper(static_cast<unsigned char>(key[0]));
    for (const NamedKey& k : kNamedKeys)
        if (key == k.name) return k.code;
    int32_t code = 0;
    // "0x" alone is not taken as hexadecimal and is refused below for its leading zero.
    const bool hex = key.size() > 2 && key.compare(0, 2, "0x") == 0;
    // "07" is no key: a one-digit key is that digit's key, and a code is written without leading zeros.
    if (!hex && key.size() > 1 && key[0] == '0')
        throw BadInput("key \"" + text +
                       "\" has a leading zero: a key code is written without one (or in 0x "
                       "hexadecimal), and the digit keys as one digit (0..9)");
    // The prefix is cut off because from_chars does not accept it: "0x41" is parsed as "41" and
    // gives 65, the key A.
    const bool isCode = hex ? ParseCode(key.substr(2), 16, code) : ParseCode(key, 10, code);
    if (!isCode) {
        std::vector<std::string> names;
        for (const NamedKey& k : kNamedKeys)
            names.push_back(k.name);
        const std::string closest = DidYouMean(text, names);
        if (!closest.empty()) throw BadInput("unknown key name \"" + text + "\"" + closest);
        throw BadInput(
            "unknown key name \"" + text + "\" (" + Command("vantorel-cfg help") + " lists the names)", true);
    }
    // Catches what parses but is out of range, such as "255", "0x0" or "-5".
    if (!IsKeyCode(code)) throw BadInput("key code " + text + " is not a virtual-key code (1..254)");
    return code;
}

bool IsKeyCode(int32_t code) {
    return code >= kFirstCode && code <= kLastCode;
}

std::string KeyName(int32_t code) {
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return std::string(1, static_cast<char>(std::tolower(code)));
    for (const NamedKey& k : kNamedKeys)
        if (code == k.code) return k.name;
    // Fits the longest result, "-2147483648", with its terminator.
    char text[16];
    if (IsKeyCode(code))
        std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(code));
    else
        std::snprintf(text, sizeof text, "%d", static_cast<int>(code)); // no key a file should hold
    return text;
}

} // namespace cfgtool
