// The cross-check session: one scripted session over every part of the plug-in, recorded so that
// two runs can be compared byte for byte. The Linux simulator with vantorel.so and the Windows
// simulator with Vantorel.asi run it the same way; tests/crosscheck.sh compares what they wrote.
#pragma once

namespace sim {

// Creates `folder` if it is missing, makes it the working folder (so the plug-in's settings file is
// written there), runs the session in a host of edition 1.0 and writes into it the files below; then
// the same with edition 1.1 and a freshly loaded plug-in in its subfolder "1.1":
//   trace.txt     per frame: host time, every host byte that changed since the previous frame, what
//                 the host was asked to draw and a digest of the framebuffer, what the host's
//                 routines received, a digest of the settings file;
//   Vantorel.cfg  the plug-in's settings file as the session left it;
//   window.pam, window_vehicle.pam (and .png)  the screen with the settings window open.
// Returns the process exit code (0 when the session ran).
int RunCrossCheck(const char* folder);

} // namespace sim
