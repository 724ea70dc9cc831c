// vantorel-cfg: shows and changes the plug-in's settings file by field name.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "cfgtool/errors.h"
#include "cfgtool/fields.h"
#include "cfgtool/record_file.h"
#include "settings/fields.h"
#include "vantorel_version.h"

namespace {

constexpr int kExitFileError = 1;
constexpr int kExitBadInput = 2;

std::string Usage() {
    return std::string(
               "usage: vantorel-cfg [--file PATH] show\n"
               "       vantorel-cfg [--file PATH] set FIELD VALUE...\n"
               "       vantorel-cfg [--file PATH] reset\n"
               "       vantorel-cfg --version | --help\n"
               "\n"
               "PATH is the settings file, by default Vantorel.cfg in the current folder (the game's\n"
               "folder); a missing file holds the defaults. `reset` writes the defaults.\n"
               "\n"
               "Fields:\n") +
           cfgtool::FieldHelp() +
           "\n"
           "Each field is set on its own: `set fov` leaves fov-aim-a and fov-aim-b alone (the settings\n"
           "window, while open, keeps them at fov - 15 and fov - 30). A value outside the window's range\n"
           "is written with a warning; the plug-in uses it as it is.\n"
           "\n"
           "Keys: a..z, 0..9, alt, ctrl, shift, space, tab, enter, backspace, escape, pause, capslock,\n"
           "insert, delete, home, end, pageup, pagedown, left, up, right, down, f1..f12, numpad0..numpad9,\n"
           "or a virtual-key code in decimal (two digits or more) or 0x hexadecimal.\n"
           "\n"
           "Examples: set fov 90; set invert-mouse on; set chord ctrl+f; set foot-offset 0 0.1 0;\n"
           "          set vehicle-offset 130 0 0.1 0\n"
           "\n"
           "Exit status: 0 done, 1 the file could not be read or replaced (or is read-only), 2 bad input.\n"
           "On any failure the file is left as it was.\n";
}

int Run(const std::vector<std::string>& args) {
    std::string path = "Vantorel.cfg";
    size_t i = 0;
    if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
        std::fputs(Usage().c_str(), stdout);
        return 0;
    }
    if (i < args.size() && args[i] == "--version") {
        std::printf("vantorel-cfg %s\n", vt::kVersion);
        return 0;
    }
    if (i < args.size() && args[i] == "--file") {
        if (i + 1 >= args.size()) throw cfgtool::BadInput("--file needs a PATH");
        path = args[i + 1];
        i += 2;
    }
    if (i >= args.size()) throw cfgtool::BadInput("no command given");
    const std::string command = args[i++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

    if (command == "show") {
        if (!rest.empty()) throw cfgtool::BadInput("show takes nothing after it");
        std::fputs(cfgtool::ShowRecord(cfgtool::LoadRecord(path)).c_str(), stdout);
        return 0;
    }
    if (command == "reset") {
        if (!rest.empty()) throw cfgtool::BadInput("reset takes nothing after it");
        // The padding is the file's own, as when the plug-in sets the defaults.
        vt::SettingsRecordBlock record = cfgtool::LoadRecord(path);
        const vt::SettingsRecordBlock old = record;
        record = vt::kSettingsDefaults;
        std::copy(std::begin(old.padding), std::end(old.padding), std::begin(record.padding));
        cfgtool::SaveRecord(path, record);
        std::printf("%s: the defaults\n", path.c_str());
        return 0;
    }
    if (command == "set") {
        if (rest.empty()) throw cfgtool::BadInput("set needs a FIELD and its values");
        vt::SettingsRecordBlock record = cfgtool::LoadRecord(path);
        std::vector<std::string> warnings;
        const std::string change = cfgtool::SetField(
            record, rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), warnings);
        cfgtool::SaveRecord(path, record);
        for (const std::string& w : warnings)
            std::fprintf(stderr, "vantorel-cfg: warning: %s\n", w.c_str());
        std::printf("%s\n", change.c_str());
        return 0;
    }
    throw cfgtool::BadInput("unknown command \"" + command + "\"");
}

} // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cfgtool::BadInput& e) {
        std::fprintf(stderr, "vantorel-cfg: %s\n(vantorel-cfg --help for the usage)\n", e.what());
        return kExitBadInput;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel-cfg: %s\n", e.what());
        return kExitFileError;
    }
}
