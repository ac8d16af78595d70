/*
 * Drives the input component over virtual devices: a keyboard, a stick and a mouse, made by the
 * fixture and moved frame by frame. States is the union of the bound devices' states and changes
 * only on that union's rising and falling edges, so a caller can take a state out or put one in
 * between updates. The tests follow the component through BeginLoading and Loaded, the cooperative
 * levels set by ActiveOnly, force feedback and auto-centre, the hook on the form's window
 * procedure that acquires devices on activation, and one counted DirectInput object shared by
 * every component. Without DirectInput the keyboard and stick fall back, but an enabled mouse
 * raises an error. A death test in a fresh process checks that the shared object is released
 * before its library is freed at exit.
 */
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

#include "input_fixture.h"

namespace {

using InputComponent = InputFixture;

TEST_F(InputComponent, StatesFollowEdgesOfTheBoundDevicesOverAFrameSequence) {
  DWORD stick = AddStick(8);
  TDXInput* input = MakeInput(Main);
  ASSERT_TRUE(input->Joystick()->Initialized());
  ASSERT_NE(input->Keyboard()->Device(), nullptr);

  // Consume and CallerAdds change States directly; every other action moves a virtual device.
  enum TAction { Nothing, KeyUpDown, KeyUpUp, StickUp, StickCentre, Consume, CallerAdds, ButtonDown, ButtonUp };
  struct Frame {
    TAction Action;
    bool Up;       // stUp in States after the frame's Update
    bool Button5;  // stButton5 in States
    const char* What;
  } frames[] = {
      {Nothing, false, false, "nothing held"},
      {KeyUpDown, true, false, "up arrow goes down: rising edge"},
      {Nothing, true, false, "held"},
      {Nothing, true, false, "still held"},
      {Consume, false, false, "the caller consumes the press"},
      {Nothing, false, false, "held keys do not bring it back"},
      {KeyUpUp, false, false, "released"},
      {KeyUpDown, true, false, "pressed again: a new press"},
      {StickUp, true, false, "the stick joins: no edge of the union"},
      {KeyUpUp, true, false, "the key goes, the stick still holds it"},
      {StickCentre, false, false, "the last source goes: falling edge"},
      {CallerAdds, false, true, "the caller adds button 5"},
      {Nothing, false, true, "it stays while nothing has an edge"},
      {ButtonDown, false, true, "the stick's button 2 (stButton2) does not touch it"},
      {ButtonUp, false, true, "nor does its release"},
  };
  // n numbers the frames only for the failure messages.
  int n = 0;
  for (const Frame& f : frames) {
    switch (f.Action) {
      case KeyUpDown: Driver->KeyDown(VK_UP); break;
      case KeyUpUp: Driver->KeyUp(VK_UP); break;
      // Axis 1 at -32768 reads as up, so this frame joins the held key as a second source of stUp.
      case StickUp: VirtualJoystickSetAxis(stick, 1, -32768); break;
      case StickCentre: VirtualJoystickSetAxis(stick, 1, 0); break;
      case Consume: input->States.Exclude(stUp); break;
      case CallerAdds: input->States.Include(stButton5); break;
      // Stick buttons are numbered from zero here: index 1 is stButton2, and index 4 further down
      // is button 5.
      case ButtonDown: VirtualJoystickSetButton(stick, 1, true); break;
      case ButtonUp: VirtualJoystickSetButton(stick, 1, false); break;
      case Nothing: break;
    }
    // The two caller actions skip Update, so the check sees States exactly as the caller left it.
    if (f.Action != Consume && f.Action != CallerAdds) input->Update();
    EXPECT_EQ(input->States.Contains(stUp), f.Up) << "frame " << n << ": " << f.What;
    EXPECT_EQ(input->States.Contains(stButton5), f.Button5) << "frame " << n << ": " << f.What;
    ++n;
  }
  // A state the caller added leaves at the next falling edge of the union.
  VirtualJoystickSetButton(stick, 4, true);  // button 5
  input->Update();
  EXPECT_TRUE(input->States.Contains(stButton5));
  VirtualJoystickSetButton(stick, 4, false);
  input->Update();
  EXPECT_FALSE(input->States.Contains(stButton5));
}

// A component made in code opens nothing until Loaded, so 'H', held between BeginLoading and
// Loaded, shows as stLeft only because initialising ends with an Update.
TEST_F(InputComponent, LoadingOpensTheDevicesAndReadsTheFirstFrame) {
  auto* input = new TDXInput(Main);
  EXPECT_FALSE(input->Keyboard()->Initialized()) << "made in code: nothing opens before Loaded";
  EXPECT_EQ(input->DInput(), nullptr);
  input->BeginLoading();
  Driver->KeyDown('H');
  input->Loaded();
  EXPECT_TRUE(input->Keyboard()->Initialized());
  EXPECT_TRUE(input->States.Contains(stLeft)) << "Initialize ends with an Update";
  Driver->KeyUp('H');
  // The device list keeps this order: joystick, keyboard, mouse.
  ASSERT_EQ(input->Devices().size(), 3u);
  EXPECT_EQ(input->Devices()[0], input->Joystick());
  EXPECT_EQ(input->Devices()[1], input->Keyboard());
  EXPECT_EQ(input->Devices()[2], input->Mouse());
}

TEST_F(InputComponent, TheStoredMouseIsReadEveryFrameButDoesNotBind) {
  // The true argument gives an enabled mouse, the counterpart of the editor's disabled one further
  // down.
  TDXInput* input = MakeInput(Main, true);
  TMouse* mouse = input->Mouse();
  ASSERT_TRUE(mouse->Initialized());
  EXPECT_FALSE(mouse->BindInputStates());
  EXPECT_EQ(mouse->ButtonCount(), 3);
  Driver->MouseMove(Main, 100, 50);
  input->Update();
  // The move from (100, 50) to (90, 40) is a delta of -10 on both axes, which reads as left and
  // up; the wheel step of 120 shows as a positive lZ.
  Driver->MouseMove(Main, 90, 40);  // left and up
  Driver->Wheel(Main, 120);
  Driver->MouseDown(Main, 90, 40, mbLeft);
  input->Update();
  EXPECT_TRUE(mouse->States().Contains(stLeft));
  EXPECT_TRUE(mouse->States().Contains(stUp));
  EXPECT_FALSE(mouse->States().Contains(stRight));
  EXPECT_FALSE(mouse->States().Contains(stDown));
  EXPECT_TRUE(mouse->States().Contains(stButton1));
  EXPECT_GT(mouse->MouseState().lZ, 0);
  EXPECT_TRUE(input->States.Empty()) << "the mouse does not bind";
  Driver->MouseUp(Main, 90, 40, mbLeft);
  input->Update();
  EXPECT_FALSE(mouse->States().Contains(stButton1));
  // Mouse direction states come from motion within a frame, so a frame without a move clears them
  // even though the pointer has not gone back.
  EXPECT_FALSE(mouse->States().Contains(stLeft)) << "no motion this frame";
}

// By default the levels are foreground ones. In the background the stick reports nothing, so the
// held button falls out of the union; on return it rises again and counts as a new press, although
// the caller consumed it before.
TEST_F(InputComponent, ActiveOnlyDropsHeldStatesInTheBackgroundAndTakesThemAgainOnReturn) {
  DWORD stick = AddStick();
  TDXInput* input = MakeInput(Main);
  EXPECT_EQ(input->Joystick()->GetCooperativeFlags(), DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  VirtualJoystickSetButton(stick, 0, true);
  input->Update();
  ASSERT_TRUE(input->States.Contains(stButton1));
  input->States.Exclude(stButton1);  // consumed while held

  Driver->OtherApplicationActivates();
  ASSERT_NE(GetForegroundWindow(), Main->Handle());
  input->Update();
  EXPECT_TRUE(input->Joystick()->States().Empty());
  EXPECT_FALSE(input->States.Contains(stButton1));
  input->Update();
  EXPECT_FALSE(input->States.Contains(stButton1));

  Driver->OurApplicationActivates();
  Driver->Pump();
  ASSERT_EQ(GetForegroundWindow(), Main->Handle());
  input->Update();
  EXPECT_TRUE(input->States.Contains(stButton1)) << "the held button counts as a new press";
}

TEST_F(InputComponent, WithoutActiveOnlyDevicesReadInTheBackground) {
  DWORD stick = AddStick();
  auto* input = new TDXInput(Main);
  input->BeginLoading();
  // ActiveOnly is set between BeginLoading and Loaded, so the devices are opened with background
  // levels from the start.
  input->SetActiveOnly(false);
  input->Loaded();
  EXPECT_EQ(input->Keyboard()->GetCooperativeFlags(), DISCL_NONEXCLUSIVE | DISCL_BACKGROUND);
  Driver->OtherApplicationActivates();
  VirtualJoystickSetButton(stick, 2, true);
  input->Update();
  EXPECT_TRUE(input->States.Contains(stButton3));
}

// From the rows: the keyboard follows only ActiveOnly. The stick is exclusive when it has force
// feedback and force feedback is asked for, and also whenever auto-centre is off; with auto-centre
// off it is also foreground whatever ActiveOnly says.
TEST_F(InputComponent, CooperativeFlagsFollowForceFeedbackActiveOnlyAndAutoCenter) {
  struct Case {
    bool StickHasForceFeedback, ForceFeedback, ActiveOnly, AutoCenter;
    DWORD Joystick, Keyboard;
  } cases[] = {
      {false, false, true, true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND},
      {false, false, false, true, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND},
      {false, true, true, true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND},
      {true, false, true, true, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND},
      {true, true, true, true, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND},
      {true, true, false, true, DISCL_EXCLUSIVE | DISCL_BACKGROUND, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND},
      {false, false, false, false, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND},
      {true, true, false, false, DISCL_EXCLUSIVE | DISCL_FOREGROUND, DISCL_NONEXCLUSIVE | DISCL_BACKGROUND},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty set of sticks and frees its component, so no device or shared
    // reference carries over into the next case.
    VirtualJoystickRemoveAll();
    AddStick(4, c.StickHasForceFeedback);
    auto* input = new TDXInput(Main);
    input->BeginLoading();
    input->SetActiveOnly(c.ActiveOnly);
    input->Joystick()->SetForceFeedback(c.ForceFeedback);
    input->Joystick()->SetAutoCenter(c.AutoCenter);
    input->Loaded();
    SCOPED_TRACE(testing::Message() << "ff device " << c.StickHasForceFeedback << " ff " << c.ForceFeedback
                                    << " active only " << c.ActiveOnly << " auto centre " << c.AutoCenter);
    EXPECT_EQ(input->Joystick()->ForceFeedbackDevice(), c.StickHasForceFeedback);
    EXPECT_EQ(input->Joystick()->GetCooperativeFlags(), c.Joystick);
    EXPECT_EQ(input->Keyboard()->GetCooperativeFlags(), c.Keyboard);
    input->Free();
  }
}

TEST_F(InputComponent, ComponentsShareOneCountedDirectInputObject) {
  TForm* second = nullptr;
  App->CreateForm(second);
  TDXInput* a = MakeInput(Main);
  IDirectInputA* shared = DirectInputShared();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(DirectInputSharedCount(), 1);
  TDXInput* b = MakeInput(second);
  EXPECT_EQ(DirectInputSharedCount(), 2);
  EXPECT_EQ(a->DInput(), shared);
  EXPECT_EQ(b->DInput(), shared);

  // Initialize takes a new reference after dropping its own.
  a->Initialize();
  EXPECT_EQ(DirectInputSharedCount(), 2);

  // Freeing b drops only its own reference, so a keeps both the object and working devices.
  b->Free();
  EXPECT_EQ(DirectInputSharedCount(), 1);
  EXPECT_EQ(DirectInputShared(), shared) << "the count keeps the object alive";
  Driver->KeyDown(VK_LEFT);
  a->Update();
  EXPECT_TRUE(a->States.Contains(stLeft)) << "the other component's devices still work";
  Driver->KeyUp(VK_LEFT);

  // The last reference going frees the object itself, and DInputTest reports no live objects left.
  a->Free();
  EXPECT_EQ(DirectInputSharedCount(), 0);
  EXPECT_EQ(DirectInputShared(), nullptr);
  EXPECT_EQ(DInputTest::LiveObjects(), 0);

  // Releasing an empty reference changes nothing.
  IDirectInputA* none = nullptr;
  // A null reference is accepted and leaves the count at zero.
  DirectInputRelease(none);
  EXPECT_EQ(DirectInputSharedCount(), 0);
}

// Two ways of losing DirectInput: the entry point is withdrawn from the library, or creation
// fails. Each case puts the modules, counters and DInputTest state back at its end, so the next
// case and the final check start whole.
TEST_F(InputComponent, MissingDirectInputLeavesTheComponentUsable) {
  struct Case {
    const char* What;
    void (*Break)();
  } cases[] = {
      {"no entry point", [] { WithdrawEntry("DInput.dll", "DirectInputCreateA"); }},
      {"creation fails", [] { DInputTest::SetCreateResult(DIERR_OUTOFMEMORY); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    c.Break();
    TDXInput* input = MakeInput(Main);
    EXPECT_EQ(input->DInput(), nullptr);
    EXPECT_EQ(DirectInputSharedCount(), 0);
    // The keyboard stays initialised with no DirectInput device, and 'L' still reads as stRight
    // through the fallback.
    EXPECT_TRUE(input->Keyboard()->Initialized()) << "the keyboard falls back";
    EXPECT_EQ(input->Keyboard()->Device(), nullptr);
    Driver->KeyDown('L');
    input->Update();
    EXPECT_TRUE(input->States.Contains(stRight));
    Driver->KeyUp('L');
    input->Free();
    RestoreModules();
    ModuleRegistry::ResetCounters();
    DInputTest::Reset();
  }
  // With the stand-in whole again DirectInput comes back.
  TDXInput* input = MakeInput(Main);
  EXPECT_NE(input->DInput(), nullptr);
}

// Loaded raises EDXInputError for an enabled mouse when DirectInput cannot be had; the component
// still exists and is freed afterwards.
TEST_F(InputComponent, AnEnabledMouseNeedsDirectInput) {
  WithdrawEntry("DInput.dll", "DirectInputCreateA");
  auto* input = new TDXInput(Main);
  input->BeginLoading();
  input->Mouse()->SetEnabled(true);
  try {
    input->Loaded();
    FAIL() << "no exception";
  } catch (const EDXInputError& e) { EXPECT_EQ(e.Message(), "DirectInput is necessary to use the mouse"); }
  input->Free();
  // The editor's mouse (disabled) never asks.
  TDXInput* editor = MakeInput(Main, false);
  EXPECT_FALSE(editor->Mouse()->Initialized());
}

TEST_F(InputComponent, UseDirectInputSwitchesAtOnceToTheFallbacks) {
  DWORD stick = AddStick();
  TDXInput* input = MakeInput(Main, true);
  ASSERT_NE(input->Joystick()->Device(), nullptr);
  try {
    // The switch raises only when it reaches the enabled mouse; by then DirectInput has been
    // released and the keyboard and stick have already moved to their fallbacks, as the checks
    // below show.
    input->SetUseDirectInput(false);
    FAIL() << "the enabled mouse should have raised";
  } catch (const EDXInputError& e) { EXPECT_EQ(e.Message(), "DirectInput is necessary to use the mouse"); }
  EXPECT_EQ(input->DInput(), nullptr);
  EXPECT_EQ(input->Keyboard()->Device(), nullptr);
  EXPECT_TRUE(input->Keyboard()->Initialized());
  EXPECT_EQ(input->Joystick()->Device(), nullptr);
  EXPECT_EQ(input->Joystick()->JoyNumber(), 0);
  // The mouse raised before the levels and the first update: read on.
  input->Mouse()->SetEnabled(false);
  // Axis 0 at 32767 reads as right through the multimedia joystick, which uses stick number 0.
  VirtualJoystickSetAxis(stick, 0, 32767);
  input->Update();
  EXPECT_TRUE(input->States.Contains(stRight)) << "the multimedia joystick reads";
  // Switching back opens a DirectInput device for the stick again.
  input->SetUseDirectInput(true);
  EXPECT_NE(input->Joystick()->Device(), nullptr);
}

TEST_F(InputComponent, AnOwnerThatIsNoFormIsRefused) {
  TComponent holder(nullptr);
  try {
    // The refused component leaves nothing registered with the holder, as the count of 0 after the
    // catch shows.
    static_cast<void>(new TDXInput(&holder));
    FAIL() << "no exception";
  } catch (const EDXInputError& e) { EXPECT_EQ(e.Message(), "Form not found"); }
  EXPECT_EQ(holder.ComponentCount(), 0);
  // A form further up the owner chain will do.
  auto* middle = new TComponent(Main);
  auto* input = new TDXInput(middle);
  EXPECT_EQ(input->Form(), Main);
}

TEST_F(InputComponent, TheFormHookPassesMessagesOnAndRestoresTheProcedure) {
  // The form's procedure as the hook finds it: one that notes what reaches it.
  std::vector<UINT> seen;
  // own is kept so the test can put the form's procedure back itself at the end.
  TWndMethod own = Main->WindowProc;
  static int key;
  Main->WindowProc = TWndMethod(
      [&seen, own](TMessage& m) {
        seen.push_back(m.Msg);
        own(m);
      },
      &key);
  TWndMethod before = Main->WindowProc;
  TDXInput* input = MakeInput(Main);
  // Making the component replaces WindowProc with its hook.
  EXPECT_FALSE(Main->WindowProc == before);
  seen.clear();
  // WM_SETTEXT and a user message both reach the wrapped procedure, and the result comes back
  // through the hook.
  EXPECT_EQ(Main->Perform(WM_SETTEXT, 0, 0), 0);
  Main->Perform(0x0400 + 5, 7, 9);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_SETTEXT, 0x0400 + 5}));
  // Messages the hook acts on are passed on too, first.
  seen.clear();
  // The activation messages the hook acts on also reach the wrapped procedure, in the order they
  // were sent.
  Main->Perform(WM_ACTIVATE, WA_ACTIVE);
  Main->Perform(WM_ACTIVATEAPP, 1);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_ACTIVATE, WM_ACTIVATEAPP}));
  input->Free();
  // Free puts back the procedure that was installed when the hook was made, here the noting
  // wrapper.
  EXPECT_TRUE(Main->WindowProc == before);
  Main->WindowProc = own;
}

