/*
 * Feeds simulated pad and mouse input to the host code in two ways. The placed pad routines answer
 * straight from Pad at the moment of the call, while the mouse values and the controls-disabled
 * byte reach host memory only when ReadDevices runs in the input stage. A change to Pad's axes or
 * buttons therefore shows at once, but a change to the others waits for the next input stage.
 */
#include "sim/world/input.h"

#include "sim/host/frame.h"
#include "sim/host/image.h"
#include "sim/host/map.h"

namespace sim {

PadInput Pad;
MouseInput Mouse;

namespace {

constexpr Ed kGetPad = {0x492F60, 0x493020};
constexpr Ed kPadLookUpDown = {0x494130, 0x4941F0};
constexpr Ed kPadLookLeftRight = {0x493F80, 0x494040};
constexpr Ed kPadLookBehind = {0x4932F0, 0x4933B0};
constexpr Ed kPadLookLeft = {0x493290, 0x493350};
constexpr Ed kPadLookRight = {0x4932C0, 0x493380};
constexpr Ed kPadAimHeld = {0x493970, 0x493A30};
constexpr Ed kMouseState = {0x8809F0, 0x8809A0};
constexpr Ed kMouseBusyFlag = {0x95CD7C, 0x95CF34};
constexpr Ed kScreen = {0x8F4360, 0x8F4414};

constexpr uint32_t kPadSize = 0x140;
constexpr uint32_t kPadControlsDisabled = 223;

uint32_t g_pad;

// Only index 0 has a pad; any other index gets a null pointer.
__attribute__((cdecl)) uint32_t GetPad(int index) {
    return index == 0 ? g_pad : 0;
}
// The cast to 16 bits keeps a negative axis out of the upper half: -1 becomes 0x0000FFFF, where
// plain sign extension would turn all the upper bits on and hide kPadAxisUpperHalf.
uint32_t InAx(int16_t axis) {
    return kPadAxisUpperHalf << 16 | static_cast<uint16_t>(axis);
}
// The object pointer is ignored here and in the pad routines below, so the answer is the same
// whichever pad the caller passes.
__attribute__((thiscall)) uint32_t PadLookUpDown(void*) {
    return InAx(Pad.lookUpDown);
}
__attribute__((thiscall)) uint32_t PadLookLeftRight(void*) {
    return InAx(Pad.lookLeftRight);
}
__attribute__((thiscall)) bool PadLookBehind(void*) {
    return Pad.lookBehind;
}
__attribute__((thiscall)) bool PadLookLeft(void*) {
    return Pad.lookLeft;
}
__attribute__((thiscall)) bool PadLookRight(void*) {
    return Pad.lookRight;
}
__attribute__((thiscall)) bool PadAimHeld(void*) {
    return Pad.aim;
}

void LayInput() {
    Pad = {};
    Mouse = {};
    g_pad = AllocData(kPadSize, 16);
    PlaceRoutine(kGetPad(), reinterpret_cast<const void*>(&GetPad), "get pad");
    PlaceRoutine(kPadLookUpDown(), reinterpret_cast<const void*>(&PadLookUpDown), "pad look up/down");
    PlaceRoutine(kPadLookLeftRight(), reinterpret_cast<const void*>(&PadLookLeftRight),
                 "pad look left/right");
    PlaceRoutine(kPadLookBehind(), reinterpret_cast<const void*>(&PadLookBehind), "pad look behind");
    PlaceRoutine(kPadLookLeft(), reinterpret_cast<const void*>(&PadLookLeft), "pad look left");
    PlaceRoutine(kPadLookRight(), reinterpret_cast<const void*>(&PadLookRight), "pad look right");
    PlaceRoutine(kPadAimHeld(), reinterpret_cast<const void*>(&PadAimHeld), "pad aim held");
    Claim(kMouseState(), 16, "mouse state");
    Put(kMouseState(), "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    Claim(kMouseBusyFlag(), 1, "mouse busy flag");
    PutU8(kMouseBusyFlag(), 0);
    Claim(kScreen(), 20, "screen");
    Put(kScreen(), "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 20);
    // Must follow the zero fill above, which also covers the width and height words.
    SetScreenSize(640, 448);
}

// The host reads its input devices at the start of the input stage.
void ReadDevices() {
    // This one goes through the pad object's memory, not through a routine, so it needs g_pad to
    // have been allocated by LayInput.
    PutU8(g_pad + kPadControlsDisabled, Pad.controlsDisabled ? 1 : 0);
    PutU8(kMouseState(), Mouse.leftButton ? 1 : 0);
    // Mouse is not cleared after the copy, so the same movement is written again at the next input
    // stage unless something changes it.
    PutF32(kMouseState() + 8, Mouse.dx);
    PutF32(kMouseState() + 12, Mouse.dy);
}

SIM_LAYER(7, LayInput);
SIM_STAGE(Input, 0, ReadDevices);

} // namespace

uint32_t MouseStateAddress() {
    return kMouseState();
}
uint32_t MouseBusyFlagAddress() {
    return kMouseBusyFlag();
}
uint32_t PadAddress() {
    return g_pad;
}
uint32_t ScreenAddress() {
    return kScreen();
}

void SetScreenSize(int32_t width, int32_t height) {
    // The two words fill the last 8 of the 20 bytes claimed for the screen, at +12 and +16; the
    // first 12 bytes are left untouched.
    PutU32(kScreen() + 12, static_cast<uint32_t>(width));
    PutU32(kScreen() + 16, static_cast<uint32_t>(height));
}

} // namespace sim
