// The editor's file dialogs used over and over on a real X display: each
// use keeps no memory once the dialog has closed.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/desktop/DialogMemory.h"
#include "tests/desktop/EditorSession.h"

using namespace sandreth;
using namespace editor_desktop;
using namespace dialog_memory;

namespace {

// The dialog closed, the main window has the keyboard again (where the next
// Ctrl+key must go).
void WaitForMainAgain(TLiveRun& R, const std::string& What) {
  WaitForNoSystemDialog(R, What);
  const unsigned long main = WindowOf(R, Form1);
  for (int i = 0; i < 200 && !R.X().HasFocus(main); ++i) R.Sleep(0.02);
  R.Check(R.X().HasFocus(main), What + ": the main window has the keyboard again");
}

}  // namespace

// Ctrl+O then Escape; Ctrl+S, the file's path and Return (the map written
// each time over the same file).
TEST(EditorDialogMemory, OpenAndSaveDialogsKeepNothing) {
  TMapmakerFolder folder;
  const std::string saved = folder.HostPathOf("kept.map");
  TLiveRun::Run(RunEditor, [&](TLiveRun& R) {
    WaitForEditor(R);
    CheckKeepsNothing(R, "Ctrl+O then Escape", 20, 120, [&] {
      R.X().Chord("Control_L", "o");
      WaitForFileDialog(R);
      R.X().Key("Escape");
      WaitForMainAgain(R, "Escape closes the file dialog");
    });
    CheckKeepsNothing(R, "a save", 10, 80, [&] {
      R.X().Chord("Control_L", "s");
      WaitForFileDialog(R);
      TypeFileName(R, saved);
      WaitForMainAgain(R, "the save dialog closes");
    });
    R.Check(std::filesystem::exists(saved), "the map was saved");
    CloseEditor(R);
  });
}
