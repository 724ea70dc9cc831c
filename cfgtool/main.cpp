// vantorel-cfg: shows and changes the plug-in's settings file by field name.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <vector>

#include "cfgtool/errors.h"
#include "cfgtool/fields.h"
#include "cfgtool/ini_file.h"
#include "cfgtool/names.h"
#include "cfgtool/path_info.h"
#include "cfgtool/record_file.h"
#include "cfgtool/usage.h"
#include "settings/defaults.h"
#include "settings/file.h"
#include "vantorel_version.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;
constexpr int kExitBadInput = 2;

const std::vector<std::string> kCommands = {"show", "set", "reset", "help"};
const std::vector<std::string> kOptions = {"--file", "--force", "--help", "--ini", "--version"};

// The command line: the options, which may stand anywhere, and the command's words in order.
struct CommandLine {
    std::string path = vt::kSettingsFileName;
    bool pathGiven = false;
    std::string iniPath; // "" until --ini: beside the settings file
    bool force = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> words;
};

// "--" and a letter: "-5" and "--5" are values (the second refused as a number with two signs).
bool IsOption(const std::string& arg) {
    return arg.size() > 2 && arg[0] == '-' && arg[1] == '-' &&
           std::isalpha(static_cast<unsigned char>(arg[2]));
}

// "-" and a letter, as other programs write their short options ("-f"): no value, unless it is one of
// the words a number may be ("-inf"), which the field then refuses as a number.
bool IsShortOption(const std::string& arg) {
    if (arg.size() < 2 || arg[0] != '-' || !std::isalpha(static_cast<unsigned char>(arg[1]))) return false;
    float value = 0;
    const char* end = arg.data() + arg.size();
    return std::from_chars(arg.data(), end, value).ptr != end;
}

CommandLine Parse(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string option = cfgtool::Lower(args[i]);
        if (option == "-h" || (line.words.empty() && option == "/?")) {
            line.help = true;
        } else if (IsShortOption(args[i])) {
            // The options have long names only: point to the ones it may stand for ("-f": --file).
            std::string asLong = option.substr(0, option.find('='));
            asLong.insert(asLong.begin(), '-');
            const std::string closest = cfgtool::DidYouMean(asLong, kOptions);
            throw cfgtool::BadInput(
                "unknown option \"" + args[i] + "\"" +
                    (closest.empty() ? " (" + cfgtool::Command("vantorel-cfg help") + " lists the options)"
                                     : closest),
                closest.empty());
        } else if (!IsOption(args[i])) {
            line.words.push_back(args[i]);
        } else if (option == "--help") {
            line.help = true;
        } else if (option == "--version") {
            line.version = true;
        } else if (option == "--force") {
            line.force = true;
        } else if (option == "--file" || option.compare(0, 7, "--file=") == 0) {
            // "--file PATH" or "--file=PATH"
            const bool joined = option.size() > 6;
            if (!joined && i + 1 >= args.size()) throw cfgtool::BadInput("--file needs a PATH");
            const std::string path = joined ? args[i].substr(7) : args[++i];
            if (path.empty()) throw cfgtool::BadInput("--file needs a PATH");
            if (line.pathGiven)
                throw cfgtool::BadInput("--file is given twice (" + line.path + " and " + path +
                                        "); name one settings file");
            line.path = path;
            line.pathGiven = true;
        } else if (option == "--ini" || option.compare(0, 6, "--ini=") == 0) {
            // "--ini PATH" or "--ini=PATH"
            const bool joined = option.size() > 5;
            if (!joined && i + 1 >= args.size()) throw cfgtool::BadInput("--ini needs a PATH");
            const std::string path = joined ? args[i].substr(6) : args[++i];
            if (path.empty()) throw cfgtool::BadInput("--ini needs a PATH");
            if (!line.iniPath.empty())
                throw cfgtool::BadInput("--ini is given twice (" + line.iniPath + " and " + path +
                                        "); name one file");
            line.iniPath = path;
        } else {
            const std::string closest = cfgtool::DidYouMean(option.substr(0, option.find('=')), kOptions);
            if (closest.empty())
                throw cfgtool::BadInput("unknown option \"" + args[i] + "\" (" +
                                            cfgtool::Command("vantorel-cfg help") + " lists the options)",
                                        true);
            throw cfgtool::BadInput("unknown option \"" + args[i] + "\"" + closest);
        }
    }
    return line;
}

