#include "camera/projection.h"

#include "kit/call_sites.h"
#include "kit/host_address.h"
#include "kit/host_globals.h"
#include "kit/patch.h"
#include "kit/place_list.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"

namespace vt {

namespace {

constexpr HostAddress kHostViewMatrix{0x7095F0, 0x7095F0, 0};        // HostMatrix
constexpr HostAddress kHostFarClip{0x9434F0, 0x9436A8, 0x9537E8};    // f32
constexpr HostAddress kHostFovDegrees{0x5FBC6C, 0x5FBA54, 0x608A4C}; // f32, degrees
constexpr HostAddress kHostTransformPoint{0x4BA4D0, 0x4BA5C0, 0};    // cdecl (result, matrix, point)

constexpr float kNearDepth = 0.2f;   // at or below this depth a point is not visible
constexpr float kPinholeFov = 70.0f; // the field of view at which sprites keep their pinhole size

// Where the projection finds the host's values; resolved once, before the jump is written, so a
// projection costs no address look-up.
struct ProjectionHost {
    uint32_t transformPoint; // cdecl (result vector, matrix, point)
    const void* viewMatrix;
    const float* farClip;
    const float* fovDegrees;
    const int32_t* screenWidth;
    const int32_t* screenHeight;
};
ProjectionHost g_host;

template <typename T> T* HostPointer(uint32_t address) {
    return reinterpret_cast<T*>(static_cast<uintptr_t>(address));
}

} // namespace

VT_CDECL uint8_t ProjectToScreen(const float* worldPoint, float* screenPoint, float* spriteWidth,
                                 float* spriteHeight, uint8_t farTest) {
    float v[3];
    CallCdecl<void*>(g_host.transformPoint, v, g_host.viewMatrix, worldPoint);
    // The host's values are read before anything is written: a store through the out pointers
    // could otherwise make the compiler read them again after it.
    const float farClip = *g_host.farClip;
    const float fov = *g_host.fovDegrees;
    const float w = static_cast<float>(*g_host.screenWidth);
    const float h = static_cast<float>(*g_host.screenHeight);
    if (v[2] <= kNearDepth || (v[2] >= farClip && farTest != 0)) {
        screenPoint[0] = v[0];
        screenPoint[1] = v[1];
        screenPoint[2] = v[2];
        return 0;
    }
    const float r = 1.0f / v[2];
    const float wr = w * r;
    const float hr = h * r;
    screenPoint[0] = wr * v[0];
    screenPoint[1] = hr * v[1];
    screenPoint[2] = v[2];
    *spriteWidth = wr / fov * kPinholeFov;
    *spriteHeight = hr / fov * kPinholeFov;
    return 1;
}

constinit const PlaceDeclaration kProjectionEntry = JumpSitePlace(kProjectPointEntry);

Status InstallProjection() {
    const uint32_t screen = kHostScreen.Translate();
    g_host.transformPoint = kHostTransformPoint.Translate();
    g_host.viewMatrix = HostPointer<const void>(kHostViewMatrix.Translate());
    g_host.farClip = HostPointer<const float>(kHostFarClip.Translate());
    g_host.fovDegrees = HostPointer<const float>(kHostFovDegrees.Translate());
    g_host.screenWidth = HostPointer<const int32_t>(screen + kScreenWidth);
    g_host.screenHeight = HostPointer<const int32_t>(screen + kScreenHeight);
    // The host routine's first bytes are not known here; another plug-in's hook over its entry is,
    // and it stays: sprites are then projected as that plug-in does.
    Place* entry = PlaceFor(kProjectionEntry);
    if (entry == nullptr) return Status::Ok;
    if (const PlaceJudgement& judgement = Judge(*entry); judgement.verdict != PlaceVerdict::Holds) {
        LogRefusedPlace(*entry, judgement, "left alone, so sprites are projected without Vantorel");
        return Status::Ok;
    }
    SetAppliedJump(*entry, AddressOf(&ProjectToScreen));
    return ApplyPlace(*entry);
}

} // namespace vt
