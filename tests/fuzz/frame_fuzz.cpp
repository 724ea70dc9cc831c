// Invariants over every frame of a fuzz case:
// - no crash and no sanitizer report;
// - after every frame the settings file is a complete 884-byte record holding what it must from
//   outside the plug-in (tests/settings_expected.h): the case's file over the record the last case
//   left, every float in it a finite number, and whatever the window changed;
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

#include "fuzz_case.h"
#include "plugin/mode.h"
#include "plugin/startup.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "tests/settings_expected.h"
#include "tests/settings_file_bytes.h"

namespace {

constexpr uint32_t kCodeBegin = 0x401000;
constexpr uint32_t kCodeEnd = 0x6FA000;

std::vector<uint8_t> g_codeAfterStartUp;

[[noreturn]] void Broken(const char* what) {
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

std::vector<uint8_t> Image(uint32_t begin, uint32_t end) {
    const uint8_t* p = sim::At<uint8_t>(begin);
    return std::vector<uint8_t>(p, p + (end - begin));
}

// What the file must hold, over every case of the run: the plug-in's record lives as long as the
// process, so a case's short file fills only its bytes over what the last case left.
settings_expected::ExpectedFile g_expected;

void CheckSettingsFile() {
    FILE* f = std::fopen("Vantorel.cfg", "rb");
    if (f == nullptr) Broken("the settings file is missing after a frame");
    uint8_t bytes[kFuzzMaxFileSize + 1];
    const size_t got = std::fread(bytes, 1, sizeof bytes, f);
    std::fclose(f);
    if (got != settings_expected::kRecordSize) Broken("the settings file is not 884 bytes");
    if (const char* wrong =
            g_expected.AfterFrame(settings_expected::Bytes(bytes, bytes + got), true,
                                  settings_expected::WindowDrawn(), settings_expected::VehicleModel()))
        Broken(wrong);
    // The case's file may hold any invert byte, which is kept; no float may stay what is no number.
    if (const char* wrong = settings_bytes::RecordFault(bytes, false)) Broken(wrong);
}

void CheckHostCode() {
    if (vt::ModeState.active) return;
    if (std::memcmp(sim::At<uint8_t>(kCodeBegin), g_codeAfterStartUp.data(), g_codeAfterStartUp.size()) != 0)
        Broken("host code differs from start-up's while the mode is off");
}

void Frame(const FuzzCase& c, int index) {
    int32_t keys[2]; // the chord the record holds
    std::memcpy(keys, g_expected.Record().data(), sizeof keys);
    sim::RunFrame(ApplyFuzzFrame(c, index, keys[0], keys[1]));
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
    const FuzzCase c = SplitFuzzCase(data, size);
    FILE* f = std::fopen("Vantorel.cfg", "wb");
    if (f == nullptr) Broken("cannot write the scratch settings file");
    if (c.fileLength > 0) std::fwrite(c.file, 1, c.fileLength, f);
    std::fclose(f);
    g_expected.Wrote(c.file, c.fileLength);
    for (int i = 0; i < c.FrameCount(); ++i)
        Frame(c, i);
}
