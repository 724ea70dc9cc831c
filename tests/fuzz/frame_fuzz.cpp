// Invariants over every frame of a fuzz case:
// - no crash and no sanitizer report;
// - after every frame the settings file is a complete 884-byte record, equal to the record the
//   plug-in holds in memory;
// - whenever first-person mode is off after a frame, the host's code and constant data
//   (0x401000..0x6FAFFF, which holds every byte the plug-in patches, the weapon table and the class
//   table) equal what they were right after start-up, apart from the bytes start-up wrote.
#include "frame_fuzz.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include <unistd.h>

#include "plugin/mode.h"
#include "plugin/startup.h"
#include "settings/record.h"
#include "sim/world/camera.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/host/winapi.h"

namespace {

constexpr uint32_t kCodeBegin = 0x401000;
constexpr uint32_t kCodeEnd = 0x6FA000;
constexpr size_t kRecordSize = 884;
constexpr size_t kMaxFileSize = 2048;

std::vector<uint8_t> g_codeAfterStartUp;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t Byte() {
        if (n == 0) return 0;
        --n;
        return *p++;
    }
    bool Empty() const { return n == 0; }
};

std::vector<uint8_t> Image(uint32_t begin, uint32_t end) {
    const uint8_t* p = sim::At<uint8_t>(begin);
    return std::vector<uint8_t>(p, p + (end - begin));
}

void CheckSettingsFile() {
    FILE* f = std::fopen("Vantorel.cfg", "rb");
    if (f == nullptr) Broken("the settings file is missing after a frame");
    uint8_t bytes[kMaxFileSize + 1];
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (got != kRecordSize) Broken("the settings file is not 884 bytes");
    if (std::memcmp(bytes, &vt::SettingsRecord, kRecordSize) != 0)
        Broken("the settings file differs from the record");
}

void CheckHostCode() {
    if (vt::ModeState.active) return;
    if (std::memcmp(sim::At<uint8_t>(kCodeBegin), g_codeAfterStartUp.data(), g_codeAfterStartUp.size()) != 0)
        Broken("host code differs from start-up's while the mode is off");
}

// One frame's input from four bytes.
void Frame(Reader& in) {
    const uint8_t keys = in.Byte();
    const uint8_t mouse = in.Byte();
    const uint8_t pad = in.Byte();
    const uint8_t camera = in.Byte();
    sim::ReleaseAllKeys();
    // The chord of the default file and of whatever the fuzzed file holds.
    sim::SetKeyHeld(18, keys & 1);
    sim::SetKeyHeld(66, keys & 2);
    sim::SetKeyHeld(vt::SettingsRecord.toggleKey1 & 0xFF, keys & 4);
    sim::SetKeyHeld(vt::SettingsRecord.toggleKey2 & 0xFF, keys & 8);
    sim::Mouse.leftButton = (mouse & 1) != 0;
    sim::Mouse.dx = static_cast<float>(static_cast<int8_t>(mouse & 0xF0)) * 0.5f;
    sim::Mouse.dy = static_cast<float>(static_cast<int8_t>((mouse << 3) & 0xF0)) * 0.5f;
    sim::Pad.lookLeftRight = static_cast<int8_t>(pad & 0xF0);
    sim::Pad.lookUpDown = static_cast<int8_t>((pad << 4) & 0xF0);
    sim::Pad.aim = (keys & 16) != 0;
    sim::Pad.lookBehind = (keys & 32) != 0;
    sim::Pad.lookLeft = (keys & 64) != 0;
    sim::Pad.controlsDisabled = (pad & 8) != 0;
    switch (camera & 7) {
    case 1:
        sim::CameraNext.zoom = 4.0f;
        break;
    case 2:
        sim::CameraNext.zoom = 1.0f;
        break;
    case 3:
        sim::CameraNext.mode = static_cast<uint16_t>((camera & 8) ? 7 : 4);
        break;
    case 4:
        sim::SetPlayerInVehicle((camera & 8) != 0);
        break;
    case 5:
        sim::CameraNext.vehicleZoomWord = static_cast<uint16_t>((camera & 8) ? 0 : 0x40A0);
        break;
    case 6:
        sim::SetHostModeByte(static_cast<uint8_t>((camera >> 3) & 1));
        break;
    default:
        break;
    }
    sim::RunFrame(static_cast<uint32_t>(camera >> 4) * 8u);
    CheckSettingsFile();
    CheckHostCode();
}

} // namespace

void VtFuzzInit() {
    static bool done = false;
    if (done) return;
    done = true;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantorel-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    sim::LayHostImage(sim::kEdition10);
    vt::StartUp();
    g_codeAfterStartUp = Image(kCodeBegin, kCodeEnd);
}

void VtFuzzOne(const uint8_t* data, size_t size) {
    VtFuzzInit();
    Reader in{data, size};
    // The settings file: a length of 0..2048 from two bytes, then as many bytes as there are.
    const size_t wanted = ((size_t(in.Byte()) << 8) | in.Byte()) % (kMaxFileSize + 1);
    const size_t length = wanted < in.n ? wanted : in.n;
    FILE* f = std::fopen("Vantorel.cfg", "wb");
    if (f == nullptr) Broken("cannot write the scratch settings file");
    if (length > 0) std::fwrite(in.p, 1, length, f);
    std::fclose(f);
    in.p += length;
    in.n -= length;
    int frames = 0;
    do {
        Frame(in);
    } while (!in.Empty() && ++frames < 400);
}
