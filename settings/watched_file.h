// A file of the plug-in's in the working folder that is read at the start of a frame when it may
// hold something new and saved at its end: the settings file (file.cpp) and the text file of the
// settings beyond the record (ini_file.cpp) go by these same rules.
//
// The file is opened only when it may hold something the plug-in does not know: its attributes and
// the clock are asked for every frame (no open), and it is read when the attributes differ from those
// after the plug-in's last read or write, or, while its last write lies within a few seconds of the
// clock reading taken at that read or write (coarse time stamps could hide a second edit), in every
// frame after a read and once, when the clock has moved on, after the plug-in's own write. A clock
// that goes back counts the file as recently written once more. Only a file the attribute query
// reports as not found is missing.
//
// Under a Windows loader every open of a file is a round trip to the system (under Wine to its
// server, hundreds of microseconds, and on Windows past every file system filter), while asking for a
// file's attributes opens nothing; so a frame in which nothing changed asks only for the attributes
// and the clock, and reads or writes nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/save.h"
#include "platform/winapi.h"

namespace vt {

// When the file is read again while its attributes stay as they were.
enum class Recheck : uint8_t {
    // Its last write lay far enough from the clock reading taken with the attributes: only a change
    // of them is read.
    Never,
    // A file another program wrote near the clock: read in every frame until a read finds it settled,
    // so that a second edit within the same tick is in use in the next frame.
    EveryFrame,
    // What the file holds is known (the plug-in's own write, or the clock went back since it was
    // read): read once, as soon as the clock lies far enough from its last write, for an edit by
    // another program within the same tick. Reading it in every frame until then would only read
    // back what the plug-in wrote.
    WhenSettled,
};

// One watched file: its names, and what the plug-in knows of it between frames.
struct WatchedFile {
    const char* name;     // in the working folder
    const char* tempName; // name ".tmp": the first name its new file is made under
    // What it means for the frame that the file cannot be read, for the log ("the settings in use are
    // kept").
    const char* whenUnreadable;

    // This frame's answer of GetFileAttributesExA; `present` is false when the query failed.
    bool present = false;
    WIN32_FILE_ATTRIBUTE_DATA now{};
    // The answer after the plug-in's last read or write of the file. `stampKnown` is false when the
    // next frame must read the file whatever the answer (never read, unreadable, or not queried).
    bool stampKnown = false;
    Recheck recheck = Recheck::Never;
    WIN32_FILE_ATTRIBUTE_DATA stamp{};
    // The latest clock reading, taken in every frame: one earlier than it means the clock went back
    // (a time sync), after which an edit may get the very stamp the file has now.
    FILETIME lastReading{};
    // Set when a write into the file itself failed after the file was opened: what the file holds is
    // the plug-in's own doing, but not known (a part of the plug-in's bytes over the old ones).
    bool ownWriteUnknown = false;
    uint8_t logged = 0; // the log lines said already: each is said the first time only
};

enum class FileRead : uint8_t {
    Unchanged,  // nothing can have changed since the plug-in last read or wrote it: nothing was opened
    Missing,    // there is no file
    Bytes,      // read: `got` bytes
    Unreadable, // there is a file whose contents are not known (logged once); the frame must not write it
};

struct FileReadResult {
    FileRead what = FileRead::Unchanged;
    size_t got = 0; // Bytes: how many bytes of the buffer the file filled
    // Bytes: the file holds what the plug-in's own write that failed part-way left in it, not another
    // program's edit.
    bool ownWrite = false;
};

// Brings what the plug-in knows of the file up to date at the start of a frame; a file that may have
// changed is read into `buffer`, up to `capacity` bytes.
FileReadResult ReadWatchedFile(WatchedFile& file, uint8_t* buffer, size_t capacity);

// Saves `size` bytes as the whole of the file by the one save (platform/save.h), says in the log what
// the save came to (each situation once), and takes the file's attributes afterwards as the plug-in's
// own.
SaveOutcome SaveWatchedFile(WatchedFile& file, const void* bytes, size_t size);

// The latest clock reading the file's read or save took (GetSystemTimeAsFileTime), in the 100 ns
// steps of a FILETIME.
uint64_t LastClockReading(const WatchedFile& file);

// Logs `reason` as why the file could not be read (the first time only); returns Unreadable.
FileReadResult WatchedFileUnreadable(WatchedFile& file, const char* reason);

} // namespace vt
