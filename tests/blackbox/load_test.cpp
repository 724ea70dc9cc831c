// Loading the plug-in into a simulated host, as the host's loader does.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sim/host.h"
#include "sim/host_map.h"
#include "sim/os.h"
#include "sim/session.h"

namespace {

std::vector<uint8_t> Image() {
    const uint8_t* p = sim::At<uint8_t>(sim::kImageBegin);
    return std::vector<uint8_t>(p, p + (sim::kImageEnd - sim::kImageBegin));
}

// One byte of the host that recognition depends on, per edition.
struct Corruption {
    const char* what;
    sim::Ed address;
};

const Corruption kCorruptions[] = {
    {"a revert byte of a patched jump", {0x46E715 + 2, 0x46E6F5 + 2}},
    {"the last revert byte of a six-byte entry", {0x50F0F3 + 5, 0x50F2E3 + 5}},
    {"the camera skip bytes", sim::Same(0x459A6B + 4)},
    {"the camera event's call", {0x46D5FF, 0x46D5DF}},
    {"a field-of-view call", {0x48C50B, 0x48C60B}},
    {"the last animation call", {0x4E607A, 0x4E612A}},
};

class UnknownHost : public ::testing::TestWithParam<std::tuple<int, Corruption>> {};

TEST_P(UnknownHost, StartUpWritesNothing) {
    const auto [edition, corruption] = GetParam();
    sim::LayHostImage(edition);
    // Changing a single byte makes the host an edition the plug-in does not know.
    sim::PutU8(corruption.address(), static_cast<uint8_t>(sim::GetU8(corruption.address()) ^ 0x5A));
    const std::vector<uint8_t> before = Image();
    void* plugin = sim::LoadPlugin(sim::DefaultPluginPath());
    ASSERT_NE(plugin, nullptr) << sim::LoaderError();
    const std::vector<uint8_t> after = Image();
    sim::UnloadPlugin(plugin);
    ASSERT_FALSE(sim::PluginStillLoaded(sim::DefaultPluginPath()));
    EXPECT_TRUE(before == after) << corruption.what;
}

INSTANTIATE_TEST_SUITE_P(EveryEdition, UnknownHost,
                         ::testing::Combine(::testing::Values(sim::kEdition10, sim::kEdition11),
                                            ::testing::ValuesIn(kCorruptions)));

TEST(Loading, FreshStateForEverySession) {
    for (int round = 0; round < 3; ++round) {
        sim::Session session(sim::kEdition10);
        ASSERT_TRUE(session.Loaded()) << session.Error();
    }
}

} // namespace
