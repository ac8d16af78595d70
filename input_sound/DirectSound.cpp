/*
 * Wraps DirectSound with two classes. A device object owns one IDirectSound and a list of the
 * buffers made on it, and each buffer object holds one IDirectSoundBuffer. A buffer adds itself to
 * its device's list when built and removes itself when freed. A device freed first detaches every
 * remaining buffer, releasing its interface and clearing its device pointer. Buffers are made from
 * a PCM wave format and filled through a single-level Lock and Unlock. Errors pass through Check,
 * and a lost buffer goes to the device, which runs one restore at a time.
 */
#include "input_sound/DirectSound.h"

#include <algorithm>
#include <cstring>

#include "input_sound/Wave.h"
#include "platform/rtl/Format.h"
#include "platform/win/Mmsystem.h"

bool IsPlayableWaveFormat(const void* Format, std::int32_t Size) {
  // The size is checked before the record is read, so a short block is never read past its end.
  if (!Format || Size < static_cast<std::int32_t>(PcmWaveFormatBytes)) return false;
  const WAVEFORMATEX f = ReadPcmWaveFormat(Format);
  // Only uncompressed PCM with one or two channels at 8 or 16 bits per sample passes.
  return f.wFormatTag == WAVE_FORMAT_PCM && (f.nChannels == 1 || f.nChannels == 2) &&
         (f.wBitsPerSample == 8 || f.wBitsPerSample == 16);
}

// ---- TDirectSound ----

TDirectSound::TDirectSound(const GUID* GUID) {
  // The entry point is fetched anew for every device; the loader keeps only
  // the module.
  auto create = reinterpret_cast<LPDIRECTSOUNDCREATE>(BindLibraryProc("DSound.dll", "DirectSoundCreate"));
  TIntfPtr<IDirectSound> device;
  Check(create(GUID, device.Put(), nullptr));
  // A nonzero result left by Check becomes a thrown error, so a half-made device is never kept.
  if (LastResult() != 0) throw EDirectSoundError(Format("%s cannot be initialized", "DirectSound"));
  // Detach moves the reference into FIDSound, which the destructor later gives back through
  // ReleaseIntf.
  FIDSound = device.Detach();
}

TDirectSound::~TDirectSound() {
  // The buffers belong to their holders: release what DirectSound holds for
  // each one still made on this device, last made first, and let go of it.
  while (!FBufferList.empty()) {
    // The buffer is popped first, and DetachFromDevice clears its device pointer, so that buffer's
    // own destructor later leaves this list alone.
    TDirectSoundBuffer* buffer = FBufferList.back();
    FBufferList.pop_back();
    buffer->DetachFromDevice();
  }
  ReleaseIntf(FIDSound);
}

TDirectSoundBuffer* TDirectSound::Buffers(int Index) const {
  if (Index < 0 || Index >= BufferCount()) throw EListError(Format("List index out of bounds (%d)", Index));
  return FBufferList[static_cast<std::size_t>(Index)];
}

IDirectSound* TDirectSound::IDSound() const {
  if (!FIDSound) throw EDirectSoundError(Format("%s not made", "IDirectSound"));
  return FIDSound;
}

// Unlike IDSound, this returns null instead of throwing when there is no device or interface.
IDirectSound* ISound(const TDirectSound* Device) { return Device ? Device->FIDSound : nullptr; }

void TDirectSound::CheckBufferLost(TDirectSoundBuffer* Buffer) {
  // Only DSERR_BUFFERLOST from this buffer's last call starts a restore.
  if (!Buffer || Buffer->LastResult() != DSERR_BUFFERLOST || FInRestore) return;
  // A loss met while restoring starts no second restore.
  FInRestore = true;
  try {
    DoBufferLost();
  } catch (...) {
    // The flag is cleared on the throwing path too; otherwise one failed restore would block every
    // later one.
    FInRestore = false;
    throw;
  }
  FInRestore = false;
}

// ---- TDirectSoundBuffer ----

namespace {

IDirectSound* StrictDevice(const TDirectSound* Device) {
  if (!Device) throw EDirectSoundError(Format("%s not made", "IDirectSound"));
  return Device->IDSound();
}

}  // namespace

TDirectSoundBuffer::TDirectSoundBuffer(TDirectSound* ADirectSound) : FDSound(ADirectSound) {
  // Registering here is what lets the device detach the buffer if the device goes first.
  if (FDSound) FDSound->FBufferList.push_back(this);
}

