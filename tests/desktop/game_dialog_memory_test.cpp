// The game's input and message boxes used over and over on a real X
// display, with a map open and the game running: each use keeps no memory
// once its box has closed.
#include <gtest/gtest.h>

#include <string>

#include "game/TrainForm.h"
#include "platform/rtl/Cp1250.h"
#include "platform/toolkit/Dialogs.h"
#include "tests/desktop/DialogMemory.h"
#include "tests/desktop/GameSession.h"

using namespace korvel;
using namespace game_desktop;
using namespace dialog_memory;

namespace {

TGameState& Game() { return Form1->State; }

template <class TBox>
TBox* BoxUp() {
  auto* box = dynamic_cast<TBox*>(Application->ActiveForm());
  return box && FormUp(box) ? box : nullptr;
}

// The main window is the active one again, the game running.
void WaitForGame(TLiveRun& R, const std::string& What) {
  R.WaitFor(What, [] { return Application->ActiveForm() == Form1 && FormUp(Form1) && !Form4->Visible(); });
  const unsigned long main = WindowOf(R, Form1);
  for (int i = 0; i < 200 && !R.X().HasFocus(main); ++i) R.Sleep(0.02);
}

// "Ustal": the input box, Text typed and Return.
void AnswerGroupBox(TLiveRun& R, const std::string& Text) {
  ClickControl(R, Form1->MenuButton4);
  R.WaitFor("the input box shows", [] { return BoxUp<TInputBoxForm>() != nullptr; });
  R.X().Type(Text);
  R.X().Key("Return");
  R.WaitFor("the input box closes", [] { return BoxUp<TInputBoxForm>() == nullptr; });
}

}  // namespace

TEST(GameDialogMemory, InputAndMessageBoxesKeepNothing) {
  TPlayFolder folder;
  TLiveRun::Run(RunGame, [&](TLiveRun& R) {
    WaitForOpenMapDialog(R);
    OpenMapFromDialog(R, "dolina.map");
    WaitForGame(R, "the game's window is active");

    CheckKeepsNothing(R, "\"Ustal\" with 3", 20, 100, [&] {
      AnswerGroupBox(R, "3");
      WaitForGame(R, "the group is set");
    });
    CheckKeepsNothing(R, "\"Ustal\" with a wrong number, then the box \"Błąd\"", 20, 100, [&] {
      AnswerGroupBox(R, "x");
      const TSystemDialog box = WaitForPaintedBox(R, "the box \"Błąd\"");
      R.Check(box.Title == "Błąd", "the box is titled \"Błąd\", not \"" + box.Title + "\"");
      R.X().Key("Return");
      WaitForNoSystemDialog(R, "the box \"Błąd\" closes");
      WaitForGame(R, "the game runs again");
    });

    // A castle selected and no gold or wood left: each training it is given
    // is refused with a message box.
    R.OnMain([] {
      for (int b = 1; b <= Game().BuildingCount; ++b)
        Game().Buildings[b].Selected = Game().Buildings[b].Name.Text() == Cp("Zamek") ? 1 : 0;
      Game().Player.Gold = 0;
      Game().Player.Wood = 0;
    });
    CheckKeepsNothing(R, "a refused training", 20, 100, [&] {
      ClickControl(R, Form1->MenuButton8);  // "Wyszkol"
      R.WaitFor("the train dialog shows", [] { return FormUp(Form4); });
      ClickControl(R, Form4->SpeedButton1);
      R.WaitFor("the training is refused in a box", [] {
        auto* box = BoxUp<TMessageForm>();
        return box && box->Text() == Cp("Za mało surowców!");
      });
      R.X().Key("Return");
      WaitForGame(R, "the box and the train dialog close");
    });
    CloseGame(R);
  });
}
