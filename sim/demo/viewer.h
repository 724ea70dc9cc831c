// The host's 3D drawing in the demo: at the start of the drawing stage, before the host's drawing
// call (where the plug-in draws its window), the world is drawn from the host camera as it stands
// then, with the host's field of view, into the framebuffer. Lamp glows go through the host's
// projection entry, so their size is whatever that entry reports.
#pragma once

#include "sim/demo/canvas.h"
#include "sim/demo/render3d.h"

namespace demo {

// Where the host draws; nothing is drawn while it is null.
void SetDrawTarget(Canvas* canvas);

// The view as the host camera holds it now: position, the matrix's rows (its right row carries
// the host's negation) and the host's field of view.
View HostView();

// True when the glows of the last frame were projected by the host's projection entry (false: the
// entry holds no code yet and the renderer's own projection stood in).
bool GlowsUsedHostProjection();

} // namespace demo
