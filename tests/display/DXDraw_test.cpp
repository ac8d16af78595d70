/*
 * Exercises the drawing control end to end over the DirectDraw emulation the fixtures set up. It
 * covers which requested options take effect, initialisation when the form is shown, the order in
 * which listeners hear each stage, and how initialise, resize, restore and finalise behave when
 * listeners raise or surfaces are refused. Each DrawControl test builds the control as loaded form
 * data, so initialisation waits for the form to be shown. A manual clock makes the vertical-blank
 * wait in Flip show up as a clock advance. The Presentation tests draw a blue frame round a red
 * middle and read the window back to check centring, clipping and stretching.
 */
#include "display/DXDraw.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "display/DXDrawDriver.h"
#include "display/DXTimer.h"
#include "platform/win/testing/ManualClock.h"
#include "tests/display/DXDrawFixtures.h"
#include "tests/display/DirectDrawFixtures.h"

namespace {

using Strings = std::vector<std::string>;

// One row of the option table: the set a caller asks for and the set EffectiveDXDrawOptions must
// derive from it.
struct OptionsCase {
  const char* What;
  TDXDrawOptions Requested;
  TDXDrawOptions Effective;
};

// For a control that is not initialised, each flag whose prerequisite is missing is dropped.
// doFlip needs doFullScreen and is also dropped by doSystemMemory. The 3D flags need do3D,
// doDirectX7Mode excludes doRetainedMode, and doHardware never survives.
TEST(DrawOptions, EffectiveSetOfAControlNotInitialised) {
  const OptionsCase cases[] = {
      {"default set", DefaultDXDrawOptions, {doWaitVBlank, doCenter}},
      {"flip needs full screen", {doFlip, doCenter}, {doCenter}},
      {"full-screen flags kept",
       {doFullScreen, doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip},
       {doFullScreen, doNoWindowChange, doAllowReboot, doAllowPalette256, doFlip}},
      {"system memory drops flip", {doFullScreen, doFlip, doSystemMemory}, {doFullScreen, doSystemMemory}},
      {"3D flags need 3D",
       {doDirectX7Mode, doRetainedMode, doHardware, doSelectDriver, doZBuffer, doStretch},
       {doStretch}},
      {"DirectX 7 mode drops retained mode",
       {do3D, doDirectX7Mode, doRetainedMode, doSelectDriver, doZBuffer},
       {do3D, doDirectX7Mode, doSelectDriver, doZBuffer}},
      {"retained mode without DirectX 7", {do3D, doRetainedMode}, {do3D, doRetainedMode}},
      {"hardware always removed", {do3D, doHardware, doFullScreen}, {do3D, doFullScreen}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    EXPECT_EQ(EffectiveDXDrawOptions(c.Requested, false, {}).Bits(), c.Effective.Bits());
  }
  // The default set also has a fixed word encoding, pinned here so any change to the bit layout
  // shows up.
  EXPECT_EQ(DXDrawOptionsToWord(DefaultDXDrawOptions), 0x348C);
}

// Once initialised, the presentation flags (doStretch, doCenter and doWaitVBlank here) come from
// the request and the rest from the old set. So doFullScreen and doFlip are not taken up, while
// doSystemMemory stays. The old flags are still filtered: doHardware survives beside do3D, but it
// and the other 3D flags drop out when do3D is absent.
TEST(DrawOptions, EffectiveSetOfAnInitialisedControlTakesOnlyThePresentationBits) {
  const TDXDrawOptions old{doWaitVBlank, doCenter, doSystemMemory};
  EXPECT_EQ(EffectiveDXDrawOptions({doStretch, doFullScreen, doFlip}, true, old).Bits(),
            (TDXDrawOptions{doStretch, doSystemMemory}).Bits());
  EXPECT_EQ(EffectiveDXDrawOptions({}, true, {do3D, doHardware, doZBuffer}).Bits(),
            (TDXDrawOptions{do3D, doHardware, doZBuffer}).Bits());
  EXPECT_EQ(EffectiveDXDrawOptions({}, true, {doHardware, doZBuffer, doRetainedMode, doSelectDriver}).Bits(), 0u);
}

// A separate name for the fixture, so these tests group under DrawControl.
class DrawControl : public DrawControlTest {};

// Show initialises the control once, with the default effective options, the blitting driver, and
// a surface the size of the control. Hiding and showing again reuses the same DirectDraw object.
TEST_F(DrawControl, ShowingTheFormInitialisesOnceWithTheDefaultOptions) {
  TDXDraw* draw = MakeDraw(10, 10, 200, 100);
  EXPECT_FALSE(draw->Initialized());  // the form is subclassed: Loaded leaves it
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  EXPECT_EQ(draw->EffectiveOptions().Bits(), (TDXDrawOptions{doWaitVBlank, doCenter}).Bits());
  EXPECT_NE(Draw7Intf(draw->DDraw()), nullptr);
  EXPECT_NE(dynamic_cast<TDXDrawDriverBlt*>(draw->Driver()), nullptr);
  EXPECT_EQ(draw->SurfaceWidth(), 200);
  EXPECT_EQ(draw->SurfaceHeight(), 100);
  ASSERT_NE(draw->Palette(), nullptr);
  ASSERT_NE(draw->Clipper(), nullptr);
  TDirectDraw* first = draw->DDraw();

  Form->Hide();
  Form->Show();
  EXPECT_EQ(draw->DDraw(), first);  // a second showing does not initialise again
}

// Registration replays SurfaceSize to each new listener. At every stage listeners are told newest
// first (B before A). Initialisation runs Initializing, SurfaceSize, Initialize,
// InitializeSurface, Restore. An unchanged size sends nothing. A new size rebuilds the surface
// between FinalizeSurface and InitializeSurface, then reports SurfaceSize. Finalize releases the
// surface and then the rest, but keeps the size.
TEST_F(DrawControl, NotificationOrderAtInitialiseResizeAndFinalise) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener &a = Rec[0], &b = Rec[1];
  Listen(a, draw, "A");
  Listen(b, draw, "B");
  EXPECT_EQ(Log, (Strings{"A:SurfaceSize", "B:SurfaceSize"}));
  Log.clear();

  Form->Show();
  EXPECT_EQ(Log, (Strings{"B:Initializing", "A:Initializing", "B:SurfaceSize", "A:SurfaceSize", "B:Initialize",
                          "A:Initialize", "B:InitializeSurface", "A:InitializeSurface", "B:Restore", "A:Restore"}));

  Log.clear();
  draw->SetBounds(0, 0, 200, 100);
  EXPECT_TRUE(Log.empty());
  draw->SetBounds(0, 0, 150, 80);
  EXPECT_EQ(Log, (Strings{"B:FinalizeSurface", "A:FinalizeSurface", "B:InitializeSurface", "A:InitializeSurface",
                          "B:SurfaceSize", "A:SurfaceSize"}));
  EXPECT_EQ(draw->Surface()->Width(), 150);

  Log.clear();
  draw->Finalize();
  EXPECT_EQ(Log, (Strings{"B:FinalizeSurface", "A:FinalizeSurface", "B:Finalize", "A:Finalize"}));
  EXPECT_FALSE(draw->Initialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
  EXPECT_EQ(draw->Surface(), nullptr);
  EXPECT_EQ(draw->SurfaceWidth(), 150);  // kept for the next initialisation
}

// A listener added during a notification is first brought up to the current stage by a replay,
// then hears the remaining stages with the others. A late listener gets the whole state replayed.
// Adding a listener twice tears it down and replays it while keeping one entry; removing it sends
// the teardown pair once only.
TEST_F(DrawControl, LateListenersGetTheCurrentStateReplayed) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener &early = Rec[0], &during = Rec[1], &late = Rec[2];
  Listen(early, draw, "E");
  early.Action = [&](TCustomDXDraw* sender, TDrawNotifyCode code) {
    if (code == dnInitialize) Listen(during, sender, "D");
  };
  Log.clear();
  Form->Show();
  // Registered while Initialize notifies: no dnRestore from the replay, the
  // restore that follows brings it.
  EXPECT_EQ(Log, (Strings{"E:Initializing", "E:SurfaceSize", "E:Initialize", "D:SurfaceSize", "D:Initialize",
                          "D:InitializeSurface", "E:InitializeSurface", "D:Restore", "E:Restore"}));

  Log.clear();
  Listen(late, draw, "L");
  EXPECT_EQ(Log, (Strings{"L:SurfaceSize", "L:Initialize", "L:InitializeSurface", "L:Restore"}));

  // Registering again leaves one registration: told to let go, then replayed.
  Log.clear();
  draw->AddListener(late.Handler());
  // E, D and L: the second registration of L replaced the first.
  EXPECT_EQ(draw->ListenerCount(), 3);
  EXPECT_EQ(Log, (Strings{"L:FinalizeSurface", "L:Finalize", "L:SurfaceSize", "L:Initialize", "L:InitializeSurface",
                          "L:Restore"}));
  Log.clear();
  draw->RemoveListener(late.Handler());
  EXPECT_EQ(Log, (Strings{"L:FinalizeSurface", "L:Finalize"}));
  Log.clear();
  draw->RemoveListener(late.Handler());  // not registered: nothing
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(draw->ListenerCount(), 2);
}

// Removals during a notification apply at once. A, removed by C before its turn, hears nothing
// more. B, removing itself, finishes its own call but receives no later stage. Only C goes on
// through the whole initialisation.
TEST_F(DrawControl, AListenerRemovedDuringANotificationIsNotCalledAgain) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener &a = Rec[0], &b = Rec[1], &c = Rec[2];
  Listen(a, draw, "A");
  Listen(b, draw, "B");
  Listen(c, draw, "C");
  // C (called first) unregisters A, which has not had its turn yet; B
  // unregisters itself.
  c.Action = [&](TCustomDXDraw* sender, TDrawNotifyCode code) {
    if (code == dnInitializing) sender->RemoveListener(a.Handler());
  };
  b.Action = [&](TCustomDXDraw* sender, TDrawNotifyCode code) {
    if (code == dnInitializing) sender->RemoveListener(b.Handler());
  };
  Log.clear();
  Form->Show();
  EXPECT_EQ(Log, (Strings{"C:Initializing", "B:Initializing", "C:SurfaceSize", "C:Initialize", "C:InitializeSurface",
                          "C:Restore"}));
}

