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
std::FILE* Stream(int fd) {
    return _fdopen(fd, "wb");
}
void CloseDescriptor(int fd) {
    _close(fd);
}
int RemoveMade(const char* path) {
    return _unlink(path);
}
#else
int CreateExclusive(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
std::FILE* Stream(int fd) {
    return fdopen(fd, "wb");
}
void CloseDescriptor(int fd) {
    close(fd);
}
int RemoveMade(const char* path) {
    return unlink(path);
}
#endif

// Replacement name `n` of `path` (0: `path`.tmp, 1..9: `path`.1.tmp...) into `name`; false when it
// does not fit.
bool ReplacementName(const char* path, int n, char* name, size_t size) {
    const int length =
        n == 0 ? std::snprintf(name, size, "%s.tmp", path) : std::snprintf(name, size, "%s.%d.tmp", path, n);
    return length >= 0 && static_cast<size_t>(length) < size;
}

} // namespace

std::FILE* OpenNewFile(const char* path) {
    const int fd = CreateExclusive(path);
    if (fd < 0) return nullptr;
    std::FILE* f = Stream(fd);
    if (f == nullptr) {
        // The file was made here a moment ago, so it is this call's to remove.
        const int error = errno;
        CloseDescriptor(fd);
        RemoveMade(path);
        errno = error;
    }
    return f;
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

} // namespace vt
