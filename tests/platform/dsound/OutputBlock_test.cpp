// The audio output's blocks: a mix that throws (a source, or the sums that
// cannot be allocated) gives a block of silence on the audio thread and is
// counted, and the next block mixes again.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/DSound.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/testing/DSoundTest.h"

namespace {

// A source that adds a steady level to both channels, or throws as an
// allocation that fails would.
class TLevelSource final : public TMixerSource {
 public:
  void MixInto(std::int64_t* Accumulator, int Frames) override {
    if (Throws) throw std::bad_alloc();
    for (int i = 0; i < 2 * Frames; ++i) Accumulator[i] += Level;
  }
  bool Throws = false;
  std::int64_t Level = 1000;
};

class OutputBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    DSoundTest::Reset();
    std::lock_guard<std::mutex> lock(Mixer.Mutex());
    Mixer.AddSource(&Good);
    Mixer.AddSource(&Bad);
  }
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(Mixer.Mutex());
      Mixer.RemoveSource(&Bad);
      Mixer.RemoveSource(&Good);
    }
    DSoundTest::Reset();
  }
  // One block as the audio output's callback fills it, over bytes that are
  // not silence.
  std::vector<std::int16_t> Block(int Frames) {
    std::vector<std::int16_t> out(static_cast<std::size_t>(2 * Frames), 0x5555);
    Mixer.FillOutputBlock(reinterpret_cast<std::uint8_t*>(out.data()), 4 * Frames);
    return out;
  }

  TSoundMixer& Mixer = TSoundMixer::Instance();
  TLevelSource Good;
  TLevelSource Bad;
};

TEST_F(OutputBlock, AMixThatThrowsGivesSilenceAndTheNextBlockMixesAgain) {
  const long failedBefore = Mixer.FailedBlocks();
  Bad.Level = 0;
  EXPECT_EQ(Block(64), std::vector<std::int16_t>(128, 1000));
  EXPECT_EQ(Mixer.FailedBlocks(), failedBefore);

  // The good source's share, already summed, does not reach the block.
  Bad.Throws = true;
  EXPECT_EQ(Block(64), std::vector<std::int16_t>(128, 0));
  EXPECT_EQ(Block(32), std::vector<std::int16_t>(64, 0));
  EXPECT_EQ(Mixer.FailedBlocks(), failedBefore + 2);

  Bad.Throws = false;
  EXPECT_EQ(Block(64), std::vector<std::int16_t>(128, 1000));
  EXPECT_EQ(Mixer.FailedBlocks(), failedBefore + 2);
}

TEST_F(OutputBlock, TheAudioThreadOutlivesAMixThatThrows) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string driver = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  IDirectSound* device = nullptr;
  ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
  ASSERT_TRUE(DSoundTest::OutputOpen());

  const long failedBefore = Mixer.FailedBlocks();
  {
    std::lock_guard<std::mutex> lock(Mixer.Mutex());
    Bad.Throws = true;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (Mixer.FailedBlocks() < failedBefore + 3 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(Mixer.FailedBlocks(), failedBefore + 3);
  {
    std::lock_guard<std::mutex> lock(Mixer.Mutex());
    Bad.Throws = false;
  }
  device->Release();
  EXPECT_FALSE(DSoundTest::OutputOpen());
  if (saved)
    setenv("SDL_AUDIODRIVER", driver.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
