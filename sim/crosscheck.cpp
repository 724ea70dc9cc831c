#include "sim/crosscheck.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/host_call.h"
#include "sim/camera_object.h"
#include "sim/character.h"
#include "sim/frame.h"
#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/input.h"
#include "sim/models.h"
#include "sim/os.h"
#include "sim/render.h"
#include "sim/routines.h"
#include "sim/session.h"
#include "sim/sites.h"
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

// A 4-byte reference to the plug-in's code or data is where the two builds differ by nature (another
// loader puts another layout at another address). The normalised image replaces each such reference
// written since the image was laid by the marker "PLG>", or "plg>" for the displacement of a call or
// jump. The same holds for the host textures the simulator keeps on its heap: "TEX>". (References into the
// simulator program are not marked: under Windows the program sits right above the host range, so small host
// values would look like them; the simulator writes none into the image after laying it.)
class NormalImage {
  public:
    explicit NormalImage(Range plugin)
        : plugin_(plugin), bytes_(g_laid), marked_(kLaidSize), copied_(kLaidSize / kPage) {}

    void Take() {
        const uint8_t* cur = At<uint8_t>(kLaidBegin);
        // Only pages that differ from the laid image are copied (and only those changed before are
        // put back): the image is 6 MB, a frame changes a few pages.
        changed_.clear();
        for (uint32_t n = 0; n < kLaidSize / kPage; ++n) {
            const uint32_t page = n * kPage;
            const bool differs = std::memcmp(cur + page, g_laid.data() + page, kPage) != 0;
            if (differs) {
                std::memcpy(bytes_.data() + page, cur + page, kPage);
                changed_.push_back(page);
            } else if (copied_[n]) {
                std::memcpy(bytes_.data() + page, g_laid.data() + page, kPage);
            }
            copied_[n] = differs;
        }
        // Displacements first: the opcode byte before one must not start a pointer-sized window.
        for (int pass = 0; pass < 3; ++pass) {
            for (uint32_t page : changed_) {
                const uint32_t from = page >= 3 ? page - 3 : 0;
                const uint32_t to = page + kPage < kLaidSize - 3 ? page + kPage : kLaidSize - 3;
                if (pass == 0) {
                    std::fill(marked_.begin() + from, marked_.begin() + to + 3, uint8_t{0});
                    continue;
                }
                for (uint32_t i = from; i < to; ++i)
                    i = Mark(cur, i, pass == 1);
            }
        }
    }
    [[nodiscard]] const uint8_t* Bytes() const { return bytes_.data(); }
    // True if the page at this offset may differ from the laid image.
    [[nodiscard]] bool Copied(uint32_t page) const { return copied_[page / kPage] != 0; }

  private:
    // Marks the reference starting at offset i if there is one that touches a changed byte and no
    // reference marked before: a call or jump displacement (`branches`) or a pointer. Returns the
    // last offset it covered.
    uint32_t Mark(const uint8_t* cur, uint32_t i, bool branches) {
        if (std::memcmp(cur + i, g_laid.data() + i, 4) == 0) return i;
        if (marked_[i] || marked_[i + 1] || marked_[i + 2] || marked_[i + 3]) return i;
        uint32_t v;
        std::memcpy(&v, cur + i, 4);
        const char* marker = nullptr;
        if (branches) {
            const bool afterBranch = i > 0 && (cur[i - 1] == 0xE8 || cur[i - 1] == 0xE9);
            if (afterBranch && plugin_.Holds(kLaidBegin + i + 4 + v)) marker = "plg>";
        } else if (plugin_.Holds(v)) {
            marker = "PLG>";
        } else if (AsTexture(reinterpret_cast<const void*>(static_cast<uintptr_t>(v))) != nullptr) {
            marker = "TEX>";
        }
        if (marker == nullptr) return i;
        std::memcpy(bytes_.data() + i, marker, 4);
        std::fill(marked_.begin() + i, marked_.begin() + i + 4, uint8_t{1});
        copied_[i / kPage] = copied_[(i + 3) / kPage] = 1; // a window may reach into an unchanged page
        return i + 3;
    }

    Range plugin_;
    std::vector<uint8_t> bytes_;
    std::vector<uint8_t> marked_;
    std::vector<uint8_t> copied_; // per page: bytes_ holds something else than the laid image
    std::vector<uint32_t> changed_;
};

