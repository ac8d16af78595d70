// A frame of the game run over its state alone, without a window: what the
// frame asks of the window, each once, and a game that has not started left
// as it is.
#include <gtest/gtest.h>

#include "game/GameTick.h"
#include "game/Simulation.h"
#include "tests/game/core_fixtures.h"

using namespace korvel;

namespace {

// A window without a surface that counts what the frame asks of it: the
// left arrow held, "Śledź" off, the pointer at (100, 50).
struct TCountingWindow {
  int Inputs = 0, Follows = 0, Pointers = 0;
  TInputStates Held;
  TFrameWindow Make() {
    Held.Include(stLeft);
    TFrameWindow w;
    w.Scene.Width = 640;
    w.Scene.Height = 400;
    w.ReadInput = [this]() -> const TInputStates& {
      ++Inputs;
      return Held;
    };
    w.Follow = [this] {
      ++Follows;
      return false;
    };
    w.Pointer = [this] {
      ++Pointers;
      return POINT{100, 50};
    };
    return w;
  }
};

}  // namespace

TEST(GameFrame, ATickWithoutASurfaceMovesTheWorldAndDrawsNothing) {
  TCoreWorld world;
  TGameState& s = world.S;
  s.GameRunning = 1;
  s.Tick = 998;
  TCountingWindow window;
  const TFrameWindow w = window.Make();

  EXPECT_FALSE(RunFrame(s, w, 20));
  EXPECT_EQ(s.Tick, 999);
  EXPECT_EQ(s.ScrollX, 10);  // half the lag for the held arrow
  EXPECT_EQ(s.HalfWidth, 320);
  EXPECT_EQ(s.HalfHeight, 200);
  auto expected = std::make_unique<TGameState>(s);
  SetCursorWorld(*expected, POINT{100, 50}, 640, 400);
  EXPECT_EQ(s.CursorWorldX, expected->CursorWorldX);
  EXPECT_EQ(s.CursorWorldY, expected->CursorWorldY);
  EXPECT_EQ(window.Inputs, 1);
  EXPECT_EQ(window.Follows, 1);
  EXPECT_EQ(window.Pointers, 1);

  EXPECT_FALSE(RunFrame(s, w, 20));
  EXPECT_EQ(s.Tick, 0);
  EXPECT_EQ(s.ScrollX, 20);
}

TEST(GameFrame, NothingRunsBeforeStartUpHasFinished) {
  TCoreWorld world;
  TGameState& s = world.S;
  s.Tick = 5;
  TCountingWindow window;
  EXPECT_FALSE(RunFrame(s, window.Make(), 20));
  EXPECT_EQ(s.Tick, 5);
  EXPECT_EQ(s.ScrollX, 0);
  EXPECT_EQ(window.Inputs + window.Follows + window.Pointers, 0);
}
