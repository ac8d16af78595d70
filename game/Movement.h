// Distances, removal of dead objects, the terrain blocking test and unit
// movement with the map-edge clamps. Every function works on the game state
// alone (no window): the tick calls ComputeSlowFlags before training and
// MoveUnits after the click marker; the combat passes and the mouse commands
// use Distance and the removals.
#pragma once

#include <cstdint>

#include "game/GameState.h"
#include "world/MapGeometry.h"

namespace korvel {

// The rounded Euclidean distance of two points in world pixels. The squares
// and their sum are taken without overflow; a distance beyond the 32-bit
// range answers the largest 32-bit value.
std::int32_t Distance(std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2);

// The live slots: 1 to the count, never beyond the table.
inline int LiveUnits(const TGameState& S) { return ClampCount(S.UnitCount, MaxUnits); }
inline int LiveBuildings(const TGameState& S) { return ClampCount(S.BuildingCount, MaxBuildings); }

// Removes the object in Slot (1 to the count; other slots are left alone):
// the record of the last slot moves into it, the last slot is zeroed and
// the count drops by one. SlowFlags stay with their slots.
void RemoveUnit(TGameState& S, int Slot);
void RemoveBuilding(TGameState& S, int Slot);

// Whether a unit stands on its target snapped to multiples of 3, on one axis
// or on both.
inline bool OnSnappedTargetX(const TUnit& U) { return Snap3(U.TargetX) == U.X; }
inline bool OnSnappedTargetY(const TUnit& U) { return Snap3(U.TargetY) == U.Y; }
inline bool OnSnappedTarget(const TUnit& U) { return OnSnappedTargetX(U) && OnSnappedTargetY(U); }

// Terrain. Every unit whose type is tested (a type of a class other than 5)
// keeps off blocking ground, whatever moves it, builders at work included: a
// move that starts on plain ground is not made when blocking ground lies
// under any pixel on its way. A unit that stands on blocking ground (put
// there by a spell, loaded there) walks out of it by the shortest way to
// standing ground, whatever its target; no other move (push, closing in,
// snap) shifts it unless that puts it out. Once out it is held like any
// other.
bool TerrainTested(const TGameState& S, const TUnit& U);
inline bool BlockingUnder(const TGameState& S, std::int64_t X, std::int64_t Y) {
  return TerrainUnder(S.Map, X, Y) != tkPlain;
}
// Whether (X, Y) lies past one of the map's four edges, the lines the edge
// clamps keep units within.
bool PastAMapEdge(const TGameState& S, std::int64_t X, std::int64_t Y);
// Standing ground: plain ground inside the map's edges.
inline bool StandingGround(const TGameState& S, std::int64_t X, std::int64_t Y) {
  return !BlockingUnder(S, X, Y) && !PastAMapEdge(S, X, Y);
}

struct TGroundPoint {
  bool Found = false;
  std::int32_t X = 0, Y = 0;
  std::int64_t Distance2 = 0;  // the squared straight-line distance to it
};
// The pixel of standing ground nearest to (X, Y) in a straight line, found
// exactly, cell by cell, around it. Of equally near pixels the one nearest
// (PreferX, PreferY) is taken, then the topmost, then the leftmost. With
// OnGrid only pixels whose coordinates are multiples of 3 count. Nothing
// farther than Reach pixels counts (a negative Reach: no limit). Not found
// when no pixel counts (a map of no cells has standing ground only on a line).
TGroundPoint NearestStandingGround(const TGameState& S, std::int32_t X, std::int32_t Y, std::int32_t PreferX,
                                   std::int32_t PreferY, bool OnGrid = false, std::int32_t Reach = -1);
// How far (X, Y) lies from standing ground: the squared straight-line
// distance to its nearest pixel, 0 on it, -1 when there is none.
std::int64_t StandingGroundDistance2(const TGameState& S, std::int32_t X, std::int32_t Y);

// Whether U may move in a straight line from its position by (DX, DY): from
// plain ground when no pixel on the way is blocking; from blocking ground
// only when it ends on standing ground (the movement step's way out is the
// only other move such a unit makes).
bool TerrainAllowsMove(const TGameState& S, const TUnit& U, std::int32_t DX, std::int32_t DY);
// Moves U by (DX, DY) when the terrain allows it; whether it moved.
bool MoveOverTerrain(const TGameState& S, TUnit& U, std::int32_t DX, std::int32_t DY);
// Puts U on the grid of multiples of 3: on the grid point below and left of
// it, or, when that lies on blocking ground U may not enter, on the nearest
// grid point around it that it may; on none, it stays where it is.
void SnapOntoGrid(const TGameState& S, TUnit& U);

// The terrain blocking test: SlowFlags[u] of every unit slot becomes 1 when
// the unit is tested, on its way (its target is not its position), stands
// on plain ground and its next step toward the target is not allowed (it
// would cross blocking ground); else 0, for untested units too. The scroll
// position and the size of the view play no part.
void ComputeSlowFlags(TGameState& S);
// The flag the unit in Slot gets (the same test for a single slot).
std::uint8_t SlowFlagOf(const TGameState& S, int Slot);

// Movement: every unit steps 3 pixels per axis toward its target, or, when
// its slot is flagged, 1 pixel per axis away from it, each step as the
// terrain allows; a tested unit on blocking ground steps (at most 3 pixels
// per axis) toward the nearest standing ground instead, and one that has no
// order of its own (its target is where it stands) stops where it comes
// out. Then the four map-edge clamps push units back into the map's diamond
// and stop them. The clamps never put a tested unit onto blocking ground
// from plain ground, nor deeper into it: such a unit stays, stopped, where
// the tick found it when that place lies inside the edges; when it lies
// past an edge the unit is put, stopped, on the standing ground nearest to
// where it stood.
void MoveUnits(TGameState& S);

}  // namespace korvel
