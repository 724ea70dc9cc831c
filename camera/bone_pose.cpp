/*
 * Rotates bones of the player's model by rewriting their local matrices. The neck and head are
 * aimed at a look matrix by multiplying it with the inverse of a reference frame's world matrix,
 * while other bones are turned part of the way from their present rotation to a stored quaternion.
 * The transition update joins the two: it poses the neck, records three rotations, then replays
 * them with a falling weight over the following frames. That weight and the recorded rotations are
 * the only state kept here between calls. Without a player or a model no bone is touched.
 */
#include "camera/bone_pose.h"

#include <cmath>
#include <cstring>

#include "camera/view_state.h"
#include "kit/host_matrix.h"
#include "kit/host_player.h"
#include "kit/host_skeleton.h"
#include "kit/mode_state.h"

namespace vt {

// Single-precision values to nine significant digits.
const BonePose LookBackRightPose = {{
    {-0.317147017f, -0.0610508472f, 0.0633026734f, 0.944289863f},
    {-0.0829485059f, -0.0117148561f, 0.0615561604f, 0.994581878f},
    {0.171285033f, 0.0276258029f, 0.942813873f, 0.284605443f},
    {0.000540584326f, 0.000332146883f, -0.445575893f, 0.895243943f},
    {-0.801299393f, -0.180778503f, 0.0468476191f, 0.568369329f},
    {0.219775826f, 0.468454868f, -0.658487499f, 0.546482563f},
    {0.0357755274f, 0.0569438711f, -0.59349376f, 0.802024126f},
    {0.728918672f, 0.217714712f, 0.119232722f, 0.638013721f},
}};
const BonePose LookBackLeftPose = {{
    {0.332875311f, 0.0685573965f, 0.0656362176f, 0.938182175f},
    {0.0650561452f, 0.006044582f, 0.0626121312f, 0.995897055f},
    {-0.16063109f, -0.415572435f, -0.590200365f, 0.673172235f},
    {-0.0456830896f, -0.0427368619f, -0.609731555f, 0.790135503f},
    {-0.828906834f, 0.0160678662f, -0.105778746f, 0.549059689f},
    {-0.18965809f, 0.00322297146f, 0.942823529f, 0.27404967f},
    {0.000420868426f, -0.00181299471f, -0.42817691f, 0.90369302f},
    {0.798895538f, 0.116916694f, -0.037935406f, 0.58877635f},
}};

TransitionBlendBlock TransitionBlend;

namespace {

// Single-precision epsilon: with 1 - cosine below it, the sine that the spherical blend divides by
// is practically zero.
constexpr float kLinearBlendLimit = 1.1920929e-7f;
constexpr float kTransitionRate = 3.0f; // weight per second
// The position in this list is also the index into TransitionBlend.snapshot, for recording and
// replaying alike, so the order must match in both loops.
constexpr int kSnapshotRecords[3] = {1, kNeckRecord, kSeatRecord};

float Root(float v) {
    return static_cast<float>(std::sqrt(static_cast<double>(v)));
}

// The player's model, 0 when there is no player or it has no model.
uint32_t PlayerModel() {
    const uint32_t character = HostPlayerCharacter();
    return character == 0 ? 0 : CharacterModel(character);
}

// The neck and head are posed only on a player with a model and a head node with its frame.
bool CanPose(uint32_t character) {
    return character != 0 && CharacterModel(character) != 0 && HeadFrame(character) != 0;
}

// Hands the quarter turn of the head-to-camera matrix back: a head that follows this matrix gives
// a camera whose rows are the look matrix's.
void QuarterTurn(HostMatrix* m, const float* position) {
    // The right row is overwritten first, yet the new up row needs its old value. Right (1,0,0)
    // with up (0,0,1) becomes right (0,0,1) with up (-1,0,0); forward stays as it is.
    float oldRight[3];
    std::memcpy(oldRight, m->right, sizeof oldRight);
    for (int c = 0; c < 3; ++c) {
        m->right[c] = m->up[c];
        m->up[c] = -oldRight[c];
        m->position[c] = position[c];
    }
}

// `bound` := inverse(reference) × look, turned and with its own position kept, written back.
void PoseTo(HostMatrix* bound, const void* referenceWorld, const HostMatrix* look) {
    // Assigning the product replaces the bone's own offset from its parent, so it is saved here
    // and put back by QuarterTurn.
    float position[3];
    std::memcpy(position, bound->position, sizeof position);
    HostMatrix reference{};
    HostMatrixCopyValues(&reference, referenceWorld);
    HostMatrix inverse{};
    HostMatrixInvert(&inverse, &reference);
    HostMatrix product{};
    HostMatrixMultiply(&product, &inverse, look);
    HostMatrixAssign(bound, &product);
    HostMatrixDestroy(&product);
    HostMatrixDestroy(&inverse);
    HostMatrixDestroy(&reference);
    QuarterTurn(bound, position);
    // Comes last, so that the turned rows and the restored position are what the host's matrix
    // receives.
    HostMatrixWriteBack(bound);
}

// Lets the host adjust a frame's local matrix in place.
void AdjustLocal(uint32_t frame) {
    HostMatrix m{};
    HostMatrixConstructBound(&m, LocalMatrix(frame));
    HostMatrixAdjust(&m);
    HostMatrixWriteBack(&m);
    HostMatrixDestroy(&m);
}

} // namespace

// Expects orthonormal rows. The component found by square root is one that cannot be near zero,
// since the others are divided by it: w for a positive trace, otherwise the largest of x, y and z.
// Identity has trace 3, giving w = 1; a half turn about up has trace -1 and c = 3, giving z = 1
// and w = 0.
Quaternion MatrixToQuaternion(const FrameMatrix& m) {
    const float r0 = m.right[0], r1 = m.right[1], r2 = m.right[2];
    const float f0 = m.forward[0], f1 = m.forward[1], f2 = m.forward[2];
    const float u0 = m.up[0], u1 = m.up[1], u2 = m.up[2];
    Quaternion q;
    const float trace = r0 + f1 + u2;
    if (trace > 0.0f) {
        q.w = static_cast<float>(std::sqrt(static_cast<double>(trace + 1.0f)) * 0.5);
        const float k = 0.25f / q.w;
        q.x = (f2 - u1) * k;
        q.y = (u0 - r2) * k;
        q.z = (r1 - f0) * k;
        return q;
    }
    const float a = r0 - f1 - u2;
    const float b = f1 - r0 - u2;
    const float c = u2 - (r0 + f1);
    if (a >= b && a >= c) {
        q.x = static_cast<float>(std::sqrt(static_cast<double>(a + 1.0f)) * 0.5);
        const float k = 0.25f / q.x;
        q.y = (f0 + r1) * k;
        q.z = (r2 + u0) * k;
        q.w = (f2 - u1) * k;
    } else if (b >= c) {
        q.y = static_cast<float>(std::sqrt(static_cast<double>(b + 1.0f)) * 0.5);
        const float k = 0.25f / q.y;
        q.z = (u1 + f2) * k;
        q.x = (f0 + r1) * k;
        q.w = (u0 - r2) * k;
    } else {
        q.z = static_cast<float>(std::sqrt(static_cast<double>(c + 1.0f)) * 0.5);
        const float k = 0.25f / q.z;
        q.x = (u0 + r2) * k;
        q.y = (u1 + f2) * k;
        q.w = (r1 - f0) * k;
    }
    return q;
}

// Expects a unit quaternion; another length would scale and skew the rows. With z = w = 0.7071,
// right becomes (0,1,0) and forward (-1,0,0), a quarter turn about up.
void QuaternionToMatrix(const Quaternion& q, FrameMatrix* m) {
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    m->right[0] = 1.0f - q.y * y2 - q.z * z2;
    m->right[1] = q.w * z2 + q.x * y2;
    m->right[2] = q.x * z2 - q.w * y2;
    m->forward[0] = q.x * y2 - q.w * z2;
    m->forward[1] = 1.0f - q.x * x2 - q.z * z2;
    m->forward[2] = q.w * x2 + q.y * z2;
    m->up[0] = q.x * z2 + q.w * y2;
    m->up[1] = q.y * z2 - q.w * x2;
    m->up[2] = 1.0f - q.x * x2 - q.y * y2;
}

// Starts from whatever the local matrix holds now, so calls add up on a bone that nothing resets
// between them: two at t = 0.5 cover three quarters of the angle. t is not clamped here.
void BlendRecord(int record, const Quaternion& q, float t) {
    const uint32_t model = PlayerModel();
    if (model == 0) return;
    FrameMatrix* local = LocalMatrix(RecordFrame(model, record));
    const Quaternion from = MatrixToQuaternion(*local);
    const float cosine = ((q.x * from.x + q.z * from.z) + q.y * from.y) + q.w * from.w;
    // A quaternion and its negative are the same rotation. Flipping the target's sign when the
    // cosine is negative takes the shorter way round: -0.9 is handled as 0.9 with s1 negated.
    const float sign = cosine < 0.0f ? -1.0f : 1.0f;
    const float c = sign * cosine;
    float s0, s1;
    // Rounding can lift c slightly above 1; that case lands here too, which keeps Root from a
    // negative argument.
    if (1.0 - static_cast<double>(c) < static_cast<double>(kLinearBlendLimit)) {
        s0 = 1.0f - t;
        s1 = t;
    } else {
        // Spherical weights: for rotations whose quaternions lie 90 degrees apart, t = 0.5 gives
        // 0.7071 for both.
        const float sn = Root(1.0f - c * c);
        const float angle = static_cast<float>(std::atan2(static_cast<double>(sn), static_cast<double>(c)));
        const double reciprocal = 1.0 / static_cast<double>(sn);
        s0 = static_cast<float>(std::sin(static_cast<double>(angle * (1.0f - t))) * reciprocal);
        s1 = static_cast<float>(std::sin(static_cast<double>(angle * t)) * reciprocal);
    }
    s1 = s1 * sign;
    const Quaternion r = {from.x * s0 + q.x * s1, from.y * s0 + q.y * s1, from.z * s0 + q.z * s1,
                          from.w * s0 + q.w * s1};
    float position[3];
    std::memcpy(position, local->position, sizeof position);
    QuaternionToMatrix(r, local);
    local->rightWord = 0;
    local->forwardWord = 0;
    local->upWord = 0;
    const float one = 1.0f;
    // Stores the bit pattern of 1.0f, completing a last column of 0, 0, 0, 1.
    std::memcpy(&local->positionWord, &one, 4);
    std::memcpy(local->position, position, sizeof position);
}

void BlendRecords(const BonePose& pose, float t) {
    if (t > 1.0f) t = 1.0f;
    if (t <= 0.0f || PlayerModel() == 0) return;
    // Each pass handles records r and r + 4, whose entries are r - 1 and r + 3: r = 2 blends
    // record 2 from entry 1 and record 6 from entry 5.
    for (int r = 1; r <= 4; ++r) {
        BlendRecord(r, pose.records[r - 1], t);
        BlendRecord(r + 4, pose.records[r + 3], t);
    }
}

void PoseNeck(const HostMatrix* look) {
    const uint32_t character = HostPlayerCharacter();
    if (!CanPose(character)) return;
    const uint32_t model = CharacterModel(character);
    const uint32_t neckParent = NodeFrame(character, kNeckParentNode);
    // Adjusted before its world matrix is read, because the neck's new local matrix is computed
    // against that matrix.
    AdjustLocal(neckParent);
    uint8_t buffer[64];
    const void* reference = HostFrameWorldMatrix(reinterpret_cast<const void*>(neckParent), buffer);
    HostMatrix neck{};
    HostMatrixConstructBound(&neck, LocalMatrix(RecordFrame(model, kNeckRecord)));
    PoseTo(&neck, reference, look);
    HostMatrixDestroy(&neck);
    AdjustLocal(NodeFrame(character, kHeadNode));
}

// The reference is the neck record's frame, so the neck must already have its final pose for this
// frame; moving it afterwards would invalidate the head's result.
void PoseHead(const HostMatrix* look) {
    const uint32_t character = HostPlayerCharacter();
    if (!CanPose(character)) return;
    const uint32_t model = CharacterModel(character);
    HostMatrix head{};
    HostMatrixConstructBound(&head, LocalMatrix(NodeFrame(character, kHeadNode)));
    uint8_t buffer[64];
    const void* reference =
        HostFrameWorldMatrix(reinterpret_cast<const void*>(RecordFrame(model, kNeckRecord)), buffer);
    PoseTo(&head, reference, look);
    HostMatrixDestroy(&head);
}

void UpdateTransitionBlend(const HostMatrix* view) {
    // The snapshot is taken after PoseNeck so that it includes the neck as just posed. Later
    // Animated frames skip this block and reuse it; any other previous view cancels the blend.
    if (ViewState.previousViewKind == OnFoot) {
        PoseNeck(view);
        TransitionBlend.weight = 1.0f;
        const uint32_t model = PlayerModel();
        if (model != 0) {
            for (int i = 0; i < 3; ++i)
                TransitionBlend.snapshot[i] =
                    MatrixToQuaternion(*LocalMatrix(RecordFrame(model, kSnapshotRecords[i])));
        }
    } else if (ViewState.previousViewKind != Animated) {
        TransitionBlend.weight = 0.0f;
        return;
    }
    if (TransitionBlend.weight > 0.0f) {
        for (int i = 0; i < 3; ++i)
            BlendRecord(kSnapshotRecords[i], TransitionBlend.snapshot[i], TransitionBlend.weight);
        // Runs after the blend, so the first frame replays the snapshot at full weight. A 16 ms
        // frame takes off 0.048, ending the hand-over after 21 frames; the weight may finish below
        // zero, which the test above treats as done.
        TransitionBlend.weight =
            TransitionBlend.weight - static_cast<float>(ModeState.frameDeltaMs) * kTransitionRate / 1000.0f;
    }
}

} // namespace vt
