#include "animation/jump_handlers.h"

#include "animation/custom_set.h"
#include "kit/asm_shared.h"
#include "kit/call_sites.h"
#include "kit/host_call.h"
#include "kit/patch.h"
#include "kit/place.h"
#include "kit/place_log.h"
#include "kit/place_registry.h"

extern "C" {
// The stub's entries (jump_stub.S): entry i is at vt_jump_slots + i * kJumpSlotSize.
void vt_jump_slots();
VT_CDECL uint32_t vt_jump_dispatch(vt::JumpContext* context);
}

namespace vt {

JumpResumePoints JumpResume;

namespace {

constexpr uint32_t kJumpSlotSize = VT_JUMP_SLOT_SIZE;
// The stub pushed the slot number and the flags before pushad.
constexpr uint32_t kJumpEspBias = 8;

// In the order of the sites (kJumpHandlerSites); the slot number of a handler is its index here.
uint32_t (*const kJumpHandlers[])(JumpContext&) = {&SetReloadAnimation, &GrenadeStartTest, &GrenadeThrowTest,
                                                   &BatHitTest};
constexpr int kJumpSiteCount = sizeof kJumpHandlers / sizeof kJumpHandlers[0];
static_assert(kJumpSiteCount == VT_JUMP_SLOTS, "one entry of the jump stub for each handler");

// The host ids the custom ones stand in for.
constexpr int32_t kHostGrenadeStart = 55;
constexpr int32_t kHostGrenadeThrow = 54;
// The host's own bat test: sub eax, 47 then cmp eax, 1 (its hits are 47 and 48).
constexpr uint32_t kHostBatHitFirst = 47;

struct ReloadPair {
    int32_t fire, reload;
};
constexpr ReloadPair kReloadTable[] = {{49, 57},
                                       {50, 58},
                                       {kFirePistol, kReloadPistol},
                                       {kFireUzi, kReloadUzi},
                                       {kFireAk, kReloadAk},
                                       {kFireM16, kReloadM16}};
constexpr int32_t kDefaultReload = 173;

// Arithmetic flags of EFLAGS.
constexpr uint32_t kCF = 0x001, kPF = 0x004, kAF = 0x010, kZF = 0x040, kSF = 0x080, kOF = 0x800;

int32_t Signed(uint32_t v) {
    return static_cast<int32_t>(v);
}

} // namespace

uint32_t JumpContext::SiteEsp() const {
    return espAtSave + kJumpEspBias;
}

int32_t ReloadAnimFor(int32_t firingId) {
    for (const ReloadPair& p : kReloadTable)
        if (p.fire == firingId) return p.reload;
    return kDefaultReload;
}

uint32_t FlagsOfCompare(uint32_t eflags, uint32_t a, uint32_t b) {
    const uint32_t r = a - b;
    uint32_t f = eflags & ~(kCF | kPF | kAF | kZF | kSF | kOF);
    if (a < b) f |= kCF;
    if (r == 0) f |= kZF;
    if (r & 0x80000000u) f |= kSF;
    if (((a ^ b) & (a ^ r)) & 0x80000000u) f |= kOF;
    if (((a ^ b ^ r) & 0x10u) != 0) f |= kAF;
    uint32_t low = r & 0xFF;
    low ^= low >> 4;
    low ^= low >> 2;
    low ^= low >> 1;
    if ((low & 1) == 0) f |= kPF;
    return f;
}

uint32_t SetReloadAnimation(JumpContext& c) {
    HostField<int32_t>(c.SiteEsp(), kReloadSlot) = ReloadAnimFor(Signed(c.eax));
    return JumpResume.reload;
}

uint32_t GrenadeStartTest(JumpContext& c) {
    const int32_t id = HostField<int32_t>(c.ebp, kGrenadeStartIdSlot);
    return id == kHostGrenadeStart || id == kGrenadeStart ? JumpResume.grenadeStartMatched
                                                          : JumpResume.grenadeStartOther;
}

uint32_t GrenadeThrowTest(JumpContext& c) {
    const int32_t id = Signed(c.eax);
    return id == kHostGrenadeThrow || id == kGrenadeThrow || id == kGrenadeThrowUnder
               ? JumpResume.grenadeThrowMatched
               : JumpResume.grenadeThrowOther;
}

uint32_t BatHitTest(JumpContext& c) {
    const int32_t id = Signed(c.eax);
    if (id == kBatHit || id == kBatHitFloor) return JumpResume.batHitMatched;
    c.eax -= kHostBatHitFirst;
    c.eflags = FlagsOfCompare(c.eflags, c.eax, 1);
    return JumpResume.batHitOther;
}

Status InstallJumpHandlers() {
    JumpResume = {kReloadResume.Translate(),      kGrenadeStartMatched.Translate(),
                  kGrenadeStartOther.Translate(), kGrenadeThrowMatched.Translate(),
                  kGrenadeThrowOther.Translate(), kBatHitMatched.Translate(),
                  kBatHitOther.Translate()};
    Place* sites[kJumpSiteCount] = {};
    for (int i = 0; i < kJumpSiteCount; ++i) {
        // The host's instructions there are not known here; another plug-in's hook over them is, and
        // it stays: that test or choice is then the host's own, as that plug-in left it.
        Place* site = PlaceFor(JumpSitePlace(kJumpHandlerSites.sites[i]));
        if (site == nullptr) continue;
        if (const PlaceJudgement& judgement = Judge(*site); judgement.verdict != PlaceVerdict::Holds) {
            LogRefusedPlace(*site, judgement, "left alone, so the weapon code there stays the game's");
            continue; // not written
        }
        SetAppliedJump(*site, AddressOf(&vt_jump_slots) + static_cast<uint32_t>(i) * kJumpSlotSize);
        sites[i] = site;
    }
    return ApplyPlaces(sites, kJumpSiteCount);
}

} // namespace vt

// Called by the stub with the saved context; returns where the host continues.
extern "C" VT_CDECL uint32_t vt_jump_dispatch(vt::JumpContext* context) {
    return vt::kJumpHandlers[context->slot](*context);
}
