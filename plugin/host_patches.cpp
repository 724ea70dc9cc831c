/*
 * Walks kHostPatchSet in order to write or undo the mode's code changes, and handles the camera
 * skip jump apart from it. Jump and Bytes rows are undone from the table, but the floats and the
 * operand are undone from HostPatchState, which only an application fills. A revert therefore
 * needs an application before it, and a second application in a row would save the plug-in's own
 * values as the host's.
 */
#include "plugin/host_patches.h"

#include "kit/host_call.h"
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

} // namespace

Status ApplyHostPatches(bool apply) {
    Status result = Status::Ok;
    bool floatsSaved = false;
    int floatIndex = 0;
    for (const HostPatch& p : kHostPatchSet) {
        const uint32_t site = p.site.Translate();
        switch (p.kind) {
        case PatchKind::Jump:
            // The write is an argument of FirstFailure, so it runs even when an earlier row has
            // failed.
            result = FirstFailure(result, apply ? WriteJump(site, p.jumpTarget.Translate())
                                                : WriteBytes(site, p.revert, p.length));
            break;
        case PatchKind::Bytes:
            result = FirstFailure(result, WriteBytes(site, apply ? p.apply : p.revert, p.length));
            break;
        case PatchKind::Float: {
            // Both host floats are saved, when the first is reached, before either is written.
            if (apply && !floatsSaved) {
                HostPatchState.savedPatchFloatA =
                    ReadHost<float>(kHostPatchSet[kFloatEntryA].site.Translate());
                HostPatchState.savedPatchFloatB =
                    ReadHost<float>(kHostPatchSet[kFloatEntryB].site.Translate());
                floatsSaved = true;
            }
            // The first Float row met takes A and the second B, which matches the saving above
            // because kFloatEntryA (9) comes before kFloatEntryB (10).
            const float saved =
                floatIndex++ == 0 ? HostPatchState.savedPatchFloatA : HostPatchState.savedPatchFloatB;
            result = FirstFailure(result, WriteF32(site, apply ? kPatchFloat : saved));
            break;
        }
        case PatchKind::Operand:
            // Read before the write below, which replaces the host's operand.
            if (apply) HostPatchState.savedPatchOperand = ReadHost<uint32_t>(site);
            result = FirstFailure(
                result, WriteU32(site, apply ? p.operand.Translate() : HostPatchState.savedPatchOperand));
            break;
        }
    }
    return result;
}

Status WriteCameraSkipJump() {
    return WriteJump(kCameraSkipSite.Translate(), kCameraSkipTarget.Translate());
}

Status RevertCameraSkipJump() {
    return WriteBytes(kCameraSkipSite.Translate(), kCameraSkipHostBytes, 5);
}

} // namespace vt
