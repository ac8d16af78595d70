#include "game/Movement.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/TypeLookup.h"
#include "world/MapGeometry.h"

namespace korvel {

std::int32_t Distance(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2) {
  using u128 = unsigned __int128;
  const std::int64_t dx = static_cast<std::int64_t>(X1) - X2;
  const std::int64_t dy = static_cast<std::int64_t>(Y1) - Y2;
  const std::uint64_t ax = static_cast<std::uint64_t>(dx < 0 ? -dx : dx);
  const std::uint64_t ay = static_cast<std::uint64_t>(dy < 0 ? -dy : dy);
  // Round to nearest: with r the integer square root, sqrt(n) >= r + 1/2
  // exactly when n - r^2 > r (a square root of an integer never lies on
  // the half).
  if (ax < (1u << 26) && ay < (1u << 26)) {
    // Every distance on a map: the sum stays below 2^53, where a double
    // holds it exactly and its square root is off by at most one.
    const std::uint64_t n = ax * ax + ay * ay;
    std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    if (r * r > n)
      --r;
    else if ((r + 1) * (r + 1) <= n)
      ++r;
    if (n - r * r > r) ++r;
    return static_cast<std::int32_t>(r);
  }
  const u128 n = static_cast<u128>(ax) * ax + static_cast<u128>(ay) * ay;
  std::uint64_t r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (r > 0 && static_cast<u128>(r) * r > n) --r;
  while (static_cast<u128>(r + 1) * (r + 1) <= n) ++r;
  if (n - static_cast<u128>(r) * r > r) ++r;
  constexpr std::uint64_t top = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(r > top ? top : r);
}

namespace {

template <typename TTable>
void RemoveSlot(TTable& Table, std::int32_t& Count, int Slot) {
  const int n =
      Count < 0 ? 0 : (Count > static_cast<int>(Table.size()) - 1 ? static_cast<int>(Table.size()) - 1 : Count);
  if (Slot < 1 || Slot > n) return;
  if (Slot != n) Table[Slot] = Table[n];
  Table[n] = typename TTable::value_type{};
  Count = n - 1;
}

// One clamp: when the test holds, the unit is moved by (DX, DY) and stops.
void Clamp(TUnit& U, bool Applies, std::int32_t DX, std::int32_t DY) {
  if (!Applies) return;
  U.X += DX;
  U.Y += DY;
  U.TargetX = U.X;
  U.TargetY = U.Y;
}

// One axis of an unblocked step: 3 toward the target, 0 on it.
std::int32_t FullStep(std::int32_t Pos, std::int32_t Target) { return Target > Pos ? 3 : (Target < Pos ? -3 : 0); }

// One axis of a held step: 1 away from the target, 0 on it.
std::int32_t BackStep(std::int32_t Pos, std::int32_t Target) { return Target > Pos ? -1 : (Target < Pos ? 1 : 0); }

std::int64_t FloorDiv(std::int64_t A, std::int64_t B) { return A >= 0 ? A / B : -((-A + B - 1) / B); }
std::int64_t CeilDiv(std::int64_t A, std::int64_t B) { return -FloorDiv(-A, B); }

// The grid of cells in the coordinates the cell test uses: a pixel lies in
// row floor(U / 64) + 1 and column floor(V / 64) + 1, with
//   U = 4Y - 2X + 5 and V = 4Y + 2X + 23,
// and the map's edges are U = 5 (2Y = X), V = 23 (-2Y = X),
// U = 64 Rows + 5 (2Y = 32 Rows + X) and V = 64 Cols + 23 (2Y = 32 Cols - X).
std::int64_t GridU(std::int64_t X, std::int64_t Y) { return 4 * Y - 2 * X + 5; }
std::int64_t GridV(std::int64_t X, std::int64_t Y) { return 4 * Y + 2 * X + 23; }

// How far a value lies outside a range (0 inside it).
std::int64_t Outside(std::int64_t V, std::int64_t Lo, std::int64_t Hi) {
  return V < Lo ? Lo - V : (V > Hi ? V - Hi : 0);
}

// Cells further than this many rings from the start are not looked at; the
// grid has 250 rows and columns, so every search that starts on or beside
// the map ends well within it.
constexpr std::int64_t RingLimit = 1024;

// The search for the nearest pixel of standing ground. A cell's pixels form
// a box in (U, V); cut to the map's edges it is still one, so the pixels of
// a cell row by row are runs of X, and the nearest of a run is found at once.
// Every pixel of cells k rings away differs from the start by at least
// 64 (k - 1) + 1 in U or in V, and |dU| and |dV| are at most sqrt(20) times
// the straight-line distance, which bounds the rings worth looking at.
class TGroundSearch {
 public:
  TGroundSearch(const TGameState& S, std::int64_t X, std::int64_t Y, std::int64_t PreferX, std::int64_t PreferY,
                bool OnGrid, std::int64_t Reach)
      : S(S), X0(X), Y0(Y), PX(PreferX), PY(PreferY), OnGrid(OnGrid), Limit2(Reach < 0 ? -1 : Reach * Reach) {}

