/*
 * Converts the map block to and from its fixed byte layout and keeps the 1-based world tables:
 * types are appended after the current count, and object slots are counted or closed up into
 * another table.
 */
#include "world/World.h"

#include <cstring>

#include "world/ByteOrder.h"

namespace {
// Terrain starts at byte 0, Heights at 62500, the name at 125000, rows at 125101 and columns at
// 125105; the assertion ties this layout to SerializedSize.
constexpr std::size_t kNameOffset = 2 * MapCells;
constexpr std::size_t kRowsOffset = kNameOffset + TShortString::SerializedSize;
constexpr std::size_t kColsOffset = kRowsOffset + 4;
static_assert(kColsOffset + 4 == TMapBlock::SerializedSize);

template <typename Table>
int CountNamed(const Table& t) {
  int n = 0;
  // Starts at 1 because slot 0 is unused.
  for (std::size_t i = 1; i < t.size(); ++i)
    if (!t[i].Name.Empty()) ++n;
  return n;
}

template <typename Table>
int PackNamed(Table& Dest, const Table& Source) {
  int count = 0;
  for (std::size_t i = 1; i < Source.size(); ++i)
    if (!Source[i].Free()) Dest[static_cast<std::size_t>(++count)] = Source[i];
  // Clears every slot after the count so that earlier contents of Dest do not survive.
  for (std::size_t i = static_cast<std::size_t>(count) + 1; i < Dest.size(); ++i) Dest[i] = {};
  return count;
}
}  // namespace

void TMapBlock::Serialize(std::uint8_t* Out) const {
  std::memcpy(Out, Terrain.data(), MapCells);
  std::memcpy(Out + MapCells, Heights.data(), MapCells);
  MapName.Serialize(Out + kNameOffset);
  PutInt32(Out + kRowsOffset, MapRows);
  PutInt32(Out + kColsOffset, MapCols);
}

void TMapBlock::Deserialize(const std::uint8_t* In) {
  std::memcpy(Terrain.data(), In, MapCells);
  std::memcpy(Heights.data(), In + MapCells, MapCells);
  MapName.Deserialize(In + kNameOffset);
  MapRows = GetInt32(In + kRowsOffset);
  MapCols = GetInt32(In + kColsOffset);
}

bool AddUnitType(TWorldTables& World, const TUnitType& Type) {
  // A negative count or a full table of 30 is rejected; otherwise a count of 0 stores the type in
  // slot 1 and becomes 1.
  if (World.UnitTypeCount < 0 || World.UnitTypeCount >= MaxUnitTypes) return false;
  World.UnitTypes[++World.UnitTypeCount] = Type;
  return true;
}

bool AddBuildingType(TWorldTables& World, const TBuildingType& Type) {
  if (World.BuildingTypeCount < 0 || World.BuildingTypeCount >= MaxBuildingTypes) return false;
  World.BuildingTypes[++World.BuildingTypeCount] = Type;
  return true;
}

int CountNamedSlots(const TUnitTable& Units) { return CountNamed(Units); }
int CountNamedSlots(const TBuildingTable& Buildings) { return CountNamed(Buildings); }

int PackNamedSlots(TUnitTable& Dest, const TUnitTable& Source) { return PackNamed(Dest, Source); }
int PackNamedSlots(TBuildingTable& Dest, const TBuildingTable& Source) { return PackNamed(Dest, Source); }
