/*
 * Test controls over the shared mixer. Faults are injected through a TFaultyHardware that
 * Hardware() creates and installs into the mixer on its first call, so the mixer's Refuses checks
 * reach it from then on. Functions that read or change mixer or hardware state take the mixer
 * mutex first; the cooperative-level accessors read the device directly.
 */
#include "platform/dsound/testing/DSoundTest.h"

#include <map>
#include <mutex>

#include "platform/dsound/SoundBuffer.h"
#include "platform/dsound/SoundDevice.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

// Lock, and any value not listed, maps to TSoundRequest::Lock.
TSoundRequest RequestOf(DSoundTest::TFault Fault) {
  switch (Fault) {
    case DSoundTest::TFault::Create: return TSoundRequest::Device;
    case DSoundTest::TFault::CreateBuffer: return TSoundRequest::Buffer;
    case DSoundTest::TFault::Duplicate: return TSoundRequest::Duplicate;
    case DSoundTest::TFault::Lock: break;
  }
  return TSoundRequest::Lock;
}

// Sound hardware that refuses the requests a test named, each for as many
// calls as it was told. Used under the mixer lock.
class TFaultyHardware final : public TSoundHardware {
 public:
  // With Count 2, the first two calls return true with Result and the entry is erased when the
  // count reaches 0; the third returns false. A negative Count is never decremented, so that
  // request is refused until cleared.
  bool Refuses(TSoundRequest Request, HRESULT& Result) override {
    auto it = FFaults.find(Request);
    if (it == FFaults.end()) return false;
    Result = it->second.Result;
    if (it->second.Count > 0 && --it->second.Count == 0) FFaults.erase(it);
    return true;
  }
  // Count 0 removes the fault; any other Count replaces an earlier entry for the same request.
  void Inject(TSoundRequest Request, HRESULT Result, int Count) {
    if (Count == 0)
      FFaults.erase(Request);
    else
      FFaults[Request] = {Result, Count};
  }
  void Clear() { FFaults.clear(); }

 private:
  struct TEntry {
    HRESULT Result;
    int Count;
  };
  std::map<TSoundRequest, TEntry> FFaults;
};

// Never destroyed, like the mixer it is installed in. Call under the lock.
TFaultyHardware& Hardware() {
  // A function-local static, so the hardware is made and installed once, on the first call, even
  // with several threads.
  static auto* hardware = [] {
    auto* h = new TFaultyHardware;
    TSoundMixer::Instance().SetHardware(h);
    return h;
  }();
  return *hardware;
}

TSoundMixer& Mixer() { return TSoundMixer::Instance(); }

}  // namespace

namespace DSoundTest {

void SetManualClock(bool On) {
  Guard lock(Mixer().Mutex());
  Mixer().SetDestination(On ? TMixDestination::Pulled : TMixDestination::SoundCard);
}

bool ManualClock() {
  Guard lock(Mixer().Mutex());
  return Mixer().Destination() == TMixDestination::Pulled;
}

void Render(std::int16_t* Out, int Frames) { Mixer().Render(Out, Frames); }

void InjectFault(TFault Fault, HRESULT Result, int Count) {
  Guard lock(Mixer().Mutex());
  Hardware().Inject(RequestOf(Fault), Result, Count);
}

void ClearFaults() {
  Guard lock(Mixer().Mutex());
  Hardware().Clear();
}

void LoseBuffer(IDirectSoundBuffer* Buffer) {
  // A null pointer or a buffer of another implementation is ignored.
  auto* b = dynamic_cast<TSoundBufferObject*>(Buffer);
  if (!b) return;
  Guard lock(Mixer().Mutex());
  b->LoseMemory();
}

int VoiceCount() {
  Guard lock(Mixer().Mutex());
  return Mixer().VoiceCount();
}

int DeviceCount() {
  Guard lock(Mixer().Mutex());
  return Mixer().DeviceCount();
}

bool OutputOpen() { return Mixer().OutputOpen(); }

DWORD CooperativeLevel(IDirectSound* Device) {
  auto* d = dynamic_cast<TSoundDeviceObject*>(Device);
  return d ? d->Level() : 0;
}

HWND CooperativeWindow(IDirectSound* Device) {
  auto* d = dynamic_cast<TSoundDeviceObject*>(Device);
  return d ? d->Window() : nullptr;
}

// Devices, buffers and the sound font search are left as they are.
void Reset() {
  Guard lock(Mixer().Mutex());
  Hardware().Clear();
  Mixer().SetDestination(TMixDestination::SoundCard);
  Mixer().ResetLimiter();
}

}  // namespace DSoundTest
