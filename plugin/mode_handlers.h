// Handlers that make the host treat the player's character differently while first-person mode is
// on. Each forwards to the host, or does nothing, while the mode is off.
#pragma once

#include "kit/host_call.h"

namespace vt {

// Stands in for HostEntityTest at its four call sites: false for the player while the mode is on.
VT_THISCALL bool PlayerEntityTestHandler(void* entity);

// CharacterHeadEvent: hides the player's head object during the host's call and restores it after.
void HideHeadObject();
void RestoreHeadObject();

// CharacterScaleEvent: the player's model scale value enlarged during the host's call, then restored.
void EnlargeCharacterScale();
void RestoreCharacterScale();

} // namespace vt

// Stands in for the host's field-of-view routine at its four call sites (cdecl, one float on the
// stack): forwards to ModeState.fovRoutine with ModeState.currentFov in place of the float while the
// mode is on. Written in assembly (fov_argument.S) so that whatever the routine returns, in any
// register, reaches the host untouched.
extern "C" void FovArgumentHandler();
