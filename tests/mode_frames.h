// One long host session for the mode controller, as a table of camera frames: what the host's
// camera code and the host world do in each frame, and what the controller must leave afterwards.
// Shared by the black-box run (through the plug-in as loaded) and the white-box run (which also
// checks the controller's own flags).
#pragma once

#include <cstdint>
#include <optional>

namespace modeframes {

struct Frame {
    const char* what;
    // Host inputs of the frame (unset: as the previous frame left them).
    std::optional<float> zoom;
    std::optional<uint16_t> vehicleWord;
    std::optional<uint16_t> cameraMode;
    std::optional<uint8_t> usable;
    std::optional<uint8_t> modeByte;
    std::optional<bool> inVehicle;
    // Expected after the frame.
    bool active;
    bool resumePending;
    bool zoomFourSeen;
    float zoomAfter;
    uint16_t vehicleWordAfter;
};

// The camera starts at zoom 2.0, vehicle word 0x40A0, camera mode 4, usable, on foot, mode byte 0.
// Columns: what; inputs zoom, vehicle word, camera mode, usable, mode byte, in vehicle; expected active,
// resumePending, zoomFourSeen, zoom, vehicle word.
// clang-format off
inline const Frame kFrames[] = {
    {"zoom 1.0 without 4.0 first stays off", 1.0f, {}, {}, {}, {}, {}, false, false, false, 1.0f, 0x40A0},
    {"zoom 4.0 is seen", 4.0f, {}, {}, {}, {}, {}, false, false, true, 4.0f, 0x40A0},
    {"then zoom 1.0 enters", 1.0f, {}, {}, {}, {}, {}, true, false, true, 1.0f, 0x4000},
    {"zoom 2.0 keeps the mode", 2.0f, {}, {}, {}, {}, {}, true, false, true, 2.0f, 0x4000},
    {"zoom 3.0 keeps the mode", 3.0f, {}, {}, {}, {}, {}, true, false, true, 3.0f, 0x4000},
    {"camera mode 7 suspends", {}, {}, 7, {}, {}, {}, false, true, true, 3.0f, 0x4000},
    {"the host moves its values meanwhile", 2.0f, 0x1234, {}, {}, {}, {}, false, true, true, 2.0f, 0x1234},
    {"camera mode 4 resumes, values untouched", {}, {}, 4, {}, {}, {}, true, false, true, 2.0f, 0x1234},
    {"zoom 4.0 leaves and forces 1.0", 4.0f, {}, {}, {}, {}, {}, false, false, false, 1.0f, 0x4000},
    {"zoom 1.0 then does not re-enter", {}, {}, {}, {}, {}, {}, false, false, false, 1.0f, 0x4000},
    {"camera unusable while off", {}, {}, {}, 0, {}, {}, false, false, false, 1.0f, 0x4000},
    {"usable, zoom 4.0", 4.0f, {}, {}, 1, {}, {}, false, false, true, 4.0f, 0x4000},
    {"zoom 1.0 enters", 1.0f, {}, {}, {}, {}, {}, true, false, true, 1.0f, 0x4000},
    {"camera unusable suspends", {}, {}, {}, 0, {}, {}, false, true, true, 1.0f, 0x4000},
    {"mode byte while suspended: resumed and left", 2.0f, 0x4001, {}, 1, 1, {}, false, false, true, 1.0f, 0x4000},
    {"mode byte holds the mode off", 4.0f, {}, {}, {}, {}, {}, false, false, true, 4.0f, 0x4000},
    {"mode byte cleared, zoom 1.0 enters", 1.0f, {}, {}, {}, 0, {}, true, false, true, 1.0f, 0x4000},
    {"camera mode 34 suspends", {}, {}, 34, {}, {}, {}, false, true, true, 1.0f, 0x4000},
    {"mode byte and mode 4: resumed and left", {}, {}, 4, {}, 1, {}, false, false, true, 1.0f, 0x4000},
    {"the mode byte still holds it off", 4.0f, {}, {}, {}, {}, {}, false, false, true, 4.0f, 0x4000},
    {"in a vehicle, word nonzero: off", 1.0f, 0x40A0, {}, {}, 0, true, false, false, true, 1.0f, 0x40A0},
    {"word 0 enters", 3.0f, 0, {}, {}, {}, {}, true, false, true, 1.0f, 0x4000},
    {"word 0x4000 keeps the mode", {}, {}, {}, {}, {}, {}, true, false, true, 1.0f, 0x4000},
    {"the host cycles its camera: left", {}, 0x40C0, {}, {}, {}, {}, false, false, false, 1.0f, 0x40A0},
    {"word 0 enters again", {}, 0, {}, {}, {}, {}, true, false, false, 1.0f, 0x4000},
    {"zoom 4.0 in a vehicle leaves", 4.0f, {}, {}, {}, {}, {}, false, false, false, 1.0f, 0x40A0},
    {"word 0 enters once more", {}, 0, {}, {}, {}, {}, true, false, false, 1.0f, 0x4000},
    {"camera mode 8 suspends in the vehicle", {}, 0x40C0, 8, {}, {}, {}, false, true, false, 1.0f, 0x40C0},
    {"camera mode 4: resumed, word kept", {}, 0x4000, 4, {}, {}, {}, true, false, false, 1.0f, 0x4000},
    {"out of the vehicle: on foot rules", 2.0f, {}, {}, {}, {}, false, true, false, false, 2.0f, 0x4000},
    {"zoom 4.0 on foot leaves", 4.0f, {}, {}, {}, {}, {}, false, false, false, 1.0f, 0x4000},
};
// clang-format on

} // namespace modeframes
