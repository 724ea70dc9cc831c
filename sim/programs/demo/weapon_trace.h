// The mode trace's weapon scene: the player with a pistol in first-person mode, traced frame by frame
// as the host sees it.
#pragma once

namespace sim {

void RunWeaponDemo();

} // namespace sim