// A listener raising during finalisation does not stop it. Every listener still hears
// FinalizeSurface and Finalize, OnFinalize fires once, everything is released and Busy is clear.
// The first exception raised is the one that reaches the caller.
TEST_F(DrawControl, FinalisationTellsEveryListenerWhenOneRaisesAndReleasesEverything) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener &a = Rec[0], &b = Rec[1];
  Listen(a, draw, "A");
  Listen(b, draw, "B");
  b.Action = [](TCustomDXDraw*, TDrawNotifyCode code) {
    if (code == dnFinalizeSurface) throw std::runtime_error("first");
    if (code == dnFinalize) throw std::runtime_error("second");
  };
  int finalizeEvents = 0;
  draw->OnFinalize = [&](TObject*) { ++finalizeEvents; };
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  Log.clear();
  try {
    draw->Finalize();
    FAIL() << "the listener's exception is passed on";
  } catch (const std::runtime_error& e) { EXPECT_STREQ(e.what(), "first"); }
  EXPECT_EQ(Log, (Strings{"B:FinalizeSurface", "A:FinalizeSurface", "B:Finalize", "A:Finalize"}));
  EXPECT_EQ(finalizeEvents, 1);
  EXPECT_FALSE(draw->Initialized());
  EXPECT_FALSE(draw->Busy());
  EXPECT_EQ(draw->DDraw(), nullptr);
  EXPECT_EQ(draw->Driver(), nullptr);
}