// A form whose window can be destroyed and made again while the form lives.
class TRecreatedForm : public TForm {
 public:
  using TForm::TForm;
  // Destroying and then requesting the handle gives the same form a new window.
  void RecreateWindow() {
    DestroyHandle();
    HandleNeeded();
  }
};

TEST_F(InputComponent, HeldKeysReachTheStatesAfterTheFormsWindowIsRecreated) {
  DWORD stick = AddStick();
  TRecreatedForm* form = nullptr;
  App->CreateForm(form);
  form->SetBounds(0, 0, 200, 100);
  form->Show();
  Driver->Pump();
  ASSERT_EQ(GetForegroundWindow(), form->Handle());
  TDXInput* input = MakeInput(form);
  Driver->KeyDown(VK_LEFT);
  input->Update();
  ASSERT_TRUE(input->States.Contains(stLeft));
  Driver->KeyUp(VK_LEFT);
  input->Update();

  const HWND old = form->Handle();
  form->RecreateWindow();
  ASSERT_NE(form->Handle(), old);
  // Hiding and showing the form again brings the new window to the front, so activation reaches
  // the hook.
  form->Hide();
  form->Show();
  Driver->Pump();
  ASSERT_EQ(GetForegroundWindow(), form->Handle());
  // The levels were set again on the new window (they would fail on a
  // device still acquired for the old one), and the devices acquire.
  Driver->KeyDown(VK_RIGHT);
  VirtualJoystickSetButton(stick, 0, true);
  input->Update();
  EXPECT_TRUE(input->States.Contains(stRight));
  EXPECT_TRUE(input->States.Contains(stButton1));
  Driver->KeyUp(VK_RIGHT);
}

