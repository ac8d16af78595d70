/*
 * Advances the game state by one tick, reading and writing only TGameState and using wrapping
 * arithmetic. The tick counter drives periodic mana. Training runs per building and construction
 * per builder, both advancing by ProgressStep. On completion each fills the next slot at the end
 * of the unit or building table, or holds its progress while that table is full. The remaining
 * steps move the view by held keys or a followed unit and turn a control point into the cursor's
 * world position.
 */
#include "game/Simulation.h"

#include "game/CodeBox.h"
#include "game/Movement.h"
#include "world/ObjectNames.h"

namespace korvel {

std::int32_t ProgressStep(const TGameState& Game) { return SpeedUpActive(Game) ? 10 : 1; }

void AdvanceTickAndMana(TGameState& Game) {
  // Tick runs from 0 to 999, and Tick % 50 == 1 holds twenty times per cycle.
  Game.Tick = (Game.Tick + 1) % 1000;
  if (Game.Tick % 50 != 1) return;
  for (int u = 1; u <= Game.UnitCount; ++u) {
    TUnit& unit = Game.Units[static_cast<size_t>(u)];
    for (int t = 1; t <= Game.UnitTypeCount; ++t) {
      const TUnitType& type = Game.UnitTypes[static_cast<size_t>(t)];
      // The inner loop does not stop at the first match, so a unit whose name matches two class-2
      // types gains two mana.
      if (type.Name == unit.Name && type.Class == 2) unit.Mana = WrapAdd(unit.Mana, 1);
    }
  }
}

namespace {

// Whether a unit type named Name is done at Progress.
bool TrainingDone(const TGameState& Game, const TShortString& Name, std::int32_t Progress) {
  // One matching type that is done is enough; with no type of that name the training never
  // completes.
  for (int t = 1; t <= Game.UnitTypeCount; ++t) {
    const TUnitType& type = Game.UnitTypes[static_cast<size_t>(t)];
    if (type.Name == Name && type.TrainTime <= Progress) return true;
  }
  return false;
}

// The same rule as TrainingDone, checked against the building types' BuildTime.
bool ConstructionDone(const TGameState& Game, const TShortString& Name, std::int32_t Progress) {
  for (int t = 1; t <= Game.BuildingTypeCount; ++t) {
    const TBuildingType& type = Game.BuildingTypes[static_cast<size_t>(t)];
    if (type.Name == Name && type.BuildTime <= Progress) return true;
  }
  return false;
}

// A new unit that would stand on blocking ground at the building's spawn
// point stands instead on the nearest point of the 3-pixel grid that is
// standing ground (plain, inside the map's edges) within TrainPlacementReach
// of it, nearest the building when several are as near, with no order to go
// anywhere else. With none that near it stays at the spawn point.
void PlaceOnStandingGround(const TGameState& Game, const TBuilding& Building, TUnit& Unit) {
  // Units already on passable ground, or whose terrain is not tested, keep the spawn point.
  if (!TerrainTested(Game, Unit) || !BlockingUnder(Game, Unit.X, Unit.Y)) return;
  const TGroundPoint p = NearestStandingGround(Game, Unit.X, Unit.Y, Building.X, Building.Y, true, TrainPlacementReach);
  if (!p.Found) return;
  // The target moves with the unit, so it has no order to walk back to the spawn point.
  Unit.X = Unit.TargetX = p.X;
  Unit.Y = Unit.TargetY = p.Y;
}

}  // namespace

void AdvanceTraining(TGameState& Game, const TSoundSink& Sound) {
  const std::int32_t step = ProgressStep(Game);
  for (int b = 1; b <= Game.BuildingCount; ++b) {
    TBuilding& building = Game.Buildings[static_cast<size_t>(b)];
    if (building.TrainProgress <= 0) continue;
    // Kept in a local so that a full table leaves TrainProgress as it was.
    const std::int32_t progress = WrapAdd(building.TrainProgress, step);
    const bool done = TrainingDone(Game, building.TrainUnit, progress);
    // A full table has no slot for the unit: the training waits.
    if (done && Game.UnitCount >= MaxUnits) continue;
    building.TrainProgress = progress;
    if (!done) continue;

    building.TrainProgress = 0;
    ++Game.UnitCount;
    if (Sound) Sound(sndTrain);
    // After the increment UnitCount is the new slot, and the reset clears whatever that slot held
    // before.
    TUnit& unit = Game.Units[static_cast<size_t>(Game.UnitCount)];
    unit = TUnit{};
    unit.Name = building.TrainUnit;
    // The position is snapped to the grid, while the target keeps the raw offset of 60 from the
    // building's X and Y.
    unit.X = Snap3(WrapAdd(building.X, 60));
    unit.Y = Snap3(WrapAdd(building.Y, 60));
    unit.TargetX = WrapAdd(building.X, 60);
    unit.TargetY = WrapAdd(building.Y, 60);
    // Stats come from every type of that name in table order, so the last match wins; with none,
    // the unit keeps TUnit's defaults.
    for (int t = 1; t <= Game.UnitTypeCount; ++t) {
      const TUnitType& type = Game.UnitTypes[static_cast<size_t>(t)];
      if (!(type.Name == unit.Name)) continue;
      unit.HP = type.MaxHP;
      unit.Attack = type.Attack;
      unit.Defense = type.Defense;
      unit.Mana = type.MaxMana;
    }
    // Numbering looks only at the slots before the new one.
    unit.Number = NextObjectNumber(Game.Units, Game.UnitCount - 1, 0, unit.Name, 0);
    PlaceOnStandingGround(Game, building, unit);
    // With TrainProgress already 0 and the name cleared, the building is idle until a new order.
    building.TrainUnit.Clear();
  }
}

void AdvanceConstruction(TGameState& Game, const TSoundSink& Sound) {
  const std::int32_t step = ProgressStep(Game);
  for (int u = 1; u <= Game.UnitCount; ++u) {
    TUnit& builder = Game.Units[static_cast<size_t>(u)];
    if (builder.BuildProgress <= 0 || builder.BuildName.Empty() || Game.CommandMode == cmPlace) continue;
    // Only a builder standing exactly on its snapped target makes progress, so a builder still
    // walking pauses.
    if (Snap3(builder.TargetX) != builder.X || Snap3(builder.TargetY) != builder.Y) continue;
    const std::int32_t progress = WrapAdd(builder.BuildProgress, step);
    const bool done = ConstructionDone(Game, builder.BuildName, progress);
    if (done && Game.BuildingCount >= MaxBuildings) continue;
    builder.BuildProgress = progress;
    if (!done) continue;

    builder.BuildProgress = 0;
    ++Game.BuildingCount;
    if (Sound) Sound(sndBuild);
    TBuilding& building = Game.Buildings[static_cast<size_t>(Game.BuildingCount)];
    building = TBuilding{};
    building.Name = builder.BuildName;
    building.X = Snap3(builder.X);
    // The building goes 45 pixels above the builder's snapped Y, using wrapping subtraction.
    building.Y = WrapSub(Snap3(builder.Y), 45);
    for (int t = 1; t <= Game.BuildingTypeCount; ++t) {
      const TBuildingType& type = Game.BuildingTypes[static_cast<size_t>(t)];
      if (!(type.Name == building.Name)) continue;
      building.HP = type.MaxHP;
      building.Attack = type.Attack;
      building.Defense = type.Defense;
    }
    building.Number = NextObjectNumber(Game.Buildings, Game.BuildingCount - 1, 0, building.Name, 0);
    // With an empty BuildName, the skip test above passes this builder over from now on.
    builder.BuildName.Clear();
  }
}

void ScrollByInput(TGameState& Game, const TInputStates& States, std::int32_t LagCount) {
  // Integer halving: a LagCount of 5 scrolls 2, and a LagCount of 1 scrolls nothing. Left and up
  // raise the offsets.
  const std::int32_t d = LagCount / 2;
  if (States.Contains(stLeft)) Game.ScrollX = WrapAdd(Game.ScrollX, d);
  if (States.Contains(stRight)) Game.ScrollX = WrapSub(Game.ScrollX, d);
  if (States.Contains(stUp)) Game.ScrollY = WrapAdd(Game.ScrollY, d);
  if (States.Contains(stDown)) Game.ScrollY = WrapSub(Game.ScrollY, d);
}

void FollowSelected(TGameState& Game, bool Follow) {
  if (!Follow) return;
  // There is no break, so with several selected units the one in the highest slot sets the view
  // last.
  for (int u = 1; u <= Game.UnitCount; ++u) {
    const TUnit& unit = Game.Units[static_cast<size_t>(u)];
    if (unit.Selected != 1) continue;
    // The scroll offsets are the negated unit position.
    Game.ScrollX = WrapSub(0, unit.X);
    Game.ScrollY = WrapSub(0, unit.Y);
  }
}

void SetCursorWorld(TGameState& Game, POINT ControlPoint, int ControlWidth, int ControlHeight) {
  const std::int32_t hw = ControlWidth / 2;
  const std::int32_t hh = ControlHeight / 2;
  const std::int32_t a = WrapSub(Game.ScrollX, ControlPoint.x);
  const std::int32_t c = WrapSub(Game.ScrollY, ControlPoint.y);
  // Worked: ScrollX 0, point x 10 and width 100 give a = -10 and hw = 50. Then 10 - 50 = -40;
  // minus a % 3 (-1 under C++ truncation) is -39; minus hw % 3 (2) is -41.
  Game.CursorWorldX = WrapSub(WrapSub(WrapSub(WrapSub(0, a), hw), a % 3), hw % 3);
  Game.CursorWorldY = WrapSub(WrapSub(WrapSub(WrapSub(0, c), hh), c % 3), hh % 3);
}

}  // namespace korvel
