#include "core/startup.h"

#include "camera/projection.h"
#include "core/host_address.h"
#include "core/host_events.h"
#include "core/patch.h"
#include "core/startup_sites.h"

namespace vt {

namespace {

// Writes a call to `handler` over every 5-byte call of a site list, in list order.
template <typename F> void Redirect(const SiteList& list, F* handler) {
    for (int i = 0; i < list.count; ++i) WriteCall(list.sites[i].Translate(), AddressOf(handler));
}

} // namespace

// The order below is the order of installation; the frame order of the host decides when each
// handler later runs.
void StartUp() {
    if (HostVersion() == kEditionUnknown) return;

    // 1. The per-frame camera handler, after the host's camera processing.
    // 2. The neck pose handler, first before the character processing step.
    // 3. Start values of the first-person weapon table.
    // 4. The entity test at its four sites.
    // 5. The host's world-to-screen projection, replaced as a whole.
    InstallProjection();
    // 6. Animation set-up.
    // 7. Field of view: remember the host routine of the first site, then redirect the four sites.
    // 8. Settings: the frame handler, mouse capture and window images.
    // 9. Character events: the head object and the character scale.
}

} // namespace vt
