/*
 * Covers the in-memory world model: clamping of the map's stored row and column counts, its
 * 1-based cell accessors, the capacity of the type tables, counting and packing of named object
 * slots, the startup spell table, and the wrapping and division helpers. Slot 0 of each table is
 * never an object, and a slot counts as occupied only when its name is not empty. Values set on
 * unnamed slots are ignored both when counting and when packing.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "platform/rtl/Cp1250.h"
#include "world/Arith.h"
#include "world/Spells.h"
#include "world/World.h"

TEST(MapBlock, CellsAndTheLimitedSize) {
  auto block = std::make_unique<TMapBlock>();
  const struct {
    std::int32_t Stored;
    int Used;
  } sizes[] = {{48, 48}, {250, 250}, {251, 250}, {INT_MAX, 250}, {0, 0}, {-5, 0}, {INT_MIN, 0}, {1, 1}};
  for (const auto& s : sizes) {
    block->MapRows = s.Stored;
    block->MapCols = s.Stored;
    EXPECT_EQ(block->UsedRows(), s.Used) << s.Stored;
    EXPECT_EQ(block->UsedCols(), s.Used) << s.Stored;
    EXPECT_EQ(block->MapRows, s.Stored);
  }
  // A 250 x 250 map uses every cell of both grids.
  block->MapRows = block->MapCols = 250;
  int n = 0;
  for (int r = 1; r <= block->UsedRows(); ++r)
    for (int c = 1; c <= block->UsedCols(); ++c) {
      block->SetTerrainAt(r, c, static_cast<std::uint8_t>(1 + (r + c) % 6));
      block->SetHeightAt(r, c, 9);
      ++n;
    }
  EXPECT_EQ(n, 62500);
  // Every set value is 1 to 6, so no zero left means the loops covered each cell of the grid.
  for (std::uint8_t t : block->Terrain) ASSERT_NE(t, 0);
  for (std::uint8_t h : block->Heights) ASSERT_EQ(h, 9);
  EXPECT_EQ(block->Terrain[TMapBlock::CellIndex(2, 3)], block->TerrainAt(2, 3));
  // Row-major from 1: (2 - 1) * 250 + (3 - 1) = 252.
  EXPECT_EQ(TMapBlock::CellIndex(2, 3), 252u);
  // Outside the grid: reads give 0, writes go nowhere.
  for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {251, 1}, {1, 251}, {-1, -1}, {INT_MAX, 5}}) {
    EXPECT_EQ(block->TerrainAt(r, c), 0) << r << "," << c;
    EXPECT_EQ(block->HeightAt(r, c), 0);
    block->SetTerrainAt(r, c, 0);
  }
  // Writing 0 outside the grid changed no cell, so those writes, including INT_MAX and negatives,
  // were dropped.
  for (std::uint8_t t : block->Terrain) ASSERT_NE(t, 0);
}

TEST(WorldTables, TypeTablesHoldThirtyTypes) {
  auto world = std::make_unique<TWorldTables>();
  TUnitType ut;
  TBuildingType bt;
  for (int i = 1; i <= 31; ++i) {
    ut.Name = TShortString::From("t" + std::to_string(i));
    bt.Name = ut.Name;
    // Adds fill slots 1 to 30; the 31st returns false and leaves the count at 30.
    EXPECT_EQ(AddUnitType(*world, ut), i <= 30) << i;
    EXPECT_EQ(AddBuildingType(*world, bt), i <= 30) << i;
  }
  EXPECT_EQ(world->UnitTypeCount, 30);
  EXPECT_EQ(world->BuildingTypeCount, 30);
  EXPECT_EQ(world->UnitTypes[1].Name.Text(), "t1");
  EXPECT_EQ(world->UnitTypes[30].Name.Text(), "t30");
  EXPECT_EQ(world->BuildingTypes[30].Name.Text(), "t30");
  EXPECT_TRUE(world->UnitTypes[0].Name.Empty());
}

TEST(WorldTables, CountsComeFromTheNames) {
  auto world = std::make_unique<TWorldTables>();
  EXPECT_EQ(CountNamedSlots(world->Units), 0);
  for (int i : {1, 2, 5, 150}) world->Units[i].Name = TShortString::From("mag");
  world->Units[3].HP = 50;  // no name: free
  world->Units[0].Name = TShortString::From("ignored");
  // Slots 1, 2, 5 and 150 are named; slot 3 has a value but no name, and slot 0 is not counted,
  // giving 4.
  EXPECT_EQ(CountNamedSlots(world->Units), 4);
  for (int i : {1, 3, 4}) world->Buildings[i].Name = TShortString::From("zamek");
  EXPECT_EQ(CountNamedSlots(world->Buildings), 3);
}

TEST(WorldTables, PackingClosesTheGapsAndClearsTheRest) {
  // Named slots 2, 5 and 150 of the source (slot 0 and an unnamed slot with
  // values are not objects) land in 1 to 3 in their order; the destination's
  // old objects beyond them are gone.
  auto source = std::make_unique<TWorldTables>();
  auto dest = std::make_unique<TWorldTables>();
  source->Units[0].Name = TShortString::From("ignored");
  source->Units[3].HP = 50;
  const int named[] = {2, 5, 150};
  for (int i : named) {
    source->Units[i].Name = TShortString::From("u" + std::to_string(i));
    source->Units[i].HP = i;
  }
  for (int i = 1; i <= MaxUnits; ++i) dest->Units[i].Name = TShortString::From("old");
  EXPECT_EQ(PackNamedSlots(dest->Units, source->Units), 3);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(dest->Units[k + 1], source->Units[named[k]]) << k;
  // Slots after the packed ones are reset to a default TUnit, not just left unnamed.
  for (int i = 4; i <= MaxUnits; ++i) ASSERT_EQ(dest->Units[i], TUnit{}) << i;

  // A full table keeps every slot; an empty one clears the destination.
  for (int i = 1; i <= MaxBuildings; ++i) source->Buildings[i].Name = TShortString::From("b" + std::to_string(i));
  EXPECT_EQ(PackNamedSlots(dest->Buildings, source->Buildings), MaxBuildings);
  EXPECT_EQ(dest->Buildings, source->Buildings);
  // Packing an empty table returns 0 and clears the destination.
  EXPECT_EQ(PackNamedSlots(dest->Buildings, TBuildingTable{}), 0);
  EXPECT_EQ(dest->Buildings, TBuildingTable{});
}

TEST(Spells, StartUpFillsFourSpells) {
  TSpellTable spells;
  InitSpells(spells);
  // Names go through Cp, so they are compared in their code page 1250 form.
  const TSpell expected[] = {
      {"Kula Ognia", 45, 45, seNone, 0, 0, 0, 0, 0},
      {Cp("Błyskawica"), 90, 60, seNone, 0, 0, 0, 0, 0},
      {"Uzdrowienie", 0, 20, seHeal, 0, 0, 50, 0, 0},
      {"Teleportacja", 0, 35, seTeleport, 0, 0, 0, 0, 0},
  };
  for (int i = 1; i <= SpellsInUse; ++i) EXPECT_TRUE(spells[i] == expected[i - 1]) << i;
  // The stored name holds the single-byte encoded form, not the literal's own bytes.
  EXPECT_EQ(spells[2].Name, "B\xB3yskawica");
  // A lookup by name over the four finds each of them.
  for (const char* name : {"Kula Ognia", "Błyskawica", "Uzdrowienie", "Teleportacja"}) {
    int found = 0;
    for (int i = 1; i <= SpellsInUse; ++i)
      if (spells[i].Name == Cp(name)) found = i;
    EXPECT_NE(found, 0) << name;
  }
  for (int i = SpellsInUse + 1; i <= MaxSpells; ++i) EXPECT_TRUE(spells[i] == TSpell()) << i;
}

TEST(Arith, WrapsAndDividesSafely) {
  EXPECT_EQ(WrapAdd(INT_MAX, 1), INT_MIN);
  EXPECT_EQ(WrapSub(INT_MIN, 1), INT_MAX);
  // 0x10000 squared is 2^32, which wraps to 0 in 32 bits.
  EXPECT_EQ(WrapMul(0x10000, 0x10000), 0);
  EXPECT_EQ(WrapMul(-3, 7), -21);
  const struct {
    std::int32_t A, B, Div, Mod;
  } cases[] = {
      {7, 2, 3, 1},
      {-7, 2, -3, -1},
      {7, -2, -3, 1},
      {-7, -2, 3, -1},
      {5, 0, 0, 0},
      {0, 0, 0, 0},
      {INT_MIN, -1, INT_MIN, 0},
      {INT_MAX, -1, -INT_MAX, 0},
      {INT_MIN, 1, INT_MIN, 0},
      {255 * 30, 60, 127, 30},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SafeDiv(c.A, c.B), c.Div) << c.A << " div " << c.B;
    EXPECT_EQ(SafeMod(c.A, c.B), c.Mod) << c.A << " mod " << c.B;
  }
}
