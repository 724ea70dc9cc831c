#include "cfgtool/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cfgtool/errors.h"
#include "cfgtool/names.h"
#include "cfgtool/path_info.h"
#include "platform/files.h"
#include "platform/save.h"
#include "settings/defaults.h"
#include "settings/file.h"

namespace cfgtool {

namespace {

constexpr uint64_t kRecordSize = sizeof(vt::SettingsRecordBlock);

// How a player takes the lock off a read-only settings file.
#ifdef _WIN32
constexpr const char* kUnlock = "clear its read-only attribute";
#else
constexpr const char* kUnlock = "give it back its write permission (chmod u+w)";
#endif

// The message for a folder at PATH. A folder named as the game's settings file stands in the game's
// way too; any other (the game's folder itself, named by mistake) is the player's own to keep.
std::string FolderInTheWay(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (Lower(name) == Lower(vt::kSettingsFileName))
        return path +
               " is a folder, not a settings file (the game keeps its settings in a file of that name: "
               "rename or remove the folder)";
    const char separator = path.find('\\') != std::string::npos ? '\\' : '/';
    const bool ends = slash != std::string::npos && slash + 1 == path.size();
    return path + " is a folder, not a settings file; name the settings file in it (--file " + path +
           (ends ? "" : std::string(1, separator)) + vt::kSettingsFileName + ")";
}

// PATH as it stands, refused unless it is a plain file or nothing at all in a folder that exists.
PathInfo Checked(const std::string& path) {
    const PathInfo info = Examine(path);
    switch (info.kind) {
    case Kind::File:
        return info;
    case Kind::Missing: {
        const std::string problem = FolderProblem(path);
        if (!problem.empty()) throw FileError("cannot use " + path + ": " + problem);
        return info;
    }
    case Kind::Folder:
        throw FileError(FolderInTheWay(path));
    case Kind::Link:
        throw FileError(path + " is a link; name the settings file itself (links are neither followed nor "
                               "replaced)");
    case Kind::Device:
        throw FileError(path + " is a device, not a settings file");
    case Kind::Pipe:
        throw FileError(path + " is a pipe, not a settings file");
    case Kind::Other:
        throw FileError(path + " is not a plain file, so it is not a settings file");
    case Kind::Unexamined:
        break;
    }
    throw FileError("cannot read " + path + ": " + info.reason);
}

// Why no new file could be made at `name`, in words that name what stands in the way.
std::string NewFileProblem(const std::string& name, int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return FolderText(FolderOf(name)) + " does not allow new files";
    case ENOSPC:
    case EROFS:
        return Reason(error);
    default:
        return name + " could not be made (" + Reason(error) + ")";
    }
}

// Windows' error for a refused replace that the C library's errors have a word for.
constexpr unsigned long kWindowsAccessDenied = 5; // ERROR_ACCESS_DENIED

// Why no new file took PATH's place, in the tool's words.
std::string NotReplacedText(const std::string& path, const vt::SaveStepFailed& failed,
                            const std::string& made) {
    switch (failed.step) {
    case vt::SaveStep::MakeNewFile:
        if (failed.error == EEXIST)
            return "something stands at " + path + ".tmp and at each of the names after it up to " + made;
        return NewFileProblem(made, failed.error);
    case vt::SaveStep::WriteNewFile:
        return made + " could not be written (" + Reason(failed.error) + ")";
    default: {
        const std::string why = failed.error != 0 ? Reason(failed.error)
                                : failed.systemError == kWindowsAccessDenied
                                    ? Reason(EACCES)
                                    : "Windows error " + std::to_string(failed.systemError);
        return made + " could not take the place of " + path + " (" + why + ")";
    }
    }
}

// Why the record did not go over PATH itself.
std::string NotWrittenText(const vt::SaveStepFailed& failed) {
    if (failed.step == vt::SaveStep::Link) return "it is a link, and links are neither followed nor replaced";
    if (failed.step == vt::SaveStep::OpenFile && failed.error == EEXIST)
        return "something that is not a file stands at its name";
    return Reason(failed.error);
}

} // namespace

