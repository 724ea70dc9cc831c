#include "plugin/host_patches.h"

#include "kit/host_call.h"
#include "kit/other_plugins.h"
#include "kit/patch.h"

namespace vt {

namespace {

constexpr float kPatchFloat = 0.5f;

// Saved values of the value entries, filled on applying.
struct HostPatchSaved {
    float savedPatchFloatA;
    float savedPatchFloatB;
    uint32_t savedPatchOperand;
};
HostPatchSaved HostPatchState;

// The places as the log counts them: the entries, then the camera skip site. Each is said once when
// entering finds it another plug-in's, and once when leaving does.
constexpr int kCameraSkipPlace = kHostPatchCount;
bool g_refusalLogged[kHostPatchCount + 1];
bool g_leftLogged[kHostPatchCount + 1];

constexpr const char* kRefused = "first-person mode stays off while it is there (the game's camera stays)";
constexpr const char* kLeft = "left as it is on leaving first-person mode";

void LogOnce(bool (&logged)[kHostPatchCount + 1], int place, uint32_t site, const void* expected,
             size_t count, const char* consequence) {
    if (logged[place]) return;
    logged[place] = true;
    LogChangedPlace(site, count, static_cast<const uint8_t*>(expected), consequence);
}

// What applying writes at a jump or bytes entry.
const uint8_t* AppliedBytes(const HostPatch& p, RelativeCode& jump) {
    if (p.kind == PatchKind::Bytes) return p.apply;
    jump = RelativeBytes(p.site.Translate(), kJumpOpcode, p.jumpTarget.Translate());
    return jump.bytes;
}

RelativeCode CameraSkipJump() {
    return RelativeBytes(kCameraSkipSite.Translate(), kJumpOpcode, kCameraSkipTarget.Translate());
}

// Writes `bytes` back when the place still holds what applying wrote there; else leaves it.
Status RevertIfApplied(int place, uint32_t site, const void* applied, const void* bytes, size_t count) {
    if (Holds(site, applied, count)) return WriteBytes(site, bytes, count);
    LogOnce(g_leftLogged, place, site, applied, count, kLeft);
    return Status::Ok;
}

// The file of the module whose call or jump holds [site, site + count), or "".
void HolderOf(uint32_t site, size_t count, char (&holder)[kModuleNameLength]) {
    ForeignCode foreign{};
    if (!FindForeignCode(site, count, foreign) || !ModuleNameOf(foreign.target, holder)) holder[0] = '\0';
}

} // namespace

bool HostPatchesFree(char (&holder)[kModuleNameLength]) {
    for (int i = 0; i < kHostPatchCount; ++i) {
        const HostPatch& p = kHostPatchSet[i];
        if (p.kind != PatchKind::Jump && p.kind != PatchKind::Bytes) continue;
        const uint32_t site = p.site.Translate();
        RelativeCode jump;
        if (Holds(site, p.revert, p.length) || Holds(site, AppliedBytes(p, jump), p.length)) continue;
        LogOnce(g_refusalLogged, i, site, p.revert, p.length, kRefused);
        HolderOf(site, p.length, holder);
        return false;
    }
    const uint32_t skip = kCameraSkipSite.Translate();
    const RelativeCode jump = CameraSkipJump();
    if (Holds(skip, kCameraSkipHostBytes, sizeof kCameraSkipHostBytes) ||
        Holds(skip, jump.bytes, kRelativeLength))
        return true;
    LogOnce(g_refusalLogged, kCameraSkipPlace, skip, kCameraSkipHostBytes, sizeof kCameraSkipHostBytes,
            kRefused);
    HolderOf(skip, sizeof kCameraSkipHostBytes, holder);
    return false;
}

Status ApplyHostPatches(bool apply) {
    Status result = Status::Ok;
    bool floatsSaved = false;
    int floatIndex = 0;
    for (int i = 0; i < kHostPatchCount; ++i) {
        const HostPatch& p = kHostPatchSet[i];
        const uint32_t site = p.site.Translate();
        switch (p.kind) {
        case PatchKind::Jump:
        case PatchKind::Bytes: {
            RelativeCode jump;
            const uint8_t* applied = AppliedBytes(p, jump);
            result = FirstFailure(result, apply ? WriteBytes(site, applied, p.length)
                                                : RevertIfApplied(i, site, applied, p.revert, p.length));
            break;
        }
        case PatchKind::Float: {
            // Both host floats are saved, when the first is reached, before either is written.
            if (apply && !floatsSaved) {
                HostPatchState.savedPatchFloatA =
                    ReadHost<float>(kHostPatchSet[kFloatEntryA].site.Translate());
                HostPatchState.savedPatchFloatB =
                    ReadHost<float>(kHostPatchSet[kFloatEntryB].site.Translate());
                floatsSaved = true;
            }
            const float saved =
                floatIndex++ == 0 ? HostPatchState.savedPatchFloatA : HostPatchState.savedPatchFloatB;
            result =
                FirstFailure(result, apply ? WriteF32(site, kPatchFloat)
                                           : RevertIfApplied(i, site, &kPatchFloat, &saved, sizeof saved));
            break;
        }
        case PatchKind::Operand: {
            const uint32_t operand = p.operand.Translate();
            if (apply) HostPatchState.savedPatchOperand = ReadHost<uint32_t>(site);
            result = FirstFailure(result,
                                  apply ? WriteU32(site, operand)
                                        : RevertIfApplied(i, site, &operand,
                                                          &HostPatchState.savedPatchOperand, sizeof operand));
            break;
        }
        }
    }
    return result;
}

Status WriteCameraSkipJump() {
    return WriteJump(kCameraSkipSite.Translate(), kCameraSkipTarget.Translate());
}

Status RevertCameraSkipJump() {
    const RelativeCode jump = CameraSkipJump();
    return RevertIfApplied(kCameraSkipPlace, kCameraSkipSite.Translate(), jump.bytes, kCameraSkipHostBytes,
                           sizeof kCameraSkipHostBytes);
}

} // namespace vt
