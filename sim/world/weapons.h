// The host's weapons: the weapon information table and the punch words, the characters' weapon
// records, and the host's weapon code, which runs inside each character's processing step and
// reaches every animation site of the plug-in as the host would.
#pragma once

#include <cstdint>

#include "sim/host/image.h"

namespace sim {

// Weapon information table: 13 records of 84 bytes.
constexpr uint32_t kWeaponInfoTable = 0x6503EC;
constexpr uint32_t kWeaponInfoSize = 84;
constexpr int kWeaponTypes = 13;
constexpr uint32_t kInfoAnimId = 0x34, kInfoAnimId2 = 0x38, kInfoLoopStart = 0x3C, kInfoLoopEnd = 0x40,
                   kInfoFirePoint = 0x44;
constexpr Ed kRightPunchAnim = {0x5F985C, 0x5F9644};
constexpr Ed kLeftPunchAnim = {0x5F98BC, 0x5F96A4};
constexpr int32_t kHostRightPunch = 45, kHostLeftPunch = 70;
// The host's own values of one record (as laid).
int32_t HostAnimIdOf(int type);
int32_t HostAnimId2Of(int type);
float HostLoopStartOf(int type);
float HostLoopEndOf(int type);
float HostFirePointOf(int type);
uint32_t WeaponInfo(int type);

// Character fields.
constexpr uint32_t kCharacterState = 0x1D4;
constexpr uint32_t kCharacterWeapons = 0x35C; // 24-byte records, the weapon type first
constexpr uint32_t kWeaponRecordSize = 24;
constexpr uint32_t kCharacterWeaponSlot = 0x554; // int8
// Gives `character` a weapon of `type` in `slot` and makes it the current one.
void SetWeapon(uint32_t character, int8_t slot, int32_t type);
void SetCharacterState(uint32_t character, int32_t state);

// What the weapon code is asked to do in the next processing step of a character (one-shot
// requests are cleared when acted on).
struct WeaponControl {
    bool sprint;   // held: the host blends its sprint (2) instead of its idle (1)
    bool aim;      // held: the host blends its aim pose (40; unarmed its fists, 41) in
    bool fire;     // one shot: fire / swing / punch / pull the pin
    bool low;      // with the bat: the floor hit (second animation)
    bool reload;   // one shot
    bool release;  // one shot: throw the grenade whose start has played
    bool underarm; // the throw is the host's underarm one (54), else 53
};
WeaponControl& ControlOf(uint32_t character);

// What the weapon code saw and did, per character.
struct WeaponLog {
    int steps;
    int32_t firedId;     // id handed to the fire site, -1 none
    int32_t reloadId;    // what the reload site gave
    int batHit;          // -1 untested, 0 miss, 1 hit
    int grenadeStarted;  // -1 untested, 0/1
    int grenadeThrown;   // -1 untested, 0/1
    uint32_t throwFound; // association the throw look-up returned
    bool busy;           // the strongest-partial look-up found one: no new action
    int partialsSeen;    // associations the position look-up returned for positions 0..3
};
WeaponLog& LogOf(uint32_t character);

// Host code around the four jump sites; each entry is a cdecl function of the animation id that
// runs the host routine to the end and returns 1 when it took the "matched" way, else 0.
struct JumpEntries {
    uint32_t reload; // returns the reload id instead
    uint32_t grenadeStart;
    uint32_t grenadeThrow;
    uint32_t batHit;
};
extern JumpEntries JumpPieces;
constexpr Ed kReloadSite = {0x4E6C20, 0x4E6CD0};
constexpr Ed kGrenadeStartSite = {0x4E68AE, 0x4E695E};
constexpr Ed kGrenadeThrowSite = {0x4E693C, 0x4E69EC};
constexpr Ed kBatHitSite = {0x4E6F55, 0x4E7005};

// The registers as a probe in the host code saw them: the first probe of a run sits just before
// the jump site, the others at the resume addresses (and at points after them).
struct RegisterSnapshot {
    uint32_t at; // address of the probe = the resume address it marks
    uint32_t eax, ecx, edx, ebx, esp, ebp, esi, edi, eflags;
    uint32_t stack14; // the 32-bit word at ESP+0x14
};
struct ProbeLog {
    int count;
    RegisterSnapshot hits[8];
};
extern ProbeLog Probes;

} // namespace sim
