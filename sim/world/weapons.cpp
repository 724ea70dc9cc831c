#include "sim/world/weapons.h"

#include <cstring>

#include "kit/host_call.h"
#include "sim/host/code_writer.h"
#include "sim/host/frame.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"
#include "sim/host/sites.h"
#include "sim/world/animation.h"
#include "sim/world/character.h"
#include "sim/world/skeleton.h"

#define SIM_CDECL __attribute__((cdecl))
#define SIM_THISCALL __attribute__((thiscall))

namespace sim {

JumpEntries JumpPieces;
ProbeLog Probes;

namespace {

// Host ids the weapon code uses besides the table's.
constexpr int32_t kHostIdle = 1;
constexpr int32_t kHostSprint = 2;
constexpr int32_t kHostAim = 40;   // partial, blended while armed (skipped for the player in first person)
constexpr int32_t kHostFists = 41; // partial, blended while unarmed (likewise)
constexpr int32_t kHostThrow = 53;
constexpr int32_t kHostThrowUnder = 54;
constexpr float kBlendIn = 8.0f;

struct HostWeapon {
    int32_t animId, animId2;
    float loopStart, loopEnd, firePoint;
};
// The host's own table: distinct times per field, so an exchange of two fields shows.
const HostWeapon kHostWeapons[kWeaponTypes] = {
    {45, 0, 0.00f, 0.30f, 0.20f},  {47, 48, 0.10f, 0.60f, 0.40f}, {49, 0, 0.01f, 0.21f, 0.11f},
    {50, 0, 0.02f, 0.12f, 0.07f},  {49, 0, 0.03f, 1.03f, 0.53f},  {50, 0, 0.04f, 0.14f, 0.09f},
    {50, 0, 0.05f, 0.15f, 0.10f},  {51, 77, 0.06f, 0.96f, 0.56f}, {52, 78, 0.07f, 1.47f, 0.77f},
    {50, 79, 0.08f, 0.18f, 0.13f}, {55, 54, 0.09f, 2.09f, 1.09f}, {55, 54, 0.10f, 2.10f, 1.10f},
    {56, 80, 0.11f, 0.61f, 0.31f},
};

struct PerCharacter {
    uint32_t character;
    WeaponControl control;
    WeaponLog log;
    bool grenadeArmed;
    bool leftPunchNext;
};
PerCharacter g_chars[2];

PerCharacter& Slot(uint32_t character) {
    for (PerCharacter& p : g_chars)
        if (p.character == character) return p;
    return g_chars[1];
}

// ---- jump-site host code ----

SIM_CDECL void ProbeRecord(const uint32_t* r) {
    if (Probes.count >= 8) return;
    RegisterSnapshot& s = Probes.hits[Probes.count++];
    s.at = r[9] - 5;
    s.edi = r[0], s.esi = r[1], s.ebp = r[2], s.ebx = r[4], s.edx = r[5], s.ecx = r[6], s.eax = r[7];
    s.eflags = r[8];
    s.esp = r[3] + 8;
    s.stack14 = GetU32(s.esp + 0x14);
}

uint32_t g_probe;

void LayProbe() {
    // pushfd; pushad; mov ebx, esp; and esp, -16; sub esp, 12; push ebx; call; mov esp, ebx; popad; popfd;
    // ret
    g_probe = AllocCode(32);
    Claim(g_probe, 24, "register probe");
    CodeWriter w{g_probe};
    w.Bytes({0x9C, 0x60, 0x89, 0xE3, 0x83, 0xE4, 0xF0, 0x83, 0xEC, 0x0C, 0x53});
    w.Call(Addr(reinterpret_cast<const void*>(&ProbeRecord)));
    w.Bytes({0x89, 0xDC, 0x61, 0x9D, 0xC3});
}

// Host routine around the reload site: the firing id in EAX; the reload id goes to [esp+0x14].
void LayReload() {
    const uint32_t s = kReloadSite();
    const uint32_t entry = s - 14;
    Claim(entry, 14 + 0x1D + 11, "reload host code");
    CodeWriter w{entry};
    w.Bytes({0x55, 0x89, 0xE5, 0x83, 0xEC, 0x20, 0x8B, 0x45,
             0x08}); // push ebp; mov ebp, esp; sub esp, 32; mov eax, [ebp+8]
    w.Call(g_probe);
    // The host's own choice, 0x1D bytes: 49 -> 57, 50 -> 58, else 173.
    w.Bytes({0x8D, 0x50, 0x08, 0x83, 0xF8, 0x31, 0x74, 0x0A, 0x83, 0xF8, 0x32, 0x74, 0x05, 0xBA, 0xAD,
             0x00, 0x00, 0x00, 0x89, 0x54, 0x24, 0x14, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90});
    w.Call(g_probe);                               // the resume address
    w.Bytes({0x8B, 0x44, 0x24, 0x14, 0xC9, 0xC3}); // mov eax, [esp+0x14]; leave; ret
    JumpPieces.reload = entry;
}

// The grenade start test: the id in the frame slot [ebp+0x2C].
void LayGrenadeStart() {
    const uint32_t s = kGrenadeStartSite();
    const uint32_t entry = s - 18;
    Claim(entry, 18 + 6, "grenade start host code");
    CodeWriter w{entry};
    w.Bytes({0x55, 0x83, 0xEC, 0x40, 0x89, 0xE5, 0x8B, 0x44, 0x24, 0x48, 0x89, 0x45, 0x2C});
    w.Call(g_probe);
    w.Bytes({0x83, 0x7D, 0x2C, 0x37, 0x75, 0x5C}); // cmp dword [ebp+0x2C], 55; jne +0x62
    const uint32_t exit = s + 0x62 + 7;
    Claim(s + 6, 15, "grenade start matched");
    CodeWriter m{s + 6};
    m.Call(g_probe);
    m.MovEax(1);
    m.Jump(exit);
    Claim(s + 0x62, 12, "grenade start other");
    CodeWriter o{s + 0x62};
    o.Call(g_probe);
    o.Bytes({0x31, 0xC0, 0x83, 0xC4, 0x40, 0x5D, 0xC3}); // xor eax, eax; add esp, 64; pop ebp; ret
    JumpPieces.grenadeStart = entry;
}

// The grenade throw test: the id in EAX.
void LayGrenadeThrow() {
    const uint32_t s = kGrenadeThrowSite();
    const uint32_t entry = s - 9;
    Claim(entry, 9 + 5 + 11, "grenade throw host code");
    CodeWriter w{entry};
    w.Bytes({0x8B, 0x44, 0x24, 0x04});
    w.Call(g_probe);
    w.Bytes({0x83, 0xF8, 0x36, 0x75, 0x35}); // cmp eax, 54; jne +0x3A
    w.Call(g_probe);
    w.MovEax(1);
    w.Bytes({0xC3});
    Claim(s + 0x3A, 8, "grenade throw other");
    CodeWriter o{s + 0x3A};
    o.Call(g_probe);
    o.Bytes({0x31, 0xC0, 0xC3});
    JumpPieces.grenadeThrow = entry;
}

// The bat test: sub eax, 47; cmp eax, 1; then the host's own ja on those flags.
void LayBatHit() {
    const uint32_t s = kBatHitSite();
    const uint32_t entry = s - 10;
    const uint32_t miss = AllocCode(8);
    Claim(miss, 4, "bat miss");
    CodeWriter n{miss};
    n.Bytes({0x31, 0xC0, 0x5B, 0xC3});
    Claim(entry, 10 + 0x1B + 12, "bat hit host code");
    CodeWriter w{entry};
    w.Bytes({0x53, 0x8B, 0x44, 0x24, 0x08}); // push ebx; mov eax, [esp+8]
    w.Call(g_probe);
    w.Bytes({0x83, 0xE8, 0x2F, 0x83, 0xF8, 0x01});
    w.Call(g_probe); // site + 6
    w.JumpIfAbove(miss);
    w.Bytes({0xEB, 0x08, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC});
    w.Call(g_probe); // site + 0x1B
    w.MovEax(1);
    w.Bytes({0x5B, 0xC3});
    JumpPieces.batHit = entry;
}

// ---- the host's weapon code ----

int32_t TableId(int type, uint32_t field) {
    return static_cast<int32_t>(GetU32(WeaponInfo(type) + field));
}

void WeaponCode(PerCharacter& p) {
    const uint32_t c = p.character;
    const uint32_t clump = GetU32(c + kCharacterModel);
    WeaponControl& k = p.control;
    WeaponLog& log = p.log;
    ++log.steps;
    const int8_t slot = static_cast<int8_t>(GetU8(c + kCharacterWeaponSlot));
    const int32_t type =
        static_cast<int32_t>(GetU32(c + kCharacterWeapons + static_cast<uint32_t>(slot * 24)));
    const bool known = type >= 0 && type < kWeaponTypes;

    HostBlend(clump, 0, k.sprint ? kHostSprint : kHostIdle, kBlendIn);
    const int32_t pose = type == 0 ? kHostFists : kHostAim;
    if (known && k.aim) {
        vt::CallCdecl<uint32_t>(Pieces.skipPlayerBlend[type == 0 ? 1 : 0], clump, 0, pose, kBlendIn);
    } else {
        // Not aiming: the host lets its poses go.
        for (int32_t id : {kHostAim, kHostFists})
            if (const uint32_t a = AssociationById(clump, id); a != 0) {
                PutF32(a + kAssocBlendDelta, -kBlendIn);
                PutU32(a + kAssocFlags, GetU32(a + kAssocFlags) | kFlagEnding);
            }
    }

    // Busy while a partial action of the host's own plays (its aim and fists poses do not count).
    const uint32_t strongest = vt::CallCdecl<uint32_t>(Pieces.strongestStandard, clump);
    const int32_t strongestId = strongest == 0 ? 0 : static_cast<int32_t>(GetU32(strongest + kAssocAnimId));
    log.busy = strongest != 0 && strongestId != kHostAim && strongestId != kHostFists;
    log.partialsSeen = 0;
    for (int n = 0; n < 4; ++n)
        if (vt::CallCdecl<uint32_t>(Pieces.standardPartialAt, clump, n) != 0) ++log.partialsSeen;

    if (known && k.fire && !log.busy) {
        k.fire = false;
        const int32_t id = TableId(type, kInfoAnimId);
        if (type == 0) {
            if (k.sprint) {
                vt::CallCdecl<uint32_t>(Pieces.addCustom, clump, 0, id);
                log.firedId = id;
            } else {
                const int32_t punch =
                    static_cast<int32_t>(GetU32(p.leftPunchNext ? kLeftPunchAnim() : kRightPunchAnim()));
                vt::CallCdecl<uint32_t>(Pieces.blendCustom[p.leftPunchNext ? 4 : 3], clump, 0, punch,
                                        kBlendIn);
                log.firedId = punch;
                p.leftPunchNext = !p.leftPunchNext;
            }
        } else if (type == 1) {
            const int32_t swing = k.low ? TableId(type, kInfoAnimId2) : id;
            log.batHit = vt::CallCdecl<int>(JumpPieces.batHit, swing);
            if (log.batHit) {
                vt::CallCdecl<uint32_t>(Pieces.blendCustom[k.low ? 7 : 2], clump, 0, swing, kBlendIn);
                log.firedId = swing;
            }
        } else if (type == 10 || type == 11) {
            log.grenadeStarted = vt::CallCdecl<int>(JumpPieces.grenadeStart, id);
            if (log.grenadeStarted) {
                vt::CallCdecl<uint32_t>(Pieces.blendCustom[5], clump, 0, id, kBlendIn);
                log.firedId = id;
                p.grenadeArmed = true;
            }
        } else if (type == 12) {
            vt::CallCdecl<uint32_t>(Pieces.blendCustom[6], clump, 0, id, kBlendIn);
            log.firedId = id;
        } else {
            vt::CallCdecl<uint32_t>(Pieces.blendCustom[0], clump, 0, id, kBlendIn);
            log.firedId = id;
        }
        vt::CallCdecl<void>(Pieces.weaponAnim[1], c);
    }
    if (known && k.release && p.grenadeArmed) {
        k.release = false;
        log.grenadeThrown = vt::CallCdecl<int>(JumpPieces.grenadeThrow, TableId(type, kInfoAnimId2));
        if (log.grenadeThrown) {
            vt::CallCdecl<uint32_t>(Pieces.addThrowAnimation, clump, 0,
                                    k.underarm ? kHostThrowUnder : kHostThrow);
            log.throwFound = vt::CallCdecl<uint32_t>(Pieces.findThrow, clump, kHostThrowUnder);
            p.grenadeArmed = false;
        }
        vt::CallCdecl<void>(Pieces.weaponAnim[3], c);
    }
    if (known && k.reload) {
        k.reload = false;
        log.reloadId = vt::CallCdecl<int32_t>(JumpPieces.reload, TableId(type, kInfoAnimId));
        vt::CallCdecl<uint32_t>(Pieces.blendCustom[1], clump, 0, log.reloadId, kBlendIn);
        vt::CallCdecl<void>(Pieces.weaponAnim[2], c);
    }
    // Every step ends with the weapon's animation update.
    vt::CallCdecl<void>(Pieces.weaponAnim[0], c);
}

// The host's character processing step (the class table entry's method): the character's
// weapon code runs inside it, which is where the host reads its weapon table.
SIM_THISCALL void CharacterProcess(void* character) {
    ++Routines.characterProcess.count;
    Routines.characterProcess.self = Addr(character);
    ProcessSkeleton(Addr(character));
    ProcessNestedCharacter(Addr(character), Pieces.characterProcess);
    PerCharacter& p = Slot(Addr(character));
    // Weapons only run once the host's animation system is set up.
    if (p.character == Addr(character) && GroupTable() != 0) WeaponCode(p);
}

void LayWeapons() {
    Probes = {};
    JumpPieces = {};
    Claim(kWeaponInfoTable, kWeaponInfoSize * kWeaponTypes, "weapon info table");
    std::memset(At<void>(kWeaponInfoTable), 0, kWeaponInfoSize * kWeaponTypes);
    for (int t = 0; t < kWeaponTypes; ++t) {
        const HostWeapon& h = kHostWeapons[t];
        PutU32(WeaponInfo(t) + kInfoAnimId, static_cast<uint32_t>(h.animId));
        PutU32(WeaponInfo(t) + kInfoAnimId2, static_cast<uint32_t>(h.animId2));
        PutF32(WeaponInfo(t) + kInfoLoopStart, h.loopStart);
        PutF32(WeaponInfo(t) + kInfoLoopEnd, h.loopEnd);
        PutF32(WeaponInfo(t) + kInfoFirePoint, h.firePoint);
    }
    Claim(kRightPunchAnim(), 4, "right punch animation");
    PutU32(kRightPunchAnim(), kHostRightPunch);
    Claim(kLeftPunchAnim(), 4, "left punch animation");
    PutU32(kLeftPunchAnim(), kHostLeftPunch);

    for (int i = 0; i < 2; ++i)
        g_chars[i] = {};
    g_chars[0].character = World.player;
    g_chars[1].character = World.other;
    for (PerCharacter& p : g_chars) {
        p.log = {0, -1, -1, -1, -1, -1, 0, false, 0};
        SetWeapon(p.character, 0, 0);
    }

    LayProbe();
    LayReload();
    LayGrenadeStart();
    LayGrenadeThrow();
    LayBatHit();
    PlaceRoutine(map::kCharacterProcess(), reinterpret_cast<const void*>(&CharacterProcess),
                 "character process");
}

SIM_LAYER(45, LayWeapons);

} // namespace

int32_t HostAnimIdOf(int type) {
    return kHostWeapons[type].animId;
}
int32_t HostAnimId2Of(int type) {
    return kHostWeapons[type].animId2;
}
float HostLoopStartOf(int type) {
    return kHostWeapons[type].loopStart;
}
float HostLoopEndOf(int type) {
    return kHostWeapons[type].loopEnd;
}
float HostFirePointOf(int type) {
    return kHostWeapons[type].firePoint;
}
uint32_t WeaponInfo(int type) {
    return kWeaponInfoTable + kWeaponInfoSize * static_cast<uint32_t>(type);
}

void SetWeapon(uint32_t character, int8_t slot, int32_t type) {
    PutU32(character + kCharacterWeapons + static_cast<uint32_t>(slot * 24), static_cast<uint32_t>(type));
    PutU8(character + kCharacterWeaponSlot, static_cast<uint8_t>(slot));
}
void SetCharacterState(uint32_t character, int32_t state) {
    PutU32(character + kCharacterState, static_cast<uint32_t>(state));
}

WeaponControl& ControlOf(uint32_t character) {
    return Slot(character).control;
}
WeaponLog& LogOf(uint32_t character) {
    return Slot(character).log;
}

} // namespace sim