// Writes every run of bytes that differs between `before` and `now`, runs closer than 8 bytes joined.
// Pages neither image holds apart from the laid image are equal and skipped.
void WriteChanges(FILE* out, const NormalImage& beforeImage, const NormalImage& nowImage) {
    const uint8_t* before = beforeImage.Bytes();
    const uint8_t* now = nowImage.Bytes();
    for (uint32_t page = 0; page < kLaidSize; page += kPage) {
        if (!beforeImage.Copied(page) && !nowImage.Copied(page)) continue;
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

// Page protections of the laid range as runs of pages with the same protection constant; the
// plug-in must leave every page it patched as it found it.
void WriteProtections(FILE* out) {
    std::fprintf(out, "page protections:");
    uint32_t runBegin = kLaidBegin;
    uint32_t runProtection = PageProtection(kLaidBegin);
    for (uint32_t page = kLaidBegin + kPage;; page += kPage) {
        const uint32_t p = page < kImageEnd ? PageProtection(page) : 0;
        if (page < kImageEnd && p == runProtection) continue;
        std::fprintf(out, " %06X-%06X:%02X", runBegin, page, runProtection);
        if (page >= kImageEnd) break;
        runBegin = page;
        runProtection = p;
    }
    std::fputc('\n', out);
}

// ---- digests --------------------------------------------------------------------------------------

uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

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

Range g_plugin;

// An object address as both builds can compare it: host objects by their address, the plug-in's
// own by "PLG>", anything else (the heap) by "HEAP".
uint32_t Place(uint32_t address) {
    if (address >= kImageBegin && address < kImageEnd) return address;
    return g_plugin.Holds(address) ? 0x3E474C50u : 0x50414548u;
}

// What the host was asked to draw in this frame (texture pointers left out: they are heap
// addresses), each text as laid out, and a digest of the framebuffer.
void WriteDrawing(FILE* out) {
    uint64_t draws = Fnv(nullptr, 0);
    for (const DrawCall& d : Render.draws) {
        const uint32_t words[] = {d.kind,        Bits(d.left), Bits(d.bottom),
                                  Bits(d.right), Bits(d.top),  Place(d.sprite)};
        draws = Fnv(words, sizeof words, Fnv(&d.colour, sizeof d.colour, draws));
    }
    std::fprintf(out, "  drawn: %zu draws %016llX, %zu calls\n", Render.draws.size(),
                 static_cast<unsigned long long>(draws), Render.calls.size());
    for (const PrintedText& t : Render.printed)
        std::fprintf(
            out, "  text \"%s\" at %08X %08X font %d colour %02X%02X%02X%02X scale %08X %08X%s width %08X\n",
            t.text.c_str(), Bits(t.x), Bits(t.y), t.font, t.colour.r, t.colour.g, t.colour.b, t.colour.a,
            Bits(t.scaleX), Bits(t.scaleY), t.centred ? " centred" : "", Bits(t.width));
    // FNV-1a over whole pixels (a byte-wise digest of every frame would cost seconds).
    uint64_t pixels = Fnv(nullptr, 0);
    for (int y = 0; y < FramebufferHeight(); ++y)
        for (int x = 0; x < FramebufferWidth(); ++x) {
            const Rgba c = PixelAt(x, y);
            uint32_t word;
            std::memcpy(&word, &c, 4);
            pixels = (pixels ^ word) * 0x100000001B3ull;
        }
    std::fprintf(out, "  framebuffer: %dx%d %016llX\n", FramebufferWidth(), FramebufferHeight(),
                 static_cast<unsigned long long>(pixels));
}

// The framebuffer as a picture: a PAM file (RGBA, rows top first) to compare pixel by pixel, and the
// same as PNG to look at.
void WriteScreenshot(const char* name) {
    const std::string pam = std::string(name) + ".pam";
    FILE* f = std::fopen(pam.c_str(), "wb");
    if (f == nullptr) return;
    std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n",
                 FramebufferWidth(), FramebufferHeight());
    for (int y = 0; y < FramebufferHeight(); ++y)
        for (int x = 0; x < FramebufferWidth(); ++x) {
            const Rgba c = PixelAt(x, y);
            std::fwrite(&c, sizeof c, 1, f);
        }
    std::fclose(f);
    WriteFramebufferPng((std::string(name) + ".png").c_str());
}

// ---- the session ----------------------------------------------------------------------------------

// A stretch of frames with the same host frame time and the inputs its set-up leaves behind.
struct Step {
    const char* what;
    int frames;
    uint32_t deltaMs;
    void (*setUp)();
    const char* screenshot = nullptr; // taken after the step's last frame
};

constexpr int kAlt = 0x12;
constexpr int kB = 0x42;
constexpr float kHostFieldOfView = 70.0f; // what the host passes to its field-of-view routine

// Another program edits the settings file between two frames.
void EditSettingsFloat(long offset, float value) {
    FILE* f = std::fopen(kSettingsFile, "r+b");
    if (f == nullptr) return;
    std::fseek(f, offset, SEEK_SET);
    std::fwrite(&value, 4, 1, f);
    std::fclose(f);
}

// The window's cursor follows the mouse by 0.3 pixel per unit, upwards for positive vertical
// movement; this moves it by whole pixels (per frame) with the button as given.
void MoveCursor(float dx, float dy, bool button) {
    Mouse = {button, dx / 0.3f, -dy / 0.3f};
}

const Step kSession[] = {
    {"start: the settings file is created", 3, 16, [] {}},
    {"zoom all the way out", 1, 16, [] { CameraNext.zoom = 4.0f; }},
    {"and back in: first-person mode on foot", 2, 16, [] { CameraNext.zoom = 1.0f; }},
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
    {"a cut-scene takes the camera over: suspended", 3, 16, [] { CameraNext.mode = 7; }},
    {"the cut-scene moves the zoom", 2, 16, [] { CameraNext.zoom = 3.0f; }},
    {"the cut-scene ends: resumed", 3, 16, [] { CameraNext.mode = 4; }},
    {"another program sets the field of view to 90", 3, 16, [] { EditSettingsFloat(8, 90.0f); }},
    // Bytes 0A 0D 1A 3D (about 0.0376): a file opened in text mode on Windows would show it.
    {"another program sets the camera offset to the right", 3, 16,
     [] { EditSettingsFloat(32, std::bit_cast<float>(0x3D1A0D0Au)); }},
    {"the chord: Alt held", 2, 16, [] { SetKeyHeld(kAlt, true); }},
    {"the chord: Alt+B held, the window opens", 3, 16, [] { SetKeyHeld(kB, true); }},
    {"B released", 1, 16, [] { SetKeyHeld(kB, false); }},
    {"the cursor onto the mouse sensitivity track", 2, 16, [] { MoveCursor(-105, -62, false); }},
    {"pressed there", 1, 16, [] { MoveCursor(0, 0, true); }},
    {"dragged to the right", 3, 16, [] { MoveCursor(15, 0, true); }},
    {"released, the cursor onto the mouse inversion box", 1, 16, [] { MoveCursor(-128, -53, false); }},
    {"clicked", 1, 16, [] { MoveCursor(0, 0, true); }},
    {"released, the cursor onto the field-of-view track", 1, 16, [] { MoveCursor(43, 113, false); }},
    {"pressed and dragged", 2, 16, [] { MoveCursor(15, 0, true); }},
    {"released, the cursor onto the camera offset X track", 1, 16, [] { MoveCursor(10, 32, false); }},
    {"pressed and dragged to the left", 2, 16, [] { MoveCursor(-10, 0, true); }},
    {"released", 2, 16, [] { MoveCursor(0, 0, false); }, "window"},
    {"Alt+B again: the window closes", 3, 16, [] { SetKeyHeld(kB, true); }},
    {"keys released", 2, 16, [] { ReleaseAllKeys(); }},
    {"into a vehicle", 3, 16,
     [] {
         SetPlayerInVehicle(true);
         CameraNext.vehicleZoomWord = 0x40A0;
     }},
    {"the vehicle camera to its first setting", 4, 16, [] { CameraNext.vehicleZoomWord = 0; }},
    {"look behind, then left", 6, 16,
     [] {
         Pad.lookBehind = true;
         Pad.lookLeft = true;
     }},
    {"look right", 6, 16,
     [] {
         Pad = {};
         Pad.lookRight = true;
     }},
    {"pad released: the view re-centres", 10, 33, [] { Pad = {}; }},
    {"Alt+B in the vehicle: the window opens", 3, 16,
     [] {
         SetKeyHeld(kAlt, true);
         SetKeyHeld(kB, true);
     }},
    {"keys released", 2, 16, [] { ReleaseAllKeys(); }, "window_vehicle"},
    {"Alt+B: the window closes", 2, 16,
     [] {
         SetKeyHeld(kAlt, true);
         SetKeyHeld(kB, true);
     }},
    {"keys released", 1, 16, [] { ReleaseAllKeys(); }},
    {"the vehicle camera to its next setting: the mode is left", 3, 16,
     [] { CameraNext.vehicleZoomWord = 0x40C0; }},
    {"out of the vehicle, back into the mode", 1, 16,
     [] {
         SetPlayerInVehicle(false);
         CameraNext.zoom = 4.0f;
     }},
    {"zoom in", 3, 16, [] { CameraNext.zoom = 1.0f; }},
    {"controls disabled", 4, 16, [] { Pad.controlsDisabled = true; }},
    {"the host sets its mode byte: the mode is left", 3, 16,
     [] {
         Pad = {};
         SetHostModeByte(1);
     }},
    {"the mode byte cleared, the player gone", 3, 16,
     [] {
         SetHostModeByte(0);
         SetPlayerPresent(false);
     }},
    {"the player back, zoom out and in", 1, 16,
     [] {
         SetPlayerPresent(true);
         CameraNext.zoom = 4.0f;
     }},
    {"in", 3, 16, [] { CameraNext.zoom = 1.0f; }},
    {"a long frame", 2, 250,
     [] {
         Mouse = {false, 1.0f, 1.0f};
     }},
    {"zoom all the way out: the mode is left", 3, 16,
     [] {
         Mouse = {};
         CameraNext.zoom = 4.0f;
     }},
};

// What the host sees through the call sites that are not part of the frame loop: the value each
// field-of-view site hands the host's routine, and each entity-test site's answer for both
// characters; and what the host's character methods saw while they ran.
void WriteSiteResults(FILE* out) {
    std::fprintf(out, "  fov sites:");
    for (uint32_t entry : Pieces.fov) {
        vt::CallCdecl<float>(entry, kHostFieldOfView);
        std::fprintf(out, " %08X", Routines.fovRoutine.args[0]);
    }
    std::fprintf(out, "\n  entity sites:");
    for (uint32_t entry : Pieces.entityTest)
        for (uint32_t c : {World.player, World.other})
            std::fprintf(out, " %d", vt::CallCdecl<bool>(entry, c) ? 1 : 0);
    std::fprintf(out, "\n  head method saw: %d %08X %02X; scale method saw: %d %08X %08X\n",
                 HeadMethodSeen.calls, HeadMethodSeen.character, HeadMethodSeen.playerHeadFlags,
                 ScaleMethodSeen.calls, ScaleMethodSeen.character, Bits(ScaleMethodSeen.playerScaledValue));
}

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
    Range& plugin = g_plugin;
    if (!PluginRange(session.Handle(), plugin.begin, plugin.end)) {
        std::fprintf(stderr, "crosscheck: cannot tell where the plug-in is\n");
        std::fclose(out);
        return 2;
    }

    RoutineLog calls = Routines;
    NormalImage previous(plugin), now(plugin);
    previous.Take();
    std::fprintf(out, "host edition 1.0, plug-in loaded; changes by start-up:\n");
    WriteChanges(out, NormalImage(plugin), previous);
    WriteProtections(out);
    ReadyGraphics();
    now.Take();
    std::fprintf(out, "graphics ready:\n");
    WriteChanges(out, previous, now);
    WriteRoutineChanges(out, calls);
    std::swap(previous, now);

    int frames = 0;
    for (const Step& step : kSession) {
        std::fprintf(out, "step: %s\n", step.what);
        step.setUp();
        for (int f = 0; f < step.frames; ++f, ++frames) {
            RunFrame(step.deltaMs);
            now.Take();
            std::fprintf(out, "frame %u time %08X\n", Frames.frame, GetU32(map::kTimerMs()));
            WriteChanges(out, previous, now);
            WriteDrawing(out);
            WriteSiteResults(out);
            WriteRoutineChanges(out, calls);
            WriteFileDigest(out, "settings file", kSettingsFile);
            std::swap(previous, now);
        }
        if (step.screenshot != nullptr) WriteScreenshot(step.screenshot);
    }
    std::fprintf(out, "end after %d frames\n", frames);
    WriteProtections(out);
    ShutDownHost();
    now.Take();
    std::fprintf(out, "shutdown:\n");
    WriteChanges(out, previous, now);
    WriteRoutineChanges(out, calls);
    const bool written = std::fclose(out) == 0;
    std::printf("crosscheck: %d frames, trace in %s/trace.txt\n", frames, folder);
    return written ? 0 : 2;
}

} // namespace sim
