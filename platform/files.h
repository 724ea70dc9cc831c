// Files the plug-in makes new. The C library's fopen("wb") opens whatever stands at a name, a link
// included, and writes through it; a new file made here is never anything but a new file.
#pragma once

#include <cstdio>

namespace vt {

// A new, empty file at `path`, opened for writing in binary mode. A file or link already at `path`
// is removed first (a folder is left alone); the file is then created so that creation fails rather
// than open anything that stands at the name by then, so a link there is never followed. nullptr,
// with errno set, when no new file could be made.
std::FILE* OpenNewFile(const char* path);

} // namespace vt