  TGroundPoint Run() {
    const std::int64_t rows = S.Map.UsedRows(), cols = S.Map.UsedCols();
    UMax = 64 * std::int64_t{S.Map.MapRows} + 5;
    VMax = 64 * std::int64_t{S.Map.MapCols} + 23;
    if (rows == 0 || cols == 0 || UMax < 5 || VMax < 23) return {};
    // Cells that reach inside the edges: rows 1 to Rows + 1 and columns 1 to
    // Cols + 1 (the row and the column past the map hold a strip of plain
    // ground inside the edges).
    const std::int64_t topRow = S.Map.MapRows + std::int64_t{1}, topCol = S.Map.MapCols + std::int64_t{1};
    U0 = GridU(X0, Y0);
    V0 = GridV(X0, Y0);
    const std::int64_t r0 = FloorDiv(U0, 64) + 1, c0 = FloorDiv(V0, 64) + 1;
    for (std::int64_t k = 0; k <= RingLimit; ++k) {
      if (k > 0) {
        const std::int64_t gap = 64 * (k - 1) + 1;
        if (Beyond(gap)) break;
      }
      for (std::int64_t r = std::max<std::int64_t>(r0 - k, 1); r <= std::min(r0 + k, topRow); ++r) {
        if (r == r0 - k || r == r0 + k) {
          for (std::int64_t c = std::max<std::int64_t>(c0 - k, 1); c <= std::min(c0 + k, topCol); ++c) Cell(r, c);
        } else {
          if (c0 - k >= 1 && c0 - k <= topCol) Cell(r, c0 - k);
          if (k > 0 && c0 + k >= 1 && c0 + k <= topCol) Cell(r, c0 + k);
        }
      }
    }
    if (!Found) return {};
    return TGroundPoint{true, static_cast<std::int32_t>(BestX), static_cast<std::int32_t>(BestY), BestD2};
  }

 private:
  // Whether no pixel that far off in U or V can count any more.
  bool Beyond(std::int64_t Gap) const {
    const std::int64_t g2 = Gap * Gap;
    return (Found && g2 > 20 * BestD2) || (Limit2 >= 0 && g2 > 20 * Limit2);
  }

