#include "cfgtool/record_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#endif

#include "cfgtool/errors.h"
#include "settings/fields.h"

namespace cfgtool {

namespace {

std::string Reason() {
    return std::strerror(errno);
}

// The same one-step replace as the plug-in's: MoveFileExA on Windows (which refuses a read-only
// target by itself), rename on Linux.
bool Replace(const std::string& from, const std::string& to) {
#ifdef _WIN32
    return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
#else
    return std::rename(from.c_str(), to.c_str()) == 0;
#endif
}

bool ReadOnly(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    return !ec && fs::exists(st) && (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

} // namespace

vt::SettingsRecordBlock LoadRecord(const std::string& path) {
    vt::SettingsRecordBlock record = vt::kSettingsDefaults;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        if (errno == ENOENT) return record;
        throw FileError("cannot read " + path + ": " + Reason());
    }
    unsigned char block[sizeof record];
    const size_t got = std::fread(block, 1, sizeof block, f);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw FileError("cannot read " + path);
    std::memcpy(&record, block, got);
    return record;
}

void SaveRecord(const std::string& path, const vt::SettingsRecordBlock& record) {
    if (ReadOnly(path))
        throw FileError(path + " is read-only (locked), so it was not changed; clear its read-only flag to "
                               "change it");
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (f == nullptr) throw FileError("cannot write " + temp + ": " + Reason());
    const bool written = std::fwrite(&record, 1, sizeof record, f) == sizeof record;
    const bool closed = std::fclose(f) == 0;
    if (written && closed && Replace(temp, path)) return;
    std::remove(temp.c_str());
    throw FileError("cannot write " + path + (written && closed ? " (the replace was refused)" : ""));
}

} // namespace cfgtool
