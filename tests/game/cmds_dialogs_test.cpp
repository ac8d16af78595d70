// The select, spell, train and build dialogs: their lists, what a change of
// type row shows and what OK gives. The handlers are called as the toolkit
// calls them; ShowModal is left to the program tests.
#include <gtest/gtest.h>

#include <algorithm>

#include "cmds_fixture.h"
#include "game/BuildForm.h"
#include "game/SelectForm.h"
#include "game/SpellCasting.h"
#include "game/SpellForm.h"
#include "game/TrainBuildOrders.h"
#include "game/TrainForm.h"
#include "platform/toolkit/Dialogs.h"

using namespace korvel;

namespace {

// Collects every item text of the list in display order, duplicates kept, so a whole list can be
// compared against one expected vector.
std::vector<std::string> Rows(const TListBox* List) {
  std::vector<std::string> rows;
  for (int r = 0; r < List->Items()->Count(); ++r) rows.push_back(List->Items()->Strings(r));
  return rows;
}

// Returns the indexes of the selected rows in ascending order, and an empty vector when none is
// selected; with multi-select it gives each chosen row.
std::vector<int> SelectedRows(const TListBox* List) {
  std::vector<int> rows;
  for (int r = 0; r < List->Items()->Count(); ++r)
    if (List->Selected(r)) rows.push_back(r);
  return rows;
}

// Creates each dialog through the application and points it at the shared world W, so the handlers
// change the same state the assertions read.
class Dialogs : public TCmdAppTest {
 protected:
  template <class T>
  T* Make() {
    T* form = nullptr;
    App->CreateForm(form);
    // Game must point at the world before any handler runs, since the handlers read and change the
    // game state through it.
    form->Game = &W.S;
    return form;
  }
  // Answers every message box the handler shows with OK, keeping their texts.
  void AnswerMessages(int Count) {
    // Queues Count answers ahead of the click. The cases then expect PendingAnswers to be zero,
    // which proves that exactly Count boxes were shown. A TMessageForm gives its own text; any
    // other dialog gives the event's text.
    for (int i = 0; i < Count; ++i)
      Driver->AnswerNext([this](TDialogEvent& D) {
        auto* box = dynamic_cast<TMessageForm*>(D.Form);
        Shown.push_back(box ? box->Text() : D.Text);
        D.SetModalResult(mrOk);
      });
  }
  TCmdWorld W;
  // Texts of the answered boxes in the order they were shown; cases that loop clear it before each
  // pass.
  std::vector<std::string> Shown;
};

TEST_F(Dialogs, FramesCaptionsAndTitles) {
  auto* f2 = Make<TForm2>();
  auto* f3 = Make<TForm3>();
  auto* f4 = Make<TForm4>();
  auto* f5 = Make<TForm5>();
  struct Case {
    TForm* Form;
    TLabel* Title;
    std::string Caption;
    int Width, Height;
  } cases[] = {{f2, f2->Label1, "Wybierz", 185, 255},
               {f3, f3->Label1, Cp("Wybierz jednostki i czar"), 360, 246},
               {f4, f4->Label1, Cp("Wybierz budynki i jednostkę"), 358, 246},
               {f5, f5->Label1, Cp("Wybierz budowniczych i budynek"), 360, 246}};
  // Each of the four dialogs is borderless and centred on the screen, and its client size is
  // checked against its own pair.
  for (const Case& c : cases) {
    EXPECT_EQ(c.Form->Caption(), c.Caption);
    EXPECT_EQ(c.Form->BorderStyle(), bsNone);
    EXPECT_EQ(c.Form->Position(), poScreenCenter);
    EXPECT_EQ(c.Form->ClientWidth(), c.Width) << c.Caption;
    EXPECT_EQ(c.Form->ClientHeight(), c.Height) << c.Caption;
  }
  EXPECT_EQ(f2->Label1->Caption(), "Zaznacz");
  for (TLabel* title : {f2->Label1, f3->Label1, f4->Label1, f5->Label1}) {
    EXPECT_EQ(title->Font()->Name(), "Comic Sans MS");
    EXPECT_TRUE(title->Font()->Style().Contains(fsBold));
    EXPECT_EQ(title->Font()->Color(), clBlack);
  }
  for (TListBox* list : {f3->ListBox1, f4->ListBox2, f5->ListBox1}) {
    EXPECT_EQ(list->ItemHeight(), 16);
    EXPECT_EQ(list->Color(), clBlack);
  }
  EXPECT_EQ(f3->Label1->Caption(), f3->Caption());
  EXPECT_EQ(f2->ListBox1->Hint(), "Ctrl - Wielokrotne zaznaczanie");
  EXPECT_EQ(f3->ListBox1->Hint(), Cp("Jednostki zdolne czarować"));
  EXPECT_EQ(f3->ListBox2->Hint(), "Wybierz czar");
  EXPECT_EQ(f4->ListBox1->Hint(), Cp("Budynki zdolne szkolić jednostki"));
  EXPECT_EQ(f4->ListBox2->Hint(), Cp("Wybierz jednostkę"));
  // The hidden third list holds the raw candidates, one row per caster, while the first list shows
  // each type once (see the spell cases below).
  EXPECT_FALSE(f3->ListBox3->Visible());
  EXPECT_TRUE(f3->ListBox1->MultiSelect());
  EXPECT_FALSE(f3->ListBox2->MultiSelect());
  EXPECT_EQ(f4->SpeedButton1->Caption(), "OK");
  EXPECT_EQ(f4->SpeedButton2->Caption(), "Anuluj");
}

// Units come before buildings, and SelectListUnitCount marks the split. With 2 units, row 1 is
// unit 2 and row 3 is building 3 − 2 + 1 = 2.
TEST_F(Dialogs, SelectDialogRowsAndOk) {
  W.Unit("Piechur", 0, 0, 1);
  W.Unit("Piechur", 0, 0, 0);
  W.Building("Zamek", 0, 0, 1);
  W.Building(Cp("Wieża"), 0, 0, 0);
  auto* f = Make<TForm2>();
  f->FormActivate(f);
  EXPECT_EQ(Rows(f->ListBox1), (std::vector<std::string>{"Piechur", "Piechur", "Zamek", Cp("Wieża")}));
  EXPECT_TRUE(SelectedRows(f->ListBox1).empty());
  EXPECT_EQ(W.S.SelectListUnitCount, 2);

  // Rows map by position, not by name: selecting the second of two "Piechur" rows selects unit 2
  // only.
  f->ListBox1->SetSelected(1, true);  // the second of two identical rows
  f->ListBox1->SetSelected(3, true);
  f->SpeedButton1Click(f);
  EXPECT_EQ(f->ModalResult(), mrOk);
  EXPECT_EQ(W.SelectedUnits(), std::vector<int>{2});
  EXPECT_EQ(W.SelectedBuildings(), std::vector<int>{2});

  // Activating again clears the rows' selection, so OK then leaves no unit and no building
  // selected.
  f->FormActivate(f);
  f->SpeedButton1Click(f);  // nothing selected: nothing stays selected
  EXPECT_TRUE(W.SelectedUnits().empty());
  EXPECT_TRUE(W.SelectedBuildings().empty());
}

// Rows are kept from activation while the unit table changes underneath. The selected unit row
// matches neither the moved "Rycerz" in slot 1 nor the new "Piechur" in slot 2, so no unit is
// selected. Row 2 still maps to building 1.
TEST_F(Dialogs, SelectDialogRowsLeftBehindByTheTickSelectNothing) {
  W.Unit("Piechur", 0, 0, 0, 1);
  W.Unit("Rycerz", 0, 0, 0, 1);
  W.Building("Zamek", 0, 0, 0);
  auto* f = Make<TForm2>();
  f->FormActivate(f);
  f->ListBox1->SetSelected(0, true);  // "Piechur"
  f->ListBox1->SetSelected(2, true);  // "Zamek"
  // Behind the dialog the first unit dies: the last one moves into its slot.
  W.S.Units[1] = W.S.Units[2];
  W.S.Units[2] = TUnit{};
  W.S.UnitCount = 1;
  W.Unit("Piechur", 0, 0, 0, 7);  // trained meanwhile
  f->SpeedButton1Click(f);
  EXPECT_TRUE(W.SelectedUnits().empty());
  EXPECT_EQ(W.SelectedBuildings(), std::vector<int>{1});
}

// Three casters with 100 mana each; the mage type's empty middle slot is skipped when its spells
// are listed.
class SpellDialog : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    W.UnitType("Mag", {"Kula Ognia", "", "Uzdrowienie"});  // a gap between the slots
    W.UnitType("Druid", {"Teleportacja"});
    W.Unit("Mag", 0, 0, 1).Mana = 100;
    W.Unit("Druid", 0, 0, 1).Mana = 100;
    W.Unit("Mag", 0, 0, 1).Mana = 100;
    F = Make<TForm3>();
  }
  TForm3* F = nullptr;
};