TDirectSoundBuffer::~TDirectSoundBuffer() {
  SetBufferInterface(nullptr);
  if (FDSound) {
    auto& list = FDSound->FBufferList;
    // Removal by value tolerates a buffer that was already popped from the list.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void TDirectSoundBuffer::DetachFromDevice() {
  SetBufferInterface(nullptr);
  // With no device, DoError and the destructor no longer reach the device.
  FDSound = nullptr;
}

IDirectSoundBuffer* TDirectSoundBuffer::IDSBuffer() const {
  if (!FIDSBuffer) throw EDirectSoundBufferError(::Format("%s not made", "IDirectSoundBuffer"));
  return FIDSBuffer;
}

void TDirectSoundBuffer::DoError() {
  if (FDSound) FDSound->CheckBufferLost(this);
}

void TDirectSoundBuffer::SetBufferInterface(IDirectSoundBuffer* Value) {
  // Setting the same interface again is a no-op, which keeps the cached caps and format intact.
  if (Value == FIDSBuffer) return;
  // The new reference is taken before the old one is released.
  if (Value) Value->AddRef();
  IDirectSoundBuffer* old = FIDSBuffer;
  FIDSBuffer = Value;
  if (old) old->Release();
  // The cached caps, format copy and lock state are cleared on every change, including a change to
  // null.
  FCaps = DSBCAPS();
  FFormat.reset();
  FFormatSize = 0;
  FLock = TLockRecord();
  FLockCount = 0;
  if (!Value) return;
  // What the buffer is, read once for every new interface; these results go
  // to no check.
  FCaps.dwSize = sizeof(DSBCAPS);
  Value->GetCaps(&FCaps);
  DWORD size = 0;
  // The first call only asks for the size; the second fills the copy of that size.
  if (Value->GetFormat(nullptr, 0, &size) == 0 && size > 0) {
    FFormat = std::make_unique<BYTE[]>(size);
    FFormatSize = static_cast<std::int32_t>(size);
    Value->GetFormat(FFormat.get(), size, nullptr);
  }
}

bool TDirectSoundBuffer::CreateBuffer(const DSBUFFERDESC& Desc) {
  SetBufferInterface(nullptr);
  TDirectSound* device = FDSound;
  // StrictDevice throws when the buffer has no device or the device has no interface.
  IDirectSound* intf = StrictDevice(device);
  HRESULT result = 0;
  {
    TIntfPtr<IDirectSoundBuffer> made;
    device->Check(intf->CreateSoundBuffer(&Desc, made.Put(), nullptr));
    result = device->LastResult();
    // SetBufferInterface adds its own reference, so the one held by made can go when the block
    // ends.
    if (result == 0) SetBufferInterface(made);
  }
  // The result is checked again on the buffer itself, so a failure also reaches DoError.
  Check(result);
  return result == 0;
}

void TDirectSoundBuffer::MakeBuffer(const void* Format, std::int32_t FormatSize, std::int32_t Size) {
  if (!IsPlayableWaveFormat(Format, FormatSize) || Size <= 0) {
    // DirectSound reads the record behind the pointer: a block that is too
    // short or describes something else never reaches it.
    SetBufferInterface(nullptr);
    throw EDirectSoundBufferError(::Format("%s cannot be made", "Sound Buffer"));
  }
  DSBUFFERDESC desc;
  desc.dwSize = DSBufferDescSize;
  desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
  // Sticky focus takes precedence; global focus applies only when sticky focus is off.
  if (FDSound && FDSound->StickyFocus())
    desc.dwFlags |= DSBCAPS_STICKYFOCUS;
  else if (FDSound && FDSound->GlobalFocus())
    desc.dwFlags |= DSBCAPS_GLOBALFOCUS;
  desc.dwBufferBytes = static_cast<DWORD>(Size);
  desc.lpwfxFormat = Format;
  if (!CreateBuffer(desc)) throw EDirectSoundBufferError(::Format("%s cannot be made", "Sound Buffer"));
}

void TDirectSoundBuffer::LoadFromMemory(const void* Format, std::int32_t FormatSize, const void* Data,
                                        std::int32_t Size) {
  MakeBuffer(Format, FormatSize, Size);
  if (!Data) return;
  void* data1 = nullptr;
  void* data2 = nullptr;
  DWORD size1 = 0, size2 = 0;
  // The whole buffer is locked from offset 0.
  if (!Lock(0, static_cast<DWORD>(Size), data1, size1, data2, size2)) {
    // Only the reference goes: capabilities and format copy stay as read.
    ReleaseIntf(FIDSBuffer);
    // The lock count is reset so a later buffer starts unlocked.
    FLockCount = 0;
    throw EDirectSoundBufferError(::Format("%s cannot be locked", "Sound Buffer"));
  }
  // The regions together never hold more than was asked for.
  const auto total = static_cast<DWORD>(Size);
  // Worked: with Size 1000 and regions of 600 and 600, size1 stays 600 and size2 becomes min(600,
  // 400) = 400.
  size1 = std::min(size1, total);
  size2 = std::min(size2, total - size1);
  std::memcpy(data1, Data, size1);
  if (data2 && size2) std::memcpy(data2, static_cast<const BYTE*>(Data) + size1, size2);
  Unlock();
}

void TDirectSoundBuffer::LoadFromWave(const TWave* Wave) {
  LoadFromMemory(Wave->Format(), Wave->FormatSize(), Wave->Data(), Wave->Size());
}

void TDirectSoundBuffer::Assign(const TPersistent* Source) {
  if (!Source) {
    SetBufferInterface(nullptr);
    return;
  }
  // A wave is loaded as new data, while another buffer is duplicated on this buffer's device; any
  // other source goes to the base class.
  if (auto* wave = dynamic_cast<const TWave*>(Source)) {
    LoadFromWave(wave);
    return;
  }
  if (auto* source = dynamic_cast<const TDirectSoundBuffer*>(Source)) {
    // A source without an interface leaves this buffer empty as well.
    if (!source->IBuffer()) {
      SetBufferInterface(nullptr);
      return;
    }
    TDirectSound* device = FDSound;
    IDirectSound* intf = StrictDevice(device);
    TIntfPtr<IDirectSoundBuffer> duplicate;
    device->Check(intf->DuplicateSoundBuffer(source->IBuffer(), duplicate.Put()));
    if (device->LastResult() == 0) SetBufferInterface(duplicate);
    return;
  }
  TDirectX::Assign(Source);
}

bool TDirectSoundBuffer::Lock(DWORD Offset, DWORD Size, void*& Data1, DWORD& Size1, void*& Data2, DWORD& Size2) {
  // Only one lock at a time: a second Lock before Unlock returns false.
  if (!FIDSBuffer || FLockCount > 0) return false;
  TLockRecord rec;
  const HRESULT result = IDSBuffer()->Lock(Offset, Size, &rec.Data1, &rec.Size1, &rec.Data2, &rec.Size2, 0);
  // A failure may run the device's restore; this buffer is not touched after it.
  Check(result);
  if (result != 0) return false;
  // The regions are kept so that Unlock can give the same pointers and sizes back.
  FLock = rec;
  Data1 = rec.Data1;
  Size1 = rec.Size1;
  Data2 = rec.Data2;
  Size2 = rec.Size2;
  ++FLockCount;
  return true;
}

void TDirectSoundBuffer::Unlock() {
  // Unlock without a matching Lock does nothing.
  if (!FIDSBuffer || FLockCount <= 0) return;
  --FLockCount;
  const TLockRecord rec = FLock;
  Check(IDSBuffer()->Unlock(rec.Data1, rec.Size1, rec.Data2, rec.Size2));
}

bool TDirectSoundBuffer::Play(bool Loop) {
  // Loop adds DSBPLAY_LOOPING; the return value reports whether the call succeeded.
  const HRESULT result = IDSBuffer()->Play(0, 0, Loop ? DSBPLAY_LOOPING : 0);
  Check(result);
  return result == 0;
}

void TDirectSoundBuffer::Stop() { Check(IDSBuffer()->Stop()); }
void TDirectSoundBuffer::SetPosition(DWORD Value) { Check(IDSBuffer()->SetCurrentPosition(Value)); }
void TDirectSoundBuffer::SetFrequency(DWORD Value) { Check(IDSBuffer()->SetFrequency(Value)); }
void TDirectSoundBuffer::SetPan(LONG Value) { Check(IDSBuffer()->SetPan(Value)); }
void TDirectSoundBuffer::SetVolume(LONG Value) { Check(IDSBuffer()->SetVolume(Value)); }

DWORD TDirectSoundBuffer::GetStatus() {
  DWORD status = 0;
  Check(IDSBuffer()->GetStatus(&status));
  return status;
}

// A buffer counts as playing when either the playing bit or the looping bit is set.
bool TDirectSoundBuffer::Playing() { return (GetStatus() & (DSBSTATUS_PLAYING | DSBSTATUS_LOOPING)) != 0; }
