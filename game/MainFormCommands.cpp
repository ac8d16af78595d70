// The main window's command handlers: the mouse over the game surface, the
// view panel's buttons (hide/show, centre, select dialog, open map, music,
// about box) and the command bar (select, deselect, stop, groups, attack,
// spells, training, construction, the visible list).
//
// "Wybierz", "Ustal" and "Zawołaj" are usable exactly while the game is not
// waiting for a spell's target; every handler that can change the mode brings
// them in line.
#include "game/BuildForm.h"
#include "game/CommandPanel.h"
#include "game/MainForm.h"
#include "game/MouseCommands.h"
#include "game/ObjectLists.h"
#include "game/OpenMapForm.h"
#include "game/SelectForm.h"
#include "game/SpellCasting.h"
#include "game/SpellForm.h"
#include "game/TrainBuildOrders.h"
#include "game/TrainForm.h"
#include "platform/rtl/Cp1250.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/win/Window.h"

namespace korvel {

namespace {

// The height of the view panel while it is hidden.
constexpr int HiddenPanelHeight = 40;

}  // namespace

// Called from the constructor's load step after CreateComponents, because every component whose
// event is bound here must already exist.
void TForm1::BindCommandHandlers() {
  DXDraw1->OnMouseDown = TMouseEvent(this, &TForm1::DXDraw1MouseDown);
  DXDraw1->OnMouseUp = TMouseEvent(this, &TForm1::DXDraw1MouseUp);
  DXDraw1->OnMouseMove = TMouseMoveEvent(this, &TForm1::DXDraw1MouseMove);
  SpeedButton2->OnClick = TNotifyEvent(this, &TForm1::SpeedButton2Click);
  SpeedButton3->OnClick = TNotifyEvent(this, &TForm1::SpeedButton3Click);
  SpeedButton4->OnClick = TNotifyEvent(this, &TForm1::SpeedButton4Click);
  SpeedButton5->OnClick = TNotifyEvent(this, &TForm1::SpeedButton5Click);
  SpeedButton6->OnClick = TNotifyEvent(this, &TForm1::SpeedButton6Click);
  MusicButton1->OnClick = TNotifyEvent(this, &TForm1::MusicButton1Click);
  MusicButton2->OnClick = TNotifyEvent(this, &TForm1::MusicButton2Click);
  MenuButton1->OnClick = TNotifyEvent(this, &TForm1::MenuButton1Click);
  MenuButton2->OnClick = TNotifyEvent(this, &TForm1::MenuButton2Click);
  MenuButton3->OnClick = TNotifyEvent(this, &TForm1::MenuButton3Click);
  MenuButton4->OnClick = TNotifyEvent(this, &TForm1::MenuButton4Click);
  MenuButton5->OnClick = TNotifyEvent(this, &TForm1::MenuButton5Click);
  MenuButton6->OnClick = TNotifyEvent(this, &TForm1::MenuButton6Click);
  MenuButton7->OnClick = TNotifyEvent(this, &TForm1::MenuButton7Click);
  MenuButton8->OnClick = TNotifyEvent(this, &TForm1::MenuButton8Click);
  MenuButton9->OnClick = TNotifyEvent(this, &TForm1::MenuButton9Click);
  ListBox2->OnClick = TNotifyEvent(this, &TForm1::ListBox2Click);
}

// MousePress does not call this, so after a click on the surface the buttons catch up on the
// release.
void TForm1::UpdateSpellButtons() {
  const bool enabled = State.CommandMode != cmSpell;
  SpeedButton4->SetEnabled(enabled);
  MenuButton4->SetEnabled(enabled);
  MenuButton5->SetEnabled(enabled);
}

// Wraps PlaySound so the mouse commands can play effects by wave index. An index outside the wave
// list plays nothing.
TSoundSink TForm1::SoundSink() {
  return [this](int Index) { PlaySound(Index); };
}

// The mouse over the game surface.

void TForm1::DXDraw1MouseDown(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  // The surface's current size goes with the point so the press can be mapped onto the view.
  MousePress(State, Button, X, Y, DXDraw1->Width(), DXDraw1->Height(), SoundSink());
}

void TForm1::DXDraw1MouseUp(TObject*, TMouseButton Button, TShiftState Shift, int X, int Y) {
  MouseRelease(State, Button, Shift, X, Y, DXDraw1->Width(), DXDraw1->Height(), SoundSink());
  // Only a left-button release refreshes the selection lists. The mode buttons are brought in line
  // after any release.
  if (Button == mbLeft) RefreshLists();
  UpdateSpellButtons();
}

void TForm1::DXDraw1MouseMove(TObject*, TShiftState, int X, int Y) {
  // The hover label is rewritten only when MouseMoveOver returns true.
  if (MouseMoveOver(State, X, Y, DXDraw1->Width(), DXDraw1->Height())) Label2->SetCaption(HoverCaption(State));
}

// The view panel.

void TForm1::SpeedButton2Click(TObject*) { CentreOnSelectedUnit(State); }

void TForm1::SpeedButton3Click(TObject*) {
  // The panel counts as shown exactly while its height equals the one saved at start-up. Example:
  // with 289 saved, a click at 289 shrinks it to 40 and shows "Pokaż"; a click at 40 (or any other
  // height) restores 289 and shows "Ukryj".
  if (Panel1->Height() == State.SavedPanelHeight) {
    Panel1->SetHeight(HiddenPanelHeight);
    SpeedButton3->SetCaption(Cp("Pokaż"));
  } else {
    Panel1->SetHeight(State.SavedPanelHeight);
    SpeedButton3->SetCaption("Ukryj");
  }
}

void TForm1::SpeedButton4Click(TObject*) {
  // While a placement is pending the select dialog stays shut. The dialog gets the state pointer
  // before it shows, and the lists refresh after it closes.
  if (State.CommandMode == cmPlace) return;
  Form2->Game = &State;
  Form2->ShowModal();
  RefreshLists();
}

void TForm1::SpeedButton5Click(TObject*) {
  Application->MessageBox(Cp("Korvel\n\nStrategia czasu rzeczywistego na silniku Brask Engine.\n"
                             "Zaznaczaj jednostki myszą, prawym przyciskiem wydawaj rozkazy,\n"
                             "a polecenia wybieraj z paska na dole ekranu."),
                          "Informacja", MB_ICONINFORMATION | MB_OK);
}

// Reopens the same open-map dialog start-up uses, over the same state.
void TForm1::SpeedButton6Click(TObject*) {
  Form6->Game = &State;
  Form6->ShowModal();
}

void TForm1::MusicButton1Click(TObject*) {
  if (MediaPlayer1) MediaPlayer1->Play();
}

void TForm1::MusicButton2Click(TObject*) {
  // Stopping rewinds the player.
  if (MediaPlayer1) MediaPlayer1->Rewind();
}

// The command bar.

void TForm1::MenuButton1Click(TObject*) {
  // Acts on the rows marked in the hidden object list ListBox1, then rebuilds both lists.
  SelectMarkedRows(State, ListBox1);
  RefreshLists();
}

void TForm1::MenuButton2Click(TObject*) {
  DeselectMarkedRows(State, ListBox1);
  RefreshLists();
}

void TForm1::MenuButton3Click(TObject*) {
  StopMarkedRows(State, ListBox1);
  UpdateSpellButtons();
}

// GroupInput holds the typed text only until it is parsed, then the number's decimal text.
// Example: "abc" shows the warning, leaves Number 0, sets GroupInput to "0" and returns false.
bool TForm1::AskGroupNumber(std::int32_t& Number) {
  State.GroupInput = InputBox(Cp("Podaj liczbę"), Cp("Wpisz liczbę od 1 do 9"), "");
  const bool valid = ReadGroupNumber(State.GroupInput, Number);
  if (!valid) Application->MessageBox(Cp("Podałeś niewłaściwe wartości!"), Cp("Błąd"), MB_ICONWARNING | MB_OK);
  State.GroupInput = std::to_string(Number);
  return valid;
}

void TForm1::MenuButton4Click(TObject*) {
  std::int32_t n = 0;
  // The result is not checked, so a rejected entry still reaches SetGroup with n = 0.
  AskGroupNumber(n);
  SetGroup(State, n);
}

void TForm1::MenuButton5Click(TObject*) {
  std::int32_t n = 0;
  AskGroupNumber(n);
  // As with "Ustal", a rejected entry calls group 0. The lists refresh because calling a group can
  // change the selection.
  CallGroup(State, n);
  RefreshLists();
}

void TForm1::MenuButton6Click(TObject*) {
  EnterAttackMode(State);
  UpdateSpellButtons();
}

void TForm1::MenuButton7Click(TObject*) {
  // A pending placement blocks the dialog. Otherwise any other pending mode, such as a spell
  // target or an attack, drops to cmNormal before the candidates are gathered.
  if (State.CommandMode == cmPlace) return;
  State.CommandMode = cmNormal;
  Form3->Game = &State;
  // The dialog shows only when SetCandidates returns true. The lists and mode buttons are
  // refreshed either way, since the mode was reset above.
  if (Form3->SetCandidates(CasterCandidates(State))) Form3->ShowModal();
  RefreshLists();
  UpdateSpellButtons();
}

void TForm1::MenuButton8Click(TObject*) {
  if (State.CommandMode == cmPlace) return;
  State.CommandMode = cmNormal;
  Form4->Game = &State;
  if (Form4->SetCandidates(TrainerCandidates(State))) Form4->ShowModal();
  RefreshLists();
  UpdateSpellButtons();
}

void TForm1::MenuButton9Click(TObject*) {
  if (State.CommandMode == cmPlace) return;
  State.CommandMode = cmNormal;
  Form5->Game = &State;
  if (Form5->SetCandidates(BuilderCandidates(State))) Form5->ShowModal();
  RefreshLists();
  UpdateSpellButtons();
}

// Marks in ListBox1 the rows whose names are selected in ListBox2, which are the rows the command
// bar's buttons then act on.
void TForm1::ListBox2Click(TObject*) { MarkRowsOfSelectedNames(State, ListBox1, ListBox2); }

}  // namespace korvel
