/*
 * Defines the entries for the weapon table, punch animation ids and record destructor.
 */
#include "kit/host_weapons.h"

namespace vt {

// Type 3's record starts at 3 * 84 = 252 bytes.
VT_HOST_TABLE HostEntry kHostWeaponInfoTable{Fixed(0x6503EC)};
VT_HOST_TABLE HostEntry kHostRightPunchAnim{At(0x5F985C, 0x5F9644)};
VT_HOST_TABLE HostEntry kHostLeftPunchAnim{At(0x5F98BC, 0x5F96A4)};
VT_HOST_TABLE HostEntry kHostWeaponRecordDestruct{At(0x4C50A0, 0x4C5140)};

} // namespace vt
