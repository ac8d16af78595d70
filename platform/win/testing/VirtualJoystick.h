// Virtual joysticks for tests: sticks with the axes, buttons and hats a test
// sets, whose force-feedback device records what it was asked to do. They
// join the joystick list (platform/win/Joystick.h) ahead of the system's, as
// the sticks the program added.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/win/Joystick.h"

struct TVirtualJoystickConfig {
  std::string Name = "Virtual Joystick";
  int Axes = 2;
  int Buttons = 4;
  int Hats = 0;
  bool ForceFeedback = false;
  DWORD EffectKinds = 0x3FF;  // all of TStickEffectKind
  bool AutoCenter = true;     // supports the auto-centre spring
};

// What a virtual stick's force-feedback device was asked to do, in order.
struct TVirtualEffectEvent {
  enum TOp { Create, Update, Run, Stop, Destroy, AutoCenter } Op = Create;
  int Handle = -1;
  TStickEffect Effect;   // Create and Update
  DWORD Iterations = 0;  // Run
  bool On = false;       // AutoCenter
};

DWORD VirtualJoystickAdd(const TVirtualJoystickConfig& config = {});
// Detaches the stick: it leaves the list and reads as unplugged.
void VirtualJoystickRemove(DWORD id);
void VirtualJoystickRemoveAll();
void VirtualJoystickSetAxis(DWORD id, int axis, LONG value);
void VirtualJoystickSetButton(DWORD id, int button, bool down);
void VirtualJoystickSetHat(DWORD id, int hat, BYTE directions);
// The next effect creations on the stick fail (device full) while set.
void VirtualJoystickSetEffectsFail(DWORD id, bool fail);
std::vector<TVirtualEffectEvent> VirtualJoystickEvents(DWORD id);
void VirtualJoystickClearEvents(DWORD id);
// Effects currently held by the stick's device (created, not destroyed).
int VirtualJoystickEffectCount(DWORD id);
// Whether SDL's joystick subsystem has been started (it starts lazily).
bool JoystickSystemStarted();