// Whether a device was acquired: unacquiring it answers DI_OK then, and
// DI_NOEFFECT when it was not (it is left unacquired either way).
bool WasAcquired(TCustomInput* Device) { return Device->Device()->Unacquire() == DI_OK; }

// WA_ACTIVE and WA_CLICKACTIVE acquire the devices, and so does WM_ACTIVATEAPP with a nonzero
// wParam. An inactive WM_ACTIVATE, with or without a nonzero high word, does not; neither does
// WM_ACTIVATEAPP 0 or WM_SETFOCUS.
TEST_F(InputComponent, TheFormHookAcquiresTheDevicesWhenTheWindowOrTheApplicationBecomesActive) {
  AddStick();
  TDXInput* input = MakeInput(Main);
  const struct {
    UINT Msg;
    WPARAM WParam;
    bool Acquires;
  } cases[] = {
      {WM_ACTIVATE, WA_ACTIVE, true},    {WM_ACTIVATE, WA_CLICKACTIVE, true},
      {WM_ACTIVATE, WA_INACTIVE, false}, {WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), false},
      {WM_ACTIVATEAPP, 1, true},         {WM_ACTIVATEAPP, 0, false},
      {WM_SETFOCUS, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "message " << c.Msg << " wParam " << c.WParam);
    // These calls are made for their side effect: they leave both devices unacquired, so each case
    // starts from the same place and only the message can acquire them.
    WasAcquired(input->Keyboard());
    WasAcquired(input->Joystick());
    Main->Perform(c.Msg, c.WParam);
    EXPECT_EQ(WasAcquired(input->Keyboard()), c.Acquires);
    EXPECT_EQ(WasAcquired(input->Joystick()), c.Acquires);
  }
}