  void Cell(std::int64_t R, std::int64_t C) {
    const std::int64_t rows = S.Map.UsedRows(), cols = S.Map.UsedCols();
    if (R <= rows && C <= cols && S.Map.TerrainAt(static_cast<int>(R), static_cast<int>(C)) != tkPlain) return;
    const std::int64_t uLo = std::max<std::int64_t>(64 * (R - 1), 5), uHi = std::min(64 * R - 1, UMax);
    const std::int64_t vLo = std::max<std::int64_t>(64 * (C - 1), 23), vHi = std::min(64 * C - 1, VMax);
    if (uLo > uHi || vLo > vHi) return;
    if (Beyond(std::max(Outside(U0, uLo, uHi), Outside(V0, vLo, vHi)))) return;
    // U + V = 8Y + 28.
    for (std::int64_t y = CeilDiv(uLo + vLo - 28, 8); y <= FloorDiv(uHi + vHi - 28, 8); ++y) {
      if (OnGrid && y % 3 != 0) continue;
      const std::int64_t lo = CeilDiv(std::max(4 * y + 5 - uHi, vLo - 4 * y - 23), 2);
      const std::int64_t hi = FloorDiv(std::min(4 * y + 5 - uLo, vHi - 4 * y - 23), 2);
      if (lo > hi) continue;
      const std::int64_t x = std::clamp(X0, lo, hi);
      if (!OnGrid) {
        Offer(x, y);
        continue;
      }
      const std::int64_t below = x - ((x % 3) + 3) % 3;
      for (std::int64_t g : {below, below + 3})
        if (g >= lo && g <= hi) Offer(g, y);
    }
  }

  void Offer(std::int64_t X, std::int64_t Y) {
    const std::int64_t d2 = (X - X0) * (X - X0) + (Y - Y0) * (Y - Y0);
    if (Limit2 >= 0 && d2 > Limit2) return;
    const std::int64_t p2 = (X - PX) * (X - PX) + (Y - PY) * (Y - PY);
    if (Found) {
      if (d2 != BestD2) {
        if (d2 > BestD2) return;
      } else if (p2 != BestP2) {
        if (p2 > BestP2) return;
      } else if (Y != BestY) {
        if (Y > BestY) return;
      } else if (X >= BestX) {
        return;
      }
    }
    Found = true;
    BestX = X;
    BestY = Y;
    BestD2 = d2;
    BestP2 = p2;
  }

