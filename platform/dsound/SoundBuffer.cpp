/*
 * Implements the DirectSound buffer over the shared mixer. A secondary buffer holds sample memory,
 * possibly shared with other buffers, and as one of the mixer's voices it is read by MixInto,
 * which resamples, pans and adds it into 64-bit sums. A buffer with no sample memory stands for
 * the primary buffer and reports the output's format. Interface calls take the mixer lock before
 * touching play state or samples. Lock hands out a staging copy that Unlock writes back, and once
 * the device detaches a buffer, calls that check Usable fail.
 */
#include "platform/dsound/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/dsound/Mixer.h"
#include "platform/dsound/SoundDevice.h"

namespace {

using Guard = std::lock_guard<std::mutex>;

std::mutex& MixerLock() { return TSoundMixer::Instance().Mutex(); }

// The gain of an attenuation in hundredths of a decibel, 16.16 fixed point;
// DSBVOLUME_MIN and below are silence.
std::int64_t GainOf(LONG Hundredths) {
  // Example: -600 (6 dB down) gives 65536 * 10^-0.3, about 32846, close to half; 0 and above give
  // unity, 65536.
  if (Hundredths <= DSBVOLUME_MIN) return 0;
  if (Hundredths >= 0) return 65536;
  return std::llround(65536.0 * std::pow(10.0, Hundredths / 2000.0));
}

// The primary buffer's format: the output's.
WAVEFORMATEX OutputFormat() {
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = 2;
  f.nSamplesPerSec = MixerOutputRate;
  f.wBitsPerSample = 16;
  f.nBlockAlign = 4;
  f.nAvgBytesPerSec = MixerOutputRate * 4;
  return f;
}

// Bytes the primary buffer reports: one output block.
constexpr DWORD PrimaryBytes = 1024 * 4;

}  // namespace

TSoundBufferObject::TSoundBufferObject(TSoundDeviceObject* Device, DWORD Flags, std::shared_ptr<TSampleMemory> Memory)
    : FDevice(Device), FFlags(Flags), FMemory(std::move(Memory)) {}

TSoundBufferObject::~TSoundBufferObject() {
  // Under the mixer lock, so the audio thread is not mixing this voice meanwhile; a buffer already
  // detached left the voices then.
  Guard lock(MixerLock());
  if (FDevice) {
    FDevice->UnregisterBuffer(this);
    if (FMemory) TSoundMixer::Instance().RemoveVoice(this);
  }
}

HRESULT TSoundBufferObject::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
    AddRef();
    *ppvObject = static_cast<IDirectSoundBuffer*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

HRESULT TSoundBufferObject::Usable() const { return FDevice ? DS_OK : DSERR_INVALIDCALL; }

void TSoundBufferObject::DetachFromDevice() {
  // After this, every method that checks Usable fails with DSERR_INVALIDCALL.
  if (FMemory) TSoundMixer::Instance().RemoveVoice(this);
  FDevice = nullptr;
  FPlaying = false;
  FLooping = false;
}

void TSoundBufferObject::LoseMemory() {
  if (!FMemory) return;
  // The flag lives in the shared sample memory, so every buffer holding the same memory reads as
  // lost.
  FMemory->Lost = true;
}

// Takes frequency, pan and volume but not position or play state, and recomputes the channel gains
// from them.
void TSoundBufferObject::CopyControls(const TSoundBufferObject& Source) {
  FFrequency = Source.FFrequency;
  FPan = Source.FPan;
  FVolume = Source.FVolume;
  UpdateGains();
}

void TSoundBufferObject::UpdateGains() {
  // Pan attenuates the far channel; volume both.
  FGainLeft = GainOf(FVolume - std::max<LONG>(FPan, 0));
  FGainRight = GainOf(FVolume + std::min<LONG>(FPan, 0));
}

