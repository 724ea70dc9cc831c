#include "sim/world/skeleton.h"

#include <cmath>
#include <cstring>

#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/host/routines.h"
#include "sim/world/character.h"
#include "sim/world/vehicle.h"

namespace sim {

Skeletons Bones;

namespace {

// Parent of each frame: -1 the model frame, 0..9 a record, 100 + n body-part node n.
constexpr int kModelFrame = -1;
constexpr int kNode = 100;

// A character's origin is at its hips, about a metre above its feet (the host's own poses, like the
// in-vehicle look-back pose, move the hip record relative to it by a few tens of centimetres).
// Bones point along their own X axis (up the spine towards the head), forward is Y. The hips turn
// the model's frame a quarter about Y, so their X axis points up; the small bends of the spine and
// neck add up to a head whose X axis points roughly up and whose Y axis points roughly forward.
struct RestFrame {
    int parent;
    float rx, ry, rz; // rest rotation, radians (the host's three-angle rotation, matrix.h)
    float px, py, pz; // rest position in the parent's frame
};
// Records 0..9.
constexpr RestFrame kRestRecords[kRecordCount] = {
    {kModelFrame, 0.0f, -1.57079637f, 0.0f, 0.0f, 0.0f, 0.0f}, // 0 hips, at the character's origin
    {9, 0.03f, -0.02f, 0.0f, 0.12f, 0.0f, 0.0f},               // 1 spine, bent for the chest too
    {kNode + 1, 0.02f, 0.12f, 0.0f, 0.22f, 0.0f, 0.01f},       // 2 neck
    {kNode + 1, 0.3f, 0.0f, 1.2f, 0.18f, 0.02f, 0.08f},        // 3 left clavicle
    {3, 0.1f, 0.0f, 0.6f, 0.15f, 0.0f, 0.0f},                  // 4 left upper arm
    {kNode + 1, -0.3f, 0.0f, -1.2f, 0.18f, 0.02f, -0.08f},     // 5 right clavicle
    {5, -0.1f, 0.0f, -0.6f, 0.15f, 0.0f, 0.0f},                // 6 right upper arm
    {0, 0.0f, 0.0f, 3.0f, -0.05f, 0.0f, 0.1f},                 // 7 left thigh
    {0, 0.0f, 0.0f, -3.0f, -0.05f, 0.0f, -0.1f},               // 8 right thigh
    {0, 0.0f, 0.05f, 0.0f, 0.1f, 0.0f, 0.0f},                  // 9 lower spine: carries the seat offset
};
// Body-part nodes 1 (chest) and 2 (head) have no rotation of their own: the host's adjust operation,
// which the neck pose runs on both, resets their orientation to their parents' (the chest's bend is
// the spine's, record 1), so the body stands the same posed or not.
constexpr RestFrame kRestNodes[kNodeCount] = {
    {kModelFrame, 0, 0, 0, 0, 0, 0},
    {1, 0.0f, 0.0f, 0.0f, 0.2f, 0.0f, 0.0f},
    {2, 0.0f, 0.0f, 0.0f, 0.09f, 0.0f, 0.0f},
};

Matrix64 Rest(const RestFrame& r) {
    Matrix64 m = Rotation(r.rx, r.ry, r.rz);
    m.position[0] = r.px, m.position[1] = r.py, m.position[2] = r.pz;
    return m;
}

uint32_t ParentFrame(const Skeleton& s, int parent) {
    if (parent == kModelFrame) return s.root;
    if (parent >= kNode) return s.nodeFrames[parent - kNode];
    return s.records[parent];
}

// The head node (node 2, with its frame and attached object) is laid with the character's other
// chains (models.cpp); the skeleton hangs it below the neck and adds node 1.
void BuildSkeleton(Skeleton& s, uint32_t character, uint32_t clump, const Body& body) {
    s = {};
    s.character = character;
    s.root = AllocData(kFrameSize, 16);
    for (uint32_t& f : s.records)
        f = AllocData(kFrameSize, 16);
    s.nodes[1] = AllocData(kNodeSize, 16);
    s.nodeFrames[1] = AllocData(kFrameSize, 16);
    PutU32(s.nodes[1] + kNodeFrame, s.nodeFrames[1]);
    PutU32(character + kCharacterBodyParts + 4, s.nodes[1]);
    s.nodes[2] = body.headNode;
    s.nodeFrames[2] = body.headFrame;
    for (int i = 0; i < kRecordCount; ++i)
        PutU32(s.records[i] + kFrameParent, ParentFrame(s, kRestRecords[i].parent));
    for (int n = 1; n < kNodeCount; ++n)
        PutU32(s.nodeFrames[n] + kFrameParent, ParentFrame(s, kRestNodes[n].parent));
    // The record array in the model's animation data (laid with the character, character.cpp).
    s.animData = AnimData(clump);
    const uint32_t records = AllocData(kAnimRecordSize * kRecordCount, 16);
    PutU32(s.animData + kAnimDataRecords, records);
    for (int i = 0; i < kRecordCount; ++i)
        PutU32(records + kAnimRecordSize * static_cast<uint32_t>(i) + kAnimRecordFrame, s.records[i]);
}

} // namespace

GaitInput Gait{0.0f, false};

namespace {

GaitOffset g_gait{0.0f, 0.0f};
// How far down the crouch has gone (0 standing, 1 crouched) and the host time it was last moved at.
float g_crouch = 0.0f;
uint32_t g_crouchAtMs = 0;
bool g_crouchTimed = false;

void LaySkeletons() {
    Bones = {};
    // A new host: the player stands, and the gait starts with the host's clock.
    g_gait = {0.0f, 0.0f};
    g_crouch = 0.0f;
    g_crouchTimed = false;
    BuildSkeleton(Bones.player, World.player, World.playerClump, Models.player);
    BuildSkeleton(Bones.other, World.other, World.otherClump, Models.other);
    const Matrix64 start = Translation(10.0f, 20.0f, 0.0f);
    SetCharacterMatrix(World.player, start);
    SetCharacterMatrix(World.other, Translation(14.0f, 20.0f, 0.0f));
    AnimateCharacter(World.player);
    AnimateCharacter(World.other);
}

SIM_LAYER(10, LaySkeletons); // after the characters' chains (order 9)

const Skeleton* SkeletonOf(uint32_t character) {
    if (character == Bones.player.character && character != 0) return &Bones.player;
    if (character == Bones.other.character && character != 0) return &Bones.other;
    return nullptr;
}

uint32_t HostNowMs() {
    return GetU32(map::kTimerMs());
}

// The hips' offset for this step: the crouch moves at its own pace, the sway follows the host's clock.
GaitOffset StepGait() {
    const uint32_t now = HostNowMs();
    const float seconds = g_crouchTimed ? static_cast<float>(now - g_crouchAtMs) / 1000.0f : 0.0f;
    g_crouchAtMs = now;
    g_crouchTimed = true;
    const float change = seconds / kCrouchSeconds;
    g_crouch = Gait.crouched ? std::fmin(1.0f, g_crouch + change) : std::fmax(0.0f, g_crouch - change);
    GaitOffset o{0.0f, -kCrouchDrop * g_crouch};
    if (Gait.speed <= 0.0f) return o;
    const bool run = Gait.speed >= kRunSpeed;
    const double cycle = run ? kRunCycleSeconds : kWalkCycleSeconds;
    const double phase = 2.0 * 3.14159265358979 * std::fmod(now / 1000.0, cycle) / cycle;
    o.up += static_cast<float>((run ? kRunBob : kWalkBob) * std::cos(2.0 * phase));
    o.side = static_cast<float>((run ? kRunSway : kWalkSway) * std::sin(phase));
    return o;
}

} // namespace

GaitOffset PlayerGaitOffset() {
    return g_gait;
}

Matrix64 RestLocal(const Skeleton& s, uint32_t frame) {
    if (frame == s.root) return CharacterMatrix(s.character);
    for (int i = 0; i < kRecordCount; ++i)
        if (s.records[i] == frame) return Rest(kRestRecords[i]);
    for (int n = 1; n < kNodeCount; ++n)
        if (s.nodeFrames[n] == frame) return Rest(kRestNodes[n]);
    return Rotation(0, 0, 0);
}

void ProcessSkeleton(uint32_t character) {
    if (character == Bones.player.character && character != 0) {
        Bones.playerHeadAtProcess = FrameWorld(Bones.player.nodeFrames[2]);
        for (int i = 0; i < kRecordCount; ++i)
            Bones.playerRecordsAtProcess[i] = FrameLocal(Bones.player.records[i]);
        ++Bones.playerProcessCount;
    }
    AnimateCharacter(character);
}

void AnimateCharacter(uint32_t character) {
    const Skeleton* s = SkeletonOf(character);
    if (s == nullptr) return;
    FollowVehicle(character);
    FrameLocal(s->root) = CharacterMatrix(character);
    for (int i = 0; i < kRecordCount; ++i)
        FrameLocal(s->records[i]) = Rest(kRestRecords[i]);
    for (int n = 1; n < kNodeCount; ++n)
        FrameLocal(s->nodeFrames[n]) = Rest(kRestNodes[n]);
    if (s != &Bones.player || GetU8(character + kCharacterInVehicle) != 0) return;
    g_gait = StepGait();
    if (g_gait.side == 0.0f && g_gait.up == 0.0f) return; // standing: the rest pose as it is
    float* hips = FrameLocal(s->records[0]).position;     // in the model's frame: the character's axes
    hips[0] += g_gait.side;
    hips[2] += g_gait.up;
}

void SetCharacterMatrix(uint32_t character, const Matrix64& m) {
    At<HostMatrixObject>(character + kCharacterMatrix)->m = m;
}

Matrix64 CharacterMatrix(uint32_t character) {
    return At<HostMatrixObject>(character + kCharacterMatrix)->m;
}

} // namespace sim