// `text` with the spaces a command's words are held together by (cfgtool::Command) as spaces.
std::string Spaced(std::string text) {
    std::replace(text.begin(), text.end(), cfgtool::kKeepTogether, ' ');
    return text;
}

// A message for the console, after `lead`, in lines of at most 79 columns, the second and later
// indented. Words are not split, nor a command for the player to type; a longer word (a path) stands
// on a line of its own.
std::string Wrapped(const std::string& lead, const std::string& message) {
    constexpr size_t kWidth = 79;
    std::string text = lead;
    size_t column = lead.size();
    bool lineStarted = false; // a word stands on the line already
    size_t at = 0;
    while (at < message.size()) {
        const size_t space = message.find(' ', at);
        const std::string word =
            message.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? message.size() : space + 1;
        if (lineStarted && column + 1 + word.size() > kWidth) {
            text += "\n  ";
            column = 2;
        } else if (lineStarted) {
            text += ' ';
            ++column;
        }
        text += word;
        column += word.size();
        lineStarted = true;
    }
    return Spaced(text) + "\n";
}

void Warn(const std::string& message) {
    std::fputs(Wrapped("vantorel-cfg: warning: ", message).c_str(), stderr);
}

void Print(const std::string& text) {
    std::fputs(Spaced(text).c_str(), stdout);
}

// What a player who ran the tool in the wrong folder needs to know of a settings file that is not
// there: where it was looked for.
std::string NoFile(const std::string& path) {
    const std::string full = cfgtool::FullPath(path);
    return path + " does not exist" + (full == path ? "" : " (looked for at " + full + ")") +
           ": shown are the defaults, which the game uses until it makes the file. Run the tool in the "
           "game's folder, or name the file with " +
           cfgtool::Command("--file PATH") + ".";
}

// The line that names a settings file a command made, "" when the file was there already.
std::string Made(const std::string& path, const cfgtool::FileRecord& before) {
    return before.exists ? "" : "made the new settings file " + cfgtool::FullPath(path) + "\n";
}

// A command that is no command; a field given as one is shown how to set it, with the values given.
cfgtool::BadInput UnknownCommand(const std::string& command, const std::vector<std::string>& values) {
    const std::string lower = cfgtool::Lower(command);
    const std::vector<std::string> fields = cfgtool::FieldNames();
    if (std::find(fields.begin(), fields.end(), lower) != fields.end()) {
        std::string set = "vantorel-cfg set " + lower;
        for (const std::string& v : values)
            set += " " + v;
        return cfgtool::BadInput("unknown command \"" + command + "\"; to change that field: " +
                                     cfgtool::Command(set + (values.empty() ? " VALUE" : "")),
                                 true);
    }
    const std::string closest = cfgtool::DidYouMean(command, kCommands);
    if (closest.empty()) return cfgtool::BadInput("unknown command \"" + command + "\"");
    return cfgtool::BadInput("unknown command \"" + command + "\"" + closest);
}

// What set refuses to write without --force: a file whose other fields hold values that set itself
// would refuse (a zero-filled file, a text file), or one that is not a whole record long; "" when
// there is nothing. With --force the same is a warning.
std::string SetProblem(const std::string& path, const cfgtool::FileRecord& file) {
    std::string text = cfgtool::SizeWarning(path, file, true);
    const std::vector<std::string> unusable = cfgtool::UnusableFields(file.record);
    if (!unusable.empty()) {
        text += (text.empty() ? "" : " ") + path +
                " holds what the game cannot use, which set would write back as it is: ";
        for (size_t i = 0; i < unusable.size(); ++i)
            text += (i == 0 ? "" : "; ") + unusable[i];
        text += ".";
    }
    return text;
}

