// The host's own bytes at every place the plug-in reads, patches or hooks, and the host code that
// reaches each hooked or redirected call site.
#include "sim/host/layout.h"

#include <cstring>

#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/sites.h"

namespace sim {

// Entry addresses of the emitted pieces, refilled on each laying. They are callable as cdecl
// functions, with the object as first argument for thiscall targets.
SitePieces Pieces;
// Holds the method addresses apart from the table in the image, so they stay known after an entry
// there is overwritten.
ClassTable HostClassTable;

namespace {

struct Original {
    Ed site;
    uint8_t length;
    uint8_t bytes[8];
};

// The instructions first-person mode patches, as the host has them, whole: where the plug-in knows
// only their first bytes (an operand it does not change), the rest is a plausible value.
const Original kPatchedCode[] = {
    {{0x46E715, 0x46E6F5}, 7, {0xD9, 0x84, 0x24, 0x74, 0x01, 0x00, 0x00}}, // fld dword [esp+0x174]
    {{0x46E809, 0x46E7E9}, 7, {0x0F, 0xB7, 0xC0, 0xD9, 0x44, 0x24, 0x10}}, // movzx eax, ax; fld [esp+0x10]
    {{0x493329, 0x4933E9}, 2, {0x74, 0x05}},
    {{0x5A5070, 0x5A5330}, 1, {0xD9}},
    {{0x4F1F75, 0x4F2025}, 6, {0x0F, 0x85, 0xBD, 0x00, 0x00, 0x00}},
    {{0x4A5124, 0x4A5214}, 6, {0x0F, 0x84, 0xDD, 0x00, 0x00, 0x00}},
    {{0x4A53D3, 0x4A54C3}, 6, {0x0F, 0x84, 0x47, 0x01, 0x00, 0x00}},
    {{0x4A9400, 0x4A94F0}, 6, {0x75, 0x4F, 0x83, 0x78, 0x28, 0x00}}, // jne; cmp dword [eax+0x28], 0
    {{0x4C6B39, 0x4C6BD9}, 8, {0x74, 0x35, 0x8D, 0x8B, 0xF0, 0x01, 0x00, 0x00}}, // je; lea ecx, [ebx+0x1F0]
    {{0x50F0F3, 0x50F2E3}, 6, {0x0F, 0x84, 0xCD, 0x05, 0x00, 0x00}},
    {{0x50F111, 0x50F301}, 6, {0x0F, 0x84, 0xB9, 0x05, 0x00, 0x00}},
    {{0x55FC24, 0x55FD54}, 6, {0x0F, 0x83, 0x10, 0x01, 0x00, 0x00}},
    {{0x563C7D, 0x563DAD}, 6, {0x0F, 0x86, 0x2A, 0x00, 0x00, 0x00}},
    {Same(map::kCameraSkipSite), 6, {0x89, 0xD9, 0xFF, 0x74, 0x24, 0x1C}}, // mov ecx, ebx; push [esp+0x1C]
};

// Two float constants and an address operand inside host code, each the last four bytes of a
// six-byte instruction: `mov dword [esi], imm32` and `mov dword [edi], imm32` with the host's floats,
// and `fld dword [addr32]` that reads a float of the host camera.
constexpr Ed kPatchFloatA = {0x46BE9B, 0x46BE77};
constexpr Ed kPatchFloatB = {0x46BEA5, 0x46BE81};
constexpr Ed kPatchOperand = {0x50550F, 0x5055EF};
constexpr uint32_t kOperandAt = 2; // the value's offset into its instruction

void LayValueInstruction(uint32_t value, uint8_t opcode, uint8_t modrm, uint32_t bits, const char* what) {
    Claim(value - kOperandAt, kOperandAt + 4, what);
    PutU8(value - kOperandAt, opcode);
    PutU8(value - kOperandAt + 1, modrm);
    PutU32(value, bits);
}

uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

void LayPatchedCode() {
    for (const Original& o : kPatchedCode) {
        Claim(o.site(), o.length, "patched host code");
        Put(o.site(), o.bytes, o.length);
    }
    LayValueInstruction(kPatchFloatA(), 0xC7, 0x06, FloatBits(0.75f), "host float A");
    LayValueInstruction(kPatchFloatB(), 0xC7, 0x07, FloatBits(1.25f), "host float B");
    LayValueInstruction(kPatchOperand(), 0xD9, 0x05, 0x6FAEA0, "host address operand");
}

} // namespace

std::vector<LaidInstruction> PatchedInstructions() {
    std::vector<LaidInstruction> laid;
    for (const Original& o : kPatchedCode)
        laid.push_back({o.site(), o.length});
    for (const Ed& value : {kPatchFloatA, kPatchFloatB, kPatchOperand})
        laid.push_back({value() - kOperandAt, kOperandAt + 4});
    return laid;
}

namespace {

// Each piece is built around a call at the host's own address, so running the piece goes through
// that call even after its target has been redirected. The convention and argument count must fit
// the target, because they decide where the entry lies and who cleans the stack.
void LaySites() {
    using namespace map;
    // With no stack arguments, a thiscall piece is ten bytes: four to load ECX from the caller's
    // one argument, five for the call and one for the return.
    Pieces.cameraProcess =
        EmitCallSite(kCameraProcessSite(), kCameraProcess(), Conv::Thiscall, 0, "camera site");
    Pieces.animSetup = EmitCallSite(kAnimSetupSite(), kAnimSetup(), Conv::Cdecl, 0, "animation set-up site");
    // The five sites share one target but get separate pieces, so each call can be redirected and
    // exercised on its own.
    for (int i = 0; i < 5; ++i)
        Pieces.weaponAnim[i] =
            EmitCallSite(kWeaponAnimSites[i](), kWeaponAnimStep(), Conv::Thiscall, 0, "weapon site");
    Pieces.drawing = EmitCallSite(kDrawingSite(), kDrawFrame(), Conv::Cdecl, 0, "drawing site");
    Pieces.input = EmitCallSite(kInputSite(), kReadInput(), Conv::Thiscall, 0, "input site");
    Pieces.graphicsReady =
        EmitCallSite(kGraphicsReadySite(), kGraphicsReady(), Conv::Cdecl, 0, "graphics site");
    Pieces.shutdown = EmitCallSite(kShutdownSite(), kShutdown(), Conv::Cdecl, 0, "shutdown site");
    for (int i = 0; i < 4; ++i)
        Pieces.entityTest[i] =
            EmitCallSite(kEntityTestSites[i](), kEntityTest(), Conv::Thiscall, 0, "entity site");
    // One cdecl argument puts the entry four bytes before the site, and the piece takes 4 + 5 + 4
    // = 13 bytes.
    for (int i = 0; i < 4; ++i)
        Pieces.fov[i] = EmitCallSite(kFovSites[i](), kFovRoutine(), Conv::Cdecl, 1, "fov site");
    for (int i = 0; i < 2; ++i)
        Pieces.skipPlayerBlend[i] =
            EmitCallSite(kSkipPlayerBlendSites[i](), kBlendAnimation(), Conv::Cdecl, 4, "player blend site");
    Pieces.addThrowAnimation =
        EmitCallSite(kAddThrowAnimationSite(), kAddAnimation(), Conv::Cdecl, 3, "throw animation site");
    Pieces.strongestStandard =
        EmitCallSite(kStrongestStandardSite(), kStrongestPartial(), Conv::Cdecl, 1, "strongest partial site");
    Pieces.standardPartialAt =
        EmitCallSite(kStandardPartialAtSite(), kPartialAt(), Conv::Cdecl, 2, "partial at site");
    Pieces.findThrow =
        EmitCallSite(kFindThrowSite(), kGetAssociation(), Conv::Cdecl, 2, "throw look-up site");
    // These calls reach the same routine as the player blend sites above, so the two groups differ
    // only by call address.
    for (int i = 0; i < 8; ++i)
        Pieces.blendCustom[i] =
            EmitCallSite(kBlendCustomSites[i](), kBlendAnimation(), Conv::Cdecl, 4, "blend site");
    Pieces.addCustom = EmitCallSite(kAddCustomSite(), kAddAnimation(), Conv::Cdecl, 3, "add animation site");
}

// The character class table: three of its entries are the plug-in's hook points; each holds the
// address of the host's method, and host code calls through them.
void LayClassTable() {
    using namespace map;
    HostClassTable = {kCharacterProcess(), kCharacterScale(), kCharacterHead()};
    // Entries and methods are paired by index, so both arrays must keep the same order.
    const Ed entries[3] = {kCharacterProcessEntry, kCharacterScaleEntry, kCharacterHeadEntry};
    const uint32_t methods[3] = {HostClassTable.process, HostClassTable.scale, HostClassTable.head};
    for (int i = 0; i < 3; ++i) {
        Claim(entries[i](), 4, "character class table");
        PutU32(entries[i](), methods[i]);
    }
    // Passes the address of the table entry, not of the method. A hook written into the entry is
    // therefore reached, whereas a direct call would bypass it.
    Pieces.characterProcess =
        EmitTableCall(kCharacterProcessEntry(), Conv::Thiscall, 0, "character process call");
    Pieces.characterScale = EmitTableCall(kCharacterScaleEntry(), Conv::Thiscall, 0, "character scale call");
    Pieces.characterHead = EmitTableCall(kCharacterHeadEntry(), Conv::Thiscall, 0, "character head call");
}

// None of the three layers reads what another lays. Should their bytes overlap, Claim stops in the
// later one and names both owners.
SIM_LAYER(10, LayPatchedCode);
SIM_LAYER(20, LaySites);
SIM_LAYER(30, LayClassTable);

} // namespace

} // namespace sim
