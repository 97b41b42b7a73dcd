// A saved game of a known state, byte for byte. Players keep their saves
// from one version of the engine to the next, so what the engine writes is
// compared with tests/data/save/known-state.sav, a file an earlier build
// wrote of the same state, and that file must still read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "game/CombiTable.h"
#include "game/GameSave.h"
#include "game/Journal.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"
#include "platform/system/WholeFile.h"
#include "save/SaveFile.h"
#include "tests/save/SaveBytes.h"

namespace {

using namespace savefile;

constexpr uint32_t kNow = 10000;
constexpr int32_t kFirstId = 1000;

// The game's save with its record operations in reach.
class KnownGameSave : public CGameSave {
 public:
  KnownGameSave() : CGameSave([](const std::string& name) { return !name.empty(); }) {}
  using CGameSave::ApplyRecords;
  using CGameSave::ParseRecord;
  using CGameSave::SaveRecords;
};

class KnownSave : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetTimeMillisecondsForTests([] { return kNow; });
    // Ids come from one counter for the whole process; an empty table's
    // record sets it, whatever the tests before this one took.
    CCombiTable counter;
    std::istringstream record(std::string(16, '\0') + savebytes::U32(uint32_t(kFirstId)));
    ASSERT_TRUE(counter.Load(record));
    workshop::ResetWorkshopStore();
    workshop::UseCombiTable(&m_table);
    Journal().Clear();
  }
  void TearDown() override {
    workshop::UseCombiTable(nullptr);
    workshop::ResetWorkshopStore();
    Journal().Clear();
    plat::SetTimeMillisecondsForTests(nullptr);
  }

  // Something of every kind the game saves: objects on two pages, in the
  // pile, with the companion and in hand, the counters, a script's recipe,
  // an open and a made combination and a decomposition, and the journal.
  void MakeKnownState() {
    workshop::WorkshopState& state = workshop::GetWorkshopState();
    state.pages[2][{3, 1}] = {"Couteau", 7, 8500};
    state.pages[2][{0, 2}] = {"Briquet", 9, 10000};
    state.pages[7][{6, 3}] = {"Eau", -1, 4000};
    state.handPile = {{"Huitre", 11, 9990}, {"Perle", 12, 2000}};
    state.companion = {"Zib", -1, 0};
    state.held = {"Lentille", 13, 9000};
    state.heldSpriteFile = "Spr\\Lentille.spr";
    state.currentCombination = 40;
    state.currentPage = 2;
    state.oysterCount = 3;
    state.reservedCounter = 4;
    state.comic04Given = 1;
    state.combi49BonusGiven = 1;
    state.encyclopediaAlertGiven = true;
    state.resultCounts = {{"Perle", 2}, {"Feu", 1}};

    m_table.AddCombi("ScriptRecipe");
    m_table.AddCombiComponent("ScriptRecipe", "(Shell)");
    m_table.AddCombiResult("ScriptRecipe", "[Necklace]");
    int slotA, slotB;
    m_table.BeginCombination({"Zib", 20, 9995}, {"Couteau", 21, 9000}, slotA, slotB);
    const int32_t made = m_table.BeginCombination({"Phoque", 22, 5000}, {"Couteau", 23, 6000}, slotA, slotB).id;
    m_table.CommitCombination(made);
    m_table.BeginDecomposition({"Briquet", 24, 7000});

    Journal().Add({0, 701, "", ""});
    Journal().Add({1, 702, "Spr\\V.spr", "Video\\V.yvm"});
    Journal().Add({2, 704, "Jpg\\T.jpg", "scp\\C.scp"});
    Journal().currentPage = 2;
    Journal().pageCount = 3;
  }

  // The whole file: the header with a thumbnail, a global of each type,
  // two inventory records, then the game's journal and workshop sections.
  std::string Written() {
    CSaveWriter out;
    const SaveThumbnail thumbnail{3, 2, {0xFF000000u, 0xFF102030u, 0xFF405060u, 0xFF708090u, 0xFFA0B0C0u, 0xFFFFFFFFu}};
    WriteHeader(out, SaveHeader{0, "Known", "05/03/2004 14:07:09"}, &thumbnail);
    WriteVariable(out, SaveVariable{kTagNumber, "a", 1.5f, "", false});
    WriteVariable(out, SaveVariable{kTagString, "b", 0, "text", false});
    WriteVariable(out, SaveVariable{kTagBoolean, "c", 0, "", true});
    WriteInventoryItem(out, "Key");
    WriteInventoryItem(out, "Cup");
    const int own = m_saves.SaveRecords(out);
    EXPECT_EQ(own, 2);
    out.PatchU32(kRecordCountOffset, uint32_t(5 + own));
    return out.Data();
  }

  CCombiTable m_table;
  KnownGameSave m_saves;
};

std::string FixturePath() { return std::string(ENGINE_TEST_DATA) + "/save/known-state.sav"; }

TEST_F(KnownSave, IsWrittenByteForByteAsEarlierBuildsWroteIt) {
  MakeKnownState();
  const std::string written = Written();
  if (const char* folder = std::getenv("ENGINE_WRITE_SAVE_FIXTURE")) {
    std::ofstream(std::string(folder) + "/known-state.sav", std::ios::binary) << written;
  }
  const auto fixture = plat::ReadWholeFile(FixturePath());
  ASSERT_TRUE(fixture) << FixturePath();
  EXPECT_EQ(written.size(), fixture->size());
  EXPECT_TRUE(written == *fixture) << "the first difference at byte "
                                   << std::mismatch(written.begin(), written.end(), fixture->begin(),
                                                    fixture->end()).first - written.begin();
}

TEST_F(KnownSave, ReadsBackToTheStateItWasWrittenOf) {
  const auto fixture = plat::ReadWholeFile(FixturePath());
  ASSERT_TRUE(fixture) << FixturePath();
  ParsedSave save;
  std::string error;
  const auto sections = [this](uint8_t tag, CSaveReader& in) { return m_saves.ParseRecord(tag, in); };
  ASSERT_TRUE(ParseSave(*fixture, true, 3, 2, sections, save, error)) << error;
  ASSERT_EQ(save.variables.size(), 3u);
  EXPECT_EQ(save.variables[0].number, 1.5f);
  EXPECT_EQ(save.variables[1].text, "text");
  EXPECT_TRUE(save.variables[2].flag);
  EXPECT_EQ(save.inventory, (std::vector<std::string>{"Key", "Cup"}));
  ASSERT_TRUE(save.hasThumbnail);
  EXPECT_EQ(save.thumbnail.pixels[1], 0xFF102030u);
  m_saves.ApplyRecords();
  // What the file put back writes the same file again.
  EXPECT_EQ(Journal().entries.size(), 3u);
  EXPECT_EQ(workshop::GetWorkshopState().held.name, "Lentille");
  EXPECT_TRUE(Written() == *fixture);
}

}  // namespace
