#include "platform/save.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/winapi.h"

namespace vt {

namespace {

#if defined(_WIN32)
// The file as it stands, for reading and writing, neither made nor cut. The C runtime has no way to
// refuse a link here, so the caller's look at the file (its reparse-point attribute) refuses it first.
int OpenExisting(const char* path) {
    return _open(path, _O_RDWR | _O_BINARY);
}
std::FILE* Stream(int fd) {
    return _fdopen(fd, "r+b");
}
void CloseDescriptor(int fd) {
    _close(fd);
}
bool CutTo(std::FILE* f, size_t size) {
    return _chsize(_fileno(f), static_cast<long>(size)) == 0;
}
bool IsLinkError(int) {
    return false;
}
#else
// The file as it stands, for reading and writing, neither made nor cut; a link is not opened (ELOOP),
// dangling or not.
int OpenExisting(const char* path) {
    return open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
}
std::FILE* Stream(int fd) {
    return fdopen(fd, "r+b");
}
void CloseDescriptor(int fd) {
    close(fd);
}
bool CutTo(std::FILE* f, size_t size) {
    return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}
bool IsLinkError(int error) {
    return error == ELOOP;
}
#endif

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
    std::FILE* f = nullptr;
    const int fd = OpenExisting(path);
    if (fd >= 0) {
        f = Stream(fd);
        if (f == nullptr) {
            const int error = errno;
            CloseDescriptor(fd);
            return Failure(SaveStep::OpenFile, error);
        }
    } else if (IsLinkError(errno)) {
        return Failure(SaveStep::Link, errno);
    } else if (errno == ENOENT) {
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
        written = std::fflush(f) == 0 && CutTo(f, size);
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
