// Handlers that make the host treat the player's character differently while first-person mode is
// on. Each forwards to the host, or does nothing, while the mode is off.
#pragma once

#include <cstdint>

#include "kit/host_call.h"
#include "kit/status.h"

namespace vt {

// Stands in for HostEntityTest at its four call sites: false for the player while the mode is on.
VT_THISCALL bool PlayerEntityTestHandler(void* entity);
// Its body at a site where another plug-in's call stood first: calls on to `next`, what that call led
// to, for every entity (a test has no effect to skip, and that plug-in sees every call), and gives its
// answer but for the player while the mode is on. With `next` 0 it is PlayerEntityTestHandler.
bool PlayerEntityTestThrough(uint32_t next, void* entity);

// Start-up's redirect of the four field-of-view sites: ModeState.fovRoutine is taken from the first
// whose call leads to the host's routine, then each site is redirected to FovArgumentHandler, or to
// an entry of its own where another plug-in's call stood (kit/call_chain.h).
Status RedirectFovSites();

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
// register, reaches the host untouched. A site whose call another plug-in had placed has an entry of
// its own that forwards to what that call led to.
extern "C" void FovArgumentHandler();
