// The settings file as bytes, for tests that look at it as another program would: reading and
// writing whole files, the little-endian fields, and the record a file holds with the defaults.
#pragma once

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

// The record a file holds with the defaults.
inline Bytes Defaults() {
    Bytes b(kRecordSize, 0);
    PutI32(b, 0, 18);
    PutI32(b, 4, 66);
    PutF32(b, 8, 100.0f);
    PutF32(b, 12, 85.0f);
    PutF32(b, 16, 70.0f);
    PutF32(b, 20, 1.0f);
    PutF32(b, 24, 1.0f);
    b[28] = 0xFF;
    b[29] = 0xFF;
    return b;
}

} // namespace settings_bytes
