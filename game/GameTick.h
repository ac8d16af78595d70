// One frame of the game as a function over its state: the main window's
// frame timer gathers what the frame needs of the window (TFrameWindow) and
// calls RunFrame, then flips what it drew onto the screen. The order of work
// is the tick's: the simulation steps, the clear and the input, the terrain,
// movement and combat, the scene, follow mode, the cursor's world position,
// then the release of the canvas.
#pragma once

#include <cstdint>
#include <functional>

#include "game/GameState.h"
#include "game/MessageSink.h"
#include "game/Scene.h"
#include "input_sound/DXInput.h"
#include "platform/win/Types.h"

namespace korvel {

// What a frame takes from its window. Each is asked for at the point of the
// frame where the tick uses it.
struct TFrameWindow {
  // The scene to draw on; no surface when the drawing control cannot be
  // drawn on now (not yet made, or lost): the world goes on all the same.
  TScene Scene;
  // Updates the input component and gives its states.
  std::function<const TInputStates&()> ReadInput;
  // "Śledź": the view follows the selected unit.
  std::function<bool()> Follow;
  // The pointer in the drawing control's own coordinates, as the mouse
  // handlers get it.
  std::function<POINT()> Pointer;
  // Where the sound effects of training, construction and combat go.
  TSoundSink Sound;
};

// One frame of the game in S. Nothing runs before start-up has finished
// (GameRunning 0). Returns whether a picture was drawn for the window to
// flip.
bool RunFrame(TGameState& S, const TFrameWindow& Window, std::int32_t LagCount);

}  // namespace korvel
