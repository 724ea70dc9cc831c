// The settings file as bytes, for tests that look at it as another program would: reading and
// writing whole files, the little-endian fields, and the record a file holds with the defaults.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace settings_bytes {

using Bytes = std::vector<uint8_t>;

constexpr size_t kRecordSize = 884;

inline Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::filesystem::path& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}
inline float F32(const Bytes& b, size_t at) {
    float f;
    std::memcpy(&f, &b[at], 4);
    return f;
}
inline void PutF32(Bytes& b, size_t at, float f) {
    std::memcpy(&b[at], &f, 4);
}
inline void PutI32(Bytes& b, size_t at, int32_t v) {
    std::memcpy(&b[at], &v, 4);
}

// The record a file holds with the defaults, into the kRecordSize bytes at `b`.
inline void FillDefaults(uint8_t* b) {
    const int32_t keys[2] = {18, 66};
    const float values[5] = {100.0f, 85.0f, 70.0f, 1.0f, 1.0f}; // fields of view, sensitivities
    std::memset(b, 0, kRecordSize);
    std::memcpy(b, keys, sizeof keys);
    std::memcpy(b + 8, values, sizeof values);
    b[28] = 0xFF;
    b[29] = 0xFF;
}
inline Bytes Defaults() {
    Bytes b(kRecordSize);
    FillDefaults(b.data());
    return b;
}
// The defaults into a record held in memory, which has the file's layout.
template <typename Record> void SetDefaults(Record& record) {
    static_assert(sizeof(Record) == kRecordSize);
    FillDefaults(reinterpret_cast<uint8_t*>(&record));
}

// What breaks a record's own rules, nullptr when nothing does: every float (the fields of view, the
// sensitivities and every offset) is a finite number, and, when `signedInverts`, both invert bytes
// are -1 or +1 (a file may hold any byte there, which the plug-in keeps as it is).
inline const char* RecordFault(const uint8_t* record, bool signedInverts) {
    for (size_t at = 8; at < kRecordSize; at += 4) {
        if (at == 28) continue; // the invert bytes and the padding
        float f;
        std::memcpy(&f, record + at, 4);
        if (!std::isfinite(f)) return "a float of the settings file is not a finite number";
    }
    for (size_t at : {28u, 29u})
        if (signedInverts && record[at] != 0x01 && record[at] != 0xFF)
            return "an invert byte of the settings file is neither -1 nor 1";
    return nullptr;
}

} // namespace settings_bytes
