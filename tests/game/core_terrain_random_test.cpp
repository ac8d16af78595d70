// Random worlds of woods, water and rock with the game's own types, played
// with random orders through the game's own commands (right clicks, attack
// clicks, training, building, teleports) and ticks: no unit the terrain holds
// ever steps from plain ground onto blocking ground, and none that stands on
// blocking ground ever ends a tick farther from ground it may stand on.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "game/MouseCommands.h"
#include "game/SpellCasting.h"
#include "tests/game/core_fixtures.h"
#include "tests/game/core_terrain_support.h"

using namespace korvel;

namespace {

constexpr int Width = 792, Height = 478;

struct TRandomWorld {
  TCoreWorld W;
  std::mt19937 Rng;

  explicit TRandomWorld(unsigned Seed) : Rng(Seed) {
    TGameState& s = W.S;
    AddGameTypes(W);
    // Nobody is hurt, so that no record moves between slots and every unit
    // keeps its identifier.
    for (int t = 1; t <= s.UnitTypeCount; ++t) s.UnitTypes[t].Attack = 0;
    for (int t = 1; t <= s.BuildingTypeCount; ++t) s.BuildingTypes[t].Attack = 0;
    InitSpells(s.Spells);
    s.HalfWidth = Width / 2;
    s.HalfHeight = Height / 2;
    const int rows = Pick(12, 28), cols = Pick(12, 28);
    s.Map.MapRows = rows;
    s.Map.MapCols = cols;
    // Round patches of one kind, some of them on the map's edges.
    for (int n = Pick(3, 9); n > 0; --n) {
      const int r0 = Pick(1, rows), c0 = Pick(1, cols), radius = Pick(0, 4);
      const std::uint8_t kind = static_cast<std::uint8_t>(Pick(1, 3));
      for (int i = r0 - radius; i <= r0 + radius; ++i)
        for (int j = c0 - radius; j <= c0 + radius; ++j)
          if ((i - r0) * (i - r0) + (j - c0) * (j - c0) <= radius * radius + 1) s.Map.SetTerrainAt(i, j, kind);
    }
    for (int n = Pick(2, 4); n > 0; --n) {
      const auto [x, y] = Anywhere();
      W.AddBuilding(Pick(0, 1) ? "Zamek" : Cp("Wieża"), x, y - 38, 500);
    }
    const char* names[] = {"Chłop", "Łucznik", "Mag", "Mnich", "Piechur", "Rycerz", "Zwiadowca"};
    for (int n = Pick(8, 20); n > 0; --n) {
      const auto [x, y] = Anywhere();
      TUnit& u = AddGameUnit(W, names[Pick(0, 6)], Snap3(x), Snap3(y));
      u.Attack = 0;
    }
  }

  int Pick(int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(Rng); }
  // A point on the map or a little past its edges.
  std::pair<std::int32_t, std::int32_t> Anywhere() {
    const TGameState& s = W.S;
    return {Pick(-16 * s.Map.MapRows - 20, 16 * s.Map.MapCols + 20),
            Pick(-20, 8 * (s.Map.MapRows + s.Map.MapCols) + 20)};
  }
  // The control point over a world point, with the view unscrolled.
  std::pair<int, int> OnControl(std::int32_t X, std::int32_t Y) { return {X + Width / 2, Y + Height / 2}; }

  void SelectSome() {
    for (int u = 1; u <= W.S.UnitCount; ++u) W.S.Units[u].Selected = Pick(0, 2) == 0 ? 1 : 0;
    for (int b = 1; b <= W.S.BuildingCount; ++b) W.S.Buildings[b].Selected = Pick(0, 3) == 0 ? 1 : 0;
  }

  // One random command, as the player gives it between ticks.
  void Command() {
    TGameState& s = W.S;
    switch (Pick(0, 9)) {
      case 0:
      case 1:
      case 2: {  // a right click somewhere, or on an object
        SelectSome();
        auto [x, y] = Anywhere();
        if (Pick(0, 2) == 0 && s.UnitCount > 0) {
          const TUnit& v = s.Units[Pick(1, s.UnitCount)];
          x = v.X;
          y = v.Y;
        }
        const auto [px, py] = OnControl(x, y);
        MousePress(s, mbRight, px, py, Width, Height, nullptr);
        break;
      }
      case 3: {  // an attack-mode click, which moves builders at work too
        SelectSome();
        const auto [x, y] = Anywhere();
        const auto [px, py] = OnControl(x, y);
        s.CommandMode = cmAttack;
        MousePress(s, mbLeft, px, py, Width, Height, nullptr);
        MouseRelease(s, mbLeft, {}, px, py, Width, Height, nullptr);
        break;
      }
      case 4: {  // training, done within a few ticks
        if (s.BuildingCount == 0) break;
        TBuilding& b = s.Buildings[Pick(1, s.BuildingCount)];
        if (b.TrainProgress != 0 || s.UnitCount >= 60) break;
        const char* names[] = {"Chłop", "Łucznik", "Piechur", "Zwiadowca"};
        b.TrainUnit.Assign(Cp(names[Pick(0, 3)]));
        b.TrainProgress = 1000;
        break;
      }
      case 5: {  // a builder sent to a site, nearly done
        for (int u = 1; u <= s.UnitCount; ++u) {
          TUnit& c = s.Units[u];
          if (!(c.Name == TShortString::From(Cp("Chłop"))) || !c.BuildName.Empty() || Pick(0, 1)) continue;
          c.BuildName.Assign(Cp("Wieża"));
          c.BuildProgress = 1150;
          const auto [x, y] = Anywhere();
          c.TargetX = Snap3(x);
          c.TargetY = Snap3(y);
          break;
        }
        break;
      }
      case 6: {  // a teleport of one unit, anywhere (into water too)
        if (s.UnitCount == 0) break;
        const TUnit& u = s.Units[Pick(1, s.UnitCount)];
        s.SpellName = Cp("Teleportacja");
        s.CommandMode = cmSpell;
        s.CursorWorldX = u.X;
        s.CursorWorldY = u.Y;
        CastSpell(s, nullptr);
        const auto [x, y] = Anywhere();
        s.CursorWorldX = x;
        s.CursorWorldY = y;
        CastSpell(s, nullptr);
        s.CommandMode = cmNormal;
        break;
      }
      default: break;
    }
  }
};

TEST(TerrainRandom, NoUnitStepsOntoBlockingGroundOrDeeperIntoIt) {
  int blockedTicks = 0;
  for (unsigned seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    TRandomWorld r(seed);
    TGroundWatch watch;
    for (int t = 0; t < 600; ++t) {
      if (r.Pick(0, 5) == 0) r.Command();
      watch.Before(r.W.S);
      for (const TGroundWatch::TSeen& seen : watch.Seen) blockedTicks += seen.Blocked;
      TickWorld(r.W);
      const std::string wrong = watch.After(r.W.S);
      ASSERT_EQ(wrong, "") << "tick " << t;
    }
  }
  // The runs did put units on blocking ground (loaded there or teleported).
  EXPECT_GT(blockedTicks, 100);
}

}  // namespace
