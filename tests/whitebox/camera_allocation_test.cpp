// The camera frame allocates nothing: every heap allocation of this test program is counted while
// a camera frame runs, over many frames of every kind of view.
#include "tests/whitebox/camera_fixture.h"

#include <cstdlib>
#include <new>

namespace {
// Replaces the C allocation functions and operator new for the whole test program with versions
// that count while g_counting is set and then pass the request to the C library. CountedFrames
// sets the flag around vt::CameraFrame alone, so the sim's own frame is not counted. Under
// AddressSanitizer the replacements are left out and the fixture skips its tests.
bool g_counting = false;
int g_allocations = 0;
// Without the replacements below nothing calls this, hence the attribute.
[[maybe_unused]] void Count() {
    if (g_counting) ++g_allocations;
}
} // namespace

// AddressSanitizer brings its own allocator in place of the C library's; the count is taken in the
// plain build only.
#if !defined(__SANITIZE_ADDRESS__)
#define VT_COUNT_ALLOCATIONS 1

// The C library's own entry points. Calling malloc from its replacement would recurse without end.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);

extern "C" void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t n, size_t size) {
    Count();
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t size) {
    Count();
    return __libc_realloc(p, size);
}
// Goes straight to the C library, since passing through malloc would count one new twice. Zero
// bytes are asked for as one, so a null result can only mean failure.
void* operator new(size_t size) {
    Count();
    if (void* p = __libc_malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Counted by the operator new it calls.
void* operator new[](size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
    std::free(p);
}
#else
#define VT_COUNT_ALLOCATIONS 0
#endif

namespace {

class CameraAllocations : public camtest::CameraHost {
  protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so no host is laid and the test's body does not
        // run.
        if (!VT_COUNT_ALLOCATIONS) GTEST_SKIP() << "allocations are counted in the build without sanitizers";
        camtest::CameraHost::SetUp();
    }
    int CountedFrames(int frames) {
        int total = 0;
        for (int i = 0; i < frames; ++i) {
            sim::RunFrame(16);
            vt::ModeState.frameDeltaMs = 16;
            g_allocations = 0;
            g_counting = true;
            vt::CameraFrame();
            g_counting = false;
            total += g_allocations;
        }
        return total;
    }
};

TEST_F(CameraAllocations, TheCounterSeesAllocations) {
    g_allocations = 0;
    g_counting = true;
    // The volatile pointers keep the compiler from removing allocations that are otherwise unused.
    void* volatile p = std::malloc(16);
    int* volatile q = new int(3);
    g_counting = false;
    std::free(p);
    delete q;
    EXPECT_EQ(g_allocations, 2);
}

// The state carries over from step to step, so the frames in which the view changes are counted
// too.
TEST_F(CameraAllocations, NoneInAnyKindOfView) {
    sim::Mouse.dx = 3.0f;
    sim::Mouse.dy = -1.0f;
    EXPECT_EQ(CountedFrames(200), 0) << "on foot";
    SetStatus(36);
    EXPECT_EQ(CountedFrames(100), 0) << "animated";
    SetStatus(0);
    sim::EnterVehicle(player, sim::Vehicles.vehicle[0]);
    sim::SetVehicleModel(sim::Vehicles.vehicle[0], 95);
    sim::Pad.lookBehind = true;
    EXPECT_EQ(CountedFrames(100), 0) << "in a vehicle, looking back";
    sim::Pad.lookBehind = false;
    EXPECT_EQ(CountedFrames(200), 0) << "in a vehicle";
    sim::LeaveVehicle(player);
    EXPECT_EQ(CountedFrames(100), 0) << "on foot again";
}

} // namespace
