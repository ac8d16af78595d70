// Where the game's rules send what the player is told and hears: the
// refusals ("Za mało many!", "Za mało surowców!", ...), for which the windows
// pass the toolkit's ShowMessage, so the frame timer keeps ticking while a box
// is up, and the sound effects, by their wave index (sndWarrior ... sndBoom),
// which the main window plays without waiting. A test collects both. An empty
// sink keeps the rules silent.
#pragma once

#include <functional>
#include <string>

namespace korvel {

using TMessageSink = std::function<void(const std::string& Text)>;
using TSoundSink = std::function<void(int WaveIndex)>;

inline void Tell(const TMessageSink& Sink, const std::string& Text) {
  if (Sink) Sink(Text);
}

}  // namespace korvel
