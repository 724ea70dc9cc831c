// The plug-in's file opens as the simulator sees them. Every session points the loaded plug-in's
// imports of the C runtime's fopen, and of the low-level open it makes new files with, at the
// simulator's own functions (os.h, ReplacePluginImport): they count the opens and, on Linux, refuse
// what a file held open by another program (winapi.h, HoldFile) would make Windows refuse.
#pragma once

namespace sim {

// Starts watching the plug-in just loaded (the session does it), with the count at 0.
void WatchPluginFiles(void* pluginHandle);

// Files the plug-in opened (fopen) or created (open) since its session began, refused ones included.
int PluginFileOpens();

} // namespace sim
