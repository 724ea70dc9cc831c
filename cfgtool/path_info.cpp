#include "cfgtool/path_info.h"

#include <cerrno>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>

#include <filesystem>
#include <system_error>
#endif

#include "cfgtool/errors.h"
#include "cfgtool/names.h"

namespace cfgtool {

namespace {

#ifdef _WIN32
bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

// The names Windows keeps for devices in every folder, whatever extension follows ("nul.cfg" is
// the null device too).
bool IsDeviceName(const std::string& path) {
    size_t start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && path[start - 1] != ':')
        --start;
    std::string name = Lower(path.substr(start));
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (name == "con" || name == "prn" || name == "aux" || name == "nul" || name == "conin$" ||
        name == "conout$")
        return true;
    return name.size() == 4 && (name.compare(0, 3, "com") == 0 || name.compare(0, 3, "lpt") == 0) &&
           name[3] >= '1' && name[3] <= '9';
}

// "\\.\NAME" names a device (or, under "\\.\pipe\", a pipe) rather than a file.
bool InDeviceSpace(const std::string& path) {
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == '.' &&
           IsSeparator(path[3]);
}

std::string WindowsReason(DWORD error) {
    if (error == ERROR_ACCESS_DENIED) return Reason(EACCES);
    return "Windows error " + std::to_string(error);
}
#else
bool IsSeparator(char c) {
    return c == '/';
}
#endif

} // namespace

PathInfo Examine(const std::string& path) {
    PathInfo info;
#ifdef _WIN32
    if (InDeviceSpace(path)) {
        const std::string space = Lower(path.substr(4, 5));
        info.kind = space == "pipe\\" || space == "pipe/" ? Kind::Pipe : Kind::Device;
        return info;
    }
    if (IsDeviceName(path)) {
        info.kind = Kind::Device;
        return info;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return info;
        // What the system cannot describe by its attributes is no file of ours: under Wine a
        // device or a named pipe of the host system gives ERROR_INVALID_PARAMETER here.
        info.kind = error == ERROR_INVALID_PARAMETER ? Kind::Other : Kind::Unexamined;
        info.reason = WindowsReason(error);
        return info;
    }
    const DWORD attributes = data.dwFileAttributes;
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        info.kind = Kind::Link;
    else if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        info.kind = Kind::Folder;
    else if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0)
        info.kind = Kind::Device;
    else
        info.kind = Kind::File;
    info.size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    info.readOnly = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
#else
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return info;
        info.kind = Kind::Unexamined;
        info.reason = Reason(errno);
        return info;
    }
    if (S_ISLNK(st.st_mode))
        info.kind = Kind::Link;
    else if (S_ISDIR(st.st_mode))
        info.kind = Kind::Folder;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        info.kind = Kind::Device;
    else if (S_ISFIFO(st.st_mode))
        info.kind = Kind::Pipe;
    else if (S_ISREG(st.st_mode))
        info.kind = Kind::File;
    else
        info.kind = Kind::Other;
    info.size = static_cast<uint64_t>(st.st_size);
    // No write permission for anyone is the read-only attribute's counterpart (root could still
    // write, but the player has locked the file).
    info.readOnly = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
#endif
    return info;
}

std::string FolderOf(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && !IsSeparator(path[end - 1]))
        --end;
    if (end == 0) return "";
    // The separator itself when it is the root's ("/x.cfg", "C:\x.cfg"), else without it.
    const bool root = end == 1 || (end == 3 && path[1] == ':');
    return path.substr(0, root ? end : end - 1);
}

std::string FolderText(const std::string& folder) {
    return folder.empty() ? "the current folder" : "the folder " + folder;
}

std::string FolderProblem(const std::string& path) {
    const std::string folder = FolderOf(path);
    if (folder.empty()) return "";
#ifdef _WIN32
    const DWORD attributes = GetFileAttributesA(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return "";
    if (attributes != INVALID_FILE_ATTRIBUTES) return folder + " is not a folder";
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return FolderText(folder) + " does not exist";
    return FolderText(folder) + " cannot be examined (" + WindowsReason(error) + ")";
#else
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? "" : folder + " is not a folder";
    if (errno == ENOENT) return FolderText(folder) + " does not exist";
    return FolderText(folder) + " cannot be examined (" + Reason(errno) + ")";
#endif
}

std::string FullPath(const std::string& path) {
#ifdef _WIN32
    char full[MAX_PATH * 4];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length == 0 || length >= sizeof full ? path : std::string(full, length);
#else
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.lexically_normal().string();
#endif
}

} // namespace cfgtool
