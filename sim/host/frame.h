// One host frame, in the host's order: time advances, input is read, the camera is processed,
// every character is processed through the class table, weapon code runs, then drawing.
#pragma once

#include <cstdint>

namespace sim {

// The host's state that the frame loop itself keeps.
struct FrameState {
    uint32_t frame;         // frames run since the image was laid
    uint32_t characters[8]; // character objects processed each frame, the player's first
    int characterCount;
};
extern FrameState Frames;

// Stages of a frame that the simulator's world modules take part in, in order. A stage's functions
// run just before the host's own call of that stage (the weapon stage has no call of its own: the
// weapon code registered there is the stage).
enum class Stage : uint8_t { Time, Input, Camera, Characters, Weapons, Drawing, Count };
using StageFn = void (*)();
struct StageRegistration {
    StageRegistration(Stage stage, int order, StageFn fn, const char* file = "");
};
// Functions of the same stage and order run by source file name, and in their order within a file
// (as layers do, see SIM_LAYER).
#define SIM_STAGE(stage, order, fn)                                                                          \
    static ::sim::StageRegistration SIM_LAYER_CAT(simStage, __LINE__)(::sim::Stage::stage, order, fn,        \
                                                                      __FILE__)

void RunFrame(uint32_t deltaMs);
// One host frame whose running time is `backMs` earlier than the previous frame's, as in the frame
// in which the host loads a saved game.
void RunFrameBack(uint32_t backMs);

// How long each of the host's calls took in the last frame (nanoseconds), hooks included: a
// benchmark compares them with and without the plug-in.
struct FrameTimings {
    double input, camera, characters, weapons, drawing;
};
extern FrameTimings LastFrameTimings;

} // namespace sim
