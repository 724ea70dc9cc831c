// The host's world-to-screen projection: the current camera's view matrix (HostViewMatrix), the far
// distance (HostFarClip), the matrix routine (HostTransformPoint), the host's own projection
// routine at the entry of HostProjectPoint, and the host's sprite drawing that projects through it.
#pragma once

#include <cstdint>

namespace sim {

// A HostMatrix by its rows: a point p maps to position + p.x * right + p.y * forward + p.z * up.
struct MatrixRows {
    float right[3];
    float forward[3];
    float up[3];
    float position[3];
};

// HostViewMatrix, at 0x7095F0 in both editions (the host uses it untranslated); identity at start.
uint32_t ViewMatrixAddress();
void SetViewMatrix(const MatrixRows& m);

// HostFarClip; the host starts at kHostStartFarClip.
constexpr float kHostStartFarClip = 800.0f;
uint32_t FarClipAddress();
void SetFarClip(float distance);

// HostTransformPoint (cdecl: result vector, matrix, point; returns the result vector), and how many
// times it has been called since the image was laid.
uint32_t TransformPointAddress();
int TransformPointCalls();

// The host's own projection, which sits at the entry of HostProjectPoint until the plug-in jumps
// over it: a pinhole projection like the plug-in's, but with the host's near limit of 1.0 and sprite
// sizes that do not follow the field of view (screen size / depth at every field of view).
constexpr float kHostNearDepth = 1.0f;
int HostProjectionCalls(); // times its body ran since the image was laid

// The host's sprite drawing projects through HostProjectPoint from kProjectSiteCount call sites.
// Each piece is entered as cdecl (world point, screen point out, sprite width out, sprite height
// out, far test word) and returns EAX; the routine's result is its low byte.
constexpr int kProjectSiteCount = 3;
uint32_t ProjectSite(int i);  // the call instruction of site i
uint32_t ProjectPiece(int i); // the entry of its piece

struct Projected {
    uint8_t visible; // the routine's 8-bit result
    float screen[3]; // screen point out
    float width;     // sprite width out
    float height;    // sprite height out
};
// Fill of the outputs before each call, so a test sees which ones the routine wrote.
constexpr float kUnwritten = -12345.0f;

// Projects through site i's piece. The far test goes on the stack as the full 32-bit word given; the
// routine must look at its low byte only.
Projected ProjectThroughHost(int site, const float world[3], uint32_t farTestWord);

// Sprites the host draws every frame, at the drawing stage, each through site (index % 3).
constexpr int kMaxSprites = 8;
struct Sprite {
    float world[3];
    uint8_t farTest;
    Projected result; // of the last frame
};
struct SpriteList {
    int count;
    Sprite items[kMaxSprites];
};
extern SpriteList Sprites;
void AddSprite(float x, float y, float z, bool farTest);

} // namespace sim
