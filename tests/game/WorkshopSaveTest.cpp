/*
 * Pins down the saved form of the workshop store byte by byte, and what a load does to the live
 * store. Small string builders put together the expected section; Section() writes the shared
 * state that GetWorkshopState() returns, and Load() reads bytes back into it. Objects are stored
 * by age, so both calls take a clock value, and loading at a later time shifts the time stamps.
 * The combination table set with UseCombiTable() is written last. Tests of bad input compare the
 * section saved before and after, since a refused load has to leave the store as it was.
 */
#include "game/WorkshopSave.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/ByteReader.h"
#include "base/ByteWriter.h"
#include "game/WorkshopStore.h"
#include "tests/game/WorkshopFixture.h"

namespace {

using workshop::GetWorkshopState;
using workshop::WorkshopState;

// Least significant byte first, whatever the host's order: 1500 is 0x5DC and gives DC 05 00 00.
std::string U32(uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[size_t(i)] = static_cast<char>(value >> (8 * i));
  return bytes;
}

std::string Name(const std::string& name) { return U32(uint32_t(name.size())) + name; }

// The age is stored, not the time stamp, and a negative id goes out as its two's complement bits:
// Item("Eau", 6000, -1) is 3 and "Eau", then 6000, then FF FF FF FF, 15 bytes in all.
std::string Item(const std::string& name, uint32_t age, int32_t id) { return Name(name) + U32(age) + U32(uint32_t(id)); }

std::string Repeat(const std::string& piece, size_t times) {
  std::string all;
  for (size_t i = 0; i < times; ++i) all += piece;
  return all;
}

std::string EmptyPages() {
  std::string pages = U32(8);
  for (uint32_t page = 0; page < 8; ++page) pages += U32(page) + U32(0);
  return pages;
}

// The nine counters of a new store.
std::string NewCounters() { return U32(uint32_t(-1)) + U32(uint32_t(-1)) + Repeat(U32(0), 7); }

class WorkshopSave : public WorkshopStoreTest {
 protected:
  static std::string Section(uint32_t now) {
    CByteWriter out;
    EXPECT_TRUE(workshop::SaveWorkshopState(out, now));
    return out.Take();
  }
  // Taken from the fixture's own table, so the tests settle where the table's record stands in the
  // section and leave its inner layout to the table.
  std::string TableRecord(uint32_t now) const {
    CByteWriter out;
    table.Save(out, now);
    return out.Take();
  }
  // The game's objects, as its script items name them.
  static bool IsObject(const std::string& name) {
    // Inconnu is not in the set, so a cell, pile or slot that names it is refused. Result names
    // are not held to it: Feu is absent too, yet a section that counts it loads.
    static const std::set<std::string> kObjects = {"Briquet", "Corde", "Couteau", "Eau", "EauBouillante", "Huitre",
                                                   "Lentille", "NoixDeCoco", "Perle", "Zib"};
    return kObjects.count(name) != 0;
  }
  static bool Load(const std::string& bytes, uint32_t now) {
    CByteReader in(bytes);
    return workshop::LoadWorkshopState(in, now, &IsObject);
  }
  // Everything after the pages for a new store.
  std::string NewStoreAfterPages() const {
    // In order: an empty pile, the companion flag, the held flag, the counters, no result counts,
    // and the table. The table is written with clock 0, which suits a load at 0.
    return U32(0) + U32(0) + U32(0) + NewCounters() + U32(0) + TableRecord(0);
  }
};

TEST_F(WorkshopSave, ANewStoreIsEightEmptyPagesTwoEmptySlotsTheCountersAndTheTable) {
  const std::string section = Section(5000);
  EXPECT_EQ(section, EmptyPages() + U32(0) + U32(0) + U32(0) + NewCounters() + U32(0) + TableRecord(5000));
  // The 4 taken off first is the page count, 9 * 4 the counters and the next 4 the number of
  // result counts. What stays is 8 pages of 8 bytes, 64, plus 12 for the pile count and the two
  // slot flags.
  EXPECT_EQ(section.size() - 4 - 9 * 4 - 4 - TableRecord(5000).size(), 76u) << "pages, pile and slots";
}

TEST_F(WorkshopSave, ASmallStoreIsWrittenByteForByte) {
  FillSmallWorkshopStore();
  std::string expected = U32(8);
  for (uint32_t page = 0; page < 8; ++page) {
    expected += U32(page);
    if (page == 2) {
      // Columns in order, rows in order within a column.
      expected += U32(2) + U32(0) + U32(2) + Item("Briquet", 0, 9) + U32(3) + U32(1) + Item("Couteau", 1500, 7);
    } else if (page == 7) {
      expected += U32(1) + U32(6) + U32(3) + Item("Eau", 6000, -1);
    } else {
      expected += U32(0);
    }
  }
  expected += U32(2) + Item("Huitre", 10, 11) + Item("Perle", 8000, 12);
  expected += U32(1) + Item("Zib", 10000, -1);
  // The held object is the one slot with a sprite file name after its item.
  expected += U32(1) + Item("Lentille", 1000, 13) + Name("Spr\\Lentille.spr");
  // The third counter is the current page, here 2, and the ninth the alert flag, here 1.
  expected += U32(40) + U32(uint32_t(-1)) + U32(2) + U32(3) + U32(4) + U32(1) + U32(1) + U32(0) + U32(1);
  expected += U32(2) + Name("Feu") + U32(1) + Name("Perle") + U32(2);
  expected += TableRecord(10000);
  EXPECT_EQ(Section(10000), expected);
}

TEST_F(WorkshopSave, WrittenReadAndWrittenAgainIsByteIdenticalAndKeepsAges) {
  FillSmallWorkshopStore();
  int slotA, slotB;
  table.BeginCombination({"NoixDeCoco", 20, 9000}, {"Couteau", 21, 9500}, slotA, slotB);
  const std::string saved = Section(10000);

  workshop::ResetWorkshopStore();
  // A different table takes the load, so the id compared at the end can only have come from the
  // section.
  CCombiTable other;
  workshop::UseCombiTable(&other);
  ASSERT_TRUE(Load(saved, 70000));
  EXPECT_EQ(Section(70000), saved) << "sixty seconds later, every object as old as it was";
  const WorkshopState& state = GetWorkshopState();
  // Couteau was 1500 ms old at the save, so its stamp moves from 8500 to 68500.
  EXPECT_EQ(state.pages[2].at({3, 1}).timeStamp, 70000u - 1500u);
  EXPECT_EQ(state.held.name, "Lentille");
  EXPECT_EQ(state.heldSpriteFile, "Spr\\Lentille.spr");
  EXPECT_TRUE(state.encyclopediaAlertGiven);
  EXPECT_EQ(other.GetFirstCombinationId(), table.GetFirstCombinationId());
}

// The hands hold any number of objects: every pile saved reads back whole.
TEST_F(WorkshopSave, APileOfAnySizeReadsBack) {
  for (const size_t objects : {size_t(0), size_t(500), size_t(501), size_t(5000)}) {
    auto& pile = GetWorkshopState().handPile;
    pile.assign(objects, {"Corde", 1, 0});
    const std::string saved = Section(0);
    pile.clear();
    ASSERT_TRUE(Load(saved, 0)) << objects << " objects";
    EXPECT_EQ(GetWorkshopState().handPile.size(), objects);
    EXPECT_EQ(Section(0), saved) << objects << " objects";
  }
}

TEST_F(WorkshopSave, BoilingWaterTwelveSecondsOldIsTwelveSecondsOldAfterTheLoad) {
  GetWorkshopState().handPile = {{"EauBouillante", 3, 88000}};
  // The age is 100000 - 88000 = 12000; taken from the new clock, 120000, it gives 108000. Keeping
  // the old stamp would make the water 32 seconds old.
  const std::string saved = Section(100000);
  ASSERT_TRUE(Load(saved, 120000));
  EXPECT_EQ(GetWorkshopState().handPile.front().timeStamp, 108000u);
}

TEST_F(WorkshopSave, TheNonZeroAlertValueIsAFlag) {
  std::string bytes = EmptyPages() + U32(0) + U32(0) + U32(0) + NewCounters() + U32(0) + TableRecord(0);
  // 68 bytes of pages, 12 for the pile count and slot flags, then eight counters: the ninth starts
  // at byte 112.
  const size_t alertAt = EmptyPages().size() + 12 + 8 * 4;
  bytes.replace(alertAt, 4, U32(7));
  ASSERT_TRUE(Load(bytes, 0));
  EXPECT_TRUE(GetWorkshopState().encyclopediaAlertGiven);
  EXPECT_EQ(Section(0).substr(alertAt, 4), U32(1));
}

TEST_F(WorkshopSave, PagesTheRecordDoesNotNameKeepTheirCells) {
  GetWorkshopState().pages[4][{1, 1}] = {"Corde", 1, 0};
  GetWorkshopState().pages[5][{2, 2}] = {"Silex", 2, 0};
  ASSERT_TRUE(Load(U32(1) + U32(5) + U32(0) + NewStoreAfterPages(), 0));
  EXPECT_EQ(GetWorkshopState().pages[4].at({1, 1}).name, "Corde");
  EXPECT_TRUE(GetWorkshopState().pages[5].empty()) << "a named page is emptied first";
}

// A load must not leave in hand or with the companion an object the saved
// game did not have there.
TEST_F(WorkshopSave, SlotsSavedEmptyAreEmptiedByTheLoad) {
  WorkshopState& state = GetWorkshopState();
  state.companion = {"ZibTenantUnCouteau", 1, 0};
  state.held = {"Briquet", 2, 0};
  state.heldSpriteFile = "Spr\\Briquet.spr";
  ASSERT_TRUE(Load(EmptyPages() + NewStoreAfterPages(), 0));
  EXPECT_EQ(GetWorkshopState().companion.name, "");
  EXPECT_EQ(GetWorkshopState().held.name, "");
  EXPECT_EQ(GetWorkshopState().heldSpriteFile, "");
  EXPECT_FALSE(workshop::HasWorkshopObject("Briquet", true));
}

TEST_F(WorkshopSave, DamagedSectionsFailAndChangeNothing) {
  FillSmallWorkshopStore();
  int slotA, slotB;
  // The store is filled and a combination begun so that a load that stopped halfway would show as
  // a difference.
  table.BeginCombination({"NoixDeCoco", 20, 9000}, {"Couteau", 21, 9500}, slotA, slotB);
  const std::string before = Section(0);
  const std::string tableBefore = TableRecord(0);
  // The id counter is static, outside any one table, so it is checked separately.
  const int32_t nextId = CCombiTable::NextId();
  const std::string after = NewStoreAfterPages();
  const std::string longName(256, 'x');
  const std::string cell = U32(0) + U32(0) + Item("Corde", 0, 1);
  struct Case {
    std::string why;
    std::string bytes;
  };
  // A leading U32(0) names no pages and brings the bytes straight to the pile. A page is 7 columns
  // by 4 rows, 28 cells, so 29 cannot fit. The cases about unknown names carry a complete section
  // after the name, which leaves the name as the sole reason to fail.
  const std::vector<Case> cases = {
      {"nine pages", U32(9) + Repeat(U32(0) + U32(0), 9) + after},
      {"a page count of four billion", U32(0xFFFFFFFFu) + after},
      {"page index 8", U32(1) + U32(8) + U32(0) + after},
      {"29 cells on a page", U32(1) + U32(0) + U32(29) + after},
      {"a cell count of four billion", U32(1) + U32(0) + U32(0xFFFFFFFFu) + after},
      {"column 7", U32(1) + U32(0) + U32(1) + U32(7) + U32(0) + Item("Corde", 0, 1) + after},
      {"row 4", U32(1) + U32(0) + U32(1) + U32(0) + U32(4) + Item("Corde", 0, 1) + after},
      {"column -1", U32(1) + U32(0) + U32(1) + U32(0xFFFFFFFFu) + U32(0) + Item("Corde", 0, 1) + after},
      {"one cell twice", U32(1) + U32(0) + U32(2) + cell + cell + after},
      {"a cell without a name", U32(1) + U32(0) + U32(1) + U32(0) + U32(0) + Item("", 0, 1) + after},
      {"a cell name of 256 bytes", U32(1) + U32(0) + U32(1) + U32(0) + U32(0) + Item(longName, 0, 1) + after},
      {"a name length of four billion", U32(1) + U32(0) + U32(1) + U32(0) + U32(0) + U32(0xFFFFFFFFu) + after},
      {"a pile of two billion", U32(0) + U32(0x7FFFFFFFu) + Item("Corde", 0, 1)},
      {"a pile name of 256 bytes", U32(0) + U32(1) + Item(longName, 0, 1) + U32(0) + U32(0) + NewCounters()},
      {"a companion flag without a name", U32(0) + U32(0) + U32(1) + Item("", 0, 1) + U32(0) + NewCounters()},
      {"a held sprite file of 256 bytes", U32(0) + U32(0) + U32(0) + U32(1) + Item("Lentille", 0, 1) + Name(longName)},
      {"current page 8", U32(0) + U32(0) + U32(0) + U32(0) + Repeat(U32(0), 2) + U32(8) + Repeat(U32(0), 6) +
                             U32(0) + TableRecord(0)},
      {"current page -1", U32(0) + U32(0) + U32(0) + U32(0) + Repeat(U32(0), 2) + U32(0xFFFFFFFFu) +
                              Repeat(U32(0), 6) + U32(0) + TableRecord(0)},
      {"a result-count count of four billion",
       U32(0) + U32(0) + U32(0) + U32(0) + NewCounters() + U32(0xFFFFFFFFu) + Name("Feu") + U32(1)},
      {"one result counted twice", U32(0) + U32(0) + U32(0) + U32(0) + NewCounters() + U32(2) + Name("Feu") + U32(1) +
                                       Name("Feu") + U32(2) + TableRecord(0)},
      {"a result name of 256 bytes",
       U32(0) + U32(0) + U32(0) + U32(0) + NewCounters() + U32(1) + Name(longName) + U32(1) + TableRecord(0)},
      {"a table that ends early", EmptyPages() + after.substr(0, after.size() - 1)},
      {"a cell naming no object", U32(1) + U32(0) + U32(1) + U32(0) + U32(0) + Item("Inconnu", 0, 1) + after},
      {"a cell naming a path", U32(1) + U32(0) + U32(1) + U32(0) + U32(0) + Item("..\\..\\Corde", 0, 1) + after},
      {"a pile object naming no object", U32(0) + U32(1) + Item("Inconnu", 0, 1) + U32(0) + U32(0) + NewCounters() +
                                             U32(0) + TableRecord(0)},
      {"a pile object without a name", U32(0) + U32(1) + Item("", 0, 1) + U32(0) + U32(0) + NewCounters() + U32(0) +
                                           TableRecord(0)},
      {"a companion naming no object", U32(0) + U32(0) + U32(1) + Item("Inconnu", 0, 1) + U32(0) + NewCounters() +
                                           U32(0) + TableRecord(0)},
      {"a companion flag of 2", U32(0) + U32(0) + U32(2) + Item("Zib", 0, 1) + U32(0) + NewCounters() + U32(0) +
                                    TableRecord(0)},
      {"a held object naming a path", U32(0) + U32(0) + U32(0) + U32(1) + Item("/etc/passwd", 0, 1) +
                                          Name("Spr\\Lentille.spr") + NewCounters() + U32(0) + TableRecord(0)},
  };
  for (const Case& bad : cases) {
    EXPECT_FALSE(Load(bad.bytes, 0)) << bad.why;
    EXPECT_EQ(Section(0), before) << bad.why;
    EXPECT_EQ(TableRecord(0), tableBefore) << bad.why;
    EXPECT_EQ(CCombiTable::NextId(), nextId) << bad.why;
  }
}

TEST_F(WorkshopSave, ASectionCutAtAnyByteFailsAndChangesNothing) {
  FillSmallWorkshopStore();
  const std::string whole = Section(10000);
  workshop::ResetWorkshopStore();
  GetWorkshopState().handPile = {{"Corde", 1, 0}};
  const std::string before = Section(0);
  // The late cuts fall inside the table's record, after the pages, slots and counters have been
  // read, so nothing may reach the store until the last byte is in.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ASSERT_FALSE(Load(whole.substr(0, cut), 10000)) << "cut at " << cut;
    ASSERT_EQ(Section(0), before) << "cut at " << cut;
  }
  EXPECT_TRUE(Load(whole, 10000));
}

TEST_F(WorkshopSave, WithoutATableNothingLoads) {
  // Saved while a table is still set, so the bytes are whole and the missing table is what refuses
  // them.
  const std::string saved = Section(0);
  workshop::UseCombiTable(nullptr);
  EXPECT_FALSE(Load(saved, 0));
}

}  // namespace
