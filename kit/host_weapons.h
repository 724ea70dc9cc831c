// The host's weapons: its weapon information table, the two words that name the punch animations,
// and the routine that destroys a copy of a character's weapon record (kit/host_player.h has the
// character's records).
#pragma once

#include <cstdint>

#include "kit/host_address.h"

namespace vt {

// 13 records of 84 bytes, one per weapon type 0..12, at the same address in every edition.
extern HostEntry kHostWeaponInfoTable;
constexpr int kHostWeaponTypes = 13;
constexpr uint32_t kWeaponInfoSize = 84;
constexpr uint32_t kInfoAnimId = 0x34;    // i32: the weapon's animation id
constexpr uint32_t kInfoAnimId2 = 0x38;   // i32: its second animation id
constexpr uint32_t kInfoLoopStart = 0x3C; // f32: loop start, in seconds of animation time
constexpr uint32_t kInfoLoopEnd = 0x40;   // f32: loop end
constexpr uint32_t kInfoFirePoint = 0x44; // f32: fire time

// i32 each: the animation ids of the right and the left punch, the host's own values 45 and 70.
extern HostEntry kHostRightPunchAnim;
extern HostEntry kHostLeftPunchAnim;
constexpr int32_t kHostRightPunch = 45;
constexpr int32_t kHostLeftPunch = 70;

// thiscall () on a copy of a character's weapon record.
extern HostEntry kHostWeaponRecordDestruct;

} // namespace vt
