#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace vt {

namespace {

#if defined(_WIN32)
// The C runtime's own calls; msvcrt.dll has neither O_CLOEXEC nor the POSIX names without '_'.
int CreateExclusive(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
std::FILE* Stream(int fd, const char* mode) {
    return _fdopen(fd, mode);
}
void CloseDescriptor(int fd) {
    _close(fd);
}
int RemoveMade(const char* path) {
    return _unlink(path);
}
int OpenExisting(const char* path) {
    return _open(path, _O_RDWR | _O_BINARY);
}
bool Cut(std::FILE* f, size_t size) {
    return _chsize(_fileno(f), static_cast<long>(size)) == 0;
}
#else
int CreateExclusive(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
std::FILE* Stream(int fd, const char* mode) {
    return fdopen(fd, mode);
}
void CloseDescriptor(int fd) {
    close(fd);
}
int RemoveMade(const char* path) {
    return unlink(path);
}
int OpenExisting(const char* path) {
    return open(path, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
}
bool Cut(std::FILE* f, size_t size) {
    return ftruncate(fileno(f), static_cast<off_t>(size)) == 0;
}
// Opened without waiting, then looked at: a plain file is read as usual (the flag means nothing for
// it), anything else is closed again.
int OpenToRead(const char* path) {
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return fd;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}
#endif

// Replacement name `n` of `path` (0: `path`.tmp, 1..9: `path`.1.tmp...) into `name`; false when it
// does not fit.
bool ReplacementName(const char* path, int n, char* name, size_t size) {
    const int length =
        n == 0 ? std::snprintf(name, size, "%s.tmp", path) : std::snprintf(name, size, "%s.%d.tmp", path, n);
    return length >= 0 && static_cast<size_t>(length) < size;
}

// A stream over `fd`, a descriptor of the file at `path` just opened; when none can be had the
// descriptor is closed, and a file that was `made` by the open is removed, errno kept.
std::FILE* StreamOrClose(int fd, const char* path, const char* mode, bool made) {
    if (fd < 0) return nullptr;
    std::FILE* f = Stream(fd, mode);
    if (f == nullptr) {
        const int error = errno;
        CloseDescriptor(fd);
        if (made) RemoveMade(path);
        errno = error;
    }
    return f;
}

} // namespace

std::FILE* OpenNewFile(const char* path) {
    return StreamOrClose(CreateExclusive(path), path, "wb", true);
}

std::FILE* OpenReplacementFile(const char* path, char* made, size_t madeSize) {
    for (int n = 0; n < kReplacementNames; ++n) {
        if (!ReplacementName(path, n, made, madeSize)) {
            errno = ENAMETOOLONG;
            return nullptr;
        }
        errno = 0;
        std::FILE* f = OpenNewFile(made);
        if (f != nullptr || errno != EEXIST) return f;
    }
    return nullptr;
}

std::FILE* OpenExistingFile(const char* path) {
    return StreamOrClose(OpenExisting(path), path, "r+b", false);
}

std::FILE* OpenFileToRead(const char* path) {
#if defined(_WIN32)
    return std::fopen(path, "rb");
#else
    return StreamOrClose(OpenToRead(path), path, "rb", false);
#endif
}

bool IsNotAFileRefusal(int error) {
#if defined(_WIN32)
    (void)error;
    return false;
#else
    return error == ENODEV;
#endif
}

bool IsLinkRefusal(int error) {
#if defined(_WIN32)
    (void)error;
    return false;
#else
    return error == ELOOP;
#endif
}

bool CutFile(std::FILE* f, size_t size) {
    return std::fflush(f) == 0 && Cut(f, size);
}

} // namespace vt