  const TGameState& S;
  const std::int64_t X0, Y0, PX, PY;
  const bool OnGrid;
  const std::int64_t Limit2;
  std::int64_t U0 = 0, V0 = 0, UMax = 0, VMax = 0;
  bool Found = false;
  std::int64_t BestX = 0, BestY = 0, BestD2 = 0, BestP2 = 0;
};

// The step of at most 3 pixels per axis that brings a unit at (X, Y) nearest
// to (PX, PY) while keeping it inside the map's edges; per axis toward it
// when no such step brings it nearer.
void StepToward(const TGameState& S, std::int32_t X, std::int32_t Y, std::int32_t PX, std::int32_t PY, std::int32_t& DX,
                std::int32_t& DY) {
  const std::int64_t ex = std::int64_t{PX} - X, ey = std::int64_t{PY} - Y;
  std::int64_t best = ex * ex + ey * ey;
  DX = static_cast<std::int32_t>(std::clamp<std::int64_t>(ex, -3, 3));
  DY = static_cast<std::int32_t>(std::clamp<std::int64_t>(ey, -3, 3));
  if (!PastAMapEdge(S, std::int64_t{X} + DX, std::int64_t{Y} + DY)) return;
  bool inside = false;
  for (std::int32_t dy = -3; dy <= 3; ++dy)
    for (std::int32_t dx = -3; dx <= 3; ++dx) {
      const std::int64_t rx = ex - dx, ry = ey - dy, d = rx * rx + ry * ry;
      if (d >= best || PastAMapEdge(S, std::int64_t{X} + dx, std::int64_t{Y} + dy)) continue;
      best = d;
      DX = dx;
      DY = dy;
      inside = true;
    }
  if (!inside) {
    DX = static_cast<std::int32_t>(std::clamp<std::int64_t>(ex, -3, 3));
    DY = static_cast<std::int32_t>(std::clamp<std::int64_t>(ey, -3, 3));
  }
}

}  // namespace

void RemoveUnit(TGameState& S, int Slot) { RemoveSlot(S.Units, S.UnitCount, Slot); }
void RemoveBuilding(TGameState& S, int Slot) { RemoveSlot(S.Buildings, S.BuildingCount, Slot); }

bool TerrainTested(const TGameState& S, const TUnit& U) {
  bool tested = false;
  ForEachUnitType(S, U.Name, [&](const TUnitType& T) {
    if (T.Class != 5) tested = true;
  });
  return tested;
}

bool PastAMapEdge(const TGameState& S, std::int64_t X, std::int64_t Y) {
  const std::int64_t u = GridU(X, Y), v = GridV(X, Y);
  return u < 5 || v < 23 || u > 64 * std::int64_t{S.Map.MapRows} + 5 || v > 64 * std::int64_t{S.Map.MapCols} + 23;
}

TGroundPoint NearestStandingGround(const TGameState& S, std::int32_t X, std::int32_t Y, std::int32_t PreferX,
                                   std::int32_t PreferY, bool OnGrid, std::int32_t Reach) {
  return TGroundSearch(S, X, Y, PreferX, PreferY, OnGrid, Reach).Run();
}

std::int64_t StandingGroundDistance2(const TGameState& S, std::int32_t X, std::int32_t Y) {
  if (StandingGround(S, X, Y)) return 0;
  const TGroundPoint p = NearestStandingGround(S, X, Y, X, Y);
  return p.Found ? p.Distance2 : -1;
}

bool TerrainAllowsMove(const TGameState& S, const TUnit& U, std::int32_t DX, std::int32_t DY) {
  if (DX == 0 && DY == 0) return true;
  if (!TerrainTested(S, U)) return true;
  // On blocking ground a unit leaves by its own step out (the movement
  // step's); any other move is made only when it puts the unit out onto
  // standing ground.
  if (BlockingUnder(S, U.X, U.Y)) return StandingGround(S, std::int64_t{U.X} + DX, std::int64_t{U.Y} + DY);
  // Every pixel on the way, so that no step jumps a thin line of blocking
  // ground: with moves of at most 3 pixels per axis the line of pixels is
  // that of the longer axis.
  const std::int64_t n = std::max(DX < 0 ? -std::int64_t{DX} : DX, DY < 0 ? -std::int64_t{DY} : DY);
  for (std::int64_t k = 1; k <= n; ++k)
    if (BlockingUnder(S, std::int64_t{U.X} + DX * k / n, std::int64_t{U.Y} + DY * k / n)) return false;
  return true;
}

bool MoveOverTerrain(const TGameState& S, TUnit& U, std::int32_t DX, std::int32_t DY) {
  if (!TerrainAllowsMove(S, U, DX, DY)) return false;
  U.X += DX;
  U.Y += DY;
  return true;
}

void SnapOntoGrid(const TGameState& S, TUnit& U) {
  const std::int32_t x0 = Snap3(U.X), y0 = Snap3(U.Y);
  if (TerrainAllowsMove(S, U, x0 - U.X, y0 - U.Y)) {
    U.X = x0;
    U.Y = y0;
    return;
  }
  // The grid points around, nearest first.
  int bestDX = 0, bestDY = 0;
  std::int64_t best = -1;
  for (int dy = -3; dy <= 3; dy += 3)
    for (int dx = -3; dx <= 3; dx += 3) {
      const std::int64_t gx = std::int64_t{x0} + dx, gy = std::int64_t{y0} + dy;
      const std::int64_t mx = gx - U.X, my = gy - U.Y;
      if (mx < -3 || mx > 3 || my < -3 || my > 3) continue;
      const std::int64_t d = mx * mx + my * my;
      if (best >= 0 && d >= best) continue;
      if (!TerrainAllowsMove(S, U, static_cast<std::int32_t>(mx), static_cast<std::int32_t>(my))) continue;
      best = d;
      bestDX = static_cast<int>(mx);
      bestDY = static_cast<int>(my);
    }
  if (best < 0) return;
  U.X += bestDX;
  U.Y += bestDY;
}

std::uint8_t SlowFlagOf(const TGameState& S, int Slot) {
  const std::uint8_t kept = Slot >= 1 && Slot <= MaxUnits ? S.SlowFlags[static_cast<std::size_t>(Slot)] : 0;
  if (Slot < 1 || Slot > LiveUnits(S)) return kept;
  const TUnit& U = S.Units[static_cast<std::size_t>(Slot)];
  // Untested units are never held; a flag kept from the unit that held the
  // slot before would make the unit back away from every target.
  if (!TerrainTested(S, U)) return 0;
  // A unit standing still takes no step, so nothing holds it back; flagged,
  // it would stop the other selected units on every tick where it stands.
  if (U.TargetX == U.X && U.TargetY == U.Y) return 0;
  // On blocking ground the unit walks out by the shortest way.
  if (BlockingUnder(S, U.X, U.Y)) return 0;
  return TerrainAllowsMove(S, U, FullStep(U.X, U.TargetX), FullStep(U.Y, U.TargetY)) ? 0 : 1;
}

void ComputeSlowFlags(TGameState& S) {
  const int n = LiveUnits(S);
  for (int u = 1; u <= n; ++u) S.SlowFlags[static_cast<std::size_t>(u)] = SlowFlagOf(S, u);
}

void MoveUnits(TGameState& S) {
  for (int u = 1; u <= LiveUnits(S); ++u) {
    TUnit& U = S.Units[u];
    const std::int32_t x0 = U.X, y0 = U.Y;
    const bool tested = TerrainTested(S, U);
    const bool startedBlocked = tested && BlockingUnder(S, x0, y0);
    const TGroundPoint out = startedBlocked ? NearestStandingGround(S, x0, y0, U.TargetX, U.TargetY) : TGroundPoint{};
    if (out.Found) {
      // On blocking ground: out by the shortest way, whatever the target. A
      // unit with no order of its own stops where it comes out.
      std::int32_t dx = 0, dy = 0;
      StepToward(S, U.X, U.Y, out.X, out.Y, dx, dy);
      const bool standing = U.TargetX == U.X && U.TargetY == U.Y;
      U.X = WrapAdd(U.X, dx);
      U.Y = WrapAdd(U.Y, dy);
      if (standing) {
        U.TargetX = U.X;
        U.TargetY = U.Y;
      }
    } else if (S.SlowFlags[u] == 1) {
      // Held back at blocking ground, the unit steps 1 pixel per axis away
      // from its target; else 3 toward it.
      MoveOverTerrain(S, U, BackStep(U.X, U.TargetX), BackStep(U.Y, U.TargetY));
    } else {
      MoveOverTerrain(S, U, FullStep(U.X, U.TargetX), FullStep(U.Y, U.TargetY));
    }
    // The four edges of the map's diamond: top corner at the origin, rows
    // running down-left and columns down-right.
    const std::int32_t x1 = U.X, y1 = U.Y;
    Clamp(U, 2 * U.Y < U.X, -3, 3);
    Clamp(U, -2 * U.Y > U.X, 3, 3);
    Clamp(U, 32 * S.Map.MapRows + U.X < 2 * U.Y, 3, -3);
    Clamp(U, 32 * S.Map.MapCols - 2 * U.Y < U.X, -3, -3);
    // A clamp keeps the unit on the map, but not by putting it onto
    // blocking ground from plain ground, nor deeper into it.
    if ((U.X == x1 && U.Y == y1) || !tested || !BlockingUnder(S, U.X, U.Y)) continue;
    if (!PastAMapEdge(S, x0, y0)) {
      // It stays, stopped, where it stood.
      if (!startedBlocked || StandingGroundDistance2(S, U.X, U.Y) > StandingGroundDistance2(S, x0, y0)) {
        U.X = U.TargetX = x0;
        U.Y = U.TargetY = y0;
      }
    } else if (const TGroundPoint p = NearestStandingGround(S, x1, y1, U.X, U.Y); p.Found) {
      // Past the edge with its way back in blocked: onto the standing ground
      // nearest to where it stood, stopped.
      U.X = U.TargetX = p.X;
      U.Y = U.TargetY = p.Y;
    }
  }
}

}  // namespace korvel
