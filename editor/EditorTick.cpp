/*
 * Runs one editor frame: scrolling happens even without a surface; with one, the frame clears to
 * 0, updates input and draws, and returns true so the caller flips.
 */
#include "editor/EditorTick.h"

#include "display/DirectDrawSurface.h"

namespace sandreth {

bool RunFrame(TEditorState& S, const TFrameWindow& Window, std::int32_t LagCount,
              std::vector<std::string>* NewlyMissing) {
  if (Window.Scroll) ScrollView(S, LagCount, Window.Left, Window.Right, Window.Up, Window.Down);
  if (!Window.Surface) return false;
  Window.Surface->Fill(0);
  if (Window.UpdateInput) Window.UpdateInput();
  DrawFrame(S, Window.Rows, Window.Cols, Window.Width, Window.Height, *Window.Pictures, NewlyMissing);
  return true;
}

}  // namespace sandreth
