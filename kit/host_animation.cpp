#include "kit/host_animation.h"

namespace vt {

VT_HOST_TABLE HostEntry kHostAddAnimation{Fixed(0x403620)};
VT_HOST_TABLE HostEntry kHostBlendAnimation{Fixed(0x403710)};
VT_HOST_TABLE HostEntry kHostGetAssociation{Fixed(0x4055C0)};

VT_HOST_TABLE HostEntry kHostLoadAnimationFile{At(0x403A10, 0x403A10)};
VT_HOST_TABLE HostEntry kHostFindAnimBlock{At(0x4034A0, 0x4034A0)};
VT_HOST_TABLE HostEntry kHostFindAnimation{At(0x4034F0, 0x4034F0)};
VT_HOST_TABLE HostEntry kHostModelCreateInstance{At(0x4F8920, 0x4F8A00)};
VT_HOST_TABLE HostEntry kHostClumpAnimInit{At(0x405480, 0x405480)};
VT_HOST_TABLE HostEntry kHostDestroyClump{At(0x59F500, 0x59F7C0)};
VT_HOST_TABLE HostEntry kHostConstructArray{At(0x59CCB0, 0x59CF70)};
VT_HOST_TABLE HostEntry kHostTemplateConstruct{At(0x401460, 0x401460)};
VT_HOST_TABLE HostEntry kHostTemplateDestruct{At(0x401520, 0x401520)};
VT_HOST_TABLE HostEntry kHostTemplateInit{At(0x401560, 0x401560)};
VT_HOST_TABLE HostEntry kHostGroupDestruct{Fixed(0x4012D0)};

VT_HOST_TABLE HostEntry kHostAnimGroupTable{At(0x8F583C, 0x8F58F0)};

} // namespace vt
