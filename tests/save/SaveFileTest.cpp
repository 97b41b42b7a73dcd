// The saved-game file's bytes, built here by hand, and what the readers make
// of good, damaged and hostile files.
#include "save/SaveFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <utility>
#include <string>

#include "game/GameSave.h"
#include "game/WorkshopSave.h"
#include "game/Journal.h"
#include "game/WorkshopStore.h"
#include "platform/system/Time.h"
#include "tests/save/SaveBytes.h"

namespace {

using namespace savefile;
using namespace savebytes;

// The workshop's store reads and writes the combination table it is given,
// as the main interface gives it its own.
struct ScopedCombiTable {
  // The store keeps a pointer to this object's own table, so the tests here that save or load the
  // workshop hold one of these for as long as they use the store. The reset comes first, so that
  // nothing an earlier test added is left.
  ScopedCombiTable() {
    workshop::ResetWorkshopStore();
    workshop::UseCombiTable(&table);
  }
  ~ScopedCombiTable() {
    // The pointer is withdrawn in the destructor's body, while `table` still exists: members are
    // destroyed only after the body has run.
    workshop::UseCombiTable(nullptr);
    workshop::ResetWorkshopStore();
  }
  CCombiTable table;
};

// The objects of these tests' saves.
bool IsObject(const std::string& name) { return name == "Key" || name == "Cup"; }

// ---- Sections ----

TEST(SaveSections, AnEmptyJournalIsItsTagACountAndTwoPageNumbers) {
  CByteWriter out;
  CGameSave::WriteJournal(out, JournalEntries());
  // One tag byte and three u32 make 1 + 3 * 4 = 13 bytes: no entries, current page 1, page count
  // 1.
  EXPECT_EQ(out.Data(), Tag(7) + U32(0) + U32(1) + U32(1));
  EXPECT_EQ(out.Data().size(), 13u);
}

TEST(SaveSections, AJournalWritesEveryEntryAndReadsBackTheFirstOfEqualIds) {
  // The reader starts after the tag, so these bytes have none, while WriteJournal below puts
  // Tag(7) in front. The third entry repeats id 701 with another type and other texts, so the
  // survivor can be told apart.
  const std::string bytes = U32(3) + Entry(0, 701, "", "") + Entry(2, 704, "Jpg\\T.jpg", "scp\\Bds\\C.scp") +
                            Entry(1, 701, "Spr\\V.spr", "Video\\V.yvm") + U32(2) + U32(3);
  CByteReader in(bytes);
  JournalEntries journal;
  ASSERT_TRUE(CGameSave::ReadJournal(in, journal));
  ASSERT_EQ(journal.entries.size(), 2u);
  EXPECT_EQ(journal.entries[0].nType, 0) << "the first entry of id 701 wins";
  EXPECT_EQ(journal.entries[1].sTarget, "scp\\Bds\\C.scp");
  EXPECT_EQ(journal.currentPage, 2);
  EXPECT_EQ(journal.pageCount, 3);
  // The dropped duplicate must still be read to its last byte, or the two page numbers would be
  // taken from the middle of its texts.
  EXPECT_EQ(in.Left(), 0u);
  CByteWriter out;
  CGameSave::WriteJournal(out, journal);
  // The count written is that of the entries kept, 2, and not the 3 that were read.
  EXPECT_EQ(out.Data(), Tag(7) + U32(2) + Entry(0, 701, "", "") + Entry(2, 704, "Jpg\\T.jpg", "scp\\Bds\\C.scp") +
                            U32(2) + U32(3));
}

// A comic strip's thumbnail runs the script the entry names: a save or a
// script could name any of the game's (Global.scp reset the game's
// globals). Only a script of the comics' folder is taken, as the gallery
// takes its comics; the rest of the journal is read all the same.
TEST(SaveSections, AComicEntryNamesAScriptOfTheComicsFolderOrIsLeftOut) {
  struct Case {
    uint32_t type;
    const char* target;
    bool kept;
  };
  // Folder and extension match in either case and with either slash. A step up with "..", a
  // subfolder and another extension are each refused. The last case shows that a video entry, type
  // 1, is not held to the comics' folder.
  const Case cases[] = {
      {2, "Scp\\Bds\\BDp_13.scp", true},
      {2, "scp/bds/strip.SCP", true},
      {2, "Scp\\Global.scp", false},
      {2, "Scp\\Menus.scp", false},
      {2, "Scp\\Bds\\..\\Global.scp", false},
      {2, "Scp\\Bds\\Sub\\x.scp", false},
      {2, "Scp\\Bds\\strip.jpg", false},
      {1, "Video\\Intro.yvm", true},
  };
  for (const Case& c : cases) {
    // Entry 701 comes first and is good in every case, so a refused second entry leaves a count of
    // 1 rather than a failed read.
    const std::string bytes = U32(2) + Entry(0, 701, "", "") + Entry(c.type, 704, "Jpg\\T.jpg", c.target) + U32(1) + U32(1);
    CByteReader in(bytes);
    JournalEntries journal;
    ASSERT_TRUE(CGameSave::ReadJournal(in, journal)) << c.target;
    EXPECT_EQ(journal.entries.size(), c.kept ? 2u : 1u) << "at load: " << c.target;
    EXPECT_EQ(journal.entries[0].nId, 701) << c.target;

    // The same target now goes through the script command, which must decide as the load did. The
    // journal is shared by the whole program and is emptied first, so the count is 1 or 0 here,
    // not 2 or 1.
    Journal().Clear();
    const char* command = c.type == 2 ? "AddNewsComics" : "AddNewsVideo";
    JournalCommand(command, std::string("704 Jpg\\T.jpg ") + c.target);
    EXPECT_EQ(Journal().entries.size(), c.kept ? 1u : 0u) << "added: " << c.target;
  }
  Journal().Clear();
}

TEST(SaveSections, AnEmptyWorkshopTakesSeventySixBytesForItsPagesQueueAndHands) {
  ScopedCombiTable table;
  CByteWriter out;
  ASSERT_TRUE(workshop::SaveWorkshopState(out, 5000));
  std::string pages;
  // Each of the 8 pages is its number and an object count of 0, so 8 * 8 = 64 bytes; the three
  // zero counts after them add 12 and make the 76.
  for (uint32_t page = 0; page < 8; ++page) pages += U32(page) + U32(0);
  const std::string expected = pages + U32(0) + U32(0) + U32(0);
  EXPECT_EQ(expected.size(), 76u);
  // The u32 page count and the 76 bytes make 80. The combination table follows them, so the size
  // is only checked from below, which also keeps the substr calls within the data.
  ASSERT_GE(out.Data().size(), 80u);
  EXPECT_EQ(out.Data().substr(0, 4), U32(8)) << "the page count";
  EXPECT_EQ(out.Data().substr(4, 76), expected);
}

TEST(SaveSections, AnItemComesBackAsOldAsItWasWhenSaved) {
  ScopedCombiTable table;
  // The object is stamped with the clock's time when it is added, so the clock is fixed at 1000
  // for that call alone. The save and the load are given their times as arguments.
  plat::SetTimeMillisecondsForTests([] { return uint32_t(1000); });
  workshop::AddWorkshopObject("Key", 7);
  plat::SetTimeMillisecondsForTests(nullptr);
  CByteWriter out;
  ASSERT_TRUE(workshop::SaveWorkshopState(out, 2500));
  // A save holds an age and not a stamp: 2500 - 1000 = 1500. The load at 90000 turns it back into
  // a stamp on its own clock, 90000 - 1500 = 88500, so the object is still 1500 ms old.
  EXPECT_NE(out.Data().find(Item("Key", 1500, 7)), std::string::npos) << "saved 1500 ms after its stamp";
  workshop::ResetWorkshopStore();
  CByteReader in(out.Data());
  ASSERT_TRUE(workshop::LoadWorkshopState(in, 90000, &IsObject));
  ASSERT_EQ(workshop::GetHandPile().size(), 1u);
  EXPECT_EQ(workshop::GetHandPile()[0].timeStamp, 88500u);
  EXPECT_EQ(workshop::GetHandPile()[0].instanceId, 7);
  workshop::ResetWorkshopStore();
}

TEST(SaveSections, ADamagedWorkshopSectionChangesNothing) {
  ScopedCombiTable table;
  workshop::AddWorkshopObject("Cup", 1);
  CByteWriter out;
  ASSERT_TRUE(workshop::SaveWorkshopState(out, 0));
  workshop::ResetWorkshopStore();
  // The saved bytes hold "Cup" and the live store "Key". A load that changed the store before it
  // had read the whole section would show "Cup" or an empty pile.
  workshop::AddWorkshopObject("Key", 2);
  const std::string whole = out.Data();
  // Every byte of the pile and hands, then across the long combination table.
  for (size_t cut = 0; cut < whole.size(); cut += cut < 256 ? 1 : 61) {
    const std::string part = whole.substr(0, cut);
    CByteReader in(part);
    EXPECT_FALSE(workshop::LoadWorkshopState(in, 0, &IsObject)) << "cut at " << cut;
    ASSERT_EQ(workshop::GetHandPile().size(), 1u);
    EXPECT_EQ(workshop::GetHandPile()[0].name, "Key");
  }
  workshop::ResetWorkshopStore();
}

// ---- The file ----

TEST(SaveFile, TheHeaderIsMagicVersionCountNameDateAndThumbnail) {
  SaveThumbnail thumbnail{2, 1, {0xFF102030u, 0xFF405060u}};
  CByteWriter out;
  WriteHeader(out, SaveHeader{3, "Hall", "05/03/2004 14:07:09"}, &thumbnail);
  EXPECT_EQ(out.Data(), std::string("SAV\x01", 4) + U32(3) + Text("Hall") + Text("05/03/2004 14:07:09") + U32(2) +
                            U32(1) + U32(0xFF102030u) + U32(0xFF405060u));
}

TEST(SaveFile, RecordsAreTheirTagNameAndValue) {
  CByteWriter out;
  // A variable has a number, a text and a flag, and its tag decides which one is written: 1.5f as
  // its IEEE bits 0x3FC00000, a string as a length and bytes, a boolean as one byte. An inventory
  // item is a name with no value.
  WriteVariable(out, SaveVariable{kTagNumber, "a", 1.5f, "", false});
  WriteVariable(out, SaveVariable{kTagString, "b", 0, "text", false});
  WriteVariable(out, SaveVariable{kTagBoolean, "c", 0, "", true});
  WriteInventoryItem(out, "Key");
  EXPECT_EQ(out.Data(), Tag(1) + Text("a") + U32(0x3FC00000u) + Tag(2) + Text("b") + Text("text") + Tag(3) +
                            Text("c") + Tag(1) + Tag(4) + Text("Key"));
}

// A reader of the game's tags that knows none.
bool NoSection(uint8_t, CByteReader&) { return false; }

TEST(SaveFile, HostileFilesAreRefusedAndForeignThumbnailsSkipped) {
  // Two records: the number a = 1.0, whose bits are 0x3F800000, and the boolean c. The last Tag(2)
  // is that boolean's value byte and not the start of a third record.
  const std::string records = Tag(1) + Text("a") + U32(0x3F800000u) + Tag(3) + Text("c") + Tag(2);
  struct Case {
    std::string bytes;
    bool read;
    const char* why;
  };
  // Each bad case spoils one thing in an otherwise well-formed file. The sides 0xFFFFFFFF would
  // multiply to 1 in 32 bits, so a wrapped product would pass for a single pixel. "SAV\0" needs
  // its explicit length, since a plain literal would end at the zero byte.
  const Case cases[] = {
      {File(2, Thumbnail(2, 1), records), true, "a good file"},
      {File(2, Thumbnail(3, 1), records), true, "a thumbnail of another size is skipped"},
      {File(2, U32(0xFFFFFFFFu) + U32(0xFFFFFFFFu), records), false, "a thumbnail larger than the file"},
      {File(0xFFFFFFFFu, Thumbnail(2, 1), records), false, "more records than bytes"},
      {File(3, Thumbnail(2, 1), records), false, "a record count past the records"},
      {File(1, Thumbnail(2, 1), records), false, "a record count short of the records"},
      {File(2, Thumbnail(2, 1), records + Tag(2)), false, "a byte after the last record"},
      {"SAV\x02" + File(2, Thumbnail(2, 1), records).substr(4), false, "version 2"},
      {std::string("SAV\0", 4) + File(2, Thumbnail(2, 1), records).substr(4), false, "version 0"},
      {File(1, Thumbnail(2, 1), Tag(2) + U32(0x7FFFFFFFu) + "b"), false, "a name length past the end"},
      {File(1, Thumbnail(2, 1), Tag(2) + Text(std::string(256, 'n')) + Text("")), false, "a name too long"},
      {File(1, Thumbnail(2, 1), Tag(9)), false, "a tag nobody knows"},
      {std::string("SAX\x01", 4) + U32(0) + Text("") + Text("") + Thumbnail(2, 1), false, "a wrong magic"},
  };
  for (const Case& c : cases) {
    ParsedSave save;
    std::string error;
    EXPECT_EQ(ParseSave(c.bytes, true, 2, 1, &NoSection, save, error), c.read) << c.why;
    // The error text is part of the contract: empty after a good read, filled after each refusal.
    EXPECT_EQ(error.empty(), c.read) << c.why;
  }
}

TEST(SaveFile, AFileCutAtAnyByteIsRefused) {
  const std::string whole = File(2, Thumbnail(2, 1), Tag(2) + Text("b") + Text("text") + Tag(4) + Text("Key"));
  ParsedSave save;
  std::string error;
  // The whole file has to parse first, or the refusals below would prove nothing about the cuts.
  ASSERT_TRUE(ParseSave(whole, true, 2, 1, &NoSection, save, error));
  // A cut exactly between the two records leaves a well-formed first record; it is the header's
  // count of 2 that gives that file away.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    ParsedSave partial;
    EXPECT_FALSE(ParseSave(whole.substr(0, cut), true, 2, 1, &NoSection, partial, error)) << "cut at " << cut;
  }
}

