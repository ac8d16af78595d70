// Shared pieces of the terrain tests: the tick's own steps in its order, a
// world with the game's own unit types, and a slow, plain measure of how far
// a point lies from ground where a unit may stand.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/generator/WorldData.h"
#include "game/Combat.h"
#include "game/Movement.h"
#include "game/Simulation.h"
#include "platform/rtl/Cp1250.h"
#include "tests/game/core_fixtures.h"
#include "world/MapGeometry.h"
#include "world/ObjectNames.h"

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

// Past one of the four lines of the map-edge clamps, as the movement step
// writes them.
inline bool PastAMapEdgeByTheClamps(const TGameState& S, std::int64_t X, std::int64_t Y) {
  const std::int64_t rows = S.Map.MapRows, cols = S.Map.MapCols;
  return 2 * Y < X || -2 * Y > X || 32 * rows + X < 2 * Y || 32 * cols - 2 * Y < X;
}

// Inside those lines and on plain ground: where a unit may stand.
inline bool StandsOnPlainInside(const TGameState& S, std::int64_t X, std::int64_t Y) {
  return !PastAMapEdgeByTheClamps(S, X, Y) && !BlockingAtPixel(S, X, Y);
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

namespace korvel {

// Whether the terrain holds a unit back at all: some type of its name is of
// a class other than 5.
inline bool HeldByTerrain(const TGameState& S, const TUnit& U) {
  for (int t = 1; t <= S.UnitTypeCount && t <= MaxUnitTypes; ++t)
    if (S.UnitTypes[t].Name == U.Name && S.UnitTypes[t].Class != 5) return true;
  return false;
}

// What the terrain must never let happen in a tick, watched unit by unit
// (by identifier, as removals move records between slots): a held unit that
// began the tick on plain ground ends it on plain ground, and one that began
// it on blocking ground ends it no farther from ground it may stand on.
struct TGroundWatch {
  struct TSeen {
    std::string Id;
    std::int32_t X = 0, Y = 0;
    bool Blocked = false;
    std::int64_t Depth = 0;
  };
  std::vector<TSeen> Seen;

  void Before(const TGameState& S) {
    Seen.clear();
    for (int u = 1; u <= S.UnitCount; ++u) {
      const TUnit& unit = S.Units[u];
      if (!HeldByTerrain(S, unit)) continue;
      TSeen seen{ObjectIdentifier(unit), unit.X, unit.Y, BlockingAtPixel(S, unit.X, unit.Y), 0};
      if (seen.Blocked) seen.Depth = SlowStandingDistance2(S, unit.X, unit.Y);
      Seen.push_back(seen);
    }
  }
  // An empty text, or what went wrong.
  std::string After(const TGameState& S) const {
    for (const TSeen& seen : Seen)
      for (int u = 1; u <= S.UnitCount; ++u) {
        const TUnit& unit = S.Units[u];
        if (ObjectIdentifier(unit) != seen.Id) continue;
        const std::string move = seen.Id + " from " + std::to_string(seen.X) + "," + std::to_string(seen.Y) + " to " +
                                 std::to_string(unit.X) + "," + std::to_string(unit.Y);
        if (!seen.Blocked && BlockingAtPixel(S, unit.X, unit.Y)) return "onto blocking ground: " + move;
        if (seen.Blocked && SlowStandingDistance2(S, unit.X, unit.Y) > seen.Depth)
          return "deeper into blocking ground: " + move;
      }
    return {};
  }
};

// Ticks the world N times under the watch; an empty text, or the first
// thing that went wrong and when.
inline std::string TickWatched(TCoreWorld& W, int N) {
  TGroundWatch watch;
  for (int t = 0; t < N; ++t) {
    watch.Before(W.S);
    TickWorld(W);
    const std::string wrong = watch.After(W.S);
    if (!wrong.empty()) return "tick " + std::to_string(t) + ": " + wrong;
  }
  return {};
}

}  // namespace korvel