TEST_F(SpellDialog, ShowListsEachTypeOnceAndTheSpellsOfTheFirst) {
  // An empty candidate list makes SetCandidates return false and leaves the type list empty.
  ASSERT_TRUE(F->SetCandidates(CasterCandidates(W.S)));
  EXPECT_EQ(Rows(F->ListBox3), (std::vector<std::string>{"Mag", "Druid", "Mag"}));
  // Showing the dialog lists each type once in first-seen order, selects row 0 and lists that
  // type's spells with the first one current.
  F->FormShow(F);
  EXPECT_EQ(Rows(F->ListBox1), (std::vector<std::string>{"Mag", "Druid"}));
  EXPECT_EQ(Rows(F->ListBox2), (std::vector<std::string>{Cp("Kula Ognia"), Cp("Uzdrowienie")}));
  EXPECT_EQ(SelectedRows(F->ListBox1), std::vector<int>{0});
  EXPECT_EQ(F->ListBox2->ItemIndex(), 0);
  EXPECT_FALSE(F->SetCandidates({}));
  EXPECT_TRUE(Rows(F->ListBox1).empty());
}

TEST_F(SpellDialog, AnotherTypeRowShowsItsSpellsAndOkCastsThem) {
  F->SetCandidates(CasterCandidates(W.S));
  F->FormShow(F);
  F->ListBox1->SetSelected(0, false);
  F->ListBox1->SetSelected(1, true);
  // A click after the row change refills the spell list from the newly chosen type.
  F->ListBox1Click(F);
  EXPECT_EQ(Rows(F->ListBox2), std::vector<std::string>{Cp("Teleportacja")});
  F->SpeedButton1Click(F);
  // The druid alone casts: only unit 2 stays selected, and it pays 35 of its 100 mana, leaving 65.
  EXPECT_EQ(W.SelectedUnits(), std::vector<int>{2});
  EXPECT_EQ(W.S.Units[2].Mana, 65);
  EXPECT_EQ(W.S.CommandMode, cmSpell);
}

