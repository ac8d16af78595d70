/*
 * Converts between the editor's state and a map file's contents. BuildMapFile first writes the
 * name and the two sides from the window's fields into the state's map. It then copies that map,
 * the players and each occupied object slot into a new record, with player 1's gold and wood taken
 * from the fields. ApplyOpenedMap goes the other way and returns the values the window's fields
 * should show.
 */
#include "editor/MapFiles.h"

#include "platform/rtl/Cp1250.h"

namespace sandreth {

TMapFile BuildMapFile(TEditorState& State, const TMapFields& Fields) {
  State.Map.MapName.Assign(Fields.Name);
  if (State.Map.MapName.Empty()) State.Map.MapName.Assign(Cp("Bez nazwy"));
  State.Map.MapRows = ClampMapSide(Fields.Rows);
  State.Map.MapCols = ClampMapSide(Fields.Cols);

  TMapFile file;
  // Only slots up to the clamped count are read. A free slot among them is left as the new record
  // has it, so each object keeps its slot index in the file.
  for (int i = 1; i <= ClampCount(State.UnitCount, MaxUnits); ++i)
    if (!State.Units[static_cast<size_t>(i)].Free())
      file.Units[static_cast<size_t>(i)] = State.Units[static_cast<size_t>(i)];
  for (int i = 1; i <= ClampCount(State.BuildingCount, MaxBuildings); ++i)
    if (!State.Buildings[static_cast<size_t>(i)].Free())
      file.Buildings[static_cast<size_t>(i)] = State.Buildings[static_cast<size_t>(i)];
  file.Map = State.Map;
  file.Players = State.Players;
  // These two lines overwrite the gold and wood just copied from the state.
  file.Players[1].Gold = Fields.Gold;
  file.Players[1].Wood = Fields.Wood;
  return file;
}

TMapFields ApplyOpenedMap(TEditorState& State, const TMapFile& Map) {
  State.Map = Map.Map;
  // Named slots keep their order and close up from slot 1, so the counts
  // cover every object even when the file has free slots between them.
  State.UnitCount = PackNamedSlots(State.Units, Map.Units);
  State.BuildingCount = PackNamedSlots(State.Buildings, Map.Buildings);

  TMapFields fields;
  fields.Rows = Map.Map.MapRows;
  fields.Cols = Map.Map.MapCols;
  fields.Name = Map.Map.MapName.Text();
  fields.Gold = Map.Players[1].Gold;
  fields.Wood = Map.Players[1].Wood;
  return fields;
}

}  // namespace sandreth