TEST_F(InputComponent, ActiveOnlyChangedAtRunTimeSetsTheLevelsAgain) {
  DWORD stick = AddStick();
  // Loaded while another program is in front: the devices get foreground
  // levels and are not acquired yet.
  Driver->OtherApplicationActivates();
  TDXInput* input = MakeInput(Main);
  VirtualJoystickSetButton(stick, 0, true);
  input->Update();
  EXPECT_FALSE(input->States.Contains(stButton1));
  // Without ActiveOnly the devices take background levels and read at once.
  input->SetActiveOnly(false);
  input->Update();
  EXPECT_TRUE(input->States.Contains(stButton1));
}

TEST_F(InputComponent, FinalizeUnacquiresTheDevicesBeforeLettingThemGo) {
  AddStick();
  TDXInput* input = MakeInput(Main);
  input->AcquireDevices();
  // Someone else still holds the devices after the component lets go.
  IDirectInputDeviceA* keyboard = input->Keyboard()->Device();
  IDirectInputDeviceA* joystick = input->Joystick()->Device();
  // The extra references keep both device objects alive after Finalize, so they can still be
  // asked; DI_NOEFFECT then shows that Finalize unacquired them. The extra references are dropped
  // at the end.
  keyboard->AddRef();
  joystick->AddRef();
  input->Finalize();
  EXPECT_EQ(input->Keyboard()->Device(), nullptr);
  EXPECT_EQ(keyboard->Unacquire(), DI_NOEFFECT);
  EXPECT_EQ(joystick->Unacquire(), DI_NOEFFECT);
  keyboard->Release();
  joystick->Release();
}

