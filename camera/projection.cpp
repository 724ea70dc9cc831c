#include "camera/projection.h"

#include "kit/call_sites.h"
#include "kit/host_address.h"
#include "kit/host_globals.h"
#include "kit/host_projection.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"

namespace vt {

namespace {

constexpr float kNearDepth = 0.2f;   // at or below this depth a point is not visible
constexpr float kPinholeFov = 70.0f; // the field of view at which sprites keep their pinhole size

template <typename T> const T& HostValue(const HostEntry& entry, uint32_t offset = 0) {
    return HostField<T>(entry.Address(), offset);
}

} // namespace

VT_CDECL uint8_t ProjectToScreen(const float* worldPoint, float* screenPoint, float* spriteWidth,
                                 float* spriteHeight, uint8_t farTest) {
    float v[3];
    CallCdecl<void*>(kHostTransformPoint.Address(), v, kHostViewMatrix.Address(), worldPoint);
    // The host's values are read before anything is written: a store through the out pointers
    // could otherwise make the compiler read them again after it.
    const float farClip = HostValue<float>(kHostFarClip);
    const float fov = HostValue<float>(kHostFovDegrees);
    const float w = static_cast<float>(HostValue<int32_t>(kHostScreen, kScreenWidth));
    const float h = static_cast<float>(HostValue<int32_t>(kHostScreen, kScreenHeight));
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
