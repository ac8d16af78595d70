/*
 * Implements the IDirectSound device on top of the process-wide TSoundMixer. Each device counts
 * itself into the mixer when made and out when destroyed, and keeps the set of buffers it created
 * or duplicated, adding each secondary one to the mixer as a voice. Creation requests check their
 * parameters first, then ask the mixer whether the request is refused, and only then allocate.
 * State shared with the mixer is changed under the mixer's mutex.
 */
#include "platform/dsound/SoundDevice.h"

#include <new>

#include "platform/dsound/Mixer.h"
#include "platform/dsound/SoundBuffer.h"

namespace {
using Guard = std::lock_guard<std::mutex>;

// Creation flags the mixer offers; the others (hardware mixing, 3D, position
// notification) it has not.
constexpr DWORD SupportedFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                                 DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_STICKYFOCUS | DSBCAPS_GLOBALFOCUS |
                                 DSBCAPS_GETCURRENTPOSITION2;
}  // namespace

// OutputHeld records whether this device holds a claim on the audio output; the destructor
// releases the output only then.
TSoundDeviceObject::TSoundDeviceObject(bool OutputHeld) : FOutputHeld(OutputHeld) {
  auto& mixer = TSoundMixer::Instance();
  Guard lock(mixer.Mutex());
  mixer.AddDevice();
}

TSoundDeviceObject::~TSoundDeviceObject() {
  auto& mixer = TSoundMixer::Instance();
  {
    Guard lock(mixer.Mutex());
    // Only the buffers still registered are alive: released ones took
    // themselves off the list.
    for (TSoundBufferObject* b : FBuffers) b->DetachFromDevice();
    FBuffers.clear();
    mixer.RemoveDevice();
  }
  if (FOutputHeld) mixer.ReleaseOutput();
}

// Only IUnknown and IDirectSound are answered; the out pointer is nulled first, so a refused
// interface leaves it null.
HRESULT TSoundDeviceObject::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  *ppvObject = nullptr;
  if (riid == IID_IUnknown || riid == IID_IDirectSound) {
    AddRef();
    *ppvObject = static_cast<IDirectSound*>(this);
    return S_OK;
  }
  return E_NOINTERFACE;
}

// Called with the mixer lock held. Primary buffers are kept in FBuffers for detaching but are not
// mixed as voices.
void TSoundDeviceObject::RegisterBuffer(TSoundBufferObject* Buffer) {
  FBuffers.insert(Buffer);
  if (!Buffer->IsPrimary()) TSoundMixer::Instance().AddVoice(Buffer);
}

