// Handlers jumped to from inside the host's weapon code. Each is an ordinary function of the
// register context at the site: it reads EAX, a stack slot or a frame slot, may change EAX, ECX,
// EDX and the flags, and returns the host address to resume at. One small assembly stub
// (jump_stub.S) saves the context, calls the function and continues at the returned address.
#pragma once

#include <cstdint>

#include "kit/status.h"

namespace vt {

// Layout of the stub's saved registers (pushfd, then pushad), lowest address first.
struct JumpContext {
    uint32_t edi, esi, ebp;
    uint32_t espAtSave; // ESP as pushad saw it; the site's ESP is kJumpEspBias above it
    uint32_t ebx, edx, ecx, eax;
    uint32_t eflags;
    uint32_t slot; // which handler was entered
    [[nodiscard]] uint32_t SiteEsp() const;
};
static_assert(sizeof(JumpContext) == 40);

// The reload animation that belongs to a firing animation.
[[nodiscard]] int32_t ReloadAnimFor(int32_t firingId);

// Where the host's code continues after each handler, for the running edition.
struct JumpResumePoints {
    uint32_t reload;
    uint32_t grenadeStartMatched, grenadeStartOther;
    uint32_t grenadeThrowMatched, grenadeThrowOther;
    uint32_t batHitMatched, batHitOther;
};
extern JumpResumePoints JumpResume;

uint32_t SetReloadAnimation(JumpContext& c);
uint32_t GrenadeStartTest(JumpContext& c);
uint32_t GrenadeThrowTest(JumpContext& c);
uint32_t BatHitTest(JumpContext& c);

// Chooses the resume addresses and writes the four jumps, in the order above.
Status InstallJumpHandlers();

// The flags of `cmp a, b` with the bits of `eflags` that a compare leaves alone kept.
[[nodiscard]] uint32_t FlagsOfCompare(uint32_t eflags, uint32_t a, uint32_t b);

} // namespace vt
