/*
 * Exercises the encyclopedia's tree of chapters, sub-chapters and cards, first through CDataBase
 * directly and then through the script functions. Titles are text ids, which the link texts
 * resolve through the core's text table, so the fixture loads that table before anything is added.
 * Parents must be added before their children. Lookups go by handle or by position, and failures
 * are checked by their return value and by the line they log.
 */
#include "save/DataBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/TextTableWriter.h"
#include "save/DataBaseScriptApi.h"
#include "script/ScriptManager.h"
#include "tests/DevModeCore.h"
#include "tests/LogCapture.h"

namespace {

// The encyclopedia over a development-mode core whose text table names its
// chapters, sub-chapters and cards.
class DataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CTextTableWriter texts;
    texts.Add(10, "Animals");
    texts.Add(11, "Plants");
    texts.Add(20, "Bears");
    texts.Add(21, "Wolves");
    texts.Add(30, "Brown bear");
    texts.Add(31, "Black bear");
    texts.Add(32, "Polar bear");
    // Far longer than a link line can hold, for the test that cuts an overlong name.
    texts.Add(40, std::string(600, 'x'));
    game.Put("texts.bin", texts.ToBytes());
    ASSERT_TRUE(game.Core().GetTextTable().Load(game.Files(), "texts.bin"));
  }

  // Chapter 1 (Animals) with sub-chapters 4 (Bears) and 5 (Wolves); the
  // bears hold cards 7, 3 and 9 in that order.
  void AddAnimals() {
    ASSERT_TRUE(db.AddChapter(1, 10));
    ASSERT_TRUE(db.AddSubChapter(1, 4, 20));
    ASSERT_TRUE(db.AddSubChapter(1, 5, 21));
    // The handles are neither rising nor falling, so a list sorted by handle could not pass for
    // one in the order added.
    for (const auto& [handle, title] : {std::pair{7u, 30}, {3u, 31}, {9u, 32}}) {
      const CardRecord card{1, 4, title, 0, 0, 0, "Pic\\Bear.jpg"};
      ASSERT_TRUE(db.AddCard(handle, &card));
    }
  }

  DevModeCore game;
  CLogCapture log;
  CDataBase db;
};

TEST_F(DataBaseTest, SubChapterLinksAreOneCrLfLinePerSubChapterInTheOrderAdded) {
  AddAnimals();
  std::string links;
  ASSERT_TRUE(db.BuildSubChapterLinkText(0, links));
  EXPECT_EQ(links, "@4[Bears]\r\n@5[Wolves]\r\n");
  // Handle 1 names the same chapter as index 0 above. The text comes out the same and not doubled,
  // so each call replaces what the string held.
  ASSERT_TRUE(db.BuildSubChapterLinkTextByHandle(1, links));
  EXPECT_EQ(links, "@4[Bears]\r\n@5[Wolves]\r\n");
  ASSERT_TRUE(db.BuildCardLinkText(1, 4, links));
  EXPECT_EQ(links, "@7[Brown bear]\r\n@3[Black bear]\r\n@9[Polar bear]\r\n");
  ASSERT_TRUE(db.BuildCardLinkText(1, 5, links));
  EXPECT_EQ(links, "") << "an empty sub-chapter gives an empty text and success";
}

TEST_F(DataBaseTest, SubChaptersAreLinkedInTheOrderAddedNotInHandleOrder) {
  db.AddChapter(2, 11);
  db.AddSubChapter(2, 10, 20);
  db.AddSubChapter(2, 2, 21);
  std::string links;
  ASSERT_TRUE(db.BuildSubChapterLinkTextByHandle(2, links));
  EXPECT_EQ(links, "@10[Bears]\r\n@2[Wolves]\r\n");
  // The first argument here is the chapter's index, 0, although its handle is 2; the next two
  // calls take the handle.
  EXPECT_EQ(db.GetSubChapterHandle(0, 1), 2);
  EXPECT_EQ(db.GetSubChapterIndex(2, 10), 0);
  EXPECT_EQ(db.GetSubChapterIndex(2, 7), -1);
}

