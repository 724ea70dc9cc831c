/*
 * Places the host's projection and transform routines, builds the call sites that reach the
 * projection, and draws the sprite list through them. At the drawing stage each sprite goes
 * through ProjectThroughHost into a piece, which calls the entry of the projection routine. When
 * HostProjectPoint is what runs there, it reads the view matrix, far clip and screen size from
 * host memory. LayProjection must come first, as it fills g_pieces and empties the sprite list.
 */
#include "sim/world/projection.h"

#include "kit/host_call.h"
#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"
#include "sim/world/input.h"

namespace sim {

SpriteList Sprites;

namespace {

constexpr uint32_t kViewMatrix = 0x7095F0; // the same in both editions
constexpr Ed kFarClip = {0x9434F0, 0x9436A8};
constexpr Ed kTransformPoint = {0x4BA4D0, 0x4BA5C0};

constexpr uint32_t kMatrixSize = 72;
constexpr uint32_t kRight = 0, kForward = 16, kUp = 32, kPosition = 48;
constexpr uint32_t kScreenWidth = 12, kScreenHeight = 16;

int g_transformCalls;
int g_hostProjectionCalls;
uint32_t g_sites[kProjectSiteCount];
uint32_t g_pieces[kProjectSiteCount];

inline __attribute__((always_inline)) void Transform(float* result, const float* m, const float* p) {
    // Collected in a local so that result may be the same vector as p.
    float r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = m[kPosition / 4 + i] + p[0] * m[kRight / 4 + i] + p[1] * m[kForward / 4 + i] +
               p[2] * m[kUp / 4 + i];
    result[0] = r[0], result[1] = r[1], result[2] = r[2];
}

__attribute__((cdecl)) float* TransformPoint(float* result, const float* matrix, const float* point) {
    ++g_transformCalls;
    Transform(result, matrix, point);
    return result;
}

// The host's own body of HostProjectPoint.
__attribute__((cdecl)) uint8_t HostProjectPoint(const float* world, float* screen, float* width,
                                                float* height, uint8_t farTest) {
    ++g_hostProjectionCalls;
    float v[3];
    // Goes to Transform directly, so the host's own projection does not add to
    // TransformPointCalls.
    Transform(v, At<const float>(kViewMatrix), world);
    // Written before the depth tests: a rejected point still leaves its view-space coordinates in
    // screen, while width and height stay untouched.
    screen[0] = v[0], screen[1] = v[1], screen[2] = v[2];
    // A depth of exactly 1.0 is rejected too. This also keeps zero and negative depths away from
    // the division below.
    if (v[2] <= kHostNearDepth) return 0;
    if (farTest != 0 && v[2] >= GetF32(kFarClip())) return 0;
    // With the identity view and a 640 by 448 screen, the point (0.5, 0.25, 2) gives r = 0.5, w =
    // 320 and h = 224, so screen becomes (160, 56, 2).
    const float r = 1.0f / v[2];
    const float w = static_cast<float>(static_cast<int32_t>(GetU32(ScreenAddress() + kScreenWidth))) * r;
    const float h = static_cast<float>(static_cast<int32_t>(GetU32(ScreenAddress() + kScreenHeight))) * r;
    screen[0] = w * v[0];
    screen[1] = h * v[1];
    *width = w;
    *height = h;
    return 1;
}

void LayProjection() {
    g_transformCalls = 0;
    g_hostProjectionCalls = 0;
    Sprites = {};
    Claim(kViewMatrix, kMatrixSize, "view matrix");
    SetViewMatrix(MatrixRows{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}});
    PutU32(kViewMatrix + 64, 0); // not bound to a frame
    PutU32(kViewMatrix + 68, 0);
    Claim(kFarClip(), 4, "far clip");
    SetFarClip(kHostStartFarClip);
    PlaceRoutine(kTransformPoint(), reinterpret_cast<const void*>(&TransformPoint), "transform point");
    PlaceRoutine(map::kProjectPoint(), reinterpret_cast<const void*>(&HostProjectPoint), "project point");
    // The sprite drawing code: each piece pushes the five arguments and calls the routine's entry.
    constexpr uint32_t kPrologue = 5 * 4, kEpilogue = 3 + 1;
    for (int i = 0; i < kProjectSiteCount; ++i) {
        // A piece takes 20 + 5 + 4 = 29 bytes: five 4-byte pushes, the call, and the clean-up with
        // return. The call instruction, which ProjectSite reports, therefore starts at byte 20.
        g_sites[i] = AllocCode(kPrologue + 5 + kEpilogue) + kPrologue;
        g_pieces[i] =
            EmitCallSite(g_sites[i], map::kProjectPoint(), Conv::Cdecl, 5, "sprite projection site");
    }
}

// The host draws its sprites after the world: each is projected first.
void DrawSprites() {
    for (int i = 0; i < Sprites.count; ++i) {
        Sprite& s = Sprites.items[i];
        // Sprites 0, 3 and 6 share site 0, so three sprites are enough to use every site.
        s.result = ProjectThroughHost(i % kProjectSiteCount, s.world, s.farTest);
    }
}

SIM_LAYER(9, LayProjection);
SIM_STAGE(Drawing, 0, DrawSprites);

} // namespace

uint32_t ViewMatrixAddress() {
    return kViewMatrix;
}

void SetViewMatrix(const MatrixRows& m) {
    const float* rows[4] = {m.right, m.forward, m.up, m.position};
    // Rows are 16 bytes apart, 12 of floats and a zeroed word; the two words from +64 on are left
    // alone.
    for (uint32_t r = 0; r < 4; ++r) {
        Put(kViewMatrix + 16 * r, rows[r], 12);
        PutU32(kViewMatrix + 16 * r + 12, 0);
    }
}

uint32_t FarClipAddress() {
    return kFarClip();
}
void SetFarClip(float distance) {
    PutF32(kFarClip(), distance);
}

uint32_t TransformPointAddress() {
    return kTransformPoint();
}
int TransformPointCalls() {
    return g_transformCalls;
}
int HostProjectionCalls() {
    return g_hostProjectionCalls;
}

uint32_t ProjectSite(int i) {
    return g_sites[i];
}
uint32_t ProjectPiece(int i) {
    return g_pieces[i];
}

Projected ProjectThroughHost(int site, const float world[3], uint32_t farTestWord) {
    Projected p{0xEE, {kUnwritten, kUnwritten, kUnwritten}, kUnwritten, kUnwritten};
    const uint32_t eax =
        vt::CallCdecl<uint32_t>(g_pieces[site], world, p.screen, &p.width, &p.height, farTestWord);
    // Only the low byte of EAX is defined for an 8-bit result, so the upper bits are dropped.
    p.visible = static_cast<uint8_t>(eax);
    return p;
}

void AddSprite(float x, float y, float z, bool farTest) {
    // When the list is full, a further sprite is silently left out.
    if (Sprites.count == kMaxSprites) return;
    Sprites.items[Sprites.count++] = Sprite{{x, y, z}, static_cast<uint8_t>(farTest ? 1 : 0), {}};
}

} // namespace sim
