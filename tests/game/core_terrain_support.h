// Shared pieces of the terrain tests: the tick's own steps in its order, a
// world with the game's own unit types, and a slow, plain measure of how far
// a point lies from ground where a unit may stand.
#pragma once

#include <cstdint>
#include <string>

#include "assets/generator/WorldData.h"
#include "game/Combat.h"
#include "game/Movement.h"
#include "game/Simulation.h"
#include "platform/rtl/Cp1250.h"
#include "tests/game/core_fixtures.h"
#include "world/MapGeometry.h"

namespace korvel {

// One tick of the world's simulation, as the game's tick runs its steps.
inline void TickWorld(TCoreWorld& W) {
  AdvanceTickAndMana(W.S);
  ComputeSlowFlags(W.S);
  AdvanceTraining(W.S, W.Sink());
  AdvanceConstruction(W.S, W.Sink());
  MoveUnits(W.S);
  RunCombat(W.S, W.Sink());
}

// The game's own unit and building types (Chłop, Łucznik, Mag, Mnich,
// Piechur, Rycerz, Zwiadowca; Wieża, Zamek).
inline void AddGameTypes(TCoreWorld& W) {
  for (const TUnitTypeFile& t : UnitTypes()) W.S.UnitTypes[++W.S.UnitTypeCount] = t.Type;
  for (const TBuildingTypeFile& t : BuildingTypes()) W.S.BuildingTypes[++W.S.BuildingTypeCount] = t.Type;
}

// A unit of a game type, with the type's hit points and strength.
inline TUnit& AddGameUnit(TCoreWorld& W, const std::string& Utf8Name, std::int32_t X, std::int32_t Y) {
  const std::string name = Utf8ToCp1250(Utf8Name);
  TUnit& u = W.AddUnit(name, X, Y, 100);
  for (int t = 1; t <= W.S.UnitTypeCount; ++t)
    if (W.S.UnitTypes[t].Name.Equals(name)) {
      u.HP = W.S.UnitTypes[t].MaxHP;
      u.Attack = W.S.UnitTypes[t].Attack;
      u.Defense = W.S.UnitTypes[t].Defense;
    }
  return u;
}

inline bool BlockingAtPixel(const TGameState& S, std::int64_t X, std::int64_t Y) {
  return TerrainUnder(S.Map, X, Y) != tkPlain;
}

// Inside the four lines of the map-edge clamps, as the movement step writes
// them, and on plain ground.
inline bool StandsOnPlainInside(const TGameState& S, std::int64_t X, std::int64_t Y) {
  const std::int64_t rows = S.Map.MapRows, cols = S.Map.MapCols;
  const bool past = 2 * Y < X || -2 * Y > X || 32 * rows + X < 2 * Y || 32 * cols - 2 * Y < X;
  return !past && !BlockingAtPixel(S, X, Y);
}

// The squared distance from (X, Y) to the nearest such pixel, found by
// looking at every pixel in squares of growing size (-1: none within Reach).
inline std::int64_t SlowStandingDistance2(const TGameState& S, std::int64_t X, std::int64_t Y,
                                          std::int64_t Reach = 2000) {
  std::int64_t best = -1;
  for (std::int64_t r = 0; r <= Reach; ++r) {
    if (best >= 0 && r * r > best) break;
    for (std::int64_t dy = -r; dy <= r; ++dy) {
      const bool edgeRow = dy == -r || dy == r;
      for (std::int64_t dx = -r; dx <= r; dx += edgeRow ? 1 : 2 * r) {
        if (StandsOnPlainInside(S, X + dx, Y + dy)) {
          const std::int64_t d = dx * dx + dy * dy;
          if (best < 0 || d < best) best = d;
        }
        if (r == 0) break;
      }
    }
  }
  return best;
}

}  // namespace korvel
