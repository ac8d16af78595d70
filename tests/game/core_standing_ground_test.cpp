// The search for the nearest ground a unit may stand on (plain ground inside
// the map's edges), against a slow look at every pixel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "game/Movement.h"
#include "tests/game/core_fixtures.h"
#include "tests/game/core_terrain_support.h"
#include "world/Arith.h"

using namespace korvel;

namespace {

// Small worlds of scattered woods and water, the edge of the map included.
void Scatter(TCoreWorld& W, unsigned Seed, int Rows, int Cols, int PercentBlocking) {
  std::srand(Seed);
  W.S.Map.MapRows = Rows;
  W.S.Map.MapCols = Cols;
  for (int i = 1; i <= Rows; ++i)
    for (int j = 1; j <= Cols; ++j)
      if (std::rand() % 100 < PercentBlocking) W.S.Map.SetTerrainAt(i, j, std::rand() % 2 ? tkTree : tkWater);
}

// The search for the nearest ground a unit may stand on finds what looking
// at every pixel finds, on and off the grid of 3, and within a reach.
TEST(StandingGround, TheNearestPointIsTheOneEveryPixelShows) {
  struct TCase {
    int Rows, Cols, Percent;
  };
  for (const TCase c : {TCase{12, 12, 50}, TCase{7, 15, 80}, TCase{6, 6, 100}, TCase{30, 3, 70}})
    for (unsigned seed = 1; seed <= 3; ++seed) {
      SCOPED_TRACE(std::to_string(c.Rows) + "x" + std::to_string(c.Cols) + " seed " + std::to_string(seed));
      TCoreWorld w;
      Scatter(w, seed, c.Rows, c.Cols, c.Percent);
      // Points all over the map and a little past its edges.
      const std::int32_t left = -16 * c.Rows - 20, right = 16 * c.Cols + 20, bottom = 8 * (c.Rows + c.Cols) + 20;
      for (int n = 0; n < 300; ++n) {
        const std::int32_t x = left + std::rand() % (right - left), y = -20 + std::rand() % (bottom + 20);
        const std::int64_t slow = SlowStandingDistance2(w.S, x, y);
        ASSERT_GE(slow, 0);
        const TGroundPoint p = NearestStandingGround(w.S, x, y, x + 7, y - 5);
        ASSERT_TRUE(p.Found) << x << "," << y;
        EXPECT_TRUE(StandsOnPlainInside(w.S, p.X, p.Y)) << x << "," << y << " -> " << p.X << "," << p.Y;
        EXPECT_EQ(p.Distance2, slow) << x << "," << y << " -> " << p.X << "," << p.Y;
        EXPECT_EQ(std::int64_t{p.X - x} * (p.X - x) + std::int64_t{p.Y - y} * (p.Y - y), p.Distance2);
        EXPECT_EQ(StandingGroundDistance2(w.S, x, y), slow);

        // Within a reach: found exactly when something that near exists.
        const std::int32_t reach = 10 + std::rand() % 40;
        EXPECT_EQ(NearestStandingGround(w.S, x, y, x, y, false, reach).Found, slow <= std::int64_t{reach} * reach);

        // On the grid of 3: a grid point of standing ground, and none nearer.
        const TGroundPoint g = NearestStandingGround(w.S, x, y, x, y, true);
        ASSERT_TRUE(g.Found);
        EXPECT_EQ(g.X % 3, 0);
        EXPECT_EQ(g.Y % 3, 0);
        EXPECT_TRUE(StandsOnPlainInside(w.S, g.X, g.Y));
        const std::int32_t r = static_cast<std::int32_t>(std::sqrt(static_cast<double>(g.Distance2))) + 1;
        for (std::int32_t gy = Snap3(y - r) - 3; gy <= y + r; gy += 3)
          for (std::int32_t gx = Snap3(x - r) - 3; gx <= x + r; gx += 3) {
            const std::int64_t d = std::int64_t{gx - x} * (gx - x) + std::int64_t{gy - y} * (gy - y);
            if (d < g.Distance2) { ASSERT_FALSE(StandsOnPlainInside(w.S, gx, gy)) << gx << "," << gy << " nearer"; }
          }
      }
    }
}

}  // namespace
