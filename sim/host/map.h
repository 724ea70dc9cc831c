// Where things are in the host, per edition: the simulator's own knowledge of the host image.
//
// The host routines the plug-in calls, the globals it reads and writes, and the call sites and code
// sites it touches are at the host's addresses. Routines the host calls from those sites whose
// address the plug-in never needs are put at fixed places of the spare room (0x960000..0x960FFF).
#pragma once

#include "sim/host/image.h"

namespace sim::map {

// Routines the sites call that the plug-in never names.
constexpr Ed kCameraProcess = Same(0x960000);    // thiscall on the camera
constexpr Ed kAnimSetup = Same(0x960010);        // cdecl, no arguments
constexpr Ed kWeaponAnimStep = Same(0x960020);   // thiscall on a character
constexpr Ed kDrawFrame = Same(0x960030);        // cdecl, no arguments
constexpr Ed kReadInput = Same(0x960040);        // thiscall on the input object
constexpr Ed kGraphicsReady = Same(0x960050);    // cdecl, no arguments
constexpr Ed kShutdown = Same(0x960060);         // cdecl, no arguments
constexpr Ed kFovRoutine = Same(0x960070);       // cdecl (float degrees)
constexpr Ed kStrongestPartial = Same(0x960080); // cdecl (instance)
constexpr Ed kPartialAt = Same(0x960090);        // cdecl (instance, n)
constexpr Ed kCharacterProcess = Same(0x9600A0); // thiscall on a character
constexpr Ed kCharacterScale = Same(0x9600B0);   // thiscall on a character
constexpr Ed kCharacterHead = Same(0x9600C0);    // thiscall on a character
constexpr Ed kInputObject = Same(0x960100);      // data: the object the input call is made on (16 bytes)

// Host routines the plug-in calls.
constexpr Ed kEntityTest = Same(0x474CC0);
constexpr Ed kPlayerCharacter = {0x4A1150, 0x4A1240};
constexpr Ed kAddAnimation = Same(0x403620);
constexpr Ed kBlendAnimation = Same(0x403710);
constexpr Ed kGetAssociation = Same(0x4055C0);
constexpr Ed kProjectPoint = {0x51C3A0, 0x51C5D0};

// Globals.
constexpr uint32_t kCamera = 0x6FACF8;
constexpr Ed kTimerMs = {0x885B48, 0x885AF8};
constexpr Ed kModeByte = {0x8F5F7C, 0x8F6030};
constexpr uint32_t kModelInfoTable = 0x83D408;

// Hook points: call sites and the character class table entries.
constexpr Ed kCameraProcessSite = {0x46D5FF, 0x46D5DF};
constexpr Ed kCharacterProcessEntry = {0x5FA520, 0x5FA308};
constexpr Ed kCharacterScaleEntry = {0x5FA524, 0x5FA30C};
constexpr Ed kCharacterHeadEntry = {0x5FA534, 0x5FA31C};
constexpr Ed kAnimSetupSite = {0x48C19C, 0x48C28C};
constexpr Ed kWeaponAnimSites[5] = {{0x4EFD68, 0x4EFE18},
                                    {0x4F01E6, 0x4F0296},
                                    {0x4F03A2, 0x4F0452},
                                    {0x4F1731, 0x4F17E1},
                                    {0x4F1BFF, 0x4F1CAF}};
constexpr Ed kDrawingSite = {0x48E642, 0x48E702};
constexpr Ed kInputSite = {0x49272F, 0x4927EF};
constexpr Ed kGraphicsReadySite = {0x582E6C, 0x5831AC};
constexpr Ed kShutdownSite = {0x48C491, 0x48C581};

// Call sites that start-up redirects.
constexpr Ed kEntityTestSites[4] = {
    {0x55FE66, 0x55FF96}, {0x55FDB4, 0x55FEE4}, {0x5611DB, 0x56130B}, {0x563D23, 0x563E53}};
constexpr Ed kFovSites[4] = {
    {0x46E92E, 0x46E90E}, {0x46EACE, 0x46EAAE}, {0x48C0DA, 0x48C1CA}, {0x48C50B, 0x48C60B}};
constexpr Ed kSkipPlayerBlendSites[2] = {{0x4D08F1, 0x4D0991}, {0x4C6874, 0x4C6914}};
constexpr Ed kAddThrowAnimationSite = {0x4E68EF, 0x4E699F};
constexpr Ed kStrongestStandardSite = {0x5939CE, 0x593C7E};
constexpr Ed kStandardPartialAtSite = {0x593E05, 0x5940B5};
constexpr Ed kFindThrowSite = {0x4E6CF3, 0x4E6DA3};
constexpr Ed kBlendCustomSites[8] = {{0x4E6746, 0x4E67F6}, {0x4E7465, 0x4E7515}, {0x4E6FDC, 0x4E708C},
                                     {0x4E72D4, 0x4E7384}, {0x4E72A1, 0x4E7351}, {0x4E6405, 0x4E64B5},
                                     {0x4E772F, 0x4E77DF}, {0x4E8A4D, 0x4E8AFD}};
constexpr Ed kAddCustomSite = {0x4E607A, 0x4E612A};

// The camera skip site (the same in both editions).
constexpr uint32_t kCameraSkipSite = 0x459A6B;

} // namespace sim::map
