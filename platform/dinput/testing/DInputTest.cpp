#include "platform/dinput/testing/DInputTest.h"

#include <vector>

namespace {

// An input system that refuses what the test told it to, and grants the rest.
class TFaultySystem final : public TDInputSystem {
 public:
  HRESULT CreateResult() override { return FFaults.Create; }
  HRESULT CreateDeviceResult(TDInputDeviceKind Kind) override { return FFaults.CreateDevice[Index(Kind)]; }
  HRESULT AcquireResult(TDInputDeviceKind Kind) override { return FFaults.Acquire[Index(Kind)]; }
  bool OffersSecondInterface(TDInputDeviceKind Kind) override { return !FFaults.NoSecondInterface[Index(Kind)]; }
  // The first recorded rejection that matches wins, so an earlier one shadows a later one for the
  // same property. A rejection at an offset matches only headers that address the object by offset
  // (DIPH_BYOFFSET) with that dwObj.
  bool RefusesProperty(REFGUIDPROP Property, const DIPROPHEADER& Header, HRESULT& Result) override {
    for (const auto& r : FFaults.Rejections) {
      if (r.Property == Property && (r.AnyObject || (Header.dwHow == DIPH_BYOFFSET && Header.dwObj == r.Offset))) {
        Result = r.Result;
        return true;
      }
    }
    return false;
  }

  // Relies on the kinds being numbered Keyboard, Mouse, Joystick from 0, the order of the
  // three-entry arrays below.
  static int Index(TDInputDeviceKind Kind) { return static_cast<int>(Kind); }

  struct TRejection {
    const GUID* Property;
    bool AnyObject;
    DWORD Offset;
    HRESULT Result;
  };
  struct TFaults {
    HRESULT Create = DI_OK;
    HRESULT CreateDevice[3] = {DI_OK, DI_OK, DI_OK};
    HRESULT Acquire[3] = {DI_OK, DI_OK, DI_OK};
    bool NoSecondInterface[3] = {false, false, false};
    std::vector<TRejection> Rejections;
  };
  TFaults FFaults;
};

// Never destroyed, so objects released late in the program's exit still find it.
TFaultySystem& Faults() {
  static auto* system = [] {
    auto* s = new TFaultySystem;
    DInputSetSystem(s);
    return s;
  }();
  return *system;
}

}  // namespace

namespace DInputTest {

void SetCreateResult(HRESULT result) { Faults().FFaults.Create = result; }
void SetCreateDeviceResult(TDInputDeviceKind kind, HRESULT result) {
  Faults().FFaults.CreateDevice[TFaultySystem::Index(kind)] = result;
}
void SetAcquireResult(TDInputDeviceKind kind, HRESULT result) {
  Faults().FFaults.Acquire[TFaultySystem::Index(kind)] = result;
}
void SetSecondInterfaceMissing(TDInputDeviceKind kind, bool missing) {
  Faults().FFaults.NoSecondInterface[TFaultySystem::Index(kind)] = missing;
}
void RejectProperty(const GUID* property, HRESULT result) {
  // Rejections pile up until Reset; none is ever removed singly.
  Faults().FFaults.Rejections.push_back({property, true, 0, result});
}
void RejectPropertyAt(const GUID* property, DWORD offset, HRESULT result) {
  Faults().FFaults.Rejections.push_back({property, false, offset, result});
}
void LoseInput(TDInputDeviceKind kind) { DInputLoseDevices(kind); }
int LiveObjects() { return DInputLiveObjects(); }
void Reset() {
  auto& system = Faults();
  system.FFaults = {};
  DInputSetSystem(&system);
}

}  // namespace DInputTest
