// The jump handlers as functions of a register context built by hand (the stub that builds the
// context from the host's registers is tested through the host code in the black-box tests).
#include <gtest/gtest.h>

#include "animation/jump_handlers.h"
#include "kit/host_address.h"
#include "sim/host/image.h"

namespace {

constexpr uint32_t kArithmeticFlags = 0x8D5;

uint32_t ProcessorCompareFlags(uint32_t a, uint32_t b) {
    uint32_t flags;
    asm volatile("cmpl %2, %1\n\tpushfl\n\tpopl %0" : "=r"(flags) : "r"(a), "r"(b) : "cc");
    return flags & kArithmeticFlags;
}

TEST(CompareFlags, MatchTheProcessorsAndKeepTheOtherBits) {
    const uint32_t values[] = {0,          1,          2,          0x0F,       0x10,       0x11,
                               0x7F,       0x80,       0xFF,       0x100,      0x7FFFFFFF, 0x80000000,
                               0x80000001, 0xFFFFFFFF, 0xFFFFFFD1, 0x000000B4, 0x000000B5, 0x12345678};
    for (uint32_t a : values)
        for (uint32_t b : {0u, 1u, 0x80000000u, 0xFFFFFFFFu, 47u}) {
            const uint32_t others = 0x00000602; // IF, DF and the always-set bit 1
            const uint32_t f = vt::FlagsOfCompare(others | kArithmeticFlags, a, b);
            EXPECT_EQ(f & kArithmeticFlags, ProcessorCompareFlags(a, b)) << std::hex << a << " " << b;
            EXPECT_EQ(f & ~kArithmeticFlags, others) << std::hex << a << " " << b;
        }
}

TEST(BatHitTest, SubtractsAndComparesOnlyForOtherIds) {
    sim::LayHostImage(sim::kEdition10);
    ASSERT_EQ(vt::HostVersion(), vt::kEdition10);
    ASSERT_EQ(vt::InstallJumpHandlers(), vt::Status::Ok);
    vt::JumpContext c{};
    c.eax = 228;
    c.eflags = 0x202;
    EXPECT_EQ(vt::BatHitTest(c), 0x4E6F70u);
    EXPECT_EQ(c.eax, 228u);
    EXPECT_EQ(c.eflags, 0x202u);
    c.eax = 48;
    EXPECT_EQ(vt::BatHitTest(c), 0x4E6F5Bu);
    EXPECT_EQ(c.eax, 1u);
    EXPECT_EQ(c.eflags, 0x202u | 0x40u | 0x04u); // ZF and PF of 1 - 1
}

} // namespace
