#include "sim/programs/crosscheck/run.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "kit/host_call.h"
#include "sim/world/animation.h"
#include "sim/world/camera.h"
#include "sim/world/character.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/input.h"
#include "sim/world/models.h"
#include "sim/host/os.h"
#include "sim/world/projection.h"
#include "sim/draw/render.h"
#include "sim/host/routines.h"
#include "sim/host/session.h"
#include "sim/host/sites.h"
#include "sim/world/weapons.h"
#include "sim/host/winapi.h"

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

// Memory outside the host image whose addresses the host gets to hold: the plug-in's module, the
// stack, the template arrays the plug-in allocated for the host's animation groups, the host
// textures the simulator keeps on its heap. Those addresses differ between the builds by nature
// (another loader, another C runtime), so the trace shows each as a marker: "PLG>", "STK>", "TEX>",
// and for a template array 'H', the group and the 16-bit offset into the array (its 8-byte header
// included). (References into the simulator program are not marked: under Windows the program sits
// right above the host range, so small host values would look like them; the simulator writes none
// into the image after laying it.)
class Foreign {
  public:
    Range plugin{};
    Range stack{};

    // Forgets the template arrays (a new session, a newly loaded plug-in).
    void Forget() { blocks_.clear(); }

    // Adds the template arrays of the host's group table as it is now (those seen before are kept:
    // the host may still hold their addresses after destroying its table).
    void Refresh() {
        const uint32_t table = GroupTable();
        if (table == 0) return;
        for (uint32_t g = 0; g < GroupTableCount() && g < 256; ++g) {
            const uint32_t entries = GetU32(table + 8 * g);
            const uint32_t count = GetU32(table + 8 * g + 4);
            if (entries == 0 || (entries >= kImageBegin && entries < kImageEnd)) continue;
            const Block b{{entries - 8, entries + count * kTemplateSize}, static_cast<uint8_t>(g)};
            if (std::none_of(blocks_.begin(), blocks_.end(), [&](const Block& k) { return k.Same(b); }))
                blocks_.push_back(b);
        }
    }

    // The marker of `v` as a reference to foreign memory, false if it is none.
    // The stack is left out for the image (`withStack`): under Windows it lies right above the
    // program, where small host values would look like stack addresses.
    bool Marker(uint32_t v, uint32_t& marker, bool withStack = true) const {
        if (plugin.Holds(v)) return Text("PLG>", marker);
        if (withStack && stack.Holds(v)) return Text("STK>", marker);
        for (const Block& b : blocks_)
            if (b.range.Holds(v)) {
                const uint32_t offset = v - b.range.begin;
                if (offset > 0xFFFF) continue;
                marker = 'H' | uint32_t{b.group} << 8 | offset << 16;
                return true;
            }
        if (AsTexture(reinterpret_cast<const void*>(static_cast<uintptr_t>(v))) != nullptr)
            return Text("TEX>", marker);
        return false;
    }
    // `v` itself, or its marker.
    [[nodiscard]] uint32_t Normal(uint32_t v) const {
        uint32_t m;
        return Marker(v, m) ? m : v;
    }

  private:
    static bool Text(const char (&text)[5], uint32_t& marker) {
        std::memcpy(&marker, text, 4);
        return true;
    }
    struct Block {
        Range range;
        uint8_t group;
        [[nodiscard]] bool Same(const Block& o) const {
            return range.begin == o.range.begin && range.end == o.range.end && group == o.group;
        }
    };
    std::vector<Block> blocks_;
};
Foreign g_foreign;

// Offsets of the call and jump displacements into the plug-in and of the unaligned pointers (code
// operands) that start-up wrote.
bool g_branchesLearnt = false;
std::vector<uint32_t> g_branches;
std::vector<uint32_t> g_unalignedPointers;

