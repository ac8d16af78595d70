#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include "platform/ddraw/DDraw.h"
#include "platform/ddraw/DDrawEmulation.h"
#include "platform/dinput/DInput.h"
#include "platform/dinput/testing/DInputTest.h"
#include "platform/dsound/DSound.h"
#include "platform/dsound/testing/DSoundTest.h"
#include "platform/rtl/Cp1250.h"
#include "platform/win/KeyState.h"
#include "platform/win/Modules.h"
#include "platform/win/Time.h"
#include "platform/win/testing/ManualClock.h"

TProgramRun::TProgramRun(const std::string& Title) {
  UseManualClock(0);
  SetTimeGetTimeOffset(0);
  RegisterDDrawModules();
  RegisterDInputModule();
  RegisterDSoundModule();
  ResetDDrawEmulation();
  DInputTest::Reset();
  DSoundTest::Reset();
  DSoundTest::SetManualClock(true);
  FApp = std::make_unique<TApplication>();
  FApp->SetTitle(Title);
  FDriver = std::make_unique<TTestDriver>();
  // Driver failure texts are in code page 1250; converting them to UTF-8 keeps the test's failure
  // message readable.
  FDriver->SetFailureHandler([](const std::string& Text) { ADD_FAILURE() << Cp1250ToUtf8(Text); });
  // The controls driver is given the driver, so it is made after it and freed before it in the
  // destructor.
  FControls = std::make_unique<TControlsDriver>(*FDriver);
}

TProgramRun::~TProgramRun() {
  FControls.reset();
  FApp.reset();  // the forms and their components go while the driver still answers
  FDriver.reset();
  KeyStateReleaseAll();
  DSoundTest::Reset();
  DInputTest::Reset();
  ResetDDrawEmulation();
  ModuleRegistry::ResetCounters();
  SetTimeGetTimeOffset(0);
  UseRealClock();
}

void TProgramRun::Start(const std::function<void()>& CreateForms) { CreateForms(); }

std::vector<std::int16_t> TProgramRun::RenderSound(int Frames) {
  // Two samples per frame, left and right; the count is widened before the multiply, so 4800
  // frames give 9600 samples.
  std::vector<std::int16_t> out(static_cast<std::size_t>(Frames) * 2);
  DSoundTest::Render(out.data(), Frames);
  return out;
}