HRESULT TSoundBufferObject::GetCaps(DSBCAPS* Caps) {
  if (!Caps || Caps->dwSize != sizeof(DSBCAPS)) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  Caps->dwFlags = FFlags | DSBCAPS_LOCSOFTWARE;
  Caps->dwBufferBytes = FMemory ? static_cast<DWORD>(FMemory->Bytes.size()) : PrimaryBytes;
  Caps->dwUnlockTransferRate = 0;
  Caps->dwPlayCpuOverhead = 0;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetCurrentPosition(DWORD* Play, DWORD* Write) {
  if (!Play && !Write) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  // Play and write cursors coincide at the current frame's byte offset: frame 100 at 4 bytes a
  // frame is 400.
  DWORD pos = FMemory ? FFrame * FMemory->FrameBytes : 0;
  if (Play) *Play = pos;
  if (Write) *Write = pos;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetFormat(void* Format, DWORD Allocated, DWORD* Written) {
  if (!Format && !Written) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!Format) {
    *Written = WaveFormatExBytes;
    return DS_OK;
  }
  if (Allocated < WaveFormatExBytes) return DSERR_INVALIDPARAM;
  WriteWaveFormatEx(FMemory ? FMemory->Format : OutputFormat(), Format);
  if (Written) *Written = WaveFormatExBytes;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetVolume(LONG* Volume) {
  if (!Volume) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  *Volume = FVolume;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetPan(LONG* Pan) {
  if (!Pan) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  *Pan = FPan;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetFrequency(DWORD* Frequency) {
  if (!Frequency) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLFREQUENCY) || !FMemory) return DSERR_CONTROLUNAVAIL;
  *Frequency = FFrequency ? FFrequency : FMemory->Format.nSamplesPerSec;
  return DS_OK;
}

HRESULT TSoundBufferObject::GetStatus(DWORD* Status) {
  if (!Status) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (FMemory && FMemory->Lost)
    *Status = DSBSTATUS_BUFFERLOST;
  else
    *Status = (FPlaying ? DSBSTATUS_PLAYING : 0) | (FPlaying && FLooping ? DSBSTATUS_LOOPING : 0);
  return DS_OK;
}

HRESULT TSoundBufferObject::Lock(DWORD Offset, DWORD Bytes, void** Ptr1, DWORD* Bytes1, void** Ptr2, DWORD* Bytes2,
                                 DWORD Flags) {
  // The out values are cleared first, so every failure below leaves them null and zero.
  if (!Ptr1 || !Bytes1) return DSERR_INVALIDPARAM;
  *Ptr1 = nullptr;
  *Bytes1 = 0;
  if (Ptr2) *Ptr2 = nullptr;
  if (Bytes2) *Bytes2 = 0;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  // The primary buffer cannot be locked: unsupported at DSSCL_WRITEPRIMARY, otherwise the level is
  // too low.
  if (!FMemory) return FDevice->Level() == DSSCL_WRITEPRIMARY ? DSERR_UNSUPPORTED : DSERR_PRIOLEVELNEEDED;
  const auto size = static_cast<DWORD>(FMemory->Bytes.size());
  if (Flags & DSBLOCK_ENTIREBUFFER) {
    Offset = 0;
    Bytes = size;
  } else if (Flags & DSBLOCK_FROMWRITECURSOR) {
    Offset = FFrame * FMemory->FrameBytes;
  }
  // Bytes may run past the end, wrapping to the start, but never beyond the whole buffer.
  if (Bytes == 0 || Bytes > size || Offset >= size) return DSERR_INVALIDPARAM;
  if (FMemory->Lost) return DSERR_BUFFERLOST;
  HRESULT refused;
  if (TSoundMixer::Instance().Refuses(TSoundRequest::Lock, refused)) return refused;
  // One region up to the end of the buffer, and the rest from its start; a
  // caller that takes no second region gets only the first.
  DWORD first = std::min(Bytes, size - Offset);
  DWORD second = Ptr2 ? Bytes - first : 0;
  TLockRecord rec;
  rec.Staging = std::make_unique<BYTE[]>(first + second);
  rec.Offset = Offset;
  rec.Bytes1 = first;
  rec.Bytes2 = second;
  // The caller works on a copy, so the audio thread never reads memory that is
  // being written; Unlock copies the written bytes back under the lock.
  std::memcpy(rec.Staging.get(), FMemory->Bytes.data() + Offset, first);
  if (second) std::memcpy(rec.Staging.get() + first, FMemory->Bytes.data(), second);
  *Ptr1 = rec.Staging.get();
  *Bytes1 = first;
  if (Ptr2 && second) *Ptr2 = rec.Staging.get() + first;
  if (Bytes2) *Bytes2 = second;
  FLocks.push_back(std::move(rec));
  return DS_OK;
}

HRESULT TSoundBufferObject::Unlock(void* Ptr1, DWORD Bytes1, void* Ptr2, DWORD Bytes2) {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  // A lock is identified by the Ptr1 it handed out; a null Ptr1 matches none.
  auto it = std::find_if(FLocks.begin(), FLocks.end(),
                         [Ptr1](const TLockRecord& r) { return Ptr1 && r.Staging.get() == Ptr1; });
  if (it == FLocks.end()) return DSERR_INVALIDPARAM;
  BYTE* second = it->Bytes2 ? it->Staging.get() + it->Bytes1 : nullptr;
  // Fewer bytes than were locked may be given back, and only those are copied; a second region
  // must come back at the pointer handed out.
  if (Bytes1 > it->Bytes1 || Bytes2 > it->Bytes2 || (Bytes2 && Ptr2 != second)) return DSERR_INVALIDPARAM;
  // Memory lost meanwhile takes no bytes, but the lock is still released.
  if (!FMemory->Lost) {
    std::memcpy(FMemory->Bytes.data() + it->Offset, it->Staging.get(), Bytes1);
    if (Bytes2) std::memcpy(FMemory->Bytes.data(), second, Bytes2);
  }
  FLocks.erase(it);
  return DS_OK;
}

HRESULT TSoundBufferObject::Play(DWORD Reserved1, DWORD Priority, DWORD Flags) {
  if (Reserved1 != 0 || Priority != 0 || (Flags & ~DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!FMemory && !(Flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
  if (FMemory && FMemory->Lost) return DSERR_BUFFERLOST;
  // A buffer already playing keeps its position and takes the new looping.
  FPlaying = true;
  FLooping = (Flags & DSBPLAY_LOOPING) != 0;
  return DS_OK;
}

HRESULT TSoundBufferObject::Stop() {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  FPlaying = false;
  return DS_OK;
}

HRESULT TSoundBufferObject::SetCurrentPosition(DWORD Position) {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!FMemory) return DSERR_INVALIDCALL;
  if (Position >= FMemory->Bytes.size()) return DSERR_INVALIDPARAM;
  // Rounds down to a frame start and drops any fraction: with 4-byte frames, 402 is frame 100.
  FFrame = Position / FMemory->FrameBytes;
  FFraction = 0;
  return DS_OK;
}

HRESULT TSoundBufferObject::SetVolume(LONG Volume) {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
  if (Volume < DSBVOLUME_MIN || Volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  FVolume = Volume;
  UpdateGains();
  return DS_OK;
}

HRESULT TSoundBufferObject::SetPan(LONG Pan) {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
  if (Pan < DSBPAN_LEFT || Pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  FPan = Pan;
  UpdateGains();
  return DS_OK;
}

HRESULT TSoundBufferObject::SetFrequency(DWORD Frequency) {
  Guard lock(MixerLock());
  if (HRESULT hr = Usable()) return hr;
  if (!(FFlags & DSBCAPS_CTRLFREQUENCY) || !FMemory) return DSERR_CONTROLUNAVAIL;
  if (Frequency != DSBFREQUENCY_ORIGINAL && (Frequency < DSBFREQUENCY_MIN || Frequency > DSBFREQUENCY_MAX))
    return DSERR_INVALIDPARAM;
  FFrequency = Frequency;
  return DS_OK;
}

void TSoundBufferObject::MixInto(std::int64_t* Acc, int Frames) {
  if (!FPlaying || !FMemory || FMemory->Lost) return;
  const TSampleMemory& m = *FMemory;
  const DWORD frames = static_cast<DWORD>(m.Bytes.size()) / m.FrameBytes;
  // A buffer with no frames, or a position at or past its end, stops and rewinds here without
  // adding anything.
  if (frames == 0 || FFrame >= frames) {
    FPlaying = false;
    FFrame = 0;
    FFraction = 0;
    return;
  }
  const DWORD rate = FFrequency ? FFrequency : m.Format.nSamplesPerSec;
  const bool stereo = m.Format.nChannels == 2;
  const bool wide = m.Format.wBitsPerSample == 16;
  const BYTE* bytes = m.Bytes.data();
  // One channel sample as signed 16-bit.
  auto sample = [&](DWORD frame, int channel) -> std::int64_t {
    // Mono reads the same sample for both channels; 16-bit samples are little-endian.
    const BYTE* p = bytes + frame * m.FrameBytes + (stereo ? channel * (wide ? 2 : 1) : 0);
    if (wide) return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    // 8-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
    return (static_cast<std::int64_t>(p[0]) - 128) * 256;
  };
  constexpr std::int64_t out = MixerOutputRate;
  for (int i = 0; i < Frames; ++i) {
    // Linear interpolation between this frame and the next one played.
    DWORD next = FFrame + 1 < frames ? FFrame + 1 : (FLooping ? 0 : FFrame);
    for (int c = 0; c < 2; ++c) {
      std::int64_t a = sample(FFrame, c);
      std::int64_t b = sample(next, c);
      std::int64_t v = a + (b - a) * static_cast<std::int64_t>(FFraction) / out;
      // Gains are 16.16 fixed point; sums stay in 64 bits, so overflow is left to the mixer's
      // limiter.
      Acc[2 * i + c] += v * (c == 0 ? FGainLeft : FGainRight) / 65536;
    }
    // FFraction counts 1/48000ths of a source frame and grows by the rate each output frame: at
    // 22050 Hz about 0.46 source frames pass per output frame, and at 24000 Hz each source frame
    // lasts two output frames.
    FFraction += rate;
    FFrame += FFraction / out;
    FFraction %= out;
    if (FFrame >= frames) {
      if (FLooping) {
        // Wraps by the whole length, so a step that passes the end lands the same distance into
        // the next loop.
        FFrame %= frames;
      } else {
        // A one-shot ends at its last frame and goes back to the start.
        FPlaying = false;
        FFrame = 0;
        FFraction = 0;
        return;
      }
    }
  }
}
