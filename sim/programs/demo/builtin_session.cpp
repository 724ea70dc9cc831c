// The session `make demo` shows: on foot, aiming, a drive with looks to the sides and behind, and
// the settings window. Every step is an input a player gives (mouse, pad, keys, the camera's zoom
// button, getting into the car); the plug-in does the rest.
#include "sim/programs/demo/scenario.h"

namespace demo {

// Hands back a whole session as script text in one string literal, a command to a line, so the
// pointer stays valid until the program ends and must not be freed. Lines that set something (a
// speed, a held key, the zoom) are followed by a run line that gives them time to act, and what
// they set holds until a later line changes it. Order therefore matters: head bob is measured at 1
// before the window's second page drags it to 0, and the inverted mouse, once ticked, stays on. A
// key, button or aim switched on needs its own off line.
const char* BuiltInScenario() {
    // The raw string ends at the first closing parenthesis directly followed by a double quote, so
    // no caption may contain that pair. Distances hang on the run times, read as seconds: the car
    // starts at y 2 and the first drive, 5 m/s over 8.8 s, leaves it near y 46. The last drive
    // sets out from there at 8 m/s, reaching about 52 after 0.8 s and 116 after 8 s more, inside
    // the rough stretch from 40 to 140. Longer runs or a higher speed there could carry the car
    // past 140, where the road no longer rolls it and the horizon-lock comparison shows nothing.
    return R"(# The built-in session of the demo.
step 40
caption The host's own camera, behind the player
run 1.2
caption Zoom the camera out to its farthest
zoom 4
run 0.12
caption Zoom back in, step by step: at the nearest, first-person mode comes on
zoom 3
run 0.12
zoom 2
run 0.16
zoom 1
run 1.0
caption On foot: walk and look around with the mouse
walk 1.4
mouse 14 0
run 2.0
mouse -12 3
run 1.6
mouse 0 -3
run 0.8
mouse 0 0
walk 0
caption A cut-scene takes the camera over: first-person mode is suspended
cutscene on
run 1.0
caption The cut-scene ends: first-person mode comes back
cutscene off
run 0.8
caption Another program sets the field of view to 85 in Vantorel.cfg: read in the next frame
edit-fov 85
run 1.0
caption And back to 100 in Vantorel.cfg
edit-fov 100
run 0.4
caption Look around with the gamepad
pad -70 0
run 1.2
pad 0 -50
run 0.8
pad 0 50
run 0.8
pad 0 0
caption Aim a rifle: the view narrows
weapon 5
aim on
run 1.2
caption Let go of the aim: the view widens again
aim off
run 1.0
weapon 0
caption Get into the car
enter-vehicle
run 1.2
caption Drive, and look left with the look button (held, then let go)
drive 5
look-left on
run 0.8
look-left off
run 0.6
caption Look right with the look button (held, then let go)
look-right on
run 0.8
look-right off
run 0.6
caption Look behind with the look button (held, then let go)
look-behind on
run 0.9
look-behind off
run 0.7
caption Turn the view with the mouse
mouse -22 -6
run 1.2
caption Let go of the mouse: after 2 s the view re-centres
mouse 0 0
run 3.2
caption Stop the car
drive 0
run 0.6
caption Get out of the car
leave-vehicle
run 1.2
caption Alt+B opens the settings window
key alt on
key b on
run 0.2
key b off
key alt off
run 0.6
caption Drag the field-of-view slider up: the view behind the window widens
cursor 115 150 0.8
button on
cursor 168 150 1.0
run 0.5
caption Drag it down: the view narrows
cursor 40 150 1.4
run 0.5
caption And back to 100
cursor 115 150 0.8
button off
run 0.3
caption Drag the camera offset Z: the camera rises
cursor 100 232 0.8
button on
cursor 145 232 0.8
run 0.4
button off
run 0.3
caption Tick "Invert mouse"
cursor 17 37 1.0
button on
run 0.16
button off
run 0.6
caption Alt+B again closes the window
key alt on
key b on
run 0.2
key b off
key alt off
run 0.4
caption Mouse look with the new settings: inverted, from the raised camera
mouse 10 3
run 1.4
mouse 0 0
run 0.8
caption Zoom out: first-person mode ends and the host's camera is back, at its nearest zoom
zoom 4
run 1.2
caption The game's controls set to classic: zoom out and back in
controls classic
zoom 4
run 0.4
caption The mode stays off, and a line at the bottom says why for 5 s
zoom 1
run 5.4
caption Back to the standard controls: first-person mode comes on
controls standard
run 1.0
caption Walk with head-bob 1 (the default): the head's sway reaches the camera
mouse 0 0
walk 1.4
measure walk, head-bob 1
run 2.4
caption Run with head-bob 1: the head bobs a few centimetres twice a stride
walk 5
measure run, head-bob 1
run 2.4
caption Stop and crouch with head-bob 1: the camera goes down with the head
walk 0
measure off
run 0.4
measure crouch, head-bob 1
crouch on
run 1.0
measure off
crouch off
run 0.6
caption Alt+B, "More settings": the second page of the window
key alt on
key b on
run 0.2
key b off
key alt off
cursor 100 407 0.8
button on
run 0.12
button off
run 0.5
caption Head bob down to 0: Vantorel.ini is made with it
cursor 150 90 0.8
button on
cursor 25 90 0.8
run 0.3
button off
run 0.4
caption Alt+B closes the window
key alt on
key b on
run 0.2
key b off
key alt off
run 0.4
caption Walk with head-bob 0: the camera keeps its height
walk 1.4
measure walk, head-bob 0
run 2.4
caption Run with head-bob 0: the sway is gone from the view
walk 5
measure run, head-bob 0
run 2.4
caption Stop and crouch with head-bob 0: the camera still follows the crouch
walk 0
measure off
run 0.4
measure crouch, head-bob 0
crouch on
run 1.0
measure off
crouch off
run 0.6
caption Into the car, onto the rough stretch of the road
enter-vehicle
run 1.2
drive 8
run 0.8
caption On the rough road with horizon-lock off: the view rolls with the car
measure drive, horizon-lock off
run 4.0
caption Another program turns horizon-lock on in Vantorel.ini: the horizon stays level
ini horizon-lock on
run 0.2
measure drive, horizon-lock on
run 3.8
measure off
drive 0
run 0.6
)";
}

} // namespace demo