// A listener raising on dnRestore, from the replay at registration or from Restore itself, leaves
// Busy cleared and the control able to draw. The registration made before the throw stands, as the
// final A:Restore shows.
TEST_F(DrawControl, BusyIsClearedWhenAListenerRaisesDuringRestore) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  Form->Show();
  TRecordingListener& a = Rec[0];
  bool raise = true;
  a.Action = [&](TCustomDXDraw*, TDrawNotifyCode code) {
    if (code == dnRestore && raise) throw std::runtime_error("restore");
  };
  a.Name = "A";
  a.Log = &Log;
  EXPECT_THROW(draw->AddListener(a.Handler()), std::runtime_error);  // the replayed dnRestore
  EXPECT_THROW(draw->Restore(), std::runtime_error);
  EXPECT_FALSE(draw->Busy());
  EXPECT_TRUE(draw->CanDraw());
  raise = false;
  Log.clear();
  draw->Restore();
  EXPECT_EQ(Log, (Strings{"A:Restore"}));
}

// Before initialisation CanDraw is false, Flip and Restore do nothing and there is no surface. A
// control without a parent has no form, so Initialize throws and leaves it uninitialised.
TEST_F(DrawControl, NothingIsDrawnOrPresentedWhileNotInitialised) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  EXPECT_FALSE(draw->CanDraw());
  EXPECT_NO_THROW(draw->Flip());
  EXPECT_NO_THROW(draw->Restore());
  EXPECT_EQ(draw->Surface(), nullptr);

  auto* orphan = new TDXDraw(Form);  // no parent: no form
  try {
    orphan->Initialize();
    FAIL();
  } catch (const EDXDrawError& e) { EXPECT_STREQ(e.what(), "Form not found"); }
  EXPECT_FALSE(orphan->Initialized());
}