TEST_F(DataBaseTest, AnOverlongNameIsCutSoThatItsLineStaysWithinTheBufferAndClosesItsLink) {
  db.AddChapter(1, 10);
  db.AddSubChapter(1, 4, 40);
  std::string links;
  ASSERT_TRUE(db.BuildSubChapterLinkText(0, links));
  // The limit covers the whole line. "@4[" and "]\r\n" take six characters, so the name keeps
  // kLinkLineSize - 7 of its 600.
  EXPECT_EQ(links.size(), CDataBase::kLinkLineSize - 1);
  EXPECT_EQ(links.substr(0, 3), "@4[");
  EXPECT_EQ(links.substr(links.size() - 3), "]\r\n");
}

TEST_F(DataBaseTest, NextAndPreviousWrapRoundTheSubChapterWithoutMovingTheCurrentCard) {
  AddAnimals();
  struct Case {
    uint32_t current;
    int next, previous;
  };
  // The cards stand in the order 7, 3, 9: after 9 comes 7 again, and before 7 comes 9.
  for (const Case& c : {Case{9, 7, 3}, Case{7, 3, 9}, Case{3, 9, 7}}) {
    ASSERT_TRUE(db.SetCurCardByHandle(c.current));
    EXPECT_EQ(db.GetNextCardByHandle(), c.next) << c.current;
    EXPECT_EQ(db.GetPrevCardByHandle(), c.previous) << c.current;
    EXPECT_EQ(db.GetCurCardHandle(), int(c.current));
  }
  // In a sub-chapter with a single card, that card is its own neighbour on both sides.
  db.AddSubChapter(1, 6, 21);
  const CardRecord single{1, 6, 30, 0, 0, 0, ""};
  db.AddCard(12, &single);
  ASSERT_TRUE(db.SetCurCardByHandle(12));
  EXPECT_EQ(db.GetNextCardByHandle(), 12);
  EXPECT_EQ(db.GetPrevCardByHandle(), 12);
}

TEST_F(DataBaseTest, NoCurrentCardGivesNoNeighbourAndNoLog) {
  AddAnimals();
  // Adding cards makes none of them current, unlike the first chapter and its first sub-chapter.
  EXPECT_EQ(db.GetNextCardByHandle(), -1);
  EXPECT_EQ(db.GetPrevCardByHandle(), -1);
  EXPECT_EQ(CLogCapture::Text(), "");
}

TEST_F(DataBaseTest, SetCardOnAMissingHandleLogsAndKeepsTheCurrentCard) {
  AddAnimals();
  ASSERT_TRUE(db.SetCurCardByHandle(3));
  // A failed card change keeps the old card, whereas SetCurChapterByHandle with a missing handle
  // leaves no chapter current.
  EXPECT_FALSE(db.SetCurCardByHandle(44));
  EXPECT_EQ(db.GetCurCardHandle(), 3);
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CDataBase \\ SetCurCardByHandle ) : Erreur Card introuvable !\n"));
}

TEST_F(DataBaseTest, TheFirstChapterAndEachChaptersFirstSubChapterBecomeCurrent) {
  AddAnimals();
  db.AddChapter(2, 11);
  db.AddSubChapter(2, 8, 20);
  // Adding chapter 2 and its sub-chapter does not move the current position away from chapter 1.
  EXPECT_EQ(db.GetCurChapterHandle(), 1u);
  EXPECT_EQ(db.GetCurSubChapterHandle(), 4u);
  // Takes an index but returns the chapter's handle. The current sub-chapter changes with it, to
  // the first one of chapter 2.
  EXPECT_EQ(db.SetCurChapterByIndex(1), 2);
  EXPECT_EQ(db.GetCurSubChapterHandle(), 8u);
  EXPECT_EQ(db.SetCurChapterByIndex(2), -1);
  EXPECT_TRUE(db.SetCurSubChapterByHandle(999, 8)) << "the chapter argument is not read";
  // Sub-chapter 4 exists, but in chapter 1. The search covers the current chapter, which is still
  // 2 after the failed index above.
  EXPECT_FALSE(db.SetCurSubChapterByHandle(2, 4));
}

