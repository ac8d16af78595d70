/*
 * Drives frames from the application's idle event: Resume installs IdleHook as
 * Application->OnIdle, and Suspend removes it only while the slot is still this timer's.
 * Initialize, run on load or on enabling, restarts the timer and marks it running even when it is
 * not resumed. The main-window hook then resumes or suspends it on activation messages while
 * running with ActiveOnly. Elapsed times are unsigned DWORD differences, so they stay right across
 * a wrap of timeGetTime.
 */
#include "display/DXTimer.h"

#include <cmath>

#include "display/DXClass.h"
#include "platform/toolkit/Forms.h"
#include "platform/win/Messages.h"
#include "platform/win/Time.h"

TCustomDXTimer::TCustomDXTimer(TComponent* AOwner) : TComponent(AOwner) {
  FActiveOnly = true;
  FEnabled = true;
  // Through the setter, so the divisor is set too; FInterval starts at 0, so the call is not
  // skipped.
  SetInterval(1000);
  if (Application) Application->HookMainWindow(TWindowHook(this, &TCustomDXTimer::MainWindowHook));
}

TCustomDXTimer::~TCustomDXTimer() {
  Finalize();
  if (Application) Application->UnhookMainWindow(TWindowHook(this, &TCustomDXTimer::MainWindowHook));
}

void TCustomDXTimer::Loaded() {
  TComponent::Loaded();
  // A timer being designed never starts.
  if (FEnabled && !ComponentState().Contains(csDesigning)) Initialize();
}

void TCustomDXTimer::DoActivate() {
  if (OnActivate) OnActivate(this);
}

void TCustomDXTimer::DoDeactivate() {
  if (OnDeactivate) OnDeactivate(this);
}

void TCustomDXTimer::DoTimer(std::int32_t LagCount) {
  if (OnTimer) OnTimer(this, LagCount);
}

void TCustomDXTimer::Initialize() {
  // Finalize first, so a second Initialize does not start over a running timer.
  Finalize();
  // With ActiveOnly and the application inactive, the timer is marked running but waits for
  // CM_ACTIVATE to resume.
  if (!FActiveOnly || (Application && Application->Active())) Resume();
  FRunning = true;
}

void TCustomDXTimer::Finalize() {
  if (!FRunning) return;
  Suspend();
  FRunning = false;
}

void TCustomDXTimer::Resume() {
  // Resetting both stamps makes the first tick come an Interval after resuming, without counting
  // the pause as lag.
  FLastTickTime = timeGetTime();
  FRateWindowStart = timeGetTime();
  if (Application) Application->OnIdle = TIdleEvent(this, &TCustomDXTimer::IdleHook);
}

void TCustomDXTimer::Suspend() {
  // Another timer (or anyone else) may own the slot by now; that stays.
  if (Application && Application->OnIdle == TIdleEvent(this, &TCustomDXTimer::IdleHook)) Application->OnIdle = nullptr;
}

void TCustomDXTimer::IdleHook(TObject*, bool& Done) {
  // Done false asks for another idle pass at once instead of waiting for a message.
  Done = false;
  const DWORD now = timeGetTime();
  const DWORD elapsed = now - FLastTickTime;
  if (FResting) {
    // For example, with an interval of 16 and 10 ms elapsed, the loop may sleep and is woken after
    // 6 ms; an interval of 0 rests 1 ms.
    const DWORD rest = FInterval > 0 ? FInterval : 1;
    if (elapsed < rest) {
      Done = true;
      if (Application) Application->WakeIdleAfter(static_cast<int>(rest - elapsed));
      return;
    }
  }
  // An early pass that is not resting just returns, with the loop kept spinning.
  if (elapsed < FInterval) return;
  FLastTickTime = now;
  FResting = false;
  // For example, 50 ms elapsed at an interval of 16 gives a lag count of 3; with an interval of 0
  // the divisor is 1, so the count is the elapsed milliseconds.
  std::int32_t lagCount = static_cast<std::int32_t>(elapsed / static_cast<DWORD>(FIntervalDivisor));
  if (lagCount < 1) lagCount = 1;
  ++FFrameCount;
  const std::int32_t window = IntMax(static_cast<std::int32_t>(now - FRateWindowStart), 1);
  if (window >= 1000) {
    // For example, 61 frames over 1016 ms gives 60.04, which is rounded to 60.
    FFramesPerSecond = static_cast<std::int32_t>(std::nearbyint(static_cast<double>(FFrameCount) * 1000.0 / window));
    FFrameCount = 0;
    FRateWindowStart = now;
  }
  // FResting was cleared before this call, so OnTimer can call Rest again for the next tick.
  DoTimer(lagCount);
}

bool TCustomDXTimer::MainWindowHook(TMessage& Message) {
  switch (Message.Msg) {
    case CM_ACTIVATE:
      DoActivate();
      if (FRunning && FActiveOnly) Resume();
      break;
    case CM_DEACTIVATE:
      DoDeactivate();
      if (FRunning && FActiveOnly) Suspend();
      break;
    default: break;
  }
  return false;
}

void TCustomDXTimer::SetEnabled(bool Value) {
  if (Value == FEnabled) return;
  FEnabled = Value;
  // While loading, only the value is stored; Loaded starts the timer.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) return;
  if (Value)
    Initialize();
  else
    Finalize();
}

void TCustomDXTimer::SetInterval(DWORD Value) {
  if (Value == FInterval) return;
  const std::int32_t signedValue = static_cast<std::int32_t>(Value);
  FInterval = static_cast<DWORD>(IntMax(signedValue, 0));
  FIntervalDivisor = IntMax(signedValue, 1);
}

void TCustomDXTimer::SetActiveOnly(bool Value) {
  if (Value == FActiveOnly) return;
  FActiveOnly = Value;
  // Turning ActiveOnly off does not resume a suspended timer; only turning it on suspends one
  // while the application is inactive.
  if (Value && FRunning && Application && !Application->Active()) Suspend();
}

void TDXTimer::GetProperties(TPropertyList& List) {
  TCustomDXTimer::GetProperties(List);
  List.Boolean(
      "ActiveOnly", [this] { return ActiveOnly(); }, [this](bool v) { SetActiveOnly(v); });
  List.Boolean(
      "Enabled", [this] { return Enabled(); }, [this](bool v) { SetEnabled(v); });
  List.Integer(
      "Interval", [this] { return static_cast<std::int64_t>(Interval()); },
      [this](std::int64_t v) { SetInterval(static_cast<DWORD>(v)); });
}
