#include "cfgtool/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cfgtool/errors.h"
#include "cfgtool/names.h"
#include "cfgtool/place.h"
#include "platform/files.h"
#include "settings/fields.h"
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
Place Checked(const std::string& path) {
    const Place place = Examine(path);
    switch (place.kind) {
    case Kind::File:
        return place;
    case Kind::Missing: {
        const std::string problem = FolderProblem(path);
        if (!problem.empty()) throw FileError("cannot use " + path + ": " + problem);
        return place;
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
    throw FileError("cannot read " + path + ": " + place.reason);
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

// The record as the whole of `f`, a file just made at `name` (nullptr: none could be made, with errno
// set), closed. On failure `problem` says why, and the file made is removed.
bool WriteMadeFile(std::FILE* f, const std::string& name, const vt::SettingsRecordBlock& record,
                   std::string& problem) {
    if (f == nullptr) {
        problem = NewFileProblem(name, errno);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(&record, 1, sizeof record, f) == sizeof record;
    int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return true;
    if (written) error = errno;
    std::remove(name.c_str());
    problem = name + " could not be written (" + Reason(error) + ")";
    return false;
}

// The record as the whole of a new file that is to take PATH's place, made new (never through what
// stood there) under PATH.tmp or, when something the tool did not make stands there, under the next
// free replacement name, which `made` receives. Whatever stood in the way is left as it is: under
// Wine a link to a file looks like a plain file, and removing it would remove the file it points to.
bool WriteReplacement(const std::string& path, const vt::SettingsRecordBlock& record, std::string& made,
                      std::string& problem) {
    std::string name(vt::ReplacementNameSize(path.size()), '\0');
    errno = 0;
    std::FILE* f = vt::OpenReplacementFile(path.c_str(), name.data(), name.size());
    name.resize(std::strlen(name.c_str()));
    made = name;
    if (f == nullptr && errno == EEXIST) {
        problem = "something stands at " + path + ".tmp and at each of the names after it up to " + name;
        return false;
    }
    return WriteMadeFile(f, name, record, problem);
}

// The same one-step replace as the plug-in's: MoveFileExA on Windows, rename on Linux.
bool Replace(const std::string& from, const std::string& to, std::string& problem) {
#ifdef _WIN32
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) return true;
    const DWORD error = GetLastError();
    const std::string why =
        error == ERROR_ACCESS_DENIED ? Reason(EACCES) : "Windows error " + std::to_string(error);
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    const std::string why = Reason(errno);
#endif
    problem = from + " could not take the place of " + to + " (" + why + ")";
    return false;
}

// The record over the file itself in one write from its start. A file at most a record long is not
// cut first, so it never passes through an empty state; a longer one is cut to the record.
bool WriteInPlace(const std::string& path, uint64_t size, const vt::SettingsRecordBlock& record,
                  std::string& problem) {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), size <= kRecordSize ? "r+b" : "wb");
    if (f == nullptr) {
        problem = Reason(errno);
        return false;
    }
    errno = 0;
    const bool written = std::fwrite(&record, 1, sizeof record, f) == sizeof record;
    int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && !closed) error = errno;
    problem = Reason(error);
    return written && closed;
}

} // namespace

FileRecord LoadRecord(const std::string& path) {
    FileRecord file;
    file.record = vt::kSettingsDefaults;
    const Place place = Checked(path);
    if (place.kind == Kind::Missing) return file;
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
    file.size = place.size;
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
    return text + "Shown below is what the game reads of it (" + read +
           "); \"vantorel-cfg reset\" makes a fresh one.";
}

std::string SaveRecord(const std::string& path, const vt::SettingsRecordBlock& record) {
    const Place place = Checked(path);
    if (place.kind == Kind::File && place.readOnly)
        throw FileError(path + " is read-only (locked), so it was not changed; " + kUnlock + " to change it");
    const std::string usual = path + ".tmp";
    std::string made, why;
    if (WriteReplacement(path, record, made, why)) {
        if (Replace(made, path, why))
            return made == usual ? ""
                                 : "something this tool did not make stands at " + usual +
                                       ", so it was left as it is and the new file was made as " + made;
        std::remove(made.c_str());
    }
    if (place.kind == Kind::Missing) {
        // Nothing to write over: the file itself is made new, as the plug-in would make it.
        std::string direct;
        if (!WriteMadeFile(vt::OpenNewFile(path.c_str()), path, record, direct))
            throw FileError("cannot make " + path + ": " + direct);
        return path + " was made directly: " + why;
    }
    std::string inPlace;
    if (!WriteInPlace(path, place.size, record, inPlace))
        throw FileError("cannot write " + path + ": " + why + ", and " + path +
                        " itself cannot be written (" + inPlace + ")");
    return path + " was written over in place: " + why;
}

} // namespace cfgtool