// When the primary surface is refused, Initialize throws after listeners heard only Initializing.
// The control ends with no DirectDraw object, and later frames neither draw nor throw.
TEST_F(DrawControl, AFailedInitialisationEndsFinalisedAndLaterFramesDoNothing) {
  // The predicate selects which surface requests the emulation refuses: here, any whose caps
  // include the primary-surface flag.
  TRefusingDDrawModule refusing(
      [](const DDSURFACEDESC& d) { return (d.ddsCaps.dwCaps & DDSCAPS_PRIMARYSURFACE) != 0; });
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  draw->SetOptions(DefaultDXDrawOptions - TDXDrawOptions{doDirectX7Mode});
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  Log.clear();
  try {
    draw->Initialize();
    FAIL();
  } catch (const EDXDrawError& e) { EXPECT_STREQ(e.what(), "Primary Surface cannot be made"); }
  EXPECT_EQ(Log, (Strings{"A:Initializing"}));
  EXPECT_FALSE(draw->Initialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
  for (int tick = 0; tick < 3; ++tick) {
    EXPECT_FALSE(draw->CanDraw());
    EXPECT_NO_THROW(draw->Flip());
  }
}

// Refusing offscreen surfaces outside system memory forces the back surface into system memory.
// The control records doSystemMemory in its effective options and leaves the requested options as
// they were.
TEST_F(DrawControl, BackSurfaceFallsBackToSystemMemoryAndNotesIt) {
  TRefusingDDrawModule refusing([](const DDSURFACEDESC& d) {
    return (d.ddsCaps.dwCaps & DDSCAPS_OFFSCREENPLAIN) && !(d.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
  });
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  draw->SetOptions(DefaultDXDrawOptions - TDXDrawOptions{doDirectX7Mode});
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  EXPECT_TRUE(draw->EffectiveOptions().Contains(doSystemMemory));
  EXPECT_FALSE(draw->Options().Contains(doSystemMemory));
}

// Non-positive sizes become 1 by 1. The first SetSize(0, 0) rebuilds the surface, and A hears
// three notifications, as one listener does on a resize. Repeating it, or asking for -5 by 1,
// which also comes out 1 by 1, sends nothing and keeps the same surface interface.
TEST_F(DrawControl, SizeZeroMakesOneByOneOnceAndRepeatingItSendsNothing) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100, false);
  Form->Show();
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  Log.clear();
  draw->SetSize(0, 0);
  EXPECT_EQ(draw->Surface()->Width(), 1);
  EXPECT_EQ(draw->Surface()->Height(), 1);
  EXPECT_EQ(Log.size(), 3u);
  Log.clear();
  TDirectDrawSurface* surface = draw->Surface();
  IDirectDrawSurface* intf = SurfaceIntf(surface);
  draw->SetSize(0, 0);
  draw->SetSize(-5, 1);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(SurfaceIntf(draw->Surface()), intf);
}

// With both surfaces lost, Flip restores them, tells listeners Restore, clears the back surface
// and presents it. The green drawn before the loss is gone and the window reads zero.
TEST_F(DrawControl, FlipWithBothSurfacesLostRestoresClearsAndPresents) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  Form->Show();
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  draw->Surface()->Fill(0x00FF0000);
  draw->Flip();
  EXPECT_EQ(Driver->ReadPixels(draw).At(10, 10), 0x00FF0000u);
  draw->Surface()->Fill(0x0000FF00);
  LoseEmulatedSurfaces(true);
  Log.clear();
  draw->Flip();
  EXPECT_EQ(Log, (Strings{"A:Restore"}));
  EXPECT_EQ(SurfaceIntf(draw->Surface())->IsLost(), 0);
  EXPECT_EQ(Driver->ReadPixels(draw).At(10, 10), 0u);  // the cleared back surface
}

