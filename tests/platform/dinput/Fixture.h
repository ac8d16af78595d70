// Shared set-up of the DirectInput stand-in tests: a fake window system whose
// foreground window the test chooses, no system joysticks, no injected
// failures, and a check that every stand-in object was released.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/dinput/DInput.h"
#include "platform/dinput/testing/DInputTest.h"
#include "platform/win/Joystick.h"
#include "platform/win/KeyState.h"
#include "platform/win/Time.h"
#include "platform/win/Window.h"
#include "platform/win/testing/ManualClock.h"
#include "platform/win/testing/VirtualJoystick.h"

// Fake window system in which only handle membership and focus behave: IsWindow searches Windows,
// the foreground and active queries both return Foreground, geometry and cursor calls report
// failure, and the screen is 1024 by 768.
class TFakeWindows : public TWindowBackend {
 public:
  // Tests move focus by assigning this, with nullptr for no window in front.
  HWND Foreground = nullptr;
  std::vector<HWND> Windows;

  bool IsWindow(HWND hWnd) override {
    for (HWND w : Windows)
      if (w == hWnd) return true;
    return false;
  }
  bool GetClientRect(HWND, RECT*) override { return false; }
  bool ClientToScreen(HWND, POINT*) override { return false; }
  bool ScreenToClient(HWND, POINT*) override { return false; }
  HWND GetForegroundWindow() override { return Foreground; }
  HWND GetActiveWindow() override { return Foreground; }
  bool GetCursorPos(POINT*) override { return false; }
  int ShowCursor(bool) override { return 0; }
  void GetScreenSize(LONG* w, LONG* h) override { *w = 1024, *h = 768; }
  void PresentPixels(HWND, const RECT&, const void*, LONG) override {}
  int MessageBox(HWND, const char*, const char*, UINT) override { return 0; }
};

class DInputFixture : public ::testing::Test {
 protected:
  // Distinct handles that the fake backend only compares and never dereferences.
  HWND Main = reinterpret_cast<HWND>(0x1000);
  HWND Other = reinterpret_cast<HWND>(0x2000);
  TFakeWindows Windows;
  IDirectInputA* DI = nullptr;

  // Global joystick, key, mouse, window and clock state is reset before DI is made, and the zero
  // live-object check comes first, so leftovers from an earlier test fail here rather than in this
  // test's TearDown.
  void SetUp() override {
    DInputTest::Reset();
    VirtualJoystickRemoveAll();
    JoystickSetSystemSticksEnabled(false);
    KeyStateReleaseAll();
    MouseStateTake(nullptr, nullptr, nullptr);
    Windows.Windows = {Main, Other};
    Windows.Foreground = Main;
    SetWindowBackend(&Windows);
    UseManualClock(0);
    ASSERT_EQ(DInputTest::LiveObjects(), 0);
    ASSERT_EQ(DirectInputCreateA(nullptr, 0x0700, &DI, nullptr), DI_OK);
  }

  // DI goes before the leak check, so only objects a test left unreleased are counted; the backend
  // is unset because Windows dies with the fixture.
  void TearDown() override {
    if (DI) DI->Release();
    DI = nullptr;
    EXPECT_EQ(DInputTest::LiveObjects(), 0) << "a stand-in object was not released";
    DInputTest::Reset();
    VirtualJoystickRemoveAll();
    KeyStateReleaseAll();
    SetWindowBackend(nullptr);
    UseRealClock();
  }

  IDirectInputDeviceA* Create(const GUID& guid) {
    IDirectInputDeviceA* d = nullptr;
    EXPECT_EQ(DI->CreateDevice(guid, &d, nullptr), DI_OK);
    return d;
  }

  IDirectInputDevice2A* Second(IDirectInputDeviceA* d) {
    // p starts null, so a failed query reports its failure and returns null.
    void* p = nullptr;
    EXPECT_EQ(d->QueryInterface(IID_IDirectInputDevice2A, &p), S_OK);
    return static_cast<IDirectInputDevice2A*>(p);
  }

  // The first attached joystick's instance GUID, by enumeration.
  GUID FirstStick() {
    // Left value-initialized when no attached joystick is enumerated; the callback stops after the
    // first one.
    GUID g{};
    DI->EnumDevices(
        DIDEVTYPE_JOYSTICK,
        [](const DIDEVICEINSTANCEA* i, void* ref) -> BOOL {
          *static_cast<GUID*>(ref) = i->guidInstance;
          return DIENUM_STOP;
        },
        &g, DIEDFL_ATTACHEDONLY);
    return g;
  }
};
