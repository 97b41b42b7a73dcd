// A saved game of a known state, byte for byte. Players keep their saves
// from one version of the engine to the next, so what the engine writes is
// compared with tests/data/save/known-state.sav, a file an earlier build
// wrote of the same state, and that file must still read back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "game/CombiTable.h"
#include "game/GameSave.h"
#include "game/Journal.h"
#include "game/WorkshopStore.h"
#include "tests/game/WorkshopFixture.h"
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
    const std::string empty = std::string(16, '\0') + savebytes::U32(uint32_t(kFirstId));
    CByteReader record(empty);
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
    FillSmallWorkshopStore();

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
    Journal().Add({2, 704, "Jpg\\T.jpg", "scp\\Bds\\C.scp"});
    Journal().currentPage = 2;
    Journal().pageCount = 3;
  }

  // The whole file: the header with a thumbnail, a global of each type,
  // two inventory records, then the game's journal and workshop sections.
  std::string Written() {
    CByteWriter out;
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

  // The journal, the workshop and the combination table as a save writes them.
  static std::string GameState() {
    CByteWriter out;
    CGameSave::WriteJournal(out, Journal());
    workshop::SaveWorkshopState(out);
    return out.Take();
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
  const auto sections = [this](uint8_t tag, CByteReader& in) { return m_saves.ParseRecord(tag, in); };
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

// A load of a file cut short reads up to its end and must then drop all it
// read: the journal, the workshop and the combination table stay as they
// were, the id counter too.
TEST_F(KnownSave, CutAtAnyByteIsRefusedAndChangesNothing) {
  // The game's sections alone (without a core no global could be applied),
  // and of the table's recipes only the script's: every byte is one load.
  const std::string empty = std::string(16, '\0') + savebytes::U32(uint32_t(kFirstId));
  CByteReader emptyTable(empty);
  ASSERT_TRUE(m_table.Load(emptyTable));
  MakeKnownState();
  CByteWriter out;
  WriteHeader(out, SaveHeader{2, "Known", "05/03/2004 14:07:09"}, nullptr);
  ASSERT_EQ(m_saves.SaveRecords(out), 2);
  const std::string whole = out.Take();
  const std::string known = GameState();

  workshop::ResetWorkshopStore();
  Journal().Clear();
  Journal().Add({0, 11, "", ""});
  workshop::GetWorkshopState().handPile = {{"Corde", 1, 0}};
  m_table.BeginDecomposition({"Briquet", 32, 0});
  const std::string before = GameState();
  const int32_t nextId = CCombiTable::NextId();
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ASSERT_FALSE(m_saves.LoadBytes(std::string_view(whole).substr(0, cut), false, "cut")) << "cut at " << cut;
    ASSERT_EQ(GameState(), before) << "cut at " << cut;
    ASSERT_EQ(CCombiTable::NextId(), nextId) << "cut at " << cut;
  }
  ASSERT_TRUE(m_saves.LoadBytes(whole, false, "whole"));
  EXPECT_EQ(GameState(), known);
}

// The fixture as builds wrote it before a journal's comic had to name a
// script of the comics' folder: it still loads, all but that comic.
TEST_F(KnownSave, TheEarlierFixtureLoadsWithoutItsComicOfAnotherFolder) {
  const auto bytes = plat::ReadWholeFile(std::string(ENGINE_TEST_DATA) + "/fuzz/SaveFile/earlier-known-state");
  ASSERT_TRUE(bytes);
  ParsedSave save;
  std::string error;
  const auto sections = [this](uint8_t tag, CByteReader& in) { return m_saves.ParseRecord(tag, in); };
  ASSERT_TRUE(ParseSave(*bytes, true, 3, 2, sections, save, error)) << error;
  m_saves.ApplyRecords();
  std::vector<int> news;
  for (const JournalEntry& entry : Journal().entries) news.push_back(entry.nId);
  EXPECT_EQ(news, (std::vector<int>{701, 702}));
  EXPECT_EQ(Journal().currentPage, 2);
  EXPECT_EQ(workshop::GetWorkshopState().held.name, "Lentille");
}

// The saved games of the fuzz corpus, written by earlier builds: the good
// ones still read, the hostile ones are still refused.
TEST_F(KnownSave, TheSavedGameCorpusReadsAsItDid) {
  const std::string corpus = std::string(ENGINE_TEST_DATA) + "/fuzz/";
  struct Case {
    const char* file;
    bool slotFile;
    bool read;
  };
  const Case cases[] = {
      {"SaveFile/slot", true, true},
      {"SaveFile/temporary", false, true},
      {"SaveFile/foreign-thumbnail", true, true},
      {"SaveFile/puzzle-tag", false, true},
      {"SaveFile/cut-workshop", false, false},
      {"SaveFile/huge-count", false, false},
      {"SaveFile/huge-journal", false, false},
      {"SaveFile/huge-name", false, false},
      {"SaveFile/huge-queue", false, false},
      {"SaveFile/huge-thumbnail", true, false},
      {"SaveFile/short-count", false, false},
      {"SaveFile/trailing-byte", false, false},
      {"SaveFile/unknown-tag", false, false},
      {"SaveFile/version-2", false, false},
      {"SaveFile/workshop-pile-501", false, true},  // a pile the hands may hold
      {"SaveFile/journal-global-script", false, true},
      {"SaveFile/combi-next-id-minus-one", false, false},
      {"SaveFile/combi-next-id-int-max", false, false},
      // A place is checked against the game's levels when the save applies.
      {"SaveFile/place-house", false, true},
      {"SaveFile/place-missing-decor", false, true},
      {"SaveFile/earlier-known-state", true, true},
  };
  for (const Case& c : cases) {
    const auto bytes = plat::ReadWholeFile(corpus + c.file);
    ASSERT_TRUE(bytes) << c.file;
    KnownGameSave saves;
    ParsedSave save;
    std::string error;
    const auto sections = [&saves](uint8_t tag, CByteReader& in) { return saves.ParseRecord(tag, in); };
    EXPECT_EQ(ParseSave(*bytes, c.slotFile, 2, 1, sections, save, error), c.read) << c.file << ": " << error;
  }
  for (const char* file : {"WorkshopSave/empty", "WorkshopSave/full"}) {
    const auto bytes = plat::ReadWholeFile(corpus + file);
    ASSERT_TRUE(bytes) << file;
    CByteReader in(*bytes);
    workshop::WorkshopRecord record;
    EXPECT_TRUE(workshop::ReadWorkshopState(in, kNow, [](const std::string&) { return true; }, record)) << file;
  }
  for (const char* file : {"CombiTable/game", "CombiTable/small"}) {
    const auto bytes = plat::ReadWholeFile(corpus + file);
    ASSERT_TRUE(bytes) << file;
    CByteReader in(*bytes);
    EXPECT_TRUE(CCombiTable().Load(in)) << file;
  }
}

}  // namespace
