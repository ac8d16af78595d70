// One frame of the editor as a function over its state: the main window's
// frame timer keeps its fields in bounds, gathers what the frame needs of the
// window (TFrameWindow) and calls RunFrame, then flips what it drew onto the
// screen. The order of work is the tick's: the scroll by the held arrows,
// the clear, the input, then the view (EditorView.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "editor/EditorState.h"
#include "editor/EditorView.h"

class TDirectDrawSurface;

namespace sandreth {

// What a frame takes from its window.
struct TFrameWindow {
  // Whether the view scrolls (every tab but "Dane"), and the arrows the input
  // component holds from its last update.
  bool Scroll = false;
  bool Left = false, Right = false, Up = false, Down = false;
  // The back surface to draw on; none when the drawing control cannot be
  // drawn on now: the frame then only scrolls.
  TDirectDrawSurface* Surface = nullptr;
  // Updates the input component, once the surface is cleared.
  std::function<void()> UpdateInput;
  // The pictures drawn onto Surface.
  TEditorPictures* Pictures = nullptr;
  // The map's rows and columns as the size fields give them, and the drawing
  // control's size.
  int Rows = 0, Cols = 0, Width = 0, Height = 0;
};

// One frame of the editor in S. Returns whether a picture was drawn for the
// window to flip; the type names found without a picture for the first time
// go to NewlyMissing.
bool RunFrame(TEditorState& S, const TFrameWindow& Window, std::int32_t LagCount,
              std::vector<std::string>* NewlyMissing = nullptr);

}  // namespace sandreth
