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
int RemoveName(const char* path) {
    return _unlink(path);
}
int CreateExclusive(const char* path) {
    return _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
std::FILE* Stream(int fd) {
    return _fdopen(fd, "wb");
}
void CloseDescriptor(int fd) {
    _close(fd);
}
#else
int RemoveName(const char* path) {
    return unlink(path); // a folder is not removed (EISDIR), unlike remove()
}
int CreateExclusive(const char* path) {
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
std::FILE* Stream(int fd) {
    return fdopen(fd, "wb");
}
void CloseDescriptor(int fd) {
    close(fd);
}
#endif

} // namespace

std::FILE* OpenNewFile(const char* path) {
    RemoveName(path); // whatever it could not remove makes the creation below fail
    const int fd = CreateExclusive(path);
    if (fd < 0) return nullptr;
    std::FILE* f = Stream(fd);
    if (f == nullptr) {
        const int error = errno;
        CloseDescriptor(fd);
        RemoveName(path);
        errno = error;
    }
    return f;
}

} // namespace vt
