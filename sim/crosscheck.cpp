#include "sim/crosscheck.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/input.h"
#include "sim/os.h"
#include "sim/routines.h"
#include "sim/session.h"
#include "sim/winapi.h"

namespace sim {

namespace {

constexpr uint32_t kPage = 0x1000;
constexpr uint32_t kLaidSize = kImageEnd - kLaidBegin;
constexpr const char* kSettingsFile = "Vantorel.cfg";

// ---- the image as the two builds can compare it --------------------------------------------------

// The laid image, taken after the last layer and before the plug-in is loaded.
bool g_recording = false;
std::vector<uint8_t> g_laid;

void SnapshotLaidImage() {
    if (g_recording) g_laid.assign(At<uint8_t>(kLaidBegin), At<uint8_t>(kImageEnd));
}
SIM_LAYER(1 << 30, SnapshotLaidImage);

struct Range {
    uint32_t begin, end;
    [[nodiscard]] bool Holds(uint32_t a) const { return a >= begin && a < end; }
};

// A 4-byte reference to code or data of the plug-in or of the simulator program is where the two
// builds differ by nature (different loaders, different layouts). The normalised image replaces each
// such reference the plug-in or the simulator wrote since the image was laid by a marker, "PLG>" for
// the plug-in and "SIM>" for the simulator; lowercase for a rel32 displacement after a call or jump.
class NormalImage {
  public:
    NormalImage(Range plugin, Range program) : plugin_(plugin), program_(program), bytes_(kLaidSize) {}

    void Take() {
        const uint8_t* cur = At<uint8_t>(kLaidBegin);
        std::memcpy(bytes_.data(), cur, kLaidSize);
        for (uint32_t page = 0; page < kLaidSize; page += kPage) {
            if (std::memcmp(cur + page, g_laid.data() + page, kPage) == 0) continue;
            const uint32_t from = page >= 3 ? page - 3 : 0;
            const uint32_t to = page + kPage < kLaidSize - 3 ? page + kPage : kLaidSize - 3;
            for (uint32_t i = from; i < to; ++i)
                i = Mark(cur, i);
        }
    }
    [[nodiscard]] const uint8_t* Bytes() const { return bytes_.data(); }

  private:
    // Marks the reference starting at offset i if there is one that touches a changed byte; returns
    // the last offset it covered.
    uint32_t Mark(const uint8_t* cur, uint32_t i) {
        if (std::memcmp(cur + i, g_laid.data() + i, 4) == 0) return i;
        uint32_t v;
        std::memcpy(&v, cur + i, 4);
        const bool afterBranch = i > 0 && (cur[i - 1] == 0xE8 || cur[i - 1] == 0xE9);
        const uint32_t target = kLaidBegin + i + 4 + v;
        const char* marker = nullptr;
        if (afterBranch && plugin_.Holds(target))
            marker = "plg>";
        else if (afterBranch && program_.Holds(target))
            marker = "sim>";
        else if (plugin_.Holds(v))
            marker = "PLG>";
        else if (program_.Holds(v))
            marker = "SIM>";
        if (marker == nullptr) return i;
        std::memcpy(bytes_.data() + i, marker, 4);
        return i + 3;
    }

