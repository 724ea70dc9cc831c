// The window taking the host's mouse input while it is open.
#include <gtest/gtest.h>

#include <cstring>

#include "settings/record.h"
#include "settings/window.h"
#include "sim/host/image.h"
#include "sim/world/input.h"

namespace {

TEST(CaptureMouse, TakesTheHostsMouseOnlyWhileOpenWithACopyAndTheHostNotBusy) {
    struct Case {
        const char* what;
        uint8_t open;
        bool copyExists;
        uint8_t busy;
        bool taken;
    };
    const Case cases[] = {
        {"open", 1, true, 0, true},
        {"closed", 0, true, 0, false},
        {"host busy with the mouse", 1, true, 1, false},
        {"no mouse copy yet", 1, false, 0, false},
    };
    uint8_t input[16];
    // The values 0x10 to 0x1F are all different and none is zero, so a byte that was not cleared,
    // or was copied to the wrong place, shows.
    for (int i = 0; i < 16; ++i)
        input[i] = static_cast<uint8_t>(0x10 + i); // every byte, buttons included
    const uint8_t zero[16] = {};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::LayHostImage(sim::kEdition10);
        sim::Put(sim::MouseStateAddress(), input, 16);
        sim::PutU8(sim::MouseBusyFlagAddress(), c.busy);
        vt::MouseCopy copy;
        // 0xEE occurs neither in the input nor in cleared memory, so a copy that was left alone
        // can be recognised.
        std::memset(&copy, 0xEE, sizeof copy);
        vt::SettingsWindowState = {};
        vt::SettingsWindowState.mouseCopy = c.copyExists ? &copy : nullptr;
        vt::settingsWindowOpen = c.open;
        vt::CaptureMouse();
        // Taking the mouse means two things: the host's sixteen bytes become zero and their old
        // values land in the copy. Otherwise the host's bytes stay as they were.
        EXPECT_EQ(std::memcmp(sim::At<uint8_t>(sim::MouseStateAddress()), c.taken ? zero : input, 16), 0);
        if (c.taken) {
            EXPECT_EQ(std::memcmp(&copy, input, 16), 0);
        } else {
            EXPECT_EQ(copy.leftButton, 0xEE);
        }
    }
    // The state may still point to a copy local to the loop, so it is cleared before anything else
    // uses it.
    vt::SettingsWindowState = {};
    vt::settingsWindowOpen = 0;
}

} // namespace
