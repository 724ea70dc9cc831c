#pragma once

namespace vt {

// Installs every connection between the plug-in and the host, once, at load. On a host edition it
// does not recognise it installs nothing and writes no byte of the host.
void StartUp();

} // namespace vt
