// The characters' skeletons: a humanoid tree of frames under each model, the body-part node table of
// the character and the model's animation-frame records, laid at the host's offsets. The host's
// character processing runs an animation step that sets every local matrix anew from a rest pose, so
// whatever the plug-in poses or adds in one frame is gone in the next.
#pragma once

#include <cstdint>

#include "sim/world/matrix.h"
#include "sim/world/models.h"

namespace sim {

// Character fields the skeleton and the camera use.
constexpr uint32_t kCharacterMatrix = 4;     // host matrix object: the world matrix
constexpr uint32_t kCharacterStatus = 548;   // i32 status code
constexpr uint32_t kCharacterHeadingA = 732; // f32 radians
constexpr uint32_t kCharacterHeadingB = 736; // f32 radians

constexpr uint32_t kAnimRecordSize = 20;  // in the array at the animation data's +0x10 (character.h)
constexpr uint32_t kAnimRecordFrame = 16; // record: its frame
constexpr int kRecordCount = 10;
constexpr int kNodeCount = 3; // body-part nodes 0 (unused here), 1 and 2

struct Skeleton {
    uint32_t character;
    uint32_t root;                   // the model's frame; records hang from it
    uint32_t records[kRecordCount];  // frames of animation-frame records 0..9
    uint32_t nodes[kNodeCount];      // body-part node objects
    uint32_t nodeFrames[kNodeCount]; // their frames (node 0 has none)
    uint32_t animData;
};
struct Skeletons {
    Skeleton player, other;
    // The player's head (body-part node 2) in the world as the host's character processing found it,
    // before its animation step: what the host works with for that character in this frame.
    Matrix64 playerHeadAtProcess;
    // The local matrices of the player's animation-frame records at the same moment.
    Matrix64 playerRecordsAtProcess[kRecordCount];
    int playerProcessCount;
};
extern Skeletons Bones;

// How the player's body moves on foot, as the host's walk, run and crouch animations move it: the
// hips, and with them everything up to the head, go up and down twice a step cycle and from side to
// side once, by time (host milliseconds), so the head sways as in a game. Below kRunSpeed it is a walk
// (a cycle of kWalkCycleSeconds, the hips +-kWalkBob up and down, +-kWalkSway to the sides), from it a
// run; a crouch lowers the hips by kCrouchDrop over kCrouchSeconds, and standing up raises them
// again as fast. The animation step applies it to the player only, never while seated.
struct GaitInput {
    float speed; // metres per second, 0 standing
    bool crouched;
};
extern GaitInput Gait;
constexpr float kRunSpeed = 3.0f;
constexpr float kWalkCycleSeconds = 1.1f, kRunCycleSeconds = 0.6f;
constexpr float kWalkBob = 0.015f, kWalkSway = 0.01f;
constexpr float kRunBob = 0.03f, kRunSway = 0.015f;
constexpr float kCrouchDrop = 0.45f, kCrouchSeconds = 0.15f;
// Where the gait put the hips in the last animation step, in the character's own frame (right,
// forward, up): the head's sway as the host makes it.
struct GaitOffset {
    float side, up;
};
GaitOffset PlayerGaitOffset();

// The rest pose of a frame of the skeleton (its local matrix before any animation step).
Matrix64 RestLocal(const Skeleton& s, uint32_t frame);

// The skeleton's part of the host's character processing (weapons.cpp runs it first in that
// routine): the player's head is noted as the host finds it, then the animation step runs.
void ProcessSkeleton(uint32_t character);

// The host's per-frame animation step for one character: the model frame takes the character's
// world matrix, every other frame its rest pose.
void AnimateCharacter(uint32_t character);

// Sets the character's world matrix (rotation and position).
void SetCharacterMatrix(uint32_t character, const Matrix64& m);
Matrix64 CharacterMatrix(uint32_t character);

} // namespace sim
