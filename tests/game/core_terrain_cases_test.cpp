// Small worlds where units used to end up on woods and water, through the
// tick's own steps: a unit pushed past the map's edge beside a tree, a unit
// trained into a lake, a unit teleported into one, builders at work sent
// across one, and a group of which one unit is held by a copse.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "game/Combat.h"
#include "game/Movement.h"
#include "game/Simulation.h"
#include "game/SpellCasting.h"
#include "tests/game/core_fixtures.h"
#include "tests/game/core_terrain_support.h"
#include "world/Arith.h"
#include "world/MapGeometry.h"

using namespace korvel;

namespace {

struct TDirection {
  int DX, DY;
};

std::string Where(const TUnit& U) { return std::to_string(U.X) + "," + std::to_string(U.Y); }

// A band of Rows screen rows of cells (row + column from First to First +
// Rows - 1), Half cells either side of the map's middle line. Its drawn north
// shore zigzags between y = 8 First - 19 (the cells' top corners) and 8 pixels
// lower; its south shore between 8 (First + Rows) - 19 and 8 pixels higher.
void Band(TCoreWorld& W, int First, int Rows, int Half, std::uint8_t Kind) {
  for (int i = 1; i <= W.S.Map.MapRows; ++i)
    for (int j = 1; j <= W.S.Map.MapCols; ++j)
      if (i + j >= First && i + j < First + Rows && std::abs(i - j) <= Half) W.S.Map.SetTerrainAt(i, j, Kind);
}
constexpr std::int32_t NorthShore(int First) { return 8 * First - 19; }
constexpr std::int32_t SouthShore(int First, int Rows) { return 8 * (First + Rows) - 19; }

// A Piechur attacking a building beside the map's edge is pushed past the
// edge by an idle Rycerz; the clamp that brings it back in must not put it
// onto the tree that stands there.
TEST(TerrainCases, AUnitPushedPastTheEdgeIsNotClampedOntoATree) {
  TCoreWorld w;
  AddGameTypes(w);
  w.AddBuildingType("Koszary", 500);
  w.S.Map.MapRows = w.S.Map.MapCols = 20;
  w.S.Map.SetTerrainAt(20, 14, tkTree);
  w.AddBuilding("Koszary", -84, 327, 500);
  AddGameUnit(w, "Rycerz", -118, 260);
  TUnit& piechur = AddGameUnit(w, "Piechur", -243, 141);
  Aim(piechur, w.S.Buildings[1]);
  const std::string wrong = TickWatched(w, 200);
  EXPECT_EQ(wrong, "");
  EXPECT_FALSE(BlockingAtPixel(w.S, piechur.X, piechur.Y)) << Where(piechur);
}

// A unit standing past each of the four edges of a map walled in by a wood.
// Past three of them the clamp's way back in ends on the wood's first cells:
// the unit is put, stopped, on the plain ground inside the edges nearest to
// where it stood. Past the lower right edge it ends on the strip of plain
// ground between the map's last column and the edge, and the clamp acts as
// ever.
TEST(TerrainCases, PastAnEdgeWithTheWayBackBlockedAUnitGoesToTheNearestPlainGround) {
  struct TEdge {
    const char* Name;
    std::int32_t X, Y;
    bool Blocked;
    std::int32_t ClampX, ClampY;
  } edges[] = {{"upper right", 80, 38, true, 0, 0},
               {"upper left", -80, 34, true, 0, 0},
               {"lower left", -80, 122, true, 0, 0},
               {"lower right", 80, 122, false, 77, 119}};
  for (const TEdge& e : edges) {
    SCOPED_TRACE(e.Name);
    TCoreWorld w;
    AddGameTypes(w);
    // A wood two cells thick all round a 10 x 10 map.
    w.S.Map.MapRows = w.S.Map.MapCols = 10;
    for (int i = 1; i <= 10; ++i)
      for (int j = 1; j <= 10; ++j)
        if (i <= 2 || j <= 2 || i >= 9 || j >= 9) w.S.Map.SetTerrainAt(i, j, tkTree);
    TUnit& u = AddGameUnit(w, "Piechur", e.X, e.Y);
    ASSERT_TRUE(PastAMapEdgeByTheClamps(w.S, u.X, u.Y));
    ASSERT_FALSE(BlockingAtPixel(w.S, u.X, u.Y));
    ComputeSlowFlags(w.S);
    MoveUnits(w.S);
    EXPECT_TRUE(StandsOnPlainInside(w.S, u.X, u.Y)) << Where(u);
    if (e.Blocked) {
      EXPECT_EQ(std::int64_t{u.X - e.X} * (u.X - e.X) + std::int64_t{u.Y - e.Y} * (u.Y - e.Y),
                SlowStandingDistance2(w.S, e.X, e.Y))
          << Where(u);
    } else {
      EXPECT_EQ(u.X, e.ClampX);
      EXPECT_EQ(u.Y, e.ClampY);
    }
    EXPECT_EQ(u.TargetX, u.X);
    EXPECT_EQ(u.TargetY, u.Y);
  }
}

// A building whose spawn point lies 20 pixels into a lake nine rows deep
// trains its unit onto the plain ground nearest that point; sent across the
// lake, the unit stops at the shore.
TEST(TerrainCases, ATrainedUnitAppearsOnPlainGroundAndDoesNotWadeAcross) {
  TCoreWorld w;
  AddGameTypes(w);
  w.AddBuildingType("Koszary", 500);
  w.S.Map.MapRows = w.S.Map.MapCols = 60;
  Band(w, 60, 9, 12, tkWater);
  const std::int32_t north = NorthShore(60), south = SouthShore(60, 9);
  TBuilding& koszary = w.AddBuilding("Koszary", -64, north - 40, 500);
  const std::int32_t spawnX = Snap3(koszary.X + 60), spawnY = Snap3(koszary.Y + 60);
  ASSERT_TRUE(BlockingAtPixel(w.S, spawnX, spawnY));
  koszary.TrainUnit.Assign("Piechur");
  koszary.TrainProgress = 400;  // done on the next tick
  TickWorld(w);
  ASSERT_EQ(w.S.UnitCount, 1);
  TUnit& trained = w.S.Units[1];
  EXPECT_TRUE(StandsOnPlainInside(w.S, trained.X, trained.Y)) << Where(trained);
  EXPECT_EQ(trained.X % 3, 0);
  EXPECT_EQ(trained.Y % 3, 0);
  // The nearest plain point of the grid of 3: within a grid step of the
  // nearest plain pixel.
  EXPECT_LE(Distance(trained.X, trained.Y, spawnX, spawnY),
            std::sqrt(static_cast<double>(SlowStandingDistance2(w.S, spawnX, spawnY))) + 5)
      << Where(trained);
  EXPECT_EQ(trained.TargetX, trained.X);
  EXPECT_EQ(trained.TargetY, trained.Y);

  trained.TargetY = south + 60;
  EXPECT_EQ(TickWatched(w, 300), "");
  EXPECT_LT(trained.Y, north + 8) << Where(trained);
  EXPECT_FALSE(BlockingAtPixel(w.S, trained.X, trained.Y)) << Where(trained);
}

// A building standing in the middle of a wide lake, with no plain ground
// within 128 pixels of its spawn point, trains there as ever; the unit then
// walks out of the lake by the shortest way.
TEST(TerrainCases, WithNoPlainGroundNearTheUnitIsTrainedAtTheSpawnPoint) {
  TCoreWorld w;
  AddGameTypes(w);
  w.AddBuildingType("Koszary", 500);
  w.S.Map.MapRows = w.S.Map.MapCols = 60;
  Band(w, 40, 40, 20, tkWater);
  TBuilding& koszary = w.AddBuilding("Koszary", -64, 8 * 60 - 60, 500);
  const std::int32_t spawnX = Snap3(koszary.X + 60), spawnY = Snap3(koszary.Y + 60);
  ASSERT_GT(SlowStandingDistance2(w.S, spawnX, spawnY), 128 * 128);
  koszary.TrainUnit.Assign("Piechur");
  koszary.TrainProgress = 400;
  TickWorld(w);
  ASSERT_EQ(w.S.UnitCount, 1);
  // Trained at the spawn point, then one step out (at most 3 per axis).
  const TUnit& trained = w.S.Units[1];
  EXPECT_LE(std::abs(trained.X - spawnX), 3);
  EXPECT_LE(std::abs(trained.Y - spawnY), 3);
  EXPECT_EQ(TickWatched(w, 200), "");
  EXPECT_FALSE(BlockingAtPixel(w.S, trained.X, trained.Y)) << Where(trained);
}

// A Mag teleported two rows into a lake nine rows deep and sent south at once
// leaves the lake by its near (north) shore, not across it, and then stays
// on the north shore.
TEST(TerrainCases, AUnitTeleportedIntoALakeLeavesByTheNearShore) {
  TCoreWorld w;
  AddGameTypes(w);
  InitSpells(w.S.Spells);
  w.S.Map.MapRows = w.S.Map.MapCols = 60;
  Band(w, 60, 9, 12, tkWater);
  const std::int32_t north = NorthShore(60), south = SouthShore(60, 9);
  TUnit& mag = AddGameUnit(w, "Mag", -4, north - 90);
  w.S.SpellName = Cp("Teleportacja");
  w.S.CommandMode = cmSpell;
  w.S.CursorWorldX = mag.X;
  w.S.CursorWorldY = mag.Y;
  CastSpell(w.S, nullptr);
  ASSERT_EQ(mag.Selected, 1);
  w.S.CursorWorldX = -4;
  w.S.CursorWorldY = north + 16;
  CastSpell(w.S, nullptr);
  ASSERT_EQ(mag.Y, Snap3(north + 16));
  ASSERT_TRUE(BlockingAtPixel(w.S, mag.X, mag.Y));

  mag.TargetY = south + 90;
  std::int32_t deepest = mag.Y;
  TGroundWatch watch;
  for (int t = 0; t < 300; ++t) {
    watch.Before(w.S);
    TickWorld(w);
    ASSERT_EQ(watch.After(w.S), "") << "tick " << t;
    deepest = std::max(deepest, mag.Y);
  }
  EXPECT_EQ(deepest, Snap3(north + 16)) << "walked south in the lake";
  EXPECT_LT(mag.Y, north + 8) << Where(mag);
  EXPECT_FALSE(BlockingAtPixel(w.S, mag.X, mag.Y)) << Where(mag);
}

// A Chłop at work on a Wieża north of a lake five rows deep, sent across it
// by a click in attack mode and by an attack on a unit beyond it, is held at
// the shore like any unit and builds nothing away from its site.
TEST(TerrainCases, ABuilderAtWorkIsHeldAtALake) {
  for (bool attackUnit : {false, true}) {
    SCOPED_TRACE(attackUnit ? "attack on a unit" : "attack-mode click");
    TCoreWorld w;
    AddGameTypes(w);
    w.S.Map.MapRows = w.S.Map.MapCols = 80;
    Band(w, 70, 5, 40, tkWater);
    const std::int32_t north = NorthShore(70), south = SouthShore(70, 5);
    const std::int32_t siteX = -3, siteY = Snap3(north - 30);
    TUnit& chlop = AddGameUnit(w, "Chłop", siteX, siteY);
    chlop.BuildName.Assign(Cp("Wieża"));
    chlop.BuildProgress = 1150;  // 1200 ticks make a Wieża
    chlop.Selected = 1;
    TickWorld(w);
    ASSERT_GT(chlop.BuildProgress, 1150) << "not at work";

    TUnit& beyond = AddGameUnit(w, "Piechur", siteX, south + 60);
    if (attackUnit) {
      Aim(chlop, beyond);
    } else {
      chlop.TargetX = siteX;
      chlop.TargetY = south + 90;
    }
    EXPECT_EQ(TickWatched(w, 300), "");
    EXPECT_LT(chlop.Y, north + 8) << Where(chlop);
    EXPECT_FALSE(BlockingAtPixel(w.S, chlop.X, chlop.Y)) << Where(chlop);
    EXPECT_EQ(beyond.HP, 120) << "struck across the lake";
    EXPECT_EQ(w.S.BuildingCount, 0) << "built away from its site";
  }
}

// A Chłop at work on its site at the very shore of a lake goes on building
// there, though the terrain now holds builders too.
TEST(TerrainCases, ABuilderAtWorkAtTheShoreBuildsOnItsSite) {
  TCoreWorld w;
  AddGameTypes(w);
  w.S.Map.MapRows = w.S.Map.MapCols = 80;
  Band(w, 70, 5, 40, tkWater);
  // The last point of the grid of 3 above the water, less than a step from
  // it.
  const std::int32_t siteX = -3;
  std::int32_t water = NorthShore(70) - 10;
  while (!BlockingAtPixel(w.S, siteX, water)) ++water;
  const std::int32_t siteY = Snap3(water - 1);
  ASSERT_FALSE(BlockingAtPixel(w.S, siteX, siteY));
  ASSERT_LE(water - siteY, 3);
  TUnit& chlop = AddGameUnit(w, "Chłop", siteX, siteY);
  chlop.BuildName.Assign(Cp("Wieża"));
  chlop.BuildProgress = 1150;
  chlop.Selected = 1;
  EXPECT_EQ(TickWatched(w, 60), "");
  ASSERT_EQ(w.S.BuildingCount, 1);
  EXPECT_EQ(w.S.Buildings[1].X, siteX);
  EXPECT_EQ(w.S.Buildings[1].Y, siteY - 45);
}

// Five selected units in a row, 120 pixels apart, sent together to one point
// diagonally past a 5 x 5 copse that stands right in the middle one's way.
// The terrain holds the middle one at the copse; the other four walk as far
// as they walk on open ground, order after order, in each of the four
// diagonal directions.
TEST(TerrainCases, OneUnitHeldByACopseHoldsNoneOfTheOthers) {
  constexpr std::int32_t CX = -4, CY = 789;  // the middle of cell (50, 50)
  const TDirection ways[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  for (const TDirection d : ways) {
    SCOPED_TRACE(std::to_string(d.DX) + "," + std::to_string(d.DY));
    // The same group on open ground and beside the copse: how far each of
    // the four others walks on each order.
    std::vector<std::int32_t> ends[2];
    for (int copse : {0, 1}) {
      TCoreWorld w;
      AddGameTypes(w);
      w.S.Map.MapRows = w.S.Map.MapCols = 100;
      if (copse)
        for (int i = 48; i <= 52; ++i)
          for (int j = 48; j <= 52; ++j) w.S.Map.SetTerrainAt(i, j, tkTree);
      // The middle one stands where the copse refuses its first step.
      std::int32_t mx = CX - 150 * d.DX, my = CY - 150 * d.DY;
      {
        TCoreWorld probe;
        probe.S.Map = w.S.Map;
        for (int i = 48; i <= 52; ++i)
          for (int j = 48; j <= 52; ++j) probe.S.Map.SetTerrainAt(i, j, tkTree);
        auto clear = [&](std::int32_t X, std::int32_t Y) {
          for (int k = 1; k <= 3; ++k)
            if (BlockingAtPixel(probe.S, X + k * d.DX, Y + k * d.DY)) return false;
          return true;
        };
        while (clear(mx, my)) {
          mx += 3 * d.DX;
          my += 3 * d.DY;
        }
      }
      std::vector<TUnit*> group;
      for (int k = -2; k <= 2; ++k) {
        TUnit& u = AddGameUnit(w, "Piechur", mx + 120 * k, my);
        u.Selected = 1;
        group.push_back(&u);
      }
      std::int32_t tx = mx, ty = my;
      int held = 0;
      for (int order = 0; order < 3; ++order) {
        // The next point past the copse, 180 pixels on; on open ground the
        // same points.
        tx += 180 * d.DX;
        ty += 180 * d.DY;
        if (order > 0) {
          tx += 120 * d.DX;  // and then on, away from it
        }
        std::vector<std::pair<std::int32_t, std::int32_t>> from;
        for (TUnit* u : group) {
          u->TargetX = tx;
          u->TargetY = ty;
          from.push_back({u->X, u->Y});
        }
        for (int t = 0; t < 200; ++t) {
          TickWorld(w);
          held += w.S.SlowFlags[3];
          for (int s : {1, 2, 4, 5}) ASSERT_EQ(w.S.SlowFlags[s], 0) << "unit " << s << " held, tick " << t;
        }
        for (int s : {0, 1, 3, 4}) {
          const TUnit& u = *group[static_cast<std::size_t>(s)];
          ends[copse].push_back(
              Distance(u.X, u.Y, from[static_cast<std::size_t>(s)].first, from[static_cast<std::size_t>(s)].second));
        }
      }
      if (copse) { EXPECT_GT(held, 0) << "the copse never held the middle one"; }
    }
    // How far each of the four walked on each order: beside the copse at
    // least two thirds of the way it walks on open ground, and some way.
    ASSERT_EQ(ends[1].size(), ends[0].size());
    for (std::size_t k = 0; k < ends[0].size(); ++k) {
      EXPECT_GE(3 * ends[1][k], 2 * ends[0][k]) << "order " << k / 4 << ", unit " << k % 4;
      EXPECT_GE(ends[1][k], 100) << "order " << k / 4 << ", unit " << k % 4;
    }
  }
}

}  // namespace
