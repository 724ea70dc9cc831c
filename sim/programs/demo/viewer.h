// The host's 3D drawing in the demo: in the drawing stage, after the host has cleared its
// framebuffer and before its drawing call (where the plug-in draws its window over the game), the
// world is drawn from the host camera as it stands then, with the host's field of view, into the
// host's framebuffer. The host's view matrix is set from the same camera, and the lamp glows are
// projected through the host's sprite sites and its projection entry (the plug-in's projection), so
// their size is whatever that entry reports.
#pragma once

#include <vector>

#include "sim/programs/demo/canvas.h"
#include "sim/programs/demo/math3d.h"
#include "sim/programs/demo/render3d.h"

namespace demo {

// Whether the host draws its world each frame (off unless the demo turns it on, so that other
// programs built with the simulator see the plain backdrop).
void DrawWorldEachFrame(bool on);

// The lamp glows of the last frame drawn, one per lamp in LampHeads() order: where the host's
// projection put the lamp, and the radius drawn (0 when the projection found it not visible).
struct DrawnGlow {
    float x, y, depth, radius;
};
const std::vector<DrawnGlow>& LastGlows();

// The view as the host camera holds it now: position, the matrix's rows (its right row carries
// the host's negation) and the host's field of view.
View HostView();

// The host's view matrix for `view` on a width x height screen: it takes a world point p to
// v = (x * z, y * z, z), with z the depth along the view and (x, y) the point's place on the screen
// as fractions of its width and height from the top-left corner, so that the host's projection
// (width * v.x / v.z, height * v.y / v.z) lands on the pixel the renderer draws the point at.
// Rows in the host's convention: v = origin + p.x * right + p.y * forward + p.z * up.
Frame ViewMatrixFor(const View& view, int width, int height);

} // namespace demo
