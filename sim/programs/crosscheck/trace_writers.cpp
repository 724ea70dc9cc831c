/*
 * Puts what the simulator's records hold after a frame into lines of text, and saves the
 * framebuffer as pictures. Bulky data goes through a chained FNV-1a digest, so a difference
 * between two runs shows as another number, while small values are printed in full.
 * WriteSiteResults stands apart: it calls the field-of-view and entity sites itself and prints
 * what comes back, so running it also changes the record of the host's field-of-view routine. The
 * other writers only read simulator state.
 */
#include "sim/programs/crosscheck/trace_writers.h"

#include <string>
#include <vector>

#include "kit/host_call.h"
#include "sim/draw/render.h"
#include "sim/host/os.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "sim/world/character.h"
#include "sim/world/models.h"
#include "sim/world/projection.h"
#include "sim/world/weapons.h"

namespace sim {

namespace {

constexpr float kHostFieldOfView = 70.0f; // what the host passes to its field-of-view routine

// Copying the bytes keeps the exact value: 1.0f gives 3F800000, and 0.0f and -0.0f stay distinct,
// which rounded decimals could hide.
uint32_t Bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Passing an earlier result as `h` continues that digest over more data. With size 0 the loop
// never runs, so Fnv(nullptr, 0) just yields the starting value.
uint64_t Fnv(const void* data, size_t size, uint64_t h = 0xCBF29CE484222325ull) {
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        h = (h ^ p[i]) * 0x100000001B3ull;
    return h;
}

// An object address as both builds can compare it: host objects by their address, foreign ones by
// their marker, anything else (the simulator's heap) by "HEAP".
uint32_t Place(uint32_t address) {
    if (address >= kImageBegin && address < kImageEnd) return address;
    uint32_t m;
    // Heap objects all become the same word, so a draw that swaps one heap sprite for another does
    // not show in the digest.
    return ForeignMemory.Marker(address, m) ? m : 0x50414548u;
}

} // namespace

// Texture pointers are left out of the draws: they are heap addresses.
void WriteDrawing(FILE* out) {
    uint64_t draws = Fnv(nullptr, 0);
    for (const DrawCall& d : Render.draws) {
        // Six 32-bit words leave no padding between them, so no undefined byte can reach the
        // digest.
        const uint32_t words[] = {d.kind,        Bits(d.left), Bits(d.bottom),
                                  Bits(d.right), Bits(d.top),  Place(d.sprite)};
        // The inner call runs first: the colour is added to the running digest, then the words.
        // Because each draw continues from the last, the order of draws counts too.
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

void WriteSiteResults(FILE* out) {
    std::fprintf(out, "  fov sites:");
    for (uint32_t entry : Pieces.fov) {
        // The call is made for its side effect and its result is dropped. The argument the routine
        // recorded must be read before the next site overwrites it.
        vt::CallCdecl<float>(entry, kHostFieldOfView);
        std::fprintf(out, " %08X", Routines.fovRoutine.args[0]);
    }
    std::fprintf(out, "\n  entity sites:");
    // Each site prints two answers, the player's first and then the other character's.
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

void WriteWeaponLog(FILE* out, const char* who, uint32_t character) {
    const WeaponLog& w = LogOf(character);
    std::fprintf(out,
                 "  weapons %s: %d fired %d reload %d bat %d grenade %d/%d throw %06X busy %d partials %d\n",
                 who, w.steps, w.firedId, w.reloadId, w.batHit, w.grenadeStarted, w.grenadeThrown,
                 w.throwFound, w.busy ? 1 : 0, w.partialsSeen);
}

// A file that cannot be opened reads "none", while an empty one reads 0 bytes with the digest's
// starting value, CBF29CE484222325.
void WriteFileDigest(FILE* out, const char* label, const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        std::fprintf(out, "  %s: none\n", label);
        return;
    }
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    size_t n;
    // Only the `n` bytes just read are appended: a file of 10000 bytes arrives as 4096, 4096 and
    // 1808.
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    FileStamp stamp{};
    // `stamp` is consulted only if StampOf succeeded; otherwise the file is reported without the
    // read-only mark.
    const bool locked = StampOf(path, stamp) && stamp.readOnly;
    std::fprintf(out, "  %s: %zu bytes %016llX%s\n", label, data.size(),
                 static_cast<unsigned long long>(Fnv(data.data(), data.size())), locked ? " read-only" : "");
}

void WriteScreenshot(const char* name) {
    const std::string pam = std::string(name) + ".pam";
    // Binary mode matters on Windows, where text mode would expand every byte 0A among the pixels
    // to two bytes.
    FILE* f = std::fopen(pam.c_str(), "wb");
    // Without the .pam file the .png is not attempted either.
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

} // namespace sim
