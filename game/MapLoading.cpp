/*
 * Checks that a path names a file with the ".map" extension, and copies a read map record into the
 * game, clamping its rows and columns to MapSize and taking player slot 1's gold and wood.
 */
#include "game/MapLoading.h"

#include "platform/rtl/Files.h"

namespace korvel {

bool IsMapFileName(const std::string& Path) {
  if (ExtractFileName(Path).empty()) return false;
  return ExtractFileExt(Path) == ".map";
}

void ApplyMapFile(TGameState& Game, const TMapFile& File) {
  Game.Map = File.Map;
  Game.Map.MapRows = ClampCount(Game.Map.MapRows, MapSize);
  Game.Map.MapCols = ClampCount(Game.Map.MapCols, MapSize);
  Game.Player.Gold = File.Players[1].Gold;
  Game.Player.Wood = File.Players[1].Wood;
  Game.UnitCount = PackNamedSlots(Game.Units, File.Units);
  Game.BuildingCount = PackNamedSlots(Game.Buildings, File.Buildings);
}

}  // namespace korvel
