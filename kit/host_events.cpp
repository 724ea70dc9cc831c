/*
 * Defines the events the plug-in subscribes to, each with its kind of hook point, its number of
 * places and their addresses per edition. A call-site event names call instructions in host code,
 * a table event the slot that holds a routine's pointer.
 */
#include "kit/host_events.h"

namespace vt {

Event CameraProcessEvent{HookPoint::CallSites, 1, {At(0x46D5FF, 0x46D5DF)}};
Event CharacterProcessEvent{HookPoint::TableEntry, 1, {At(0x5FA520, 0x5FA308)}};
// Slots are four bytes apart, so this is the processing slot 0x5FA520 + 4; the head event's is
// five slots on, + 0x14.
Event CharacterScaleEvent{HookPoint::TableEntry, 1, {At(0x5FA524, 0x5FA30C)}};
Event CharacterHeadEvent{HookPoint::TableEntry, 1, {At(0x5FA534, 0x5FA31C)}};
Event AnimSetupEvent{HookPoint::CallSites, 1, {At(0x48C19C, 0x48C28C)}};
Event WeaponAnimEvent{HookPoint::CallSites,
                      5,
                      {At(0x4EFD68, 0x4EFE18), At(0x4F01E6, 0x4F0296), At(0x4F03A2, 0x4F0452),
                       At(0x4F1731, 0x4F17E1), At(0x4F1BFF, 0x4F1CAF)}};
Event DrawingEvent{HookPoint::CallSites, 1, {At(0x48E642, 0x48E702)}};
Event InputEvent{HookPoint::CallSites, 1, {At(0x49272F, 0x4927EF)}};
Event GraphicsReadyEvent{HookPoint::CallSites, 1, {At(0x582E6C, 0x5831AC, 0x58309C)}};
Event ShutdownEvent{HookPoint::CallSites, 1, {At(0x48C491, 0x48C581, 0x48C511)}};

} // namespace vt
