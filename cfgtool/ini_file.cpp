/*
 * Shows, changes and writes back the values of a settings text file, working from the key table
 * vt::kIniKeys. LoadIni turns the text into values and a list of problems, SetIniValue changes one
 * value in memory, and SaveIni merges the values into the text that was loaded, so one IniFile has
 * to pass through them in that order. Each key carries a pointer to its member of the values
 * block, which lets the loops here reach a value without naming it.
 */
#include "cfgtool/ini_file.h"

#include <algorithm>

#include "cfgtool/errors.h"
#include "cfgtool/names.h"
#include "cfgtool/number.h"
#include "cfgtool/record_file.h"
#include "settings/file.h"
#include "settings/ini_file.h"
#include "settings/ini_text.h"

namespace cfgtool {

namespace {

// Null when no key has the name; IsIniKey is built on that.
const vt::IniKey* Find(const std::string& name) {
    return vt::FindIniKey(name.data(), name.size());
}

std::string Text(const vt::IniKey& key, float value) {
    char text[32];
    vt::IniValueText(key, value, text, sizeof text);
    return text;
}

// A key from 0.5 to 2 that also allows zero reads like "0, or 0.5 to 2": zero is named apart
// because it lies outside the range.
std::string RangeText(const vt::IniKey& key) {
    if (key.kind == vt::IniValueKind::Switch) return "off or on";
    return (key.zeroAllowed ? "0, or " : "") + Text(key, key.min) + " to " + Text(key, key.max);
}

} // namespace

IniFile LoadIni(const std::string& path) {
    IniFile file;
    file.exists = ReadFileBytes(path, vt::kIniLargestFile, file.text);
    // Checked before parsing, so a text over the limit never reaches ReadIniText.
    if (file.text.size() > vt::kIniLargestFile)
        throw FileError(path + " is longer than " + std::to_string(vt::kIniLargestFile) +
                        " bytes, so the game does not read it; shorten it in a text editor");
    // The lambda captures nothing: the list reaches it as the context pointer, so its cast must
    // match the type of file.problems.
    file.values = vt::ReadIniText(
        file.text.data(), file.text.size(),
        [](const vt::IniProblem& p, void* context) {
            char line[200];
            vt::IniProblemText(p, line, sizeof line);
            static_cast<std::vector<std::string>*>(context)->push_back(line);
        },
        &file.problems);
    return file;
}

std::string IniBeside(const std::string& settingsPath) {
    // Either slash counts, and the last one is kept: "game/a.bin" gives "game/" plus the file
    // name, while a bare "a.bin" gives the file name alone.
    const size_t slash = settingsPath.find_last_of("/\\");
    return (slash == std::string::npos ? std::string() : settingsPath.substr(0, slash + 1)) +
           vt::kIniFileName;
}

std::string ShowIni(const std::string& path, const IniFile& file) {
    std::vector<std::vector<std::string>> rows = {{"value", "set to", "default", "takes"}};
    for (const vt::IniKey& key : vt::kIniKeys)
        rows.push_back({key.name, Text(key, file.values.*key.field), Text(key, vt::kIniDefaults.*key.field),
                        RangeText(key)});
    std::vector<size_t> widths(rows[0].size(), 0);
    // The heading is a row too, so no cell is wider than its column and the subtraction in the
    // padding below cannot wrap round.
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], row[c].size());
    std::string out = "\n" + path + (file.exists ? "" : " (not there: every value at its default)") + ":\n";
    for (const auto& row : rows) {
        std::string line;
        // With a widest cell of 9, a cell of 3 gets 8 spaces: 6 to fill the column and 2 between
        // columns. The last column gets none, so lines have no trailing padding.
        for (size_t c = 0; c < row.size(); ++c)
            line += row[c] + (c + 1 < row.size() ? std::string(widths[c] - row[c].size() + 2, ' ') : "");
        out += line + "\n";
    }
    for (const std::string& p : file.problems)
        out += "  " + path + " " + p + "\n";
    return out;
}

bool IsIniKey(const std::string& name) {
    return Find(name) != nullptr;
}

std::vector<std::string> IniKeyNames() {
    std::vector<std::string> names;
    for (const vt::IniKey& key : vt::kIniKeys)
        names.push_back(key.name);
    return names;
}

std::string SetIniValue(IniFile& file, const std::string& name, const std::vector<std::string>& values,
                        bool force, std::vector<std::string>& warnings) {
    // The name must be a key, as IsIniKey tells: the pointer is used without a test.
    const vt::IniKey& key = *Find(name);
    if (values.size() != 1)
        throw BadInput(std::string(key.name) + " takes 1 value, not " + std::to_string(values.size()));
    const std::string& text = values[0];
    float v = 0.0f;
    if (key.kind == vt::IniValueKind::Switch) {
        const std::string lower = Lower(text);
        if (lower != "on" && lower != "off")
            throw BadInput(std::string(key.name) + " takes on or off, not \"" + text + "\"");
        v = lower == "on" ? 1.0f : 0.0f;
    } else {
        // What to write instead of a number too near to zero: 0 where the game takes it, else the range.
        const bool zeroTaken = key.zeroAllowed || (key.min <= 0.0f && 0.0f <= key.max);
        v = ParseNumber(key.name, text,
                        zeroTaken ? " (0 itself is fine)" : " (the range is " + RangeText(key) + ")");
        // A switch never gets here, so --force cannot make it take anything but on or off.
        if (!vt::IniValueInRange(key, v)) {
            const std::string line = std::string(key.name) + " " + text + " is outside " + RangeText(key);
            if (!force) throw BadInput(line + " (add --force to write it all the same)");
            warnings.push_back(line +
                               "; written as it is (--force), but the game does not use it: it keeps " +
                               key.name + " at its default, " + Text(key, vt::kIniDefaults.*key.field));
        }
    }
    // Taken before the assignment, for the "before -> after" line. Everything that refuses a value
    // has thrown by now, so a refusal leaves the values as they were.
    const std::string before = Text(key, file.values.*key.field);
    file.values.*key.field = v;
    return std::string(key.name) + ": " + before + " -> " +
           (vt::IniValueInRange(key, v) ? Text(key, v) : text);
}

std::string SaveIni(const std::string& path, IniFile& file) {
    // Room for the old text and 64 bytes more for each key: 1000 bytes and 5 keys give 1320.
    std::string out(file.text.size() + 64 * vt::kIniKeyCount, '\0');
    const size_t n =
        vt::WriteIniText(file.text.data(), file.text.size(), file.values, out.data(), out.size());
    // A length of 0 counts as failure and throws before SaveBytes is called, so nothing is
    // written.
    if (n == 0) throw FileError("cannot write " + path + ": its new text does not fit");
    out.resize(n);
    return SaveBytes(path, out.data(), out.size());
}

std::string IniHelp() {
    std::string out;
    for (const vt::IniKey& key : vt::kIniKeys) {
        std::string head = std::string("  ") + key.name + " " + RangeText(key);
        out += head + "\n      " + key.what + " (default " + Text(key, vt::kIniDefaults.*key.field) + ")\n";
    }
    return out;
}

} // namespace cfgtool
