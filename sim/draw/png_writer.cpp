// The PNG writer the simulator saves framebuffers with (Debian's libstb-dev).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
