// What stands at a path, found out without opening it: the tool reads and writes only a plain file
// (or makes one where there is nothing), never a folder, a link, a device or a pipe.
#pragma once

#include <cstdint>
#include <string>

namespace cfgtool {

enum class Kind {
    Missing, // nothing at the path
    File,
    Folder,
    Link,       // a symbolic link or another reparse point
    Device,     // a character or block device, or on Windows a device name (NUL, CON, COM1...)
    Pipe,       // a named pipe
    Other,      // something the system describes as none of the above (a socket)
    Unexamined, // the system would not say what it is; `reason` says why
};

struct PathInfo {
    Kind kind = Kind::Missing;
    uint64_t size = 0;     // of a file
    bool readOnly = false; // a file without write permission: the player's lock on the settings
    std::string reason;
};

PathInfo Examine(const std::string& path);

// The folder a path is in, as the player wrote it ("" for the current folder), and as a text:
// "the folder game" or "the current folder".
std::string FolderOf(const std::string& path);
std::string FolderText(const std::string& folder);

// Whether the folder a path is in exists as a folder; "" when it does, else what is wrong.
std::string FolderProblem(const std::string& path);

// The path from the root, as the system completes it from the current folder (for a player who ran
// the tool in another folder than the game's: where the file was looked for, or made).
std::string FullPath(const std::string& path);

} // namespace cfgtool
