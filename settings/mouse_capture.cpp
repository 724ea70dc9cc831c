// While the settings window is open the host's mouse input of each frame goes to the window: it is
// copied into the window's mouse copy and cleared in the host, so neither the game nor the look
// control sees it. Keyboard and pad input stay with the game.
#include <cstring>

#include "kit/host_call.h"
#include "kit/host_globals.h"
#include "settings/record.h"
#include "settings/window.h"

namespace vt {

namespace {

constexpr size_t kMouseStateSize = sizeof(MouseCopy);

} // namespace

void CaptureMouse() {
    MouseCopy* copy = SettingsWindowState.mouseCopy;
    if (settingsWindowOpen == 0 || copy == nullptr) return;
    const uint32_t busy = kHostMouseBusyFlag.Address();
    if (busy == 0 || HostField<uint8_t>(busy, 0) != 0) return;
    void* state = &MouseState();
    std::memcpy(copy, state, kMouseStateSize);
    std::memset(state, 0, kMouseStateSize);
}

} // namespace vt
