/*
 * Decodes raw fuzzer bytes into a settings file and a run of host frames. SplitFuzzCase copies
 * nothing, so the caller's buffer must outlive the FuzzCase. ApplyFuzzFrame then turns one
 * four-byte group into the simulator's shared input state, so it belongs before the frame it
 * describes is run.
 */
#include "fuzz_case.h"

#include "sim/host/plugin_chord.h"
#include "sim/host/winapi.h"
#include "sim/world/camera.h"
#include "sim/world/input.h"
#include "sim/world/models.h"

int FuzzCase::FrameCount() const {
    // Rounds up so that a cut last group still makes a frame: 5 bytes give 2 frames, while 1601
    // bytes give 401, capped at 400.
    const size_t count = (frameBytes + 3) / 4;
    return count == 0 ? 1 : count > size_t{kFuzzMaxFrames} ? kFuzzMaxFrames : static_cast<int>(count);
}

FuzzCase SplitFuzzCase(const uint8_t* data, size_t size) {
    const auto byte = [&](size_t i) { return i < size ? data[i] : uint8_t{0}; };
    // High byte first, wrapping at 2049: bytes 0x08 0x01 ask for a file of 0 bytes.
    const size_t wanted = ((size_t{byte(0)} << 8) | byte(1)) % (kFuzzMaxFileSize + 1);
    // With fewer than two bytes, head shrinks to size, which keeps the subtractions below from
    // wrapping around.
    const size_t head = size < 2 ? size : 2;
    const size_t length = wanted < size - head ? wanted : size - head;
    return {data + head, length, data + head + length, size - head - length};
}

uint32_t ApplyFuzzFrame(const FuzzCase& c, int index, int32_t toggleKey1, int32_t toggleKey2) {
    const size_t at = static_cast<size_t>(index) * 4;
    const auto byte = [&](size_t i) { return at + i < c.frameBytes ? c.frames[at + i] : uint8_t{0}; };
    const uint8_t keys = byte(0);
    const uint8_t mouse = byte(1);
    const uint8_t pad = byte(2);
    const uint8_t camera = byte(3);
    sim::ReleaseAllKeys();
    // The chord of the default file and of whatever the fuzzed file holds.
    sim::SetKeyHeld(sim::kChordKey1, keys & 1);
    sim::SetKeyHeld(sim::kChordKey2, keys & 2);
    sim::SetKeyHeld(toggleKey1 & 0xFF, keys & 4);
    sim::SetKeyHeld(toggleKey2 & 0xFF, keys & 8);
    sim::Mouse.leftButton = (mouse & 1) != 0;
    // Bit 4 feeds both axes: a mouse byte of 0x10 gives dx 8 and dy -64.
    sim::Mouse.dx = static_cast<float>(static_cast<int8_t>(mouse & 0xF0)) * 0.5f;
    sim::Mouse.dy = static_cast<float>(static_cast<int8_t>((mouse << 3) & 0xF0)) * 0.5f;
    sim::Pad.lookLeftRight = static_cast<int8_t>(pad & 0xF0);
    sim::Pad.lookUpDown = static_cast<int8_t>((pad << 4) & 0xF0);
    sim::Pad.aim = (keys & 16) != 0;
    sim::Pad.lookBehind = (keys & 32) != 0;
    sim::Pad.lookLeft = (keys & 64) != 0;
    // Bit 3 is also the sign of lookUpDown, so controls are disabled exactly when that value is
    // negative.
    sim::Pad.controlsDisabled = (pad & 8) != 0;
    switch (camera & 7) {
    case 1:
        sim::CameraNext.zoom = 4.0f;
        break;
    case 2:
        sim::CameraNext.zoom = 1.0f;
        break;
    case 3:
        sim::CameraNext.mode = static_cast<uint16_t>((camera & 8) ? 7 : 4);
        break;
    case 4:
        sim::SetPlayerInVehicle((camera & 8) != 0);
        break;
    case 5:
        sim::CameraNext.vehicleZoomWord = static_cast<uint16_t>((camera & 8) ? 0 : 0x40A0);
        break;
    case 6:
        sim::SetHostModeByte(static_cast<uint8_t>((camera >> 3) & 1));
        break;
    default:
        break;
    }
    return static_cast<uint32_t>(camera >> 4) * 8u;
}
