// The places first-person mode changes, as data: the host code patch set with the host's own bytes
// and what is written there, the camera skip jump, and the two values of the host camera the mode
// keeps at 0.5. Each place's extent is the whole of the instruction, or instructions, its bytes
// change; where the host's bytes reach past what is known of them here (an instruction's operand
// that the mode does not change), only the known ones are compared. Recognition reads every place;
// the patch set (plugin/host_patches.h) applies and reverts them.
#pragma once

#include "kit/place.h"

namespace vt {

constexpr int kHostPatchCount = 16;
extern const PlaceDeclaration kHostPatchSet[kHostPatchCount];

// Written by entering first-person mode, given back by leaving it.
extern const PlaceDeclaration kCameraSkipJump;

// cameraFloatA and cameraFloatB of the host camera: 0.5 while the mode is on.
constexpr int kCameraValueCount = 2;
extern const PlaceDeclaration kCameraValues[kCameraValueCount];

} // namespace vt