// Starting at 1000 us, the first waiting Flip moves the manual clock to the next blank at about
// 16667 us and the second to about 33333 us, blanks falling every 1/60 s here. Without
// doWaitVBlank, which is taken up at once after initialisation, Flip leaves the clock alone.
TEST_F(DrawControl, WaitsForTheVerticalBlankOnlyWithTheOption) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  Form->Show();
  SetManualClock(1000);
  draw->Flip();
  const std::int64_t first = ClockMicroseconds();
  EXPECT_GE(first, 16666);
  EXPECT_LE(first, 16667);
  draw->Flip();
  EXPECT_GE(ClockMicroseconds(), 33333);
  draw->SetOptions(DefaultDXDrawOptions - TDXDrawOptions{doWaitVBlank});
  const std::int64_t before = ClockMicroseconds();
  draw->Flip();
  EXPECT_EQ(ClockMicroseconds(), before);
}

// A 1 ms timer draws and flips on each tick. The clock starts at 5 ms, so the first lag is 5. The
// first Flip waits for the blank at 16.7 ms, so the next lag is 11 (16.7 minus 5, truncated). From
// then on each tick waits a full blank, giving lags of 16 or 17.
TEST_F(DrawControl, TheVerticalBlankPacesAMillisecondTimerToLagsOfAbout16) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  Form->Show();
  std::vector<std::int32_t> lags;
  auto* timer = new TDXTimer(Form);
  timer->BeginLoading();
  timer->SetActiveOnly(false);
  timer->SetInterval(1);
  timer->SetEnabled(true);
  timer->OnTimer = [&](TObject*, std::int32_t lag) {
    lags.push_back(lag);
    draw->Surface()->Fill(0);
    draw->Flip();
  };
  timer->Loaded();
  AdvanceManualClock(5000);
  // The idle loop never waits while the timer runs; only the vertical blank
  // in Flip moves the clock on.
  for (int i = 0; i < 8; ++i) Driver->Pump(1);
  ASSERT_EQ(lags.size(), 8u);
  EXPECT_EQ(lags[0], 5);
  EXPECT_EQ(lags[1], 11);  // from 5 ms to the blank at 16.7 ms
  for (size_t i = 2; i < lags.size(); ++i) {
    EXPECT_GE(lags[i], 16);
    EXPECT_LE(lags[i], 17);
  }
}

// Presentation geometry read back from the window: the back surface holds a
// frame of blue around a red middle.
class Presentation : public DrawControlTest {
 protected:
  // Builds an uninitialised control with the given window and surface sizes, colours the form and
  // control white, and shows the form. It then draws a one-pixel blue frame round a red middle and
  // flips once, so each pixel read back tells which part of the surface, if any, lands there.
  TDXDraw* Make(int ControlWidth, int ControlHeight, int SurfaceWidth, int SurfaceHeight, TDXDrawOptions Options) {
    TDXDraw* draw = MakeDraw(0, 0, ControlWidth, ControlHeight, false);
    draw->SetSize(SurfaceWidth, SurfaceHeight);
    draw->SetOptions(Options);
    Form->SetColor(static_cast<TColor>(0x00FFFFFF));
    draw->SetColor(static_cast<TColor>(0x00FFFFFF));
    Form->Show();
    EXPECT_TRUE(draw->Initialized());
    draw->Surface()->Fill(0x000000FF);
    DDBLTFX fx;
    fx.dwSize = DDBltFxRecordSize;
    fx.dwFillColor = 0x00FF0000;
    RECT middle{1, 1, SurfaceWidth - 1, SurfaceHeight - 1};
    draw->Surface()->Blt(&middle, nullptr, DDBLT_COLORFILL | DDBLT_WAIT, fx, nullptr);
    draw->Flip();
    return draw;
  }
};

TEST_F(Presentation, CentresTheSurfaceWithTheOddPixelRightAndBelow) {
  TDXDraw* draw = Make(121, 81, 100, 60, {doCenter});
  TPixels p = Driver->ReadPixels(draw);
  // (121 - 100) div 2 = 10, (81 - 60) div 2 = 10: the surface covers 10..109.
  EXPECT_EQ(p.At(9, 40), 0u);  // the primary as the restore cleared it
  // The blue frame starts at 10 and the red middle one pixel further in, at 11; rows run 10..69
  // the same way.
  EXPECT_EQ(p.At(10, 40), 0x000000FFu);
  EXPECT_EQ(p.At(11, 40), 0x00FF0000u);
  EXPECT_EQ(p.At(109, 40), 0x000000FFu);
  EXPECT_EQ(p.At(110, 40), 0u);  // the primary as the restore cleared it
  EXPECT_EQ(p.At(120, 40), 0u);  // the primary as the restore cleared it
  EXPECT_EQ(p.At(50, 9), 0u);    // the primary as the restore cleared it
  EXPECT_EQ(p.At(50, 10), 0x000000FFu);
  EXPECT_EQ(p.At(50, 69), 0x000000FFu);
  EXPECT_EQ(p.At(50, 70), 0u);  // the primary as the restore cleared it
}

