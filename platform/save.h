// Saving a block of bytes as the whole of a file: the one save of the settings file, which the plug-in
// and the settings tool both use, so that the two keep the file by the same rules.
//
// A read-only file is the player's lock: nothing is made, written or replaced for it. Otherwise the
// bytes go whole into a new file made beside it (files.h: created exclusively, under the first free
// replacement name), which then takes the file's place in one step, so the file is at every moment
// either what it held or the new bytes. When no new file can be made or written, or it may not take
// the file's place, the bytes go over the file itself in one write from its start: a file as long as
// the bytes or shorter is never emptied first, a longer one is cut to their length after the write,
// and where there is no file it is made new. A link is never written through and nothing is made
// through one. A new file the save made and did not use is removed; nothing else is.
//
// The save says what happened as a value; the plug-in's log and the tool's messages put it into
// their own words.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vt {

// What the caller's own look at the file, just before the save, found there.
struct FileAsFound {
    bool readOnly; // the read-only attribute (on Linux: no write permission at all)
    bool link;     // a link or another reparse point stands at the name
};

enum class SaveOutcome : uint8_t {
    Replaced,       // a new file, written whole, took the file's place in one step
    WrittenInPlace, // no new file took its place, so the bytes went over the file itself (`made`: there
                    // was none, and it was made new)
    Locked,         // the file is read-only: nothing was tried
    Failed,         // nothing reached the file
};

// A step of the save that failed.
enum class SaveStep : uint8_t {
    None,
    MakeNewFile,  // no new file could be made (EEXIST: something stands at every replacement name)
    WriteNewFile, // the new file could not be written whole and closed
    Replace,      // the new file could not take the file's place
    Link,         // a link stands at the file, so it is not written through
    OpenFile,     // the file could not be opened for the write in place, or made where there was none
                  // (EEXIST: something that is no file stands at the name)
    WriteFile,    // the file could not be written whole and closed
};

struct SaveStepFailed {
    SaveStep step = SaveStep::None;
    int error = 0;                 // the C library's error of the step (0 when it set none)
    unsigned long systemError = 0; // for Replace: the system's error (Windows' GetLastError)
};

struct SaveAnswer {
    SaveOutcome outcome = SaveOutcome::Failed;
    SaveStepFailed notReplaced; // WrittenInPlace and Failed: why no new file took the file's place
    SaveStepFailed notWritten;  // Failed: why the bytes did not go over the file itself
    bool made = false;          // WrittenInPlace: there was no file, and it was made new
    // Failed part-way through the write into the file itself: what the file holds now is not known.
    bool leftUnknown = false;
};

// Saves `size` bytes as the whole of the file at `path`, by the rules above; `found` is what the
// caller found there. `newFile` (of `newFileSize` bytes, ReplacementNameSize of the path's length)
// receives the name of the new file made, or the last one tried.
SaveAnswer SaveFile(const char* path, const void* bytes, size_t size, const FileAsFound& found, char* newFile,
                    size_t newFileSize);

} // namespace vt
