/*
 * Defines the entry from which HostCamera() takes the camera object's address.
 */
#include "kit/host_camera.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostCameraObject{kHostCamera};

} // namespace vt