// The surface is larger than the window, so only its red middle shows. With offsets -25 and -15,
// the window covers surface columns 25..74 and rows 15..44, well inside the frame.
TEST_F(Presentation, ASmallerControlShowsTheMiddleOfTheSurface) {
  TDXDraw* draw = Make(50, 30, 101, 61, {doCenter});
  TPixels p = Driver->ReadPixels(draw);
  // Offsets (50 - 101) / 2 = -25 and (30 - 61) / 2 = -15, toward zero.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(p.At(x, y), 0x00FF0000u) << x << "," << y;
}

// Without doCenter the surface sits at the top-left corner, its right edge just before x 100. With
// doStretch added, it fills the whole 120 by 80 window, blue at both corners and red in the
// middle, so stretching overrides centring.
TEST_F(Presentation, WithoutCentringAtTheCornerAndStretchingWins) {
  TDXDraw* corner = Make(120, 80, 100, 60, {});
  TPixels p = Driver->ReadPixels(corner);
  EXPECT_EQ(p.At(0, 0), 0x000000FFu);
  EXPECT_EQ(p.At(1, 1), 0x00FF0000u);
  EXPECT_EQ(p.At(100, 30), 0u);  // the primary as the restore cleared it
  corner->SetOptions({doStretch, doCenter});
  corner->Flip();
  p = Driver->ReadPixels(corner);
  EXPECT_EQ(p.At(0, 0), 0x000000FFu);
  EXPECT_EQ(p.At(119, 79), 0x000000FFu);
  EXPECT_EQ(p.At(60, 40), 0x00FF0000u);
}

// Each colour-table entry becomes the same red, green and blue in the palette entry. The entries
// checked carry the same flag value whether the second argument is true or false.
TEST_F(DrawControl, ColorTableBecomesPaletteEntries) {
  TRGBQuads table{};
  for (int i = 0; i < 256; ++i) {
    table[static_cast<size_t>(i)].rgbRed = static_cast<BYTE>(i);
    table[static_cast<size_t>(i)].rgbGreen = static_cast<BYTE>(255 - i);
    table[static_cast<size_t>(i)].rgbBlue = 7;
  }
  auto all = PaletteEntriesFromColorTable(table, true);
  EXPECT_EQ(all[3].peRed, 3);
  EXPECT_EQ(all[3].peGreen, 252);
  EXPECT_EQ(all[3].peBlue, 7);
  EXPECT_EQ(all[3].peFlags, 0x40);
  EXPECT_EQ(all[250].peRed, 250);
  auto some = PaletteEntriesFromColorTable(table, false);
  EXPECT_EQ(some[100].peRed, 100);
  EXPECT_EQ(some[255].peFlags, 0x40);
}

// Destroying the form's window finalises the control, so listeners hear the surface and the rest
// released. Only freeing the control itself sends dnDestroying.
TEST_F(DrawControl, DestroyingTheWindowFinalisesAndDestroyingTheControlTellsListeners) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  Form->Show();
  Log.clear();
  draw->Perform(WM_NULL);
  Form->Perform(WM_DESTROY);
  EXPECT_EQ(Log, (Strings{"A:FinalizeSurface", "A:Finalize"}));
  EXPECT_FALSE(draw->Initialized());
  Log.clear();
  draw->Free();
  EXPECT_EQ(Log, (Strings{"A:Destroying"}));
}

// WM_QUERYNEWPALETTE returns 1 and restores, sending dnRestore. A WM_PALETTECHANGED naming another
// window's handle sends nothing.
TEST_F(DrawControl, APaletteMessageRestoresOnlyWhenTheFormComesToTheFront) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  Form->Show();
  Log.clear();
  EXPECT_EQ(Form->Perform(WM_QUERYNEWPALETTE), 1);
  EXPECT_EQ(Log, (Strings{"A:Restore"}));
  Log.clear();
  TForm* other = nullptr;
  App->CreateForm(other);
  other->Show();
  Form->Perform(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(other->Handle()));
  EXPECT_TRUE(Log.empty()) << "another window's palette change is not a restore";
}

