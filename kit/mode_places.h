// The mode's places, as data: every place of the host that first-person mode changes, one place each
// (kit/place.h). They are the host patch set (sixteen places of the host's code: jumps, no-ops, one
// return, two float constants and an address operand), the camera skip jump, and the host camera's
// two values the mode keeps at 0.5. Each place's extent is the whole of the instruction, or
// instructions, its bytes change; where the host's bytes reach past what is known of them here (an
// instruction's operand that the mode does not change), only the known ones are compared.
// Recognition reads every one of them first (the patch set's bytes tell the edition); entering the
// mode applies them and leaving it reverts them (plugin/mode_writes.h).
#pragma once

#include "kit/place_list.h"
#include "kit/place_record.h"

namespace vt {

constexpr int kHostPatchCount = 16;
extern const PlaceDeclaration kHostPatchSet[kHostPatchCount];

// Written by entering first-person mode, given back by leaving it.
extern const PlaceDeclaration kCameraSkipJump;

// cameraFloatA and cameraFloatB of the host camera: 0.5 while the mode is on.
constexpr int kCameraValueCount = 2;
extern const PlaceDeclaration kCameraValues[kCameraValueCount];

// The mode's places in three lists, as recognition reads them and the mode takes their records.
constexpr int kModePlaceListCount = 3;
extern const PlaceList kModePlaceLists[kModePlaceListCount];
constexpr int kModePlaceCount = kHostPatchCount + 1 + kCameraValueCount;

} // namespace vt
