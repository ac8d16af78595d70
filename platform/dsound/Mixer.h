// The software mixer behind the DirectSound objects: one per process, standing
// for the sound card. It holds the voices (the secondary buffers of live
// devices), mixes them into 48 kHz stereo 16-bit, limiting a sum that goes
// beyond full scale (see TSumLimiter), and feeds the audio output, or the
// caller of Render when the mix is pulled (TMixDestination).
//
// The mixer lock guards every voice's play state and sample memory. The audio
// thread takes it for each block it mixes; every interface call takes it too.
// Nothing but the mix itself runs on the audio thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/dsound/DSound.h"

class TSoundBufferObject;

// The rate of the mix and of the audio output: 48 kHz stereo 16-bit.
constexpr int MixerOutputRate = 48000;

// Where the mix goes. To the sound card: every device and song opened holds a
// use of the audio output, which the audio thread feeds. Pulled: no output
// opens, and the mix moves on only as its owner takes it with
// TSoundMixer::Render (to write it to a file, or to look at it).
enum class TMixDestination { SoundCard, Pulled };

// The requests the sound hardware may refuse.
enum class TSoundRequest {
  Device,     // DirectSoundCreate
  Buffer,     // IDirectSound::CreateSoundBuffer (primary or secondary)
  Duplicate,  // IDirectSound::DuplicateSoundBuffer
  Lock,       // IDirectSoundBuffer::Lock
};

// The sound hardware as the objects see it when they ask it for something,
// after their parameters are checked and before anything is made. The default
// grants every request; another (a card out of memory, one that stops
// answering) is installed with TSoundMixer::SetHardware.
class TSoundHardware {
 public:
  // Whether the hardware refuses Request now; Result is then what the call
  // reports. Called under the mixer lock.
  virtual bool Refuses(TSoundRequest Request, HRESULT& Result) = 0;

 protected:
  ~TSoundHardware() = default;
};

// A sound besides the secondary buffers that plays into the same output (the
// media player's music). The mixer calls it under its lock, on the audio
// thread or in Render, to add Frames frames at the output rate.
class TMixerSource {
 public:
  virtual void MixInto(std::int64_t* Accumulator, int Frames) = 0;

 protected:
  ~TMixerSource() = default;
};

// Brings a mix whose sum goes beyond the 16-bit range down smoothly instead of
// clipping it sample by sample. A mix that stays within the range passes
// untouched, bit for bit: the limiter rests at unity gain and engages only at
// a frame whose sum does not fit. Then it takes the gain (one for both
// channels, so that the stereo picture stays) at once down to what puts that
// frame at the ceiling, a little under full scale, and holds it
// while the sum stays as loud; once the sum falls, the gain waits a few
// milliseconds (so that the peaks of a low tone are not flattened one by one)
// and then rises back to unity exponentially, with a short release time. Each
// block is limited whole before it is written, so the gain also starts to
// sink a moment ahead of a peak inside the block (the mirror image of the
// release), which keeps the waveform free of steps; only a peak in the first
// millisecond or so of a block, whose lead-in was already written, is met
// more abruptly. Every frame costs a few multiplications and comparisons, a
// division only at a new peak: it runs in the audio callback.
class TSumLimiter {
 public:
  // Writes Frames interleaved stereo frames of Sum to Out.
  void Apply(const std::int64_t* Sum, std::int16_t* Out, int Frames);
  void Reset() {
    FGain = 1;
    FHold = 0;
  }
  double Gain() const { return FGain; }

 private:
  double FGain = 1;  // the gain after the last frame written; 1 at rest
  int FHold = 0;     // frames until the gain may rise again
  std::vector<double> FGains;
};

class TSoundMixer {
 public:
  static TSoundMixer& Instance();

  std::mutex& Mutex() { return FMutex; }

  // Under the lock.
  void AddVoice(TSoundBufferObject* Voice);
  void RemoveVoice(TSoundBufferObject* Voice);
  int VoiceCount() const { return static_cast<int>(FVoices.size()); }
  void AddSource(TMixerSource* Source);
  void RemoveSource(TMixerSource* Source);
  void AddDevice() { ++FDevices; }
  void RemoveDevice() { --FDevices; }
  int DeviceCount() const { return FDevices; }
  // Mixes Frames frames of every playing buffer and source into Out
  // (interleaved left, right), moving their play positions on.
  void Mix(std::int16_t* Out, int Frames);
  // Whether the hardware refuses Request (see TSoundHardware).
  bool Refuses(TSoundRequest Request, HRESULT& Result) { return FHardware && FHardware->Refuses(Request, Result); }
  // Not owned; it must outlive its use. Null: the hardware that grants all.
  void SetHardware(TSoundHardware* Hardware) { FHardware = Hardware; }
  TMixDestination Destination() const { return FDestination; }
  // For devices and songs opened from then on.
  void SetDestination(TMixDestination Destination) { FDestination = Destination; }
  void ResetLimiter() { FLimiter.Reset(); }

  // Takes the lock: Mix as the audio output's pull, for a pulled mix.
  void Render(std::int16_t* Out, int Frames);
  // What the audio output's callback runs for each block of Bytes bytes: it
  // takes the lock and mixes into Stream. No exception leaves it (the
  // callback returns into C): a mix that fails (it could not allocate its
  // sums, or a source threw) gives a block of silence, counted in
  // FailedBlocks, and the next block tries again.
  void FillOutputBlock(std::uint8_t* Stream, int Bytes) noexcept;
  long FailedBlocks() const { return FFailedBlocks.load(); }

  // Not under the lock: opening and closing the output waits for the audio
  // thread, which takes the lock. One use per device; the first opens it.
  bool AcquireOutput();
  void ReleaseOutput();
  bool OutputOpen() const {
    std::lock_guard<std::mutex> lock(FOutputMutex);
    return FOutputDevice != 0;
  }

 private:
  TSoundMixer() = default;
  // Called by SDL on the audio thread: FillOutputBlock.
  static void AudioCallback(void* UserData, std::uint8_t* Stream, int Len) noexcept;

  std::mutex FMutex;
  std::vector<TSoundBufferObject*> FVoices;
  std::vector<TMixerSource*> FSources;
  std::vector<std::int64_t> FAccumulator;
  TSumLimiter FLimiter;
  int FDevices = 0;
  TMixDestination FDestination = TMixDestination::SoundCard;
  TSoundHardware* FHardware = nullptr;
  std::atomic<long> FFailedBlocks = 0;
  // Audio output; touched on the message thread only.
  mutable std::mutex FOutputMutex;
  std::uint32_t FOutputDevice = 0;
  int FOutputUsers = 0;
};