// A drawing control whose own window can be made again.
class TRecreatedDraw : public TDXDraw {
 public:
  using TDXDraw::TDXDraw;
  // Destroys the control's own window and makes it again at once, giving it a new handle.
  void RecreateWindow() {
    DestroyHandle();
    HandleNeeded();
  }
};

// After the window is remade, the control stays initialised, the clipper is bound to the new
// handle, and a flip lands in the new window.
TEST_F(DrawControl, ARecreatedWindowGetsTheClipperAndIsPresentedInto) {
  auto* draw = new TRecreatedDraw(Form);
  draw->BeginLoading();
  draw->SetParent(Form);
  draw->SetBounds(0, 0, 120, 80);
  draw->SetOptions({});
  draw->Loaded();
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  const HWND old = draw->Handle();
  draw->RecreateWindow();
  ASSERT_NE(draw->Handle(), old);
  ASSERT_TRUE(draw->Initialized());
  HWND clipped = nullptr;
  ASSERT_EQ(draw->Clipper()->ClipperIntf()->GetHWnd(&clipped), DD_OK);
  EXPECT_EQ(clipped, draw->Handle());
  draw->Surface()->Fill(0x00123456);
  draw->Flip();
  EXPECT_EQ(Driver->ReadPixels(draw).At(60, 40), 0x00123456u);
}

// Removing the form from the application finalises the control and detaches it from the form.
// After the control is freed, the form's messages still pass through the procedure installed on
// top of it: WM_ACTIVATE goes through without trouble and WM_USER is seen exactly once.
TEST_F(DrawControl, AFormLeavingItsOwnerLosesTheControlsHook) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  int seen = 0;
  TWndMethod before = Form->WindowProc;
  Form->WindowProc = TWndMethod([&seen, before](TMessage& m) {
    if (m.Msg == WM_USER) ++seen;
    before(m);
  });
  App->RemoveComponent(Form);
  EXPECT_FALSE(draw->Initialized());
  EXPECT_EQ(draw->ParentForm(), nullptr);
  draw->Free();
  // The form's messages no longer pass through the freed control.
  Form->Perform(WM_ACTIVATE, WA_INACTIVE);
  Form->Perform(WM_USER);
  EXPECT_EQ(seen, 1);
  // The form no longer belongs to the application, so the test frees it itself and clears the
  // pointer before TearDown.
  Form->Free();
  Form = nullptr;
}

}  // namespace