TEST_F(SpellDialog, OkWithAnEmptySpellListActsAsCancel) {
  F->SetCandidates(CasterCandidates(W.S));
  F->FormShow(F);
  F->ListBox1->SetSelected(0, false);
  // With no type row chosen, the click empties the spell list. OK then still closes with mrOk but
  // changes neither the selection nor the mode.
  F->ListBox1Click(F);
  EXPECT_TRUE(Rows(F->ListBox2).empty());
  F->SpeedButton1Click(F);
  EXPECT_EQ(F->ModalResult(), mrOk);
  EXPECT_EQ(W.SelectedUnits(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(W.S.CommandMode, cmNormal);
}

// With both types chosen the list mixes their spells: each row is cast, and
// paid for, by the chosen type that lists it, the later row winning when
// both do.
TEST_F(SpellDialog, WithTwoTypesChosenEachSpellIsCastByTheTypeThatListsIt) {
  // Adds a second "Druid" record listing two spells. With rows 0 and 1 both selected, the spell
  // list shows this record's spells.
  W.UnitType("Druid", {"Teleportacja", "Błyskawica"});  // a second type record of the name
  W.Building("Wieza", 0, 0, 1);
  const struct {
    int Row;
    const char* Spell;
    std::vector<int> Casters;
    std::int32_t Cost;
  } cases[] = {
      {0, "Teleportacja", {2}, 35},    // the druid's first slot overwrote the mage's
      {1, "Uzdrowienie", {1, 3}, 20},  // the mage's third slot
  };
  // Unit selection, mana, mode and the building's selection are reset on each pass, so the cases
  // do not depend on each other.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Spell);
    for (int u = 1; u <= 3; ++u) {
      W.S.Units[u].Selected = 1;
      W.S.Units[u].Mana = 100;
    }
    W.S.Buildings[1].Selected = 1;
    W.S.CommandMode = cmNormal;
    F->SetCandidates(CasterCandidates(W.S));
    F->FormShow(F);
    F->ListBox1->SetSelected(1, true);
    F->ListBox1Click(F);
    ASSERT_EQ(Rows(F->ListBox2), (std::vector<std::string>{Cp("Teleportacja"), Cp("Błyskawica")}));
    // The druid's second record lists the lightning; the list shows the
    // mage's healing in its place for the test.
    F->ListBox2->Items()->SetStrings(1, Cp("Uzdrowienie"));
    F->ListBox2->SetItemIndex(c.Row);
    F->SpeedButton1Click(F);
    EXPECT_EQ(W.SelectedUnits(), c.Casters);
    // Casting deselects the selected building as well as the units that do not cast.
    EXPECT_TRUE(W.SelectedBuildings().empty());
    for (int u = 1; u <= 3; ++u) {
      const bool paid = std::find(c.Casters.begin(), c.Casters.end(), u) != c.Casters.end();
      EXPECT_EQ(W.S.Units[u].Mana, paid ? 100 - c.Cost : 100) << u;
    }
    EXPECT_EQ(W.S.CommandMode, cmSpell);
    EXPECT_EQ(W.S.SpellName, Cp(c.Spell));
  }

  // A spell the later type lists too is cast by it, not by the first.
  for (int u = 1; u <= 3; ++u) {
    W.S.Units[u].Selected = 1;
    W.S.Units[u].Mana = 100;
  }
  W.S.CommandMode = cmNormal;
  F->SetCandidates(CasterCandidates(W.S));
  F->FormShow(F);
  F->ListBox1->SetSelected(1, true);
  F->ListBox1Click(F);
  // Only the druid pays: 100 − 60 leaves 40 mana on unit 2.
  F->ListBox2->SetItemIndex(1);  // "Błyskawica", listed by the druid only
  F->SpeedButton1Click(F);
  EXPECT_EQ(W.SelectedUnits(), std::vector<int>{2});
  EXPECT_EQ(W.S.Units[2].Mana, 40);
}

// A spell none of the chosen types lists changes nothing and says why.
TEST_F(SpellDialog, ASpellNoChosenTypeListsChangesNothingAndSaysWhy) {
  W.Building("Wieza", 0, 0, 1);
  const std::string spells[] = {Cp("Błyskawica"), "Zaklinanie"};  // in the table, and not
  for (const std::string& spell : spells) {
    SCOPED_TRACE(spell);
    Shown.clear();
    F->SetCandidates(CasterCandidates(W.S));
    F->FormShow(F);
    F->ListBox1->SetSelected(1, true);
    F->ListBox1Click(F);
    F->ListBox2->Items()->SetStrings(0, spell);
    // The snapshot lets each unit, the spell name and the mode be compared after the refused OK.
    const TGameState before = W.S;
    AnswerMessages(1);
    F->SpeedButton1Click(F);
    EXPECT_EQ(Shown, std::vector<std::string>{Cp("Wybrane jednostki nie znają tego czaru!")});
    EXPECT_EQ(Driver->PendingAnswers(), 0);
    EXPECT_EQ(W.SelectedUnits(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(W.SelectedBuildings(), std::vector<int>{1});
    for (int u = 1; u <= 3; ++u) EXPECT_EQ(W.S.Units[u], before.Units[u]);
    EXPECT_EQ(W.S.CommandMode, cmNormal);
    EXPECT_EQ(W.S.SpellName, before.SpellName);
  }
  // With no type row chosen, row 0 stands for the chosen type.
  Shown.clear();
  F->SetCandidates(CasterCandidates(W.S));
  F->FormShow(F);
  // Row 0 is deselected without a click, so the spell list is refilled by hand. The mage type of
  // row 0 does not list "Teleportacja", so one box is shown and all three units stay selected.
  F->ListBox1->SetSelected(0, false);
  F->ListBox2->Items()->Clear();
  F->ListBox2->Items()->Add("Teleportacja");
  F->ListBox2->SetItemIndex(0);
  AnswerMessages(1);
  F->SpeedButton1Click(F);
  EXPECT_EQ(Shown.size(), 1u);
  EXPECT_EQ(W.SelectedUnits(), (std::vector<int>{1, 2, 3}));
}

TEST_F(SpellDialog, ShortManaShowsOneBoxPerCaster) {
  // Both mages fall short of the chosen spell's cost, while the druid in unit 2 is not of the
  // chosen type. Exactly two boxes appear, and the mode stays normal.
  W.S.Units[1].Mana = 45;
  W.S.Units[3].Mana = 10;
  F->SetCandidates(CasterCandidates(W.S));
  F->FormShow(F);
  AnswerMessages(2);
  F->SpeedButton1Click(F);
  EXPECT_EQ(Shown, (std::vector<std::string>{Cp("Za mało many!"), Cp("Za mało many!")}));
  EXPECT_EQ(Driver->PendingAnswers(), 0);
  EXPECT_EQ(W.S.CommandMode, cmNormal);
}

class TrainDialog : public Dialogs {
 protected:
  // Training a unit here costs 100 gold and the player has 150. Buildings 1 and 3 are "Koszary"
  // and building 2 is "Stajnia", all selected. Showing the dialog lists each building type once,
  // along with the first type's unit.
  void SetUp() override {
    Dialogs::SetUp();
    W.UnitType("Piechur", {}, 0, {}, 100, 0);
    W.UnitType("Rycerz", {}, 0, {}, 100, 0);
    W.BuildingType("Koszary", {"Piechur"});
    W.BuildingType("Stajnia", {"Rycerz"});
    W.S.Player.Gold = 150;
    W.Building("Koszary", 0, 0, 1);
    W.Building("Stajnia", 0, 0, 1);
    W.Building("Koszary", 0, 0, 1);
    F = Make<TForm4>();
    F->SetCandidates(TrainerCandidates(W.S));
    F->FormShow(F);
  }
  TForm4* F = nullptr;
};

TEST_F(TrainDialog, TypesAndTheUnitsOfTheChosenType) {
  EXPECT_EQ(Rows(F->ListBox1), (std::vector<std::string>{"Koszary", "Stajnia"}));
  EXPECT_EQ(Rows(F->ListBox2), std::vector<std::string>{"Piechur"});
  F->ListBox1->SetSelected(1, true);
  F->ListBox1Click(F);
  EXPECT_EQ(Rows(F->ListBox2), std::vector<std::string>{"Rycerz"});
  EXPECT_EQ(F->ListBox2->ItemIndex(), 0);
}

TEST_F(TrainDialog, OkTrainsInEachSelectedBuildingOfTheTypeWhileGoldLasts) {
  AnswerMessages(1);
  // 150 gold pays for one "Piechur" in building 1 and leaves 50, too little for building 3. That
  // building gets no order and a shortage box appears. Both barracks stay selected and the stable
  // is deselected.
  F->SpeedButton1Click(F);
  EXPECT_EQ(W.S.Buildings[1].TrainUnit.Text(), "Piechur");
  EXPECT_TRUE(W.S.Buildings[3].TrainUnit.Empty());
  EXPECT_EQ(W.S.Player.Gold, 50);
  EXPECT_EQ(Shown, std::vector<std::string>{Cp("Za mało surowców!")});
  EXPECT_EQ(W.SelectedBuildings(), (std::vector<int>{1, 3}));
}

TEST_F(TrainDialog, OkOfTheSecondTypeTrainsItsOwnUnit) {
  F->ListBox1->SetSelected(0, false);
  F->ListBox1->SetSelected(1, true);
  F->ListBox1Click(F);
  // Choosing the second type trains "Rycerz" in building 2 only, spends 100 gold and keeps only
  // that building selected.
  F->SpeedButton1Click(F);
  EXPECT_EQ(W.S.Buildings[2].TrainUnit.Text(), "Rycerz");
  EXPECT_EQ(W.SelectedBuildings(), std::vector<int>{2});
  EXPECT_EQ(W.S.Player.Gold, 50);
}

TEST_F(TrainDialog, CancelChangesNothing) {
  // Cancel closes with mrCancel and leaves every building selected and the gold at 150.
  F->SpeedButton2Click(F);
  EXPECT_EQ(F->ModalResult(), mrCancel);
  EXPECT_EQ(W.SelectedBuildings(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(W.S.Player.Gold, 150);
}

TEST_F(Dialogs, BuildDialogGivesTheFirstBuilderTheChosenBuilding) {
  // "Piechur" lists no buildings and is left out of the builders. The empty first slot of
  // "Robotnik" is skipped, giving "Farma" and "Zamek".
  W.UnitType("Robotnik", {}, 3, {"", "Farma", "Zamek"});
  W.UnitType("Piechur");
  W.BuildingType("Zamek", {}, 10, 10);
  W.BuildingType("Farma", {}, 10, 10);
  W.S.Player.Gold = W.S.Player.Wood = 100;
  W.Unit("Piechur", 0, 0, 1);
  W.Unit("Robotnik", 30, 30, 1);
  W.Unit("Robotnik", 60, 60, 1);
  auto* f = Make<TForm5>();
  ASSERT_TRUE(f->SetCandidates(BuilderCandidates(W.S)));
  f->FormShow(f);
  EXPECT_EQ(Rows(f->ListBox1), std::vector<std::string>{"Robotnik"});
  EXPECT_EQ(Rows(f->ListBox2), (std::vector<std::string>{"Farma", "Zamek"}));
  f->ListBox2->SetItemIndex(1);
  // Only the first builder, unit 2, gets the order, while both builders stay selected and placing
  // starts. Gold drops by 10, from 100 to 90.
  f->SpeedButton1Click(f);
  EXPECT_EQ(W.S.Units[2].BuildName.Text(), "Zamek");
  EXPECT_TRUE(W.S.Units[3].BuildName.Empty());
  EXPECT_EQ(W.SelectedUnits(), (std::vector<int>{2, 3}));
  EXPECT_EQ(W.S.CommandMode, cmPlace);
  EXPECT_EQ(W.S.Player.Gold, 90);
}

// OK with the table the new object needs already full: one message box in
// the game's style, and no order.
TEST_F(TrainDialog, OkWithAFullUnitTableSaysSo) {
  // A full unit table refuses the order before any gold is spent: one box, no training, and the
  // gold stays at 150.
  W.S.UnitCount = MaxUnits;
  AnswerMessages(1);
  F->SpeedButton1Click(F);
  EXPECT_EQ(Shown, std::vector<std::string>{Cp("Za dużo jednostek!")});
  EXPECT_EQ(Driver->PendingAnswers(), 0);
  EXPECT_TRUE(W.S.Buildings[1].TrainUnit.Empty());
  EXPECT_EQ(W.S.Player.Gold, 150);
}

TEST_F(Dialogs, BuildOkWithAFullBuildingTableSaysSo) {
  W.UnitType("Robotnik", {}, 3, {"Farma"});
  W.BuildingType("Farma", {}, 10, 10);
  W.S.Player.Gold = W.S.Player.Wood = 100;
  W.Unit("Robotnik", 30, 30, 1);
  // A full building table refuses the build: one box, no build order, the mode stays normal and
  // the gold stays at 100.
  W.S.BuildingCount = MaxBuildings;
  auto* f = Make<TForm5>();
  ASSERT_TRUE(f->SetCandidates(BuilderCandidates(W.S)));
  f->FormShow(f);
  AnswerMessages(1);
  f->SpeedButton1Click(f);
  EXPECT_EQ(Shown, std::vector<std::string>{Cp("Za dużo budynków!")});
  EXPECT_EQ(Driver->PendingAnswers(), 0);
  EXPECT_TRUE(W.S.Units[1].BuildName.Empty());
  EXPECT_EQ(W.S.CommandMode, cmNormal);
  EXPECT_EQ(W.S.Player.Gold, 100);
}

}  // namespace