TEST(SaveFile, OnlyTheByteOneIsTrueAndTheThumbnailIsKeptAtItsSize) {
  const std::string bytes =
      File(2, Thumbnail(2, 1), Tag(3) + Text("c") + Tag(2) + Tag(3) + Text("d") + Tag(1));
  ParsedSave save;
  std::string error;
  ASSERT_TRUE(ParseSave(bytes, true, 2, 1, &NoSection, save, error)) << error;
  ASSERT_EQ(save.variables.size(), 2u);
  EXPECT_FALSE(save.variables[0].flag) << "the byte 2";
  EXPECT_TRUE(save.variables[1].flag);
  ASSERT_TRUE(save.hasThumbnail);
  EXPECT_EQ(save.thumbnail.pixels, (std::vector<uint32_t>{0xFF000000u, 0xFF000001u}));
  // The same bytes read for a 4 x 3 thumbnail: the 2 x 1 picture is dropped, but its 8 bytes of
  // pixels are still stepped over, or the two variables after it would not be found.
  ParsedSave elsewhere;
  ASSERT_TRUE(ParseSave(bytes, true, 4, 3, &NoSection, elsewhere, error));
  EXPECT_FALSE(elsewhere.hasThumbnail) << "made at another screen size";
  EXPECT_EQ(elsewhere.variables.size(), 2u);
}