namespace {

// Full-screen flipping uses the page-flipping driver, with a back buffer the size of the display
// mode, 640 wide here, which SetSize leaves alone. While the form is active a flip shows the back
// buffer. While it is inactive, Flip presents nothing; once active again, the next Flip shows the
// latest drawing. After Finalize, the effective set is still the one requested.
TEST_F(DrawControl, FullScreenPageFlippingDriver) {
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  draw->SetOptions({doFullScreen, doFlip, doAllowReboot});
  // Asks for a 32-bit display mode for the full-screen switch.
  draw->Display()->SetBitCount(32);
  TRecordingListener& a = Rec[0];
  Listen(a, draw, "A");
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  ASSERT_NE(dynamic_cast<TDXDrawDriverFlip*>(draw->Driver()), nullptr);
  EXPECT_FALSE(draw->Surface()->Empty());
  EXPECT_EQ(draw->Surface()->Width(), 640);  // the display mode's size
  EXPECT_EQ(draw->Display()->Width(), 640);

  // Its back buffer keeps the size of the display mode: nothing is sent.
  Log.clear();
  draw->SetSize(300, 200);
  EXPECT_TRUE(Log.empty());
  EXPECT_EQ(draw->Surface()->Width(), 640);

  // Flips show the back buffer on the screen while the form is active.
  ASSERT_TRUE(Form->Active());
  draw->Surface()->Fill(0x112233);
  draw->Flip();
  EXPECT_EQ(draw->Primary()->LastResult(), 0);
  EXPECT_EQ(EmulatedScreenPixel(250, 150), 0x112233u);
  // The buffer behind the screen now is the desktop's (the chain's first
  // memory); the form's deactivation flips back to it.
  draw->Surface()->Fill(0x445566);
  TForm* other = nullptr;
  App->CreateForm(other);
  other->Show();
  Driver->Pump();
  ASSERT_FALSE(Form->Active());
  EXPECT_EQ(EmulatedScreenPixel(250, 150), 0x445566u);
  // While the form is not active a flip shows nothing and leaves 0.
  draw->Surface()->Fill(0x778899);
  // Plants an error result so the test can see that the inactive Flip resets LastResult to 0.
  draw->Primary()->Check(DDERR_GENERIC);
  draw->Flip();
  EXPECT_EQ(draw->Primary()->LastResult(), 0);
  EXPECT_EQ(EmulatedScreenPixel(250, 150), 0x445566u);
  other->Free();
  Form->Show();
  Driver->Pump();
  ASSERT_TRUE(Form->Active());
  draw->Flip();
  EXPECT_EQ(EmulatedScreenPixel(250, 150), 0x778899u);

  draw->Finalize();
  EXPECT_EQ(draw->EffectiveOptions().Bits(), (TDXDrawOptions{doFullScreen, doFlip, doAllowReboot}).Bits());
}

// With no display modes offered, the full-screen switch fails with a message giving the requested
// size and depth. The control ends with no DirectDraw object.
TEST_F(DrawControl, AFullScreenModeThatCannotBeSetFailsWithItsSize) {
  SetEmulatedDisplayModes({});
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  draw->SetOptions({doFullScreen});
  try {
    draw->Initialize();
    FAIL();
  } catch (const EDXDrawError& e) { EXPECT_STREQ(e.what(), "Display mode cannot be changed (640x480 8bit)"); }
  EXPECT_FALSE(draw->Initialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
}

TEST_F(DrawControl, A3DSetUpWithoutADeviceEndsFinalised) {
  // The stand-in offers no Direct3D device: the set-up on the new back
  // surface fails, and the control releases everything it made.
  TDXDraw* draw = MakeDraw(0, 0, 200, 100);
  // doHardware leaves the effective set at once, as the option table showed.
  draw->SetOptions({do3D, doDirectX7Mode, doHardware, doZBuffer});
  EXPECT_EQ(draw->EffectiveOptions().Bits(), (TDXDrawOptions{do3D, doDirectX7Mode, doZBuffer}).Bits());
  try {
    draw->Initialize();
    FAIL();
  } catch (const EDXDrawError& e) { EXPECT_STREQ(e.what(), "3D device not found"); }
  EXPECT_FALSE(draw->Initialized());
  EXPECT_EQ(draw->DDraw(), nullptr);
  // Each 3D slot the failed set-up may have filled is empty again.
  EXPECT_EQ(draw->D3DSlots().D3DDevice7, nullptr);
  EXPECT_EQ(draw->D3DSlots().D3D7, nullptr);
  EXPECT_EQ(draw->D3DSlots().ZBuffer, nullptr);
  EXPECT_NO_THROW(draw->Flip());
}

}  // namespace

namespace {

// Counts Paint calls and still paints as the control does.
class TCountingDraw : public TDXDraw {
 public:
  using TDXDraw::TDXDraw;
  int Paints = 0;

 protected:
  void Paint() override {
    ++Paints;
    TDXDraw::Paint();
  }
};

// An invalidated control paints and presents its surface without moving the manual clock, even
// with doWaitVBlank on. Painting does not keep invalidating itself: 20 more pumps add at most two
// paints.
TEST_F(DrawControl, PaintingPresentsWithoutWaitingAndDoesNotRepaintItselfForever) {
  auto* draw = new TCountingDraw(Form);
  draw->BeginLoading();
  draw->SetParent(Form);
  draw->SetBounds(0, 0, 100, 60);
  draw->Loaded();
  Form->Show();
  ASSERT_TRUE(draw->Initialized());
  draw->Surface()->Fill(0x00123456);
  const std::int64_t before = ClockMicroseconds();
  draw->Invalidate();
  Driver->Pump(5);
  const int paints = draw->Paints;
  EXPECT_GE(paints, 1);
  EXPECT_EQ(ClockMicroseconds(), before);  // no vertical-blank wait in Paint
  EXPECT_TRUE(draw->EffectiveOptions().Contains(doWaitVBlank));
  EXPECT_EQ(Driver->ReadPixels(draw).At(5, 5), 0x00123456u);
  Driver->Pump(20);
  EXPECT_LE(draw->Paints, paints + 2);
}

}  // namespace
