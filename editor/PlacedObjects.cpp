/*
 * Rules for the editor's unit and building tables, which hold objects in slots 1 through their
 * count. The identifier functions list and search the placed objects. The FieldsOf functions turn
 * a slot into dialog fields, with stats as percentages of the matching type's values. The Write
 * functions turn fields back into a slot, appending a new one when EditIndex is 0. DeleteSlots
 * removes objects by identifier and keeps each table packed by moving the last object into every
 * gap.
 */
#include "editor/PlacedObjects.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "world/Arith.h"
#include "world/ObjectNames.h"

namespace sandreth {

std::vector<std::string> UnitIdentifiers(const TEditorState& State) {
  std::vector<std::string> ids;
  // The loop stops at the count or at MaxUnits, whichever is smaller. Slot 0 is never listed, and
  // list entry i-1 is slot i.
  for (int i = 1; i <= State.UnitCount && i <= MaxUnits; ++i)
    ids.push_back(ObjectIdentifier(State.Units[static_cast<size_t>(i)]));
  return ids;
}

std::vector<std::string> BuildingIdentifiers(const TEditorState& State) {
  std::vector<std::string> ids;
  for (int i = 1; i <= State.BuildingCount && i <= MaxBuildings; ++i)
    ids.push_back(ObjectIdentifier(State.Buildings[static_cast<size_t>(i)]));
  return ids;
}

int FindUnitSlot(const TEditorState& State, const std::string& Id) {
  // The scan never stops early, so duplicate identifiers resolve to the highest slot. A result of
  // 0 means none was found.
  int found = 0;
  for (int i = 1; i <= State.UnitCount && i <= MaxUnits; ++i)
    if (ObjectIdentifier(State.Units[static_cast<size_t>(i)]) == Id) found = i;
  return found;
}

int FindBuildingSlot(const TEditorState& State, const std::string& Id) {
  int found = 0;
  for (int i = 1; i <= State.BuildingCount && i <= MaxBuildings; ++i)
    if (ObjectIdentifier(State.Buildings[static_cast<size_t>(i)]) == Id) found = i;
  return found;
}

std::int32_t PercentOf(std::int32_t V, std::int32_t Max) {
  // A maximum of 0 would divide by zero, so it reports a full 100.
  if (Max == 0) return 100;
  // The 64-bit product cannot overflow, and the result is truncated and clamped to 1 to 100. HP 37
  // of 40 gives 92; HP 0 gives 1; HP 50 of 40 gives 100.
  const std::int64_t p = std::int64_t{V} * 100 / Max;
  return static_cast<std::int32_t>(p < 1 ? 1 : (p > 100 ? 100 : p));
}

std::int32_t ValueOfPercent(std::int32_t Pct, std::int32_t Max) {
  // This is also truncated, so the trip does not return the start value: 92 percent of 40 is 36,
  // not 37. The Kept flags exist so unchanged stats avoid this loss.
  return static_cast<std::int32_t>(std::int64_t{Pct} * Max / 100);
}

TUnitFields UnitFieldsOf(const TEditorState& State, int Index, const TUnitFields& Base) {
  TUnitFields f = Base;
  // An out-of-range index returns Base unchanged, so the caller's defaults stand.
  if (Index < 1 || Index > State.UnitCount || Index > MaxUnits) return f;
  const TUnit& u = State.Units[static_cast<size_t>(Index)];
  f.Name = u.Name.Text();
  f.X = u.X;
  f.Y = u.Y;
  f.TargetX = u.TargetX;
  f.TargetY = u.TargetY;
  f.Selected = u.Selected != 0;
  f.Group = u.Group;
  // Each type with the unit's name is applied in turn, so the last match wins. With no match the
  // stats stay as Base gives them.
  for (int t = 1; t <= State.UnitTypeCount && t <= MaxUnitTypes; ++t) {
    const TUnitType& type = State.UnitTypes[static_cast<size_t>(t)];
    if (!(type.Name == u.Name)) continue;
    f.LifePct = PercentOf(u.HP, type.MaxHP);
    f.AttackPct = PercentOf(u.Attack, type.Attack);
    f.DefensePct = PercentOf(u.Defense, type.Defense);
    if (type.MaxMana != 0) f.ManaPct = PercentOf(u.Mana, type.MaxMana);
  }
  return f;
}

TBuildingFields BuildingFieldsOf(const TEditorState& State, int Index, const TBuildingFields& Base) {
  TBuildingFields f = Base;
  if (Index < 1 || Index > State.BuildingCount || Index > MaxBuildings) return f;
  const TBuilding& b = State.Buildings[static_cast<size_t>(Index)];
  f.Name = b.Name.Text();
  f.X = b.X;
  f.Y = b.Y;
  f.Selected = b.Selected != 0;
  f.Group = b.Group;
  for (int t = 1; t <= State.BuildingTypeCount && t <= MaxBuildingTypes; ++t) {
    const TBuildingType& type = State.BuildingTypes[static_cast<size_t>(t)];
    if (!(type.Name == b.Name)) continue;
    f.LifePct = PercentOf(b.HP, type.MaxHP);
    f.AttackPct = PercentOf(b.Attack, type.Attack);
    f.DefensePct = PercentOf(b.Defense, type.Defense);
  }
  return f;
}

int WriteUnit(TEditorState& State, const TUnitFields& Fields) {
  if (Fields.Name.empty()) return 0;
  const bool creating = State.EditIndex == 0;
  int s = 0;
  if (creating) {
    // With the table full nothing changes and 0 is returned.
    if (State.UnitCount >= MaxUnits) return 0;
    s = ++State.UnitCount;
    // The new slot is reset before being filled, so fields not written below start from their
    // defaults.
    State.Units[static_cast<size_t>(s)] = TUnit{};
  } else {
    if (State.EditIndex < 1 || State.EditIndex > State.UnitCount || State.EditIndex > MaxUnits) return 0;
    s = State.EditIndex;
  }
  TUnit& u = State.Units[static_cast<size_t>(s)];
  u.Name.Assign(Fields.Name);
  u.X = Snap3(Fields.X);
  u.Y = Snap3(Fields.Y);
  u.TargetX = Snap3(Fields.TargetX);
  u.TargetY = Snap3(Fields.TargetY);
  u.Selected = Fields.Selected ? 1 : 0;
  u.Group = Fields.Group;
  // An edit keeps the unit's attack target; only a new unit starts with it cleared.
  if (creating) u.AttackTarget.Clear();
  for (int t = 1; t <= State.UnitTypeCount && t <= MaxUnitTypes; ++t) {
    const TUnitType& type = State.UnitTypes[static_cast<size_t>(t)];
    if (!(type.Name == u.Name)) continue;
    // A new unit always takes its stats from the percentages; an edit does so only where the Kept
    // flag is false. LifePct 50 with MaxHP 120 gives HP 60.
    if (creating || !Fields.LifeKept) u.HP = ValueOfPercent(Fields.LifePct, type.MaxHP);
    if (creating || !Fields.AttackKept) u.Attack = ValueOfPercent(Fields.AttackPct, type.Attack);
    if (creating || !Fields.DefenseKept) u.Defense = ValueOfPercent(Fields.DefensePct, type.Defense);
    // A new unit gets mana only if its type has mana. An edit writes mana whenever ManaKept is
    // false, which gives 0 for a type with MaxMana 0.
    if (creating ? type.MaxMana != 0 : !Fields.ManaKept) u.Mana = ValueOfPercent(Fields.ManaPct, type.MaxMana);
  }
  // Every written object starts at number 1 and is raised past the other
  // objects of its type name.
  u.Number = NextObjectNumber(State.Units, State.UnitCount, s, u.Name, 1);
  return s;
}

int WriteBuilding(TEditorState& State, const TBuildingFields& Fields) {
  if (Fields.Name.empty()) return 0;
  const bool creating = State.EditIndex == 0;
  int s = 0;
  if (creating) {
    if (State.BuildingCount >= MaxBuildings) return 0;
    s = ++State.BuildingCount;
    State.Buildings[static_cast<size_t>(s)] = TBuilding{};
  } else {
    if (State.EditIndex < 1 || State.EditIndex > State.BuildingCount || State.EditIndex > MaxBuildings) return 0;
    s = State.EditIndex;
  }
  TBuilding& b = State.Buildings[static_cast<size_t>(s)];
  b.Name.Assign(Fields.Name);
  // Unlike units, building positions are stored without Snap3.
  b.X = Fields.X;
  b.Y = Fields.Y;
  b.Selected = Fields.Selected ? 1 : 0;
  b.Group = Fields.Group;
  if (creating) b.AttackTarget.Clear();
  for (int t = 1; t <= State.BuildingTypeCount && t <= MaxBuildingTypes; ++t) {
    const TBuildingType& type = State.BuildingTypes[static_cast<size_t>(t)];
    if (!(type.Name == b.Name)) continue;
    if (creating || !Fields.LifeKept) b.HP = ValueOfPercent(Fields.LifePct, type.MaxHP);
    if (creating || !Fields.AttackKept) b.Attack = ValueOfPercent(Fields.AttackPct, type.Attack);
    if (creating || !Fields.DefenseKept) b.Defense = ValueOfPercent(Fields.DefensePct, type.Defense);
  }
  b.Number = NextObjectNumber(State.Buildings, State.BuildingCount, s, b.Name, 1);
  return s;
}

namespace {

template <typename TSlot, std::size_t N>
int DeleteSlots(std::array<TSlot, N>& Table, std::int32_t& Count, const std::string& Id) {
  int removed = 0;
  int i = 1;
  // The bound i < N keeps the index inside the array even if Count reaches N.
  while (i <= Count && i < static_cast<int>(N)) {
    if (ObjectIdentifier(Table[static_cast<size_t>(i)]) != Id) {
      ++i;
      continue;
    }
    // The last object moves into the gap and is compared in its turn.
    const int last = Count;
    // Slot i takes the last object and i does not advance, so the moved object is compared next.
    // For A, X, B, X with X removed: slot 2 gets X from slot 4, then B from slot 3, leaving A, B
    // with 2 removed.
    if (i != last) Table[static_cast<size_t>(i)] = Table[static_cast<size_t>(last)];
    // The vacated last slot is reset so nothing stale lies past the count. When i is the last
    // slot, this clears the matched object itself.
    Table[static_cast<size_t>(last)] = TSlot{};
    --Count;
    ++removed;
  }
  return removed;
}

}  // namespace

// Returns how many objects were removed, or 0 when none match.
int DeleteUnits(TEditorState& State, const std::string& Id) { return DeleteSlots(State.Units, State.UnitCount, Id); }
int DeleteBuildings(TEditorState& State, const std::string& Id) {
  return DeleteSlots(State.Buildings, State.BuildingCount, Id);
}

}  // namespace sandreth
