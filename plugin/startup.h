// The top floor: the mode controller (mode.h), its handlers (mode_handlers.h), what it writes into the
// host (mode_writes.h), start-up (this file) and the load-time entries (entry_linux.cpp,
// entry_windows.cpp). It is the only floor that includes camera/ and animation/.
#pragma once

namespace vt {

// Starts the log and installs every connection between the plug-in and the host, once, at load; a
// second copy of the plug-in in the same game installs nothing and only adds a line to the log. On
// a host edition it does not recognise it installs nothing and writes no byte of the host; a step
// that fails (a place that cannot be written, no hook slot left) is logged and nothing after it is
// installed.
void StartUp();

// The edition the host's code is, recognised from every place start-up and first-person mode write
// (kit/edition.h); start-up sets it as the running edition.
[[nodiscard]] int RecogniseHostEdition();

} // namespace vt
