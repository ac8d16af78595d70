// The input system behind the DirectInput stand-in: the kinds of device it
// offers, and what it answers when the stand-in asks it for something. The
// default system grants every request; one that knows better (no input system
// present, a device another program holds, a driver that refuses a property)
// is installed with DInputSetSystem.
#pragma once

#include "platform/dinput/DInput.h"

enum class TDInputDeviceKind { Keyboard, Mouse, Joystick };

class TDInputSystem {
 public:
  virtual ~TDInputSystem() = default;
  // DI_OK, or the failure DirectInputCreateA reports.
  virtual HRESULT CreateResult() { return DI_OK; }
  // DI_OK, or the failure CreateDevice of that kind of device reports.
  virtual HRESULT CreateDeviceResult(TDInputDeviceKind) { return DI_OK; }
  // DI_OK, or the failure Acquire of that kind of device reports.
  virtual HRESULT AcquireResult(TDInputDeviceKind) { return DI_OK; }
  // Whether devices of that kind answer for the second device interface.
  virtual bool OffersSecondInterface(TDInputDeviceKind) { return true; }
  // Whether the driver refuses SetProperty of Property with Header; Result
  // is then what the call reports.
  virtual bool RefusesProperty(REFGUIDPROP, const DIPROPHEADER&, HRESULT&) { return false; }
};

// Installs System (not owned; it must outlive its use); null goes back to the
// default system.
void DInputSetSystem(TDInputSystem* System);
TDInputSystem& DInputCurrentSystem();

// Every acquired device of that kind loses its acquisition, as when the
// system takes it away: its next read reports DIERR_INPUTLOST.
void DInputLoseDevices(TDInputDeviceKind Kind);
// DirectInput objects, devices and effects alive.
int DInputLiveObjects();
