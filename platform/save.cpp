#include "platform/save.h"

#include <cerrno>
#include <cstdio>

#include "platform/files.h"
#include "platform/winapi.h"

namespace vt {

namespace {

SaveStepFailed Failure(SaveStep step, int error) {
    return {step, error, 0};
}

// Writes the bytes as the whole of the new file `f` made at `name`, and closes it; a file left not
// whole is removed, as the save's own.
SaveStepFailed WriteNewFile(std::FILE* f, const char* name, const void* bytes, size_t size) {
    errno = 0;
    const bool written = std::fwrite(bytes, 1, size, f) == size;
    int error = errno;
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return {};
    if (written) error = errno;
    std::remove(name);
    return Failure(SaveStep::WriteNewFile, error);
}

// A new file with the bytes, put in the file's place in one step; what failed, or nothing.
SaveStepFailed ReplaceWithNewFile(const char* path, const void* bytes, size_t size, char* newFile,
                                  size_t newFileSize) {
    errno = 0;
    std::FILE* f = OpenReplacementFile(path, newFile, newFileSize);
    if (f == nullptr) return Failure(SaveStep::MakeNewFile, errno);
    const SaveStepFailed written = WriteNewFile(f, newFile, bytes, size);
    if (written.step != SaveStep::None) return written;
    errno = 0;
    if (MoveFileExA(newFile, path, MOVEFILE_REPLACE_EXISTING) != 0) return {};
    SaveStepFailed refused = Failure(SaveStep::Replace, errno);
    refused.systemError = GetLastError();
    std::remove(newFile);
    return refused;
}

// The bytes over the file itself, in one write from its start, and the file cut to their length
// after it (only a longer file changes), so it never passes through an empty state. Where there is
// no file it is made new, exclusively: nothing is made through a link that stands there, and a file
// made here that could not be written whole is removed again.
SaveStepFailed WriteInPlace(const char* path, const void* bytes, size_t size, bool& made, bool& leftUnknown) {
    errno = 0;
    std::FILE* f = OpenExistingFile(path);
    if (f == nullptr && IsLinkRefusal(errno)) return Failure(SaveStep::Link, errno);
    if (f == nullptr && errno == ENOENT) {
        errno = 0;
        f = OpenNewFile(path);
        made = f != nullptr;
    }
    if (f == nullptr) return Failure(SaveStep::OpenFile, errno);
    errno = 0;
    bool written = std::fwrite(bytes, 1, size, f) == size;
    int error = errno;
    if (written) {
        errno = 0;
        written = CutFile(f, size);
        error = errno;
    }
    const bool closed = std::fclose(f) == 0;
    if (written && closed) return {};
    if (written) error = errno;
    if (made) {
        // The file this call made is its own to remove: the name is left as it was, with nothing.
        std::remove(path);
        made = false;
    } else {
        leftUnknown = true;
    }
    return Failure(SaveStep::WriteFile, error);
}

} // namespace

SaveAnswer SaveFile(const char* path, const void* bytes, size_t size, const FileAsFound& found, char* newFile,
                    size_t newFileSize) {
    SaveAnswer answer;
    if (found.readOnly) {
        answer.outcome = SaveOutcome::Locked;
        return answer;
    }
    answer.notReplaced = ReplaceWithNewFile(path, bytes, size, newFile, newFileSize);
    if (answer.notReplaced.step == SaveStep::None) {
        answer.outcome = SaveOutcome::Replaced;
        return answer;
    }
    answer.notWritten = found.link ? Failure(SaveStep::Link, 0)
                                   : WriteInPlace(path, bytes, size, answer.made, answer.leftUnknown);
    answer.outcome =
        answer.notWritten.step == SaveStep::None ? SaveOutcome::WrittenInPlace : SaveOutcome::Failed;
    return answer;
}

} // namespace vt
