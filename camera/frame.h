// The camera feature: this frame, the look on foot and in vehicles, bone poses, field of view and
// projection. It stands on the kit and the settings record.
//
// The first-person camera frame: which kind of view the character is in, the look control of that
// kind, and the camera taken from the head node and written into the host camera.
#pragma once

#include "kit/host_matrix.h"

namespace vt {

// The camera matrix composed in the last camera frame (never bound to a frame matrix).
extern HostMatrix ViewMatrix;

// The frame step, run by the per-frame camera handler while first-person mode is on.
void CameraFrame();

// Decides ViewState.viewKind (keeping the previous one) and takes over the look angles on the
// changes into OnFoot and InVehicle.
void DecideViewKind();

// Constructs into `result` the head node's world matrix composed with the head-to-camera matrix.
void ComposeBaseMatrix(HostMatrix* result);

// CharacterProcessEvent, before the host's character processing: while the view is on foot, the neck
// is posed again to ViewMatrix, the camera of the last frame.
void NeckPoseHandler();

// The camera's part of entering first-person mode: the look starts level and the field of view at the
// settings' base value.
void EnterView();
// The camera's part of leaving it: no view kind, in this frame or as the previous one.
void LeaveView();

} // namespace vt