// ---- The game's sections in a whole file ----

class GameSaveTest : public ::testing::Test {
 protected:
  // Entry 11 marks the journal as it was before a load: a load that works replaces it, one that
  // fails must leave it.
  void SetUp() override {
    Journal().Clear();
    Journal().Add({0, 11, "", ""});
  }
  void TearDown() override { Journal().Clear(); }
  // Declared before m_saves, so the workshop has its table before the game's save object is made
  // and keeps it until that object is gone.
  ScopedCombiTable m_table;
  CGameSave m_saves{&IsObject};
};

TEST_F(GameSaveTest, TagFiveIsEmptyTagSixIsSkippedAndTheJournalIsReplaced) {
  // Tag 5 is a record with no bytes after it, and tag 6 carries one text that is read past. Both
  // count towards the 3 in the header.
  const std::string bytes =
      File(3, "", Tag(5) + Tag(6) + Text("puzzle") + Tag(7) + U32(1) + Entry(0, 22, "", "") + U32(1) + U32(1));
  ASSERT_TRUE(m_saves.LoadBytes(bytes, false, "test"));
  ASSERT_EQ(Journal().entries.size(), 1u);
  EXPECT_EQ(Journal().entries[0].nId, 22);
}

TEST_F(GameSaveTest, AFailedLoadLeavesTheJournalAndTheWorkshopAsTheyWere) {
  workshop::AddWorkshopObject("Cup", 1);
  CByteWriter workshopBytes;
  workshop::SaveWorkshopState(workshopBytes, 0);
  const std::string journal = Tag(7) + U32(1) + Entry(0, 22, "", "") + U32(1) + U32(1);
  workshop::ResetWorkshopStore();
  workshop::AddWorkshopObject("Key", 2);
  // Both files hold a good journal and a good workshop and fail only at the third record: the
  // unknown tag 9, or a tag 6 whose text claims 100 bytes that are not there. The two sections
  // change places, so neither may be applied as soon as it is read.
  const std::string sections[] = {
      journal + Tag(8) + workshopBytes.Data() + Tag(9),
      Tag(8) + workshopBytes.Data() + journal + Tag(6) + U32(100),
  };
  for (const std::string& records : sections) {
    EXPECT_FALSE(m_saves.LoadBytes(File(3, "", records), false, "test"));
    ASSERT_EQ(Journal().entries.size(), 1u);
    EXPECT_EQ(Journal().entries[0].nId, 11);
    ASSERT_EQ(workshop::GetHandPile().size(), 1u);
    EXPECT_EQ(workshop::GetHandPile()[0].name, "Key");
  }
  // Without its last byte, Tag(9), the first file is two good records, and both are applied. That
  // shows the failures above came from the third record alone.
  ASSERT_TRUE(m_saves.LoadBytes(File(2, "", sections[0].substr(0, sections[0].size() - 1)), false, "test"));
  EXPECT_EQ(Journal().entries[0].nId, 22);
  EXPECT_EQ(workshop::GetHandPile()[0].name, "Cup");
}

}  // namespace

