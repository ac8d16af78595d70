/*
 * Forwards the media test calls to the player's TMidiPlayback and to the process-wide sound font
 * search list.
 */
#include "platform/media/testing/MediaTest.h"

#include "platform/media/MidiPlayback.h"

namespace MediaTest {

void SetSoundFontSearch(std::vector<std::string> Paths) { ::SetSoundFontSearch(std::move(Paths)); }
// Installs a copy of the defaults as the override, which SoundFontSearch then returns unchanged.
void ResetSoundFontSearch() { ::SetSoundFontSearch(DefaultSoundFontSearch()); }

std::string SoundFont(TMediaPlayer& Player) { return Player.Playback().SoundFont(); }
bool MixerDriven(TMediaPlayer& Player) { return Player.Playback().MixerDriven(); }
std::int64_t PositionSamples(TMediaPlayer& Player) { return Player.Playback().PositionSamples(); }
std::int64_t LengthSamples(TMediaPlayer& Player) { return Player.Playback().LengthSamples(); }

}  // namespace MediaTest
