// The demo's world: ground, a road, crates, walls, buildings, lamp posts and one car, in world
// metres with +Z up. The car is drawn wherever the host's vehicle object stands.
#pragma once

#include <vector>

#include "sim/demo/math3d.h"
#include "sim/demo/render3d.h"

namespace demo {

constexpr float kGroundZ = 0.0f;

// Where the lamp heads are: each gets a glow sprite projected through the host's projection.
const std::vector<Vec3>& LampHeads();

// Draws everything solid: the static world, then the car at `car` (its local origin sits 0.55 m
// above the ground, +Y forward).
void DrawWorld(Renderer& r, const Frame& car);

// A person standing on its origin (the feet) facing `me`'s forward, 1.86 m tall; seated draws the
// upper body only.
void DrawFigure(Renderer& r, const Frame& me, bool seated);

// The driver's seat in the car's local coordinates: where the host puts the player's character.
constexpr Vec3 kDriverSeat{-0.38f, -0.30f, 0.0f};

} // namespace demo