TEST_F(InputComponent, DestroyingTheWindowWithItsComponentIsClean) {
  TForm* second = nullptr;
  App->CreateForm(second);
  second->Show();
  Driver->Pump();
  MakeInput(second);
  EXPECT_EQ(DirectInputSharedCount(), 1);
  // Freeing the form frees the component it owns, which drops the shared count to zero and leaves
  // no live DirectInput objects.
  second->Free();
  EXPECT_EQ(DirectInputSharedCount(), 0);
  EXPECT_EQ(DInputTest::LiveObjects(), 0);
}

}  // namespace

namespace {

// A DirectInput object that ends the process with code 3 when its last
// reference goes after its library was freed (real code would be gone).
class TWatchedDirectInput final : public IDirectInputA {
 public:
  HRESULT QueryInterface(REFIID, void** Out) override {
    if (Out) *Out = nullptr;
    return E_NOINTERFACE;
  }
  // The count starts at 1 for the reference the create function hands out.
  ULONG AddRef() override { return ++FRefs; }
  ULONG Release() override {
    if (--FRefs > 0) return FRefs;
    // When the last reference goes while the registry holds no reference to the library, the
    // process exits with code 3 instead of deleting the object, so a release after the library is
    // freed shows in the exit code.
    if (ModuleRegistry::References("DInput.dll") <= 0) _exit(3);
    delete this;
    return 0;
  }
  HRESULT CreateDevice(REFGUID, IDirectInputDeviceA**, IUnknown*) override { return DIERR_DEVICENOTREG; }
  HRESULT EnumDevices(DWORD, LPDIENUMDEVICESCALLBACKA, void*, DWORD) override { return DI_OK; }
  HRESULT GetDeviceStatus(REFGUID) override { return DI_OK; }

 private:
  ULONG FRefs = 1;
};

// Registered below as the library's DirectInputCreateA; every call hands out a new watched object.
HRESULT CreateWatchedDirectInput(HINSTANCE, DWORD, IDirectInputA** Out, IUnknown*) {
  *Out = new TWatchedDirectInput;
  return DI_OK;
}

TEST(InputUnit, AtExitTheSharedObjectGoesBeforeTheLibrariesAreFreed) {
  // In a fresh process, so that nothing was bound or shared before.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the block in a freshly started process. Exit code 2 means no object
  // was created. std::exit(0) runs the exit-time finalisation: the test passes only if the shared
  // reference is released while the library is still registered, because the other order ends the
  // process with 3.
  EXPECT_EXIT(
      {
        ModuleRegistry::Register("DInput.dll",
                                 {{"DirectInputCreateA", reinterpret_cast<FARPROC>(&CreateWatchedDirectInput)}});
        IDirectInputA* ref = nullptr;
        DirectInputLoad(ref);
        if (!ref) _exit(2);
        std::exit(0);  // the reference is still held: the unit's finalisation releases it
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