HRESULT TSoundDeviceObject::CreateSoundBuffer(const DSBUFFERDESC* Desc, IDirectSoundBuffer** Out, IUnknown* Outer) {
  if (!Out) return DSERR_INVALIDPARAM;
  *Out = nullptr;
  if (Outer) return DSERR_NOAGGREGATION;
  if (!Desc || (Desc->dwSize != DSBufferDescSize && Desc->dwSize != DSBufferDesc1Size)) return DSERR_INVALIDPARAM;
  const DWORD flags = Desc->dwFlags;
  if ((flags & DSBCAPS_STICKYFOCUS) && (flags & DSBCAPS_GLOBALFOCUS)) return DSERR_INVALIDPARAM;
  // Any flag outside SupportedFlags, such as DSBCAPS_CTRL3D, gives DSERR_CONTROLUNAVAIL rather
  // than DSERR_INVALIDPARAM.
  if (flags & ~SupportedFlags) return DSERR_CONTROLUNAVAIL;

  std::shared_ptr<TSampleMemory> memory;
  if (flags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer may carry no size, no format, and neither static nor frequency control.
    if (Desc->dwBufferBytes != 0 || Desc->lpwfxFormat || (flags & (DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY)))
      return DSERR_INVALIDPARAM;
  } else {
    if (!Desc->lpwfxFormat) return DSERR_INVALIDPARAM;
    // The format is read from its first 16 bytes only: the PCM formats need no
    // more, and a stored block may end there.
    if (!IsMixableWaveFormat(Desc->lpwfxFormat, PcmWaveFormatBytes)) return DSERR_BADFORMAT;
    if (Desc->dwBufferBytes < DSBSIZE_MIN || Desc->dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
  }

  auto& mixer = TSoundMixer::Instance();
  Guard lock(mixer.Mutex());
  HRESULT refused;
  // Asked after the parameter checks and before any allocation, so a refusal leaves nothing made;
  // refused carries the HRESULT returned.
  if (mixer.Refuses(TSoundRequest::Buffer, refused)) return refused;
  if (!(flags & DSBCAPS_PRIMARYBUFFER)) {
    try {
      memory = std::make_shared<TSampleMemory>();
      memory->Format = ReadPcmWaveFormat(Desc->lpwfxFormat);
      // Bytes per frame, e.g. stereo 16-bit gives 2 × (16 / 8) = 4. 8-bit PCM is unsigned with
      // silence at 0x80, 16-bit is signed with silence at 0.
      memory->FrameBytes = static_cast<DWORD>(memory->Format.nChannels * (memory->Format.wBitsPerSample / 8));
      // A new buffer holds silence.
      memory->Bytes.assign(Desc->dwBufferBytes, memory->Format.wBitsPerSample == 8 ? 0x80 : 0x00);
    } catch (const std::bad_alloc&) { return DSERR_OUTOFMEMORY; }
  }
  // memory is null for a primary buffer.
  auto* buffer = new TSoundBufferObject(this, flags, std::move(memory));
  RegisterBuffer(buffer);
  *Out = buffer;
  return DS_OK;
}

HRESULT TSoundDeviceObject::GetCaps(DSCAPS* Caps) {
  if (!Caps || Caps->dwSize != sizeof(DSCAPS)) return DSERR_INVALIDPARAM;
  DSCAPS c;
  c.dwSize = sizeof(DSCAPS);
  c.dwFlags = DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY16BIT | DSCAPS_CONTINUOUSRATE | DSCAPS_SECONDARYMONO |
              DSCAPS_SECONDARYSTEREO | DSCAPS_SECONDARY8BIT | DSCAPS_SECONDARY16BIT;
  c.dwMinSecondarySampleRate = DSBFREQUENCY_MIN;
  c.dwMaxSecondarySampleRate = DSBFREQUENCY_MAX;
  c.dwPrimaryBuffers = 1;
  *Caps = c;
  return DS_OK;
}

HRESULT TSoundDeviceObject::DuplicateSoundBuffer(IDirectSoundBuffer* Original, IDirectSoundBuffer** Out) {
  if (!Out) return DSERR_INVALIDPARAM;
  *Out = nullptr;
  // dynamic_cast yields null for a null pointer or a buffer of another implementation; both are
  // rejected.
  auto* source = dynamic_cast<TSoundBufferObject*>(Original);
  if (!source) return DSERR_INVALIDPARAM;
  auto& mixer = TSoundMixer::Instance();
  Guard lock(mixer.Mutex());
  // Checked under the lock: the buffer must belong to this device, be secondary and still have its
  // memory.
  if (source->Device() != this) return DSERR_INVALIDPARAM;
  if (source->IsPrimary()) return DSERR_INVALIDCALL;
  if (source->Memory()->Lost) return DSERR_BUFFERLOST;
  HRESULT refused;
  if (mixer.Refuses(TSoundRequest::Duplicate, refused)) return refused;
  // The duplicate shares the samples and starts stopped at position 0 with
  // the original's frequency, pan and volume.
  auto* dup = new TSoundBufferObject(this, source->Flags(), source->Memory());
  dup->CopyControls(*source);
  RegisterBuffer(dup);
  *Out = dup;
  return DS_OK;
}

HRESULT TSoundDeviceObject::SetCooperativeLevel(HWND Window, DWORD Level) {
  // Only the window and level are stored; the level must lie in the DSSCL_NORMAL to
  // DSSCL_WRITEPRIMARY range.
  if (!Window || Level < DSSCL_NORMAL || Level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
  Guard lock(TSoundMixer::Instance().Mutex());
  FWindow = Window;
  FLevel = Level;
  return DS_OK;
}