    Range plugin_, program_;
    std::vector<uint8_t> bytes_;
};

// Writes every run of bytes that differs between `before` and `now`, runs closer than 8 bytes joined.
void WriteChanges(FILE* out, const uint8_t* before, const uint8_t* now) {
    for (uint32_t page = 0; page < kLaidSize; page += kPage) {
        if (std::memcmp(before + page, now + page, kPage) == 0) continue;
        const uint32_t end = page + kPage;
        uint32_t i = page;
        while (i < end) {
            if (before[i] == now[i]) {
                ++i;
                continue;
            }
            uint32_t last = i;
            for (uint32_t j = i; j < end && j < last + 8; ++j)
                if (before[j] != now[j]) last = j;
            std::fprintf(out, "  %06X:", kLaidBegin + i);
            for (uint32_t j = i; j <= last; ++j)
                std::fprintf(out, " %02X", now[j]);
            std::fputc('\n', out);
            i = last + 1;
        }
    }
}

// ---- digests --------------------------------------------------------------------------------------

uint64_t Fnv(const void* data, size_t size, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

void WriteFileDigest(FILE* out, const char* label, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::fprintf(out, "  %s: none\n", label);
        return;
    }
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    std::fprintf(out, "  %s: %zu bytes %016llX\n", label, data.size(),
                 static_cast<unsigned long long>(Fnv(data.data(), data.size())));
}

// The simulator's record of host routine calls (counts, ECX and stack arguments as words), as the
// words that changed since `last`.
void WriteRoutineChanges(FILE* out, RoutineLog& last) {
    static_assert(sizeof(RoutineLog) % 4 == 0);
    uint32_t before[sizeof(RoutineLog) / 4], now[sizeof(RoutineLog) / 4];
    std::memcpy(before, &last, sizeof before);
    std::memcpy(now, &Routines, sizeof now);
    bool any = false;
    for (size_t i = 0; i < sizeof now / 4; ++i) {
        if (before[i] == now[i]) continue;
        std::fprintf(out, "%s [%zu]=%X", any ? "" : "  host calls:", i, now[i]);
        any = true;
    }
    if (any) std::fputc('\n', out);
    last = Routines;
}

// ---- the session ----------------------------------------------------------------------------------

// A stretch of frames with the same host frame time and the inputs its set-up leaves behind.
struct Step {
    const char* what;
    int frames;
    uint32_t deltaMs;
    void (*setUp)();
};

constexpr int kAlt = 0x12;
constexpr int kB = 0x42;

const Step kSession[] = {
    {"start", 3, 16, [] {}},
    {"mouse look right and up", 6, 16,
     [] {
         Mouse = {false, 6.5f, -2.25f};
     }},
    {"mouse look left, uneven frames", 6, 33,
     [] {
         Mouse = {false, -11.0f, 1.75f};
     }},
    {"mouse still, pad look", 6, 16,
     [] {
         Mouse = {};
         Pad.lookLeftRight = 64;
         Pad.lookUpDown = -40;
     }},
    {"pad aim", 8, 20,
     [] {
         Pad.lookLeftRight = 0;
         Pad.lookUpDown = 0;
         Pad.aim = true;
     }},
    {"pad aim released", 8, 20, [] { Pad.aim = false; }},
    {"look behind, left, right", 6, 16,
     [] {
         Pad.lookBehind = true;
         Pad.lookLeft = true;
     }},
    {"pad released", 4, 16, [] { Pad = {}; }},
    {"chord: Alt held", 2, 16, [] { SetKeyHeld(kAlt, true); }},
    {"chord: Alt+B held", 3, 16, [] { SetKeyHeld(kB, true); }},
    {"chord: B released", 2, 16, [] { SetKeyHeld(kB, false); }},
    {"window drag with the mouse", 8, 16,
     [] {
         Mouse = {true, 4.0f, 0.0f};
     }},
    {"window mouse released", 3, 16,
     [] {
         Mouse = {false, 0.0f, 0.0f};
     }},
    {"chord again: Alt+B", 3, 16, [] { SetKeyHeld(kB, true); }},
    {"keys released", 3, 16, [] { ReleaseAllKeys(); }},
    {"controls disabled", 4, 16, [] { Pad.controlsDisabled = true; }},
    {"player gone", 3, 16,
     [] {
         Pad = {};
         SetPlayerPresent(false);
     }},
    {"player back", 4, 16, [] { SetPlayerPresent(true); }},
    {"long frame", 2, 250,
     [] {
         Mouse = {false, 1.0f, 1.0f};
     }},
    {"end", 3, 16, [] { Mouse = {}; }},
};

} // namespace

int RunCrossCheck(const char* folder) {
    if (!EnterFolder(folder)) {
        std::fprintf(stderr, "crosscheck: cannot use the folder %s\n", folder);
        return 2;
    }
    std::remove(kSettingsFile);
    FILE* out = std::fopen("trace.txt", "wb"); // binary: the same bytes from both builds
    if (out == nullptr) {
        std::fprintf(stderr, "crosscheck: cannot write %s/trace.txt\n", folder);
        return 2;
    }
    ReleaseAllKeys();
    g_recording = true;
    Session session(kEdition10);
    g_recording = false;
    if (!session.Loaded()) {
        std::fprintf(stderr, "crosscheck: could not load the plug-in: %s\n", session.Error());
        std::fclose(out);
        return 1;
    }
    Range plugin{}, program{};
    if (!PluginRange(session.Handle(), plugin.begin, plugin.end) ||
        !ProgramRange(program.begin, program.end)) {
        std::fprintf(stderr, "crosscheck: cannot tell where the plug-in and the simulator are\n");
        std::fclose(out);
        return 2;
    }

    RoutineLog calls = Routines;
    NormalImage previous(plugin, program), now(plugin, program);
    previous.Take();
    std::fprintf(out, "host edition 1.0, plug-in loaded; changes by start-up:\n");
    WriteChanges(out, g_laid.data(), previous.Bytes());

    int frames = 0;
    for (const Step& step : kSession) {
        std::fprintf(out, "step: %s\n", step.what);
        step.setUp();
        for (int f = 0; f < step.frames; ++f, ++frames) {
            RunFrame(step.deltaMs);
            now.Take();
            std::fprintf(out, "frame %u time %08X\n", Frames.frame, GetU32(map::kTimerMs()));
            WriteChanges(out, previous.Bytes(), now.Bytes());
            WriteRoutineChanges(out, calls);
            WriteFileDigest(out, "settings file", kSettingsFile);
            std::swap(previous, now);
        }
    }
    std::fprintf(out, "end after %d frames\n", frames);
    const bool written = std::fclose(out) == 0;
    std::printf("crosscheck: %d frames, trace in %s/trace.txt\n", frames, folder);
    return written ? 0 : 2;
}

} // namespace sim