TEST_F(DataBaseTest, CardsOfHandleZeroAndCardsOfMissingSubChapters) {
  AddAnimals();
  const CardRecord loose{1, 4, 31, 0, 0, 0, ""};
  ASSERT_TRUE(db.AddCard(0, &loose));
  // A card of handle 0 is stored and can be fetched, yet the link text of its sub-chapter leaves
  // it out.
  ASSERT_NE(db.GetCardByHandle(0), nullptr);
  std::string links;
  db.BuildCardLinkText(1, 4, links);
  EXPECT_EQ(links.find("@0["), std::string::npos);

  // The chapter exists and sub-chapter 77 does not; the logged line speaks of the chapter all the
  // same. The card is refused as a whole, so handle 15 finds nothing afterwards.
  const CardRecord stray{1, 77, 31, 0, 0, 0, ""};
  EXPECT_FALSE(db.AddCard(15, &stray));
  EXPECT_FALSE(db.AddCard(16, nullptr));
  EXPECT_EQ(db.GetCardByHandle(15), nullptr);
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CDataBase \\ AddCard ) : Erreur chapitre introuvable !\n"));
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CDataBase \\ AddCard ) : Erreur pointeur de fiche invalide !\n"));
}

TEST_F(DataBaseTest, AChapterWithoutSubChaptersHasANameButIsNotGiven) {
  db.AddChapter(3, 11);
  EXPECT_EQ(db.GetChapterByHandle(3), nullptr);
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CDataBase \\ GetChapterByHandle ) : Erreur chapitre introuvable !\n"));
  // The name lookup accepts a chapter that GetChapterByHandle refuses for having no sub-chapters;
  // only an unknown handle gives null.
  EXPECT_STREQ(db.GetChapterName(3), "Plants");
  EXPECT_EQ(db.GetChapterName(4), nullptr);
}