// The seeds of the save file's fuzz corpus (tests/data/fuzz/SaveFile/),
// written by this test into the folder ENGINE_WRITE_SAVE_CORPUS names.
TEST(SaveFileCorpus, WritesTheSeedsWhenAsked) {
  const char* folder = std::getenv("ENGINE_WRITE_SAVE_CORPUS");
  if (folder == nullptr) GTEST_SKIP() << "set ENGINE_WRITE_SAVE_CORPUS to a folder to write the seeds";
  ScopedCombiTable table;
  workshop::AddWorkshopObject("Key", 1);
  CByteWriter workshopBytes;
  workshop::SaveWorkshopState(workshopBytes, 0);
  workshop::ResetWorkshopStore();
  const std::string workshop = Tag(8) + workshopBytes.Data();
  // The same section holding an object the game does not have, and one
  // whose pile counts 501 objects, one past what the game can hold.
  workshop::AddWorkshopObject("..\\Inconnu", 2);
  CByteWriter unknownBytes;
  workshop::SaveWorkshopState(unknownBytes, 0);
  workshop::ResetWorkshopStore();
  const std::string unknownObject = Tag(8) + unknownBytes.Data();
  std::string pile;
  for (int i = 0; i < 501; ++i) pile += Item("Key", 0, 1);
  // The pile's count stands at byte 69: the tag (1), the page count (4) and 8 pages of 8 bytes
  // (64). The new count and items replace the old count (4 bytes) and its one "Key" item, 4 + 3 +
  // 4 + 4 = 15 bytes; the rest of the section is kept.
  const std::string bigPile = workshop.substr(0, 69) + U32(501) + pile + workshop.substr(69 + 4 + 15);
  const std::string journal = Tag(7) + U32(2) + Entry(0, 701, "", "") + Entry(2, 704, "a", "b") + U32(1) + U32(1);
  // A comic naming the game's main script, and the combination table's id
  // counter (the section's last four bytes) at -1 and at INT32_MAX.
  const std::string globalComic = Tag(7) + U32(1) + Entry(2, 704, "a", "Scp\\Global.scp") + U32(1) + U32(1);
  const std::string tableCounter = workshop.substr(0, workshop.size() - 4);
  // A place the house does not have, one byte of the decor's name changed.
  const auto place = [](const char* decor) {
    return Tag(2) + Text("CurLevelFile") + Text("Lvl\\Sample640.lvl") + Tag(2) + Text("CurLevel") + Text("Sample") +
           Tag(2) + Text("CurDecor") + Text(decor) + Tag(2) + Text("CurScene") + Text("Hall");
  };
  // Three records, so together with the journal and the workshop a full file counts 5. The seeds
  // "short-count" and "trailing-byte" are off by one from that.
  const std::string variables = Tag(1) + Text("a") + U32(0x3F800000u) + Tag(2) + Text("b") + Text("c") + Tag(4) +
                                Text("Key");
  // The sides 0x10000 and 0x10000 multiply to 2^32, which is 0 in 32 bits, so that seed reaches
  // the size check with a product that would wrap.
  const std::pair<const char*, std::string> seeds[] = {
      {"slot", File(5, Thumbnail(2, 1), variables + journal + workshop)},
      {"temporary", File(5, "", variables + journal + workshop)},
      {"foreign-thumbnail", File(5, Thumbnail(3, 2), variables + journal + workshop)},
      {"huge-thumbnail", File(5, U32(0x10000u) + U32(0x10000u), variables)},
      {"huge-count", File(0xFFFFFFF0u, "", variables)},
      {"huge-name", File(1, "", Tag(1) + U32(0xFFFFFFFFu) + "a")},
      {"huge-journal", File(1, "", Tag(7) + U32(0x7FFFFFFFu) + Entry(0, 1, "", ""))},
      {"huge-queue", File(1, "", workshop.substr(0, 69) + U32(0x7FFFFFFFu) + Text("Key"))},
      {"puzzle-tag", File(3, "", Tag(6) + Text("board") + Tag(5) + journal)},
      {"unknown-tag", File(2, "", journal + Tag(12))},
      {"cut-workshop", File(2, "", journal + workshop.substr(0, 120))},
      {"version-2", "SAV\x02" + File(5, "", variables + journal + workshop).substr(4)},
      {"trailing-byte", File(5, "", variables + journal + workshop + Tag(5))},
      {"short-count", File(4, "", variables + journal + workshop)},
      {"workshop-unknown-object", File(1, "", unknownObject)},
      {"workshop-pile-501", File(1, "", bigPile)},
      {"journal-global-script", File(1, "", globalComic)},
      {"combi-next-id-minus-one", File(1, "", tableCounter + U32(0xFFFFFFFFu))},
      {"combi-next-id-int-max", File(1, "", tableCounter + U32(0x7FFFFFFFu))},
      {"place-house", File(4, "", place("House"))},
      {"place-missing-decor", File(4, "", place("Hovse"))},
  };
  for (const auto& [name, bytes] : seeds) {
    // Binary mode keeps a byte 0x0A from being turned into a line ending. An ofstream creates the
    // file but not its folder, so the folder must exist already.
    std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << bytes;
  }
}