// The host image with every foreign reference written since it was laid replaced by its marker (a
// call or jump displacement into the plug-in by "plg>").
class NormalImage {
  public:
    NormalImage() : bytes_(g_laid), marked_(kLaidSize), copied_(kLaidSize / kPage) {}

    void Take() {
        g_foreign.Refresh();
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
        // The plug-in writes its calls and jumps into host code at start-up only, so the places of
        // displacements are taken then, from the first image taken, and only those are looked at
        // later: anywhere else, data bytes that follow an E8 or E9 byte (a float, say) could look
        // like one.
        learning_ = !g_branchesLearnt;
        g_branchesLearnt = true;
        for (int pass = 0; pass < 3; ++pass) {
            if (pass == 1 && !learning_) {
                for (uint32_t i : g_branches)
                    Mark(cur, i, true);
                continue;
            }
            if (pass == 2 && !learning_)
                for (uint32_t i : g_unalignedPointers)
                    Mark(cur, i, false);
            for (uint32_t page : changed_) {
                const uint32_t from = page >= 3 ? page - 3 : 0;
                const uint32_t to = page + kPage < kLaidSize - 3 ? page + kPage : kLaidSize - 3;
                if (pass == 0) {
                    std::fill(marked_.begin() + from, marked_.begin() + to + 3, uint8_t{0});
                    continue;
                }
                // After start-up, pointers are looked for at aligned places only: host objects keep
                // them aligned, and an unaligned window over two floats could look like one.
                const uint32_t step = pass == 2 && !learning_ ? 4 : 1;
                for (uint32_t i = (from + step - 1) / step * step; i < to; i += step)
                    i = Mark(cur, i, pass == 1) / step * step;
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
        uint32_t marker = 0;
        if (branches) {
            const bool afterBranch = i > 0 && (cur[i - 1] == 0xE8 || cur[i - 1] == 0xE9);
            if (!afterBranch || !g_foreign.plugin.Holds(kLaidBegin + i + 4 + v)) return i;
            std::memcpy(&marker, "plg>", 4);
            if (learning_) g_branches.push_back(i);
        } else if (!g_foreign.Marker(v, marker, false)) {
            return i;
        } else if (learning_ && i % 4 != 0) {
            g_unalignedPointers.push_back(i);
        }
        std::memcpy(bytes_.data() + i, &marker, 4);
        std::fill(marked_.begin() + i, marked_.begin() + i + 4, uint8_t{1});
        copied_[i / kPage] = copied_[(i + 3) / kPage] = 1; // a window may reach into an unchanged page
        return i + 3;
    }

    bool learning_ = false;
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
    namespace fs = std::filesystem;
    std::error_code ignored;
    const bool locked = (fs::status(path, ignored).permissions() & fs::perms::owner_write) == fs::perms::none;
    std::fprintf(out, "  %s: %zu bytes %016llX%s\n", label, data.size(),
                 static_cast<unsigned long long>(Fnv(data.data(), data.size())), locked ? " read-only" : "");
}

// A record of the simulator made of 32-bit words only (counts, ECX and stack arguments of host
// routine calls, the animation system's counters), as the words that changed since `last`.
template <typename Log> void WriteWordChanges(FILE* out, const char* label, Log& last, const Log& now) {
    static_assert(sizeof(Log) % 4 == 0 && std::has_unique_object_representations_v<Log>);
    uint32_t was[sizeof(Log) / 4], is[sizeof(Log) / 4];
    std::memcpy(was, &last, sizeof was);
    for (uint32_t& w : was)
        w = g_foreign.Normal(w);
    std::memcpy(is, &now, sizeof is);
    for (uint32_t& w : is)
        w = g_foreign.Normal(w);
    bool any = false;
    for (size_t i = 0; i < sizeof is / 4; ++i) {
        if (was[i] == is[i]) continue;
        std::fprintf(out, "%s%s [%zu]=%X", any ? "" : "  ", any ? "" : label, i, is[i]);
        any = true;
    }
    if (any) std::fputc('\n', out);
    last = now;
}

// An object address as both builds can compare it: host objects by their address, foreign ones by
// their marker, anything else (the simulator's heap) by "HEAP".
uint32_t Place(uint32_t address) {
    if (address >= kImageBegin && address < kImageEnd) return address;
    uint32_t m;
    return g_foreign.Marker(address, m) ? m : 0x50414548u;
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

// What the host's weapon code saw and did for one character.
void WriteWeaponLog(FILE* out, const char* who, uint32_t character) {
    const WeaponLog& w = LogOf(character);
    std::fprintf(out,
                 "  weapons %s: %d fired %d reload %d bat %d grenade %d/%d throw %06X busy %d partials %d\n",
                 who, w.steps, w.firedId, w.reloadId, w.batHit, w.grenadeStarted, w.grenadeThrown,
                 w.throwFound, w.busy ? 1 : 0, w.partialsSeen);
}

// ---- the session ----------------------------------------------------------------------------------

// A stretch of frames with the same host frame time and the inputs its set-up leaves behind.
struct Step {
    const char* what;
    int frames;
    uint32_t deltaMs;
    void (*setUp)();
    const char* screenshot = nullptr; // taken after the step's last frame
    int held = -1;                    // 0 or more: another program holds the settings file in every frame
                                      // of the step, sharing it as HoldFile's `share` says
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

// Another program sets or clears the settings file's read-only attribute, the player's lock.
void LockSettings(bool locked) {
    namespace fs = std::filesystem;
    std::error_code ignored;
    fs::permissions(kSettingsFile, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    locked ? fs::perm_options::remove : fs::perm_options::add, ignored);
}

constexpr float kNotANumber = std::numeric_limits<float>::quiet_NaN();
constexpr int kShareRead = 1, kShareWrite = 2;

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
    {"pistol in hand, idling", 3, 16, [] { SetWeapon(World.player, 3, 2); }},
    {"sprinting", 8, 16, [] { ControlOf(World.player).sprint = true; }},
    {"stops", 6, 16, [] { ControlOf(World.player).sprint = false; }},
    {"aims with the pistol", 6, 20,
     [] {
         Pad.aim = true;
         ControlOf(World.player).aim = true;
     }},
    {"fires while aiming", 12, 16, [] { ControlOf(World.player).fire = true; }},
    {"aim released, reloads", 8, 16,
     [] {
         Pad.aim = false;
         ControlOf(World.player).aim = false;
         ControlOf(World.player).reload = true;
     }},
    {"the bat: a swing", 8, 16,
     [] {
         SetWeapon(World.player, 0, 1);
         ControlOf(World.player).fire = true;
     }},
    {"the bat: a hit at the floor", 8, 16,
     [] {
         ControlOf(World.player).low = true;
         ControlOf(World.player).fire = true;
     }},
    {"fists: a punch", 8, 16,
     [] {
         ControlOf(World.player).low = false;
         SetWeapon(World.player, 0, 0);
         ControlOf(World.player).fire = true;
     }},
    {"a grenade: the pin pulled", 6, 16,
     [] {
         SetWeapon(World.player, 8, 10);
         ControlOf(World.player).fire = true;
     }},
    {"thrown", 8, 16, [] { ControlOf(World.player).release = true; }},
    {"another, thrown underarm", 6, 16,
     [] {
         ControlOf(World.player).fire = true;
         ControlOf(World.player).underarm = true;
     }},
    {"released", 8, 16, [] { ControlOf(World.player).release = true; }},
    {"the detonator", 6, 16,
     [] {
         ControlOf(World.player).underarm = false;
         SetWeapon(World.player, 9, 12);
         ControlOf(World.player).fire = true;
     }},
    {"the pistol again, the other character with a pistol too", 4, 16,
     [] {
         SetWeapon(World.player, 3, 2);
         SetWeapon(World.other, 3, 2);
         ControlOf(World.other).fire = true;
     }},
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
    {"keys released, the cursor onto the in-car offset Y track", 1, 16,
     [] {
         ReleaseAllKeys();
         MoveCursor(20, 125, false);
     }},
    {"pressed and dragged to the right", 2, 16, [] { MoveCursor(10, 0, true); }},
    {"released", 2, 16, [] { MoveCursor(0, 0, false); }, "window_vehicle"},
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
    {"sprinting with the pistol", 4, 16, [] { ControlOf(World.player).sprint = true; }},
    {"zoom all the way out: the mode is left", 3, 16,
     [] {
         Mouse = {};
         CameraNext.zoom = 4.0f;
         ControlOf(World.player).sprint = false;
     }},
    {"fires and reloads out of the mode", 10, 16,
     [] {
         ControlOf(World.player).fire = true;
         ControlOf(World.player).reload = true;
     }},
    {"another program writes a field of view that is not a number and locks the file", 3, 16,
     [] {
         ControlOf(World.player).fire = false;
         ControlOf(World.player).reload = false;
         EditSettingsFloat(8, kNotANumber);
         LockSettings(true);
     }},
    {"the lock is lifted: the record is saved", 2, 16, [] { LockSettings(false); }},
    {"another program holds the file, letting others read and write it: written in place", 2, 16,
     [] { EditSettingsFloat(20, kNotANumber); }, nullptr, kShareRead | kShareWrite},
    {"it lets others only read it: nothing can be written", 2, 16, [] { EditSettingsFloat(20, kNotANumber); },
     nullptr, kShareRead},
    {"it lets others do nothing: the file cannot be read", 2, 16, [] { EditSettingsFloat(8, 95.0f); },
     nullptr, 0},
    {"the file is free again: the edit is read and the record saved", 2, 16, [] {}},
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
    std::fprintf(out, "\n  sprites:");
    for (int i = 0; i < Sprites.count; ++i) {
        const Projected& p = Sprites.items[i].result;
        std::fprintf(out, " %d %08X %08X %08X %08X %08X", p.visible, Bits(p.screen[0]), Bits(p.screen[1]),
                     Bits(p.screen[2]), Bits(p.width), Bits(p.height));
    }
    std::fprintf(out, "\n  head method saw: %d %08X %02X; scale method saw: %d %08X %08X\n",
                 HeadMethodSeen.calls, HeadMethodSeen.character, HeadMethodSeen.playerHeadFlags,
                 ScaleMethodSeen.calls, ScaleMethodSeen.character, Bits(ScaleMethodSeen.playerScaledValue));
}

} // namespace

namespace {

// One session with the plug-in loaded into a host of `edition`, in the working folder.
int RunSession(int edition, const char* folder) {
    // Where the trace is, as the person who named the folder finds it: edition 1.1 runs in its
    // subfolder.
    const std::string trace = std::string(folder) + (edition == kEdition11 ? "/1.1" : "") + "/trace.txt";
    std::remove(kSettingsFile);
    FILE* out = std::fopen("trace.txt", "wb"); // binary: the same bytes from both builds
    if (out == nullptr) {
        std::fprintf(stderr, "crosscheck: cannot write %s\n", trace.c_str());
        return 2;
    }
    ReleaseAllKeys();
    WriteTestAnimationFile();
    g_foreign.Forget();
    g_branchesLearnt = false;
    g_branches.clear();
    g_unalignedPointers.clear();
    g_recording = true;
    Session session(edition);
    g_recording = false;
    if (!session.Loaded()) {
        std::fprintf(stderr, "crosscheck: could not load the plug-in: %s\n", session.Error());
        std::fclose(out);
        return 1;
    }
    Range& plugin = g_foreign.plugin;
    if (!PluginRange(session.Handle(), plugin.begin, plugin.end)) {
        std::fprintf(stderr, "crosscheck: cannot tell where the plug-in is\n");
        std::fclose(out);
        return 2;
    }

    RoutineLog calls = Routines;
    AnimLog anim = Anim;
    NormalImage previous, now;
    previous.Take();
    std::fprintf(out, "host edition %s, plug-in loaded; changes by start-up:\n",
                 edition == kEdition11 ? "1.1" : "1.0");
    WriteChanges(out, NormalImage(), previous);
    WriteProtections(out);
    vt::CallCdecl<void>(Pieces.animSetup); // the host's animation set-up, at its start
    ReadyGraphics();
    // Lamps the host draws every frame through its projection entry (depth along the view matrix's
    // third row): ahead, off to the side, too near, just near enough, beyond the far distance with
    // the far test on.
    SetViewMatrix({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
    AddSprite(0.0f, 0.0f, 5.0f, false);
    AddSprite(1.5f, 0.75f, 12.0f, true);
    AddSprite(0.0f, 0.0f, 0.2f, false);
    AddSprite(0.0f, 0.0f, 0.21f, false);
    AddSprite(0.0f, 0.0f, 900.0f, true);
    now.Take();
    std::fprintf(out, "animation set-up and graphics ready:\n");
    WriteChanges(out, previous, now);
    WriteWordChanges(out, "host calls:", calls, Routines);
    WriteWordChanges(out, "animation system:", anim, Anim);
    std::swap(previous, now);

    int frames = 0;
    for (const Step& step : kSession) {
        std::fprintf(out, "step: %s\n", step.what);
        step.setUp();
        for (int f = 0; f < step.frames; ++f, ++frames) {
            if (step.held >= 0) HoldFile(kSettingsFile, static_cast<unsigned>(step.held));
            RunFrame(step.deltaMs);
            ReleaseHeldFile();
            now.Take();
            std::fprintf(out, "frame %u time %08X\n", Frames.frame, GetU32(map::kTimerMs()));
            WriteChanges(out, previous, now);
            WriteDrawing(out);
            WriteSiteResults(out);
            WriteWordChanges(out, "host calls:", calls, Routines);
            WriteWordChanges(out, "animation system:", anim, Anim);
            WriteWeaponLog(out, "player", World.player);
            WriteWeaponLog(out, "other", World.other);
            WriteFileDigest(out, "settings file", kSettingsFile);
            std::swap(previous, now);
        }
        if (step.screenshot != nullptr) WriteScreenshot(step.screenshot);
    }
    std::fprintf(out, "end after %d frames\n", frames);
    WriteProtections(out);
    DestroyGroupTable(); // the host's shutdown: its group table first
    ShutDownHost();
    now.Take();
    std::fprintf(out, "shutdown:\n");
    WriteChanges(out, previous, now);
    WriteWordChanges(out, "host calls:", calls, Routines);
    WriteWordChanges(out, "animation system:", anim, Anim);
    const bool written = std::fclose(out) == 0;
    std::printf("crosscheck: edition %s, %d frames, trace in %s\n", edition == kEdition11 ? "1.1" : "1.0",
                frames, trace.c_str());
    return written ? 0 : 2;
}

} // namespace

// Edition 1.0 in the folder, then 1.1 in its subfolder "1.1", each with a freshly loaded plug-in.
int RunCrossCheck(const char* folder) {
    if (!EnterFolder(folder)) {
        std::fprintf(stderr, "crosscheck: cannot use the folder %s\n", folder);
        return 2;
    }
    // The stack of this thread: the plug-in's handlers run on it, deeper than this frame.
    const uint32_t here = Addr(&folder);
    g_foreign.stack = {here - 0x100000, here < 0xFFFF0000u ? here + 0x10000 : 0xFFFFFFFFu};
    const int first = RunSession(kEdition10, folder);
    if (first != 0) return first;
    if (!EnterFolder("1.1")) {
        std::fprintf(stderr, "crosscheck: cannot use the folder %s/1.1\n", folder);
        return 2;
    }
    return RunSession(kEdition11, folder);
}

} // namespace sim
