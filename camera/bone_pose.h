// Posing the neck and head bones to a look matrix, and blending bones towards stored rotations.
#pragma once

#include <cstdint>

#include "kit/host_matrix.h"

namespace vt {

struct Quaternion {
    float x, y, z, w;
};

// Eight rotations, entry r-1 for animation-frame record r (r = 1..8).
struct BonePose {
    Quaternion records[8];
};
extern const BonePose LookBackRightPose; // in-vehicle yaw below -90
extern const BonePose LookBackLeftPose;  // in-vehicle yaw above 90

// The hand-over from free look to a host-animated view.
struct TransitionBlendBlock {
    float weight;
    Quaternion snapshot[3]; // records 1, 2 and 9
};
extern TransitionBlendBlock TransitionBlend;

[[nodiscard]] Quaternion MatrixToQuaternion(const FrameMatrix& m);
// Writes the three rotation rows of `q` into `m` (the words and the position are left alone).
void QuaternionToMatrix(const Quaternion& q, FrameMatrix* m);

void PoseNeck(const HostMatrix* look);
void PoseHead(const HostMatrix* look);
void BlendRecord(int record, const Quaternion& target, float t);
void BlendRecords(const BonePose& pose, float t);
// The hand-over to a host-animated view, each camera frame of it; on the first after an on-foot frame,
// the neck is posed to `view`, the camera of that frame (the frame's ViewMatrix).
void UpdateTransitionBlend(const HostMatrix* view);

} // namespace vt
