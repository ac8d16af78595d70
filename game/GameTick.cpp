/*
 * One frame of the game. The frame timer handler builds a TFrameWindow of callbacks over the main
 * window's components and passes it with the state to RunFrame. RunFrame steps the simulation,
 * scrolls, moves units, resolves combat and draws, in a fixed order. The window flips the surface
 * only when RunFrame reports a picture.
 */
#include "game/GameTick.h"

#include "display/DirectDrawSurface.h"
#include "game/Combat.h"
#include "game/MainForm.h"
#include "game/Movement.h"
#include "game/Simulation.h"

namespace korvel {

bool RunFrame(TGameState& S, const TFrameWindow& Window, std::int32_t LagCount) {
  // Before start-up sets GameRunning, nothing advances and nothing is drawn, so the window has
  // nothing to flip.
  if (S.GameRunning == 0) return false;
  const TScene& scene = Window.Scene;

  // The simulation steps run even without a surface, so the world keeps going while the drawing
  // control is lost.
  AdvanceTickAndMana(S);
  ComputeSlowFlags(S);
  AdvanceTraining(S, Window.Sound);
  AdvanceConstruction(S, Window.Sound);

  if (scene.Surface) scene.Surface->Fill(0);
  // ReadInput updates the input component only when it is called here, so input is read once per
  // frame, after the clear.
  ScrollByInput(S, Window.ReadInput(), LagCount);
  // Recomputed every frame from the scene size, after scrolling and before any drawing that uses
  // the half sizes.
  S.HalfWidth = scene.Width / 2;
  S.HalfHeight = scene.Height / 2;

  DrawMap(S, scene);
  DrawClickMarker(S, scene);
  // Movement and combat fall between the terrain and the objects, so objects are drawn where they
  // ended up this frame and after combat has removed any it removes.
  MoveUnits(S);
  RunCombat(S, Window.Sound);
  DrawObjects(S, scene);
  DrawConstruction(S, scene);

  FollowSelected(S, Window.Follow());
  SetCursorWorld(S, Window.Pointer(), scene.Width, scene.Height);

  DrawCursorAndIcons(S, scene);
  DrawNumbersAndFrames(S, scene);
  DrawSelectionLabels(S, scene);

  // With no surface, the canvas is not released and the caller does not flip.
  if (!scene.Surface) return false;
  scene.Surface->Canvas()->Release();
  return true;
}

void TForm1::DXTimer1Timer(TObject*, std::int32_t LagCount) {
  // Nothing runs before start-up has finished (nor after it failed): the
  // timer then rests, and the program sleeps between its ticks.
  if (State.GameRunning == 0) {
    DXTimer1->Rest();
    return;
  }
  TFrameWindow w;
  // A null surface tells RunFrame that the control cannot be drawn on now.
  w.Scene.Surface = DXDraw1->CanDraw() ? DXDraw1->Surface() : nullptr;
  w.Scene.DXImageList1 = DXImageList1;
  w.Scene.DXImageList2 = DXImageList2;
  w.Scene.DXImageList3 = DXImageList3;
  w.Scene.DXImageList4 = DXImageList4;
  w.Scene.Width = DXDraw1->Width();
  w.Scene.Height = DXDraw1->Height();
  w.Scene.ShowBorder = CheckBox3->Checked();
  w.ReadInput = [this]() -> const TInputStates& {
    DXInput1->Update();
    return DXInput1->States;
  };
  w.Follow = [this] { return CheckBox2->Checked(); };
  w.Pointer = [this] { return DXDraw1->ScreenToClient(Mouse->CursorPos()); };
  w.Sound = [this](int Index) { PlaySound(Index); };
  if (RunFrame(State, w, LagCount)) DXDraw1->Flip();
}

}  // namespace korvel
