// Handlers that make the host treat the player's character differently while first-person mode is
// on. Each forwards to the host, or does nothing, while the mode is off.
#pragma once

#include <cstdint>

#include "kit/host_call.h"
#include "kit/status.h"

namespace vt {

// Stands in for HostEntityTest at its four call sites, through each site's own entry, `next` being
// what the site called: false for the player while the mode is on, without asking the host's test;
// what `next` answers otherwise. Code another plug-in or a patch of the executable put at a site is
// called for every entity.
bool PlayerEntityTestHandler(uint32_t next, void* entity);
Status RedirectEntityTest();

// Start-up's redirect of the four field-of-view sites: ModeController.fovRoutine is taken from the
// first whose call leads into the host's module, then each site is redirected to its own entry of
// FovArgumentHandler, which calls on to what that site called (kit/call_chain.h).
Status RedirectFovSites();

// CharacterHeadEvent: hides the player's head object during the host's call and restores it after.
void HideHeadObject();
void RestoreHeadObject();

// CharacterScaleEvent: the player's model scale value enlarged during the host's call, then restored.
void EnlargeCharacterScale();
void RestoreCharacterScale();

} // namespace vt

// Stands in for the host's field-of-view routine at its four call sites (cdecl, one float on the
// stack): one entry per site, VT_FOV_ENTRY_SIZE bytes apart, each forwarding to what its site called
// with ViewState.currentFov (camera/view_state.h) in place of the float while the mode is on.
// Written in assembly (fov_argument.S) so that whatever the routine returns, in any register, reaches
// the host untouched.
extern "C" void FovArgumentHandler();
