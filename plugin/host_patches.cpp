#include "plugin/host_patches.h"

#include "kit/patch.h"

namespace vt {

namespace {
constexpr float kPatchFloat = 0.5f;
} // namespace

HostPatchSaved HostPatchState;

void ApplyHostPatches(bool apply) {
    bool floatsSaved = false;
    int floatIndex = 0;
    for (const HostPatch& p : kHostPatchSet) {
        const uint32_t site = p.site.Translate();
        switch (p.kind) {
        case PatchKind::Jump:
            if (apply)
                WriteJump(site, p.jumpTarget.Select());
            else
                WriteBytes(site, p.revert, p.length);
            break;
        case PatchKind::Bytes:
            WriteBytes(site, apply ? p.apply : p.revert, p.length);
            break;
        case PatchKind::Float: {
            // Both host floats are saved, when the first is reached, before either is written.
            if (apply && !floatsSaved) {
                HostPatchState.savedPatchFloatA = ReadF32(kHostPatchSet[kFloatEntryA].site.Translate());
                HostPatchState.savedPatchFloatB = ReadF32(kHostPatchSet[kFloatEntryB].site.Translate());
                floatsSaved = true;
            }
            const float saved =
                floatIndex++ == 0 ? HostPatchState.savedPatchFloatA : HostPatchState.savedPatchFloatB;
            WriteF32(site, apply ? kPatchFloat : saved);
            break;
        }
        case PatchKind::Operand:
            if (apply) {
                HostPatchState.savedPatchOperand = ReadU32(site);
                WriteU32(site, p.value);
            } else {
                WriteU32(site, HostPatchState.savedPatchOperand);
            }
            break;
        }
    }
}

void WriteCameraSkipJump() {
    WriteJump(kCameraSkipSite.Translate(), kCameraSkipTarget);
}

void RevertCameraSkipJump() {
    WriteBytes(kCameraSkipSite.Translate(), kCameraSkipHostBytes, 5);
}

} // namespace vt
