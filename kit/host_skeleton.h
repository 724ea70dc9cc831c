// The skeleton of a character's model as the host keeps it: the model's animation data (with its
// association list and its animation-frame records) and the frames the records name.
#pragma once

#include <cstdint>

#include "kit/host_address.h"
#include "kit/host_call.h"
#include "kit/host_matrix.h"

namespace vt {

// i32: the byte offset at which a model instance keeps its one animation data object; the host sets
// it when it starts.
extern HostEntry kHostClumpAnimOffset;

// Animation data: its association list and its records.
constexpr uint32_t kAnimDataAssociations = 0x0; // pointer: the first association's link, null for none
constexpr uint32_t kAnimDataRecords = 0x10;     // pointer: array of animation-frame records
constexpr uint32_t kAnimRecordSize = 20;
constexpr uint32_t kAnimRecordFrame = 0x10; // pointer: the record's frame
// Records of a character's skeleton the plug-in names: the root (the frame its frame hangs from takes
// the character's heading on foot), the neck (its frame hangs from body-part node 1's, the head's
// from it) and the seat (what hangs from it sits in a vehicle's seat).
constexpr int kRootRecord = 0;
constexpr int kNeckRecord = 2;
constexpr int kSeatRecord = 9;

// Frames.
constexpr uint32_t kFrameParent = 0x4;           // pointer: the frame this frame hangs from
constexpr uint32_t kFrameLocalMatrix = 0x10;     // 64 bytes: the frame's local matrix
constexpr uint32_t kFrameAttachedObjects = 0x90; // pointer: the first attached object's link
// An attached object's flags byte sits six bytes before its link.
constexpr uint32_t kObjectFlagsBeforeLink = 6;

// A model instance's animation data object (0 when it has none).
inline uint32_t ModelAnimData(uint32_t model) {
    const int32_t offset = HostField<int32_t>(kHostClumpAnimOffset.Address(), 0);
    return HostField<uint32_t>(model, static_cast<uint32_t>(offset));
}

// The frame of animation-frame record i of a model.
inline uint32_t RecordFrame(uint32_t model, int i) {
    const uint32_t records = HostField<uint32_t>(ModelAnimData(model), kAnimDataRecords);
    return HostField<uint32_t>(records, kAnimRecordSize * static_cast<uint32_t>(i) + kAnimRecordFrame);
}

// The local matrix of a frame.
inline FrameMatrix* LocalMatrix(uint32_t frame) {
    return &HostField<FrameMatrix>(frame, kFrameLocalMatrix);
}

} // namespace vt