// Runs the command; `saved` is set once the settings file has been written.
int Run(const std::vector<std::string>& args, bool& saved) {
    const CommandLine line = Parse(args);
    if (line.help || (!line.words.empty() && cfgtool::Lower(line.words[0]) == "help")) {
        Print(cfgtool::Help());
        return kExitDone;
    }
    if (line.version) {
        if (!line.words.empty())
            throw cfgtool::BadInput("--version takes nothing after it, not \"" + line.words[0] + "\"");
        Print(std::string("vantorel-cfg ") + vt::kVersion + "\n");
        return kExitDone;
    }
    if (line.words.empty()) {
        std::fputs(cfgtool::Usage().c_str(), stderr);
        std::fputs("(vantorel-cfg help explains the fields and their values)\n", stderr);
        return kExitBadInput;
    }
    const std::string command = cfgtool::Lower(line.words[0]);
    const std::vector<std::string> rest(line.words.begin() + 1, line.words.end());
    const std::string& path = line.path;
    const std::string iniPath = line.iniPath.empty() ? cfgtool::IniBeside(path) : line.iniPath;

    if (command == "show") {
        if (!rest.empty()) throw cfgtool::BadInput("show takes nothing after it");
        const cfgtool::FileRecord file = cfgtool::LoadRecord(path);
        if (!file.exists) Warn(NoFile(path));
        const std::string warning = cfgtool::SizeWarning(path, file, false);
        if (!warning.empty()) Warn(warning);
        Print(cfgtool::ShowRecord(file.record));
        Print(cfgtool::ShowIni(iniPath, cfgtool::LoadIni(iniPath)));
        return kExitDone;
    }
    if (command == "reset") {
        if (!rest.empty()) throw cfgtool::BadInput("reset takes nothing after it");
        // The padding is the file's own, as when the plug-in sets the defaults.
        const cfgtool::FileRecord file = cfgtool::LoadRecord(path);
        vt::SettingsRecordBlock record = vt::kSettingsDefaults;
        std::copy(std::begin(file.record.padding), std::end(file.record.padding), std::begin(record.padding));
        const std::string how = cfgtool::SaveRecord(path, record);
        saved = true;
        Print(path + ": the defaults\n" + (how.empty() ? "" : how + "\n") + Made(path, file));
        return kExitDone;
    }
    if (command == "set") {
        if (rest.empty()) throw cfgtool::BadInput("set needs a FIELD and its values");
        if (cfgtool::IsIniKey(rest[0])) {
            // A value of the text file beside the settings file: the settings file is not touched.
            cfgtool::IniFile ini = cfgtool::LoadIni(iniPath);
            std::vector<std::string> warnings;
            const std::string change = cfgtool::SetIniValue(
                ini, rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()), line.force, warnings);
            const std::string how = cfgtool::SaveIni(iniPath, ini);
            saved = true;
            for (const std::string& w : warnings)
                Warn(w);
            Print(change + "\n" + (how.empty() ? "" : how + "\n") +
                  (ini.exists ? "" : "made the new file " + cfgtool::FullPath(iniPath) + "\n"));
            return kExitDone;
        }
        cfgtool::FileRecord file = cfgtool::LoadRecord(path);
        std::vector<std::string> warnings;
        const std::string change =
            cfgtool::SetField(file.record, rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()),
                              line.force, warnings);
        const std::string problem = SetProblem(path, file);
        if (!problem.empty() && !line.force)
            throw cfgtool::FileError(
                problem + " Nothing was changed: \"" + cfgtool::Command("vantorel-cfg reset") +
                "\" writes the defaults (a fresh file), and --force writes the file with "
                "the change all the same.");
        const std::string how = cfgtool::SaveRecord(path, file.record);
        saved = true;
        if (!problem.empty()) Warn(problem + " Written all the same (--force).");
        for (const std::string& w : warnings)
            Warn(w);
        Print(change + "\n" + (how.empty() ? "" : how + "\n") + Made(path, file));
        return kExitDone;
    }
    throw UnknownCommand(line.words[0], rest);
}

} // namespace

int main(int argc, char** argv) {
    bool saved = false;
    int status = kExitDone;
    try {
        status = Run(std::vector<std::string>(argv + 1, argv + argc), saved);
    } catch (const cfgtool::BadInput& e) {
        // One message for each value refused.
        const std::string what = e.what();
        for (size_t at = 0; at <= what.size();) {
            const size_t end = std::min(what.find('\n', at), what.size());
            std::fputs(Wrapped("vantorel-cfg: ", what.substr(at, end - at)).c_str(), stderr);
            at = end + 1;
        }
        if (!e.ownPointer) std::fputs("(vantorel-cfg help for the usage)\n", stderr);
        status = kExitBadInput;
    } catch (const std::exception& e) {
        std::fputs(Wrapped("vantorel-cfg: ", e.what()).c_str(), stderr);
        status = kExitFileError;
    }
    // What was printed must have reached its place (a full disk, a closed pipe): a player or a script
    // reading it would otherwise take a part for the whole.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "vantorel-cfg: the output could not be written%s\n",
                     saved ? "; the settings file was changed all the same" : "");
        if (status == kExitDone) status = kExitFileError;
    }
    return status;
}
