// The host's hook points: the events the plug-in subscribes to, with their call sites or table
// entries per edition.
#pragma once

#include "kit/events.h"

namespace vt {

extern Event CameraProcessEvent;    // the host's per-frame camera processing (a thiscall site)
extern Event CharacterProcessEvent; // character class table: the processing step
extern Event CharacterScaleEvent;   // the next entry of the same table
extern Event CharacterHeadEvent;    // five entries after the processing step
extern Event AnimSetupEvent;        // the host's animation set-up call
extern Event WeaponAnimEvent;       // five calls of the host's weapon code
extern Event DrawingEvent;          // once per frame, where the plug-in may draw
extern Event InputEvent;            // once per frame, after the host has read the mouse
extern Event GraphicsReadyEvent;    // once the host's graphics are ready
extern Event ShutdownEvent;         // at host shutdown

} // namespace vt
