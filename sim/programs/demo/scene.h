// The demo's world: ground, a road, crates, walls, buildings, lamp posts and one car, in world
// metres with +Z up. The car is drawn wherever the host's vehicle object stands.
#pragma once

#include <vector>

#include "sim/programs/demo/math3d.h"
#include "sim/programs/demo/render3d.h"

namespace demo {

constexpr float kGroundZ = 0.0f;

// Where the lamp heads are: each gets a glow sprite projected through the host's projection.
const std::vector<Vec3>& LampHeads();

// Draws the static world.
void DrawWorld(Renderer& r);
// Draws a car whose drawing coordinates are `body`.
void DrawCar(Renderer& r, const Frame& body);

// A person standing on its origin (the feet) facing `me`'s forward, 1.86 m tall; seated draws the
// upper body only.
void DrawFigure(Renderer& r, const Frame& me, bool seated);

// The car drawing's own coordinates: origin in the middle of the body, kCarGroundClearance above
// the ground, +X to the right, +Y forward. The driver's eye sits at kDriverEye; the steering wheel
// is in front of it.
constexpr float kCarGroundClearance = 0.55f;
constexpr Vec3 kDriverEye{-0.38f, -0.25f, 0.55f};

} // namespace demo
