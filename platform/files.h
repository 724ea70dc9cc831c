// Files the plug-in makes new or writes in place. The C library's fopen("wb") opens whatever stands
// at a name, a link included, and writes through it; a file made here is created exclusively, so it
// is never anything but a new file, and a file opened here to be written in place is never opened
// through a link where the system can tell one. Nothing that stands at a name is removed to make room
// either: under Wine a link to a file looks like a plain file, and removing it removes the file it
// points to.
#pragma once

#include <cstddef>
#include <cstdio>

namespace vt {

// A new, empty file at `path`, opened for writing in binary mode. It is created so that creation
// fails rather than open, follow or remove anything that stands at the name. nullptr, with errno
// set, when no new file could be made (EEXIST: something stands at the name).
std::FILE* OpenNewFile(const char* path);

// The names a new file that is to take the place of `path` is tried under, in order: `path`.tmp,
// then `path`.1.tmp to `path`.9.tmp, each tried only while the ones before are taken.
constexpr int kReplacementNames = 10;
// The longest such name, with its terminating zero, for a `path` of `pathLength` characters.
constexpr size_t ReplacementNameSize(size_t pathLength) {
    return pathLength + sizeof ".9.tmp";
}

// A new file (OpenNewFile) to take the place of `path` in one step, under the first of its
// replacement names at which nothing stands; `made` receives the name (the last one tried when none
// could be made). nullptr, with errno set, when no new file could be made: EEXIST when something
// stands at every name.
std::FILE* OpenReplacementFile(const char* path, char* made, size_t madeSize);

// The file at `path` as it stands, opened for reading and writing in binary mode, neither made nor
// cut. nullptr, with errno set, when it cannot be opened: ENOENT when nothing is there, and on Linux
// ELOOP for a link, dangling or not (IsLinkRefusal). Windows' C runtime cannot refuse a link here:
// the caller's look at the file's attributes does.
std::FILE* OpenExistingFile(const char* path);
bool IsLinkRefusal(int error);

// The file at `path` opened for reading in binary mode, when it is a plain file. Nothing at the name
// keeps the open or a read waiting: on Linux a named pipe or a device could (a pipe's open waits for a
// writer, a terminal's read for input), so the open does not wait and anything but a plain file is
// refused (IsNotAFileRefusal). Windows keeps pipes and devices out of folders. nullptr, with errno set,
// when it cannot be opened.
std::FILE* OpenFileToRead(const char* path);
bool IsNotAFileRefusal(int error);

// Cuts the file `f` to `size` bytes (flushed first, so what was written stays).
bool CutFile(std::FILE* f, size_t size);

} // namespace vt