TEST_F(DataBaseTest, FailuresLogTheirLines) {
  AddAnimals();
  // A value that must be gone at the end, showing that the failing builders empty the text instead
  // of leaving it alone.
  std::string links = "stale";
  struct Case {
    bool result;
    const char* line;
  };
  // The calls all run here, in order, while the array is filled; the loop only looks at their
  // results and at the log. SetCurChapterByHandle(8) therefore also sets up the state that the
  // last two checks read.
  const Case cases[] = {
      {db.BuildSubChapterLinkTextByHandle(8, links),
       "Erreur ( CDataBase \\ BuildSubChapterLinkTextByHandle ) : Le chapitre 8 n'existe pas !\n"},
      {db.BuildSubChapterLinkText(3, links),
       "Erreur ( CDataBase \\ BuildSubChapterLinkText ) : Erreur chapitre introuvable !\n"},
      {db.BuildCardLinkText(1, 6, links),
       "Erreur ( CDataBase \\ BuildCardLinkText ) : Erreur sous-chapitre introuvable !\n"},
      {db.AddSubChapter(8, 1, 20), "Erreur ( CDataBase \\ AddSubChapter ) : Erreur chapitre introuvable !\n"},
      {db.SetCurChapterByHandle(8), "Erreur ( CDataBase \\ SetCurChapterByHandle ) : Erreur chapitre introuvable !\n"},
      {db.GetSubChapterName(1, 6) != nullptr,
       "Erreur ( CDataBase \\ GetSubChapterName ) : Erreur sous-chapitre introuvable !\n"},
      {db.GetSubChapterHandle(0, 2) >= 0,
       "Erreur ( CDataBase \\ GetSubChapterHandle ) : Erreur sous-chapitre introuvable !\n"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(c.result) << c.line;
    EXPECT_TRUE(CLogCapture::Contains(c.line)) << c.line;
  }
  EXPECT_EQ(links, "");
  EXPECT_FALSE(db.GetCurChapterHandle()) << "a missing chapter leaves none current";
  EXPECT_EQ(db.GetCurSubChapterHandle(), 0u);
}

TEST_F(DataBaseTest, ClearKeepsTheCurrentCard) {
  AddAnimals();
  db.SetCurCardByHandle(9);
  db.Clear();
  // Clear empties the chapters and drops the current chapter, but the current card's handle stays
  // as it was.
  EXPECT_EQ(db.GetCurCardHandle(), 9);
  EXPECT_TRUE(db.GetChapterIndex().empty());
  EXPECT_FALSE(db.GetCurChapterHandle());
}

// The core's own encyclopedia, built by a script file of the game.
class DataBaseScriptTest : public DataBaseTest {
 protected:
  void SetUp() override {
    DataBaseTest::SetUp();
    RegisterDataBaseScriptApi();
    ASSERT_TRUE(Scripts().Create(nullptr));
  }
  CScriptManager& Scripts() { return *game.Core().GetScriptManager(); }
  // A different object from the fixture's db: what AddAnimals adds is not seen by the scripts.
  CDataBase& Core() { return game.Core().GetDataBase(); }
  // The value the chunk leaves in the global R, as text.
  std::string Eval(const std::string& chunk) {
    Scripts().DoString(chunk.c_str());
    ScriptValue value;
    Scripts().GetValueWithName("R", value);
    // Numbers are cut to whole ones, so 1 reads "1". An R without a value reads as empty text,
    // which is how the check for a missing second result works.
    return value.type == ScriptValue::Number ? std::to_string(int(value.number)) : value.text;
  }
};

TEST_F(DataBaseScriptTest, AScriptBuildsItAndTheScriptFunctionsBrowseIt) {
  // CreateDatabase runs ENCYCLO.Initialize, which fills the core's encyclopedia through the same
  // script functions a game file would use.
  game.Put("Encyclo.scp",
           std::string("ENCYCLO = {}\n"
                       "function ENCYCLO.Initialize()\n"
                       "  AddChapter(1, 10)\n"
                       "  AddSubChapter(1, 4, 20)\n"
                       "  AddSubChapter(1, 5, 21)\n"
                       "  AddCard(1, 4, 7, 30, 31, \"Pic\\\\Bear.jpg\", 32, 10)\n"
                       "  AddCard(1, 4, 3, 31, 30, \"\", 32, 10)\n"
                       "end\n"
                       "function ENCYCLO.UnInitialize()\nend\n"));
  EXPECT_EQ(Eval("R = CreateDatabase(\"Encyclo.scp\")"), "0");
  // Takes index 0 and returns the chapter's handle 1, its sub-chapter links and the current
  // sub-chapter's handle 4.
  EXPECT_EQ(Eval("a, b, c = SetCurChapter(0) R = a .. '|' .. b .. '|' .. c"), "1|@4[Bears]\r\n@5[Wolves]\r\n|4");
  EXPECT_EQ(Eval("a, b = SetCurSubChapter(1, 4) R = a .. '|' .. b"), "0|@7[Brown bear]\r\n@3[Black bear]\r\n");
  // After the 0 for success come the card's texts, with 31 ahead of the title 30 although AddCard
  // takes them the other way round.
  EXPECT_EQ(Eval("a, b, c, d, e, f = GetCard(7) R = a..'|'..b..'|'..c..'|'..d..'|'..e..'|'..f"),
            "0|Black bear|Brown bear|Pic\\Bear.jpg|Polar bear|Animals");
  EXPECT_EQ(Eval("R = GetCard(8)"), "-1");
  EXPECT_EQ(Eval("a, b = GetCard(8) R = b"), "") << "a missing card gives one result";
  // Three results joined: 0 for success, then 3 twice, since with two cards the other one is both
  // next and previous.
  EXPECT_EQ(Eval("R = SetCard(7) .. GetNextCard() .. GetPrevCard()"), "033");
  EXPECT_EQ(Eval("R = SetCurChapter(5)"), "-1");
  EXPECT_EQ(Eval("R = GetString(20) .. '|' .. GetString(0) .. '|' .. GetString(99)"), "Bears||");
  EXPECT_EQ(Eval("R = ShowBaseDoc(\"index\", 1)"), "-1") << "kinds are matched in upper case only";
  EXPECT_EQ(Eval("R = DestroyDatabase()"), "0");
  EXPECT_TRUE(Core().GetChapterIndex().empty());
}

TEST_F(DataBaseScriptTest, AMissingScriptLogsAndLeavesTheEncyclopediaEmpty) {
  AddAnimals();
  // Puts something in the core's encyclopedia first, so that the empty index at the end shows a
  // failed create clears what was there.
  Core().AddChapter(1, 10);
  EXPECT_EQ(Eval("R = CreateDatabase(\"Missing.scp\")"), "-1");
  EXPECT_TRUE(CLogCapture::Contains("Erreur ( CDataBase \\ Create ) : Erreur création script !\n"));
  EXPECT_TRUE(Core().GetChapterIndex().empty());
}

}  // namespace