FileRecord LoadRecord(const std::string& path) {
    FileRecord file;
    file.record = vt::kSettingsDefaults;
    const PathInfo info = Checked(path);
    if (info.kind == Kind::Missing) return file;
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw FileError("cannot read " + path + ": " + Reason(errno));
    unsigned char block[sizeof file.record];
    errno = 0;
    const size_t got = std::fread(block, 1, sizeof block, f);
    const int error = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw FileError("cannot read " + path + ": " + Reason(error));
    std::memcpy(&file.record, block, got);
    file.exists = true;
    file.size = info.size;
    return file;
}

std::string SizeWarning(const std::string& path, const FileRecord& file, bool setting) {
    if (!file.exists || file.size == kRecordSize) return "";
    const std::string size = std::to_string(file.size);
    const std::string whole = std::to_string(kRecordSize);
    const std::string read = file.size < kRecordSize ? "the " + size + " bytes it holds, over the defaults"
                                                     : "its first " + whole + " bytes";
    const std::string text =
        path + " is " + size + " bytes long, not " + whole +
        " as a settings file. The settings file is binary: change it with this tool or in "
        "the game's window, not in a text editor. ";
    if (setting)
        return text + "set would write back what the game reads of it (" + read +
               "), whole, with the change.";
    return text + "Shown below is what the game reads of it (" + read + "); \"" +
           Command("vantorel-cfg reset") + "\" makes a fresh one.";
}

std::string SaveRecord(const std::string& path, const vt::SettingsRecordBlock& record) {
    return SaveBytes(path, &record, sizeof record);
}

bool ReadFileBytes(const std::string& path, size_t largest, std::string& bytes) {
    const PathInfo info = Checked(path);
    if (info.kind == Kind::Missing) return false;
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) throw FileError("cannot read " + path + ": " + Reason(errno));
    bytes.assign(largest + 1, '\0');
    errno = 0;
    const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    const int error = errno;
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw FileError("cannot read " + path + ": " + Reason(error));
    bytes.resize(got);
    return true;
}

std::string SaveBytes(const std::string& path, const void* bytes, size_t size) {
    const PathInfo info = Checked(path);
    std::string made(vt::ReplacementNameSize(path.size()), '\0');
    const vt::SaveAnswer answer =
        vt::SaveFile(path.c_str(), bytes, size, vt::FileAsFound{info.readOnly, info.kind == Kind::Link},
                     made.data(), made.size());
    made.resize(std::strlen(made.c_str()));
    const std::string usual = path + ".tmp";
    switch (answer.outcome) {
    case vt::SaveOutcome::Locked:
        throw FileError(path + " is read-only (locked), so it was not changed; " + kUnlock + " to change it");
    case vt::SaveOutcome::Replaced:
        return made == usual ? ""
                             : "something this tool did not make stands at " + usual +
                                   ", so it was left as it is and the new file was made as " + made;
    case vt::SaveOutcome::WrittenInPlace:
        return path + (answer.made ? " was made directly: " : " was written over in place: ") +
               NotReplacedText(path, answer.notReplaced, made);
    case vt::SaveOutcome::Failed:
        break;
    }
    if (info.kind == Kind::Missing)
        throw FileError("cannot make " + path + ": " +
                        (answer.notWritten.step == vt::SaveStep::WriteFile
                             ? path + " could not be written (" + Reason(answer.notWritten.error) + ")"
                             : NewFileProblem(path, answer.notWritten.error)));
    throw FileError("cannot write " + path + ": " + NotReplacedText(path, answer.notReplaced, made) +
                    ", and " + path + " itself cannot be written (" + NotWrittenText(answer.notWritten) +
                    ")");
}

} // namespace cfgtool
