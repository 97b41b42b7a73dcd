/*
 * Checks the score file's encoding and the credits screen that writes it. The first tests hand
 * bytes straight to score_file; the screen tests write a Credits module script, boot the game, set
 * Lua globals and then drive the roll with waits, keys and clicks. The order counts: the pages are
 * added before Roll boots the game, and the globals are set before the module starts. The page on
 * show is read back as its text, and the end of the roll as an empty running module.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "game/Credits.h"
#include "game/ScoreFile.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

// ---- The score file ----

std::vector<uint8_t> ReadFile(const std::filesystem::path& file) {
  // A file that cannot be opened gives an empty vector instead of a failure here; the callers'
  // checks on size and score then catch it.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ScoreFile, HoldsTheScoresLowTwelveBitsInTwentySixBytes) {
  const struct {
    int score;
    // Twelve bits come back: 4096 + 5 is 0x1005 and keeps 0x005, while -1 has every bit set and
    // keeps 0xFFF, which is 4095.
    int kept;
  } cases[] = {{0, 0}, {1, 1}, {1234, 1234}, {4095, 4095}, {4096 + 5, 5}, {-1, 4095}};
  for (const auto& c : cases) {
    const auto bytes = score_file::Encode(c.score);
    EXPECT_EQ(bytes.size(), 26u);
    EXPECT_EQ(score_file::Decode(bytes.data(), bytes.size()), c.kept) << c.score;
    EXPECT_EQ(bytes[0] & 0x0F, 0) << "the shift leaves the low four bits empty";
  }
  EXPECT_NE(score_file::Encode(1), score_file::Encode(2));
}

// Each damaged file is refused twice over: Decode turns down its bytes in memory, then the same
// bytes go to disk, where Write has to replace them whole, so that 99 can be read back.
TEST(ScoreFile, AShortLongOrForeignFileIsRefusedAndRewritten) {
  const auto good = score_file::Encode(321);
  std::vector<uint8_t> foreign(good.begin(), good.end());
  // Byte 12 is the low byte of value 6, and 0x10 is the lowest bit above the four empty ones. That
  // value now carries 320 (321 with its last bit turned) while the other twelve still say 321.
  foreign[12] ^= 0x10;
  std::vector<uint8_t> lowBits(good.begin(), good.end());
  // The twelve score bits of each value still agree on 321, so only a check of the four empty bits
  // can refuse this one.
  lowBits[0] |= 1;
  const struct {
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "short"},
      {[&] {
         // Appending takes statements, which an initializer cannot hold, hence a lambda called on
         // the spot. It gives 27 bytes.
         std::vector<uint8_t> bytes(good.begin(), good.end());
         bytes.push_back(0);
         return bytes;
       }(),
       "long"},
      {foreign, "one value carries another score"},
      {lowBits, "bits the shift cannot make"},
      {{}, "empty"},
  };
  TestFolder folder;
  const auto file = folder.Path() / "score.dat";
  for (const auto& c : cases) {
    EXPECT_FALSE(score_file::Decode(c.bytes.data(), c.bytes.size())) << c.why;
    // The unnamed stream is closed at the end of this statement, so the damaged bytes are on disk
    // before Write meets them.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(c.bytes.data()),
                                                 static_cast<std::streamsize>(c.bytes.size()));
    ASSERT_TRUE(score_file::Write(file, 99)) << c.why;
    const auto written = ReadFile(file);
    EXPECT_EQ(score_file::Decode(written.data(), written.size()), 99) << c.why;
  }
  EXPECT_FALSE(score_file::Write(folder.Path() / "missing" / "score.dat", 1)) << "no folder, nothing written";
}

// ---- The credits screen ----

class CreditsScreen : public ModuleHarness {
 protected:
  void SetUp() override {
    // Texts 1579 and 1585 are the first and last lines of the score page; 10 to 12 are single
    // letters, so that the shown text tells which page is up.
    ModuleHarness::SetUp();
    AddGameFile("Txt\\TW9.bin", TextTable({{1579, "Score"}, {1585, "Thanks"}, {10, "A"}, {11, "B"}, {12, "C"}}));
  }
  // The module script adds the pages once the screen is current.
  void AddPages(const std::vector<std::string>& pages) {
    std::string script = "CREDITS = {}\nfunction CREDITS.Initialize()\n";
    // A page is a line of fields parted by spaces: the picture first, the text's number second and
    // the time in milliseconds fourth.
    for (const std::string& page : pages) script += "  SendCommandInterface('AddCredit', '" + page + "')\n";
    script += "  return 1\nend\nfunction CREDITS.UnInitialize() end\nfunction CREDITS.Update(t) return 1 end\n"
              "function CREDITS.ActionNotify() return 1 end\n";
    AddGameFile("scp\\Credits.scp", script);
  }
  CCreditsInterface* Roll(const char* globals) {
    BootGame();
    // The script manager is there only after the boot, and the globals must stand before Start,
    // which makes the screen that reads them.
    Game().GetScriptManager()->DoString(globals);
    Start("Credits");
    FinishTransition();
    return Current<CCreditsInterface>();
  }
};

TEST_F(CreditsScreen, TheScorePageOpensTheRollOnlyWhenAsked) {
  AddPages({"Jpg\\a.jpg 1579 1 -1", "Jpg\\b.jpg 10 0 -1"});
  CCreditsInterface* screen = Roll("bDisplayScore = 1 nBonus = 42");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetShownText(), "Score\r\n\r\n42\r\n\r\nThanks");
  Game().StopPuzzleIm();
  Restart();
  // Restart ends the game that owned the first screen, so the pointer is taken anew from the
  // second boot.
  screen = Roll("bDisplayScore = 0");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetShownText(), "A") << "without the score the roll starts at the second page";
}

TEST_F(CreditsScreen, PagesKeepTheirTimesAndTheRollLoopsFromTheSecond) {
  // Five pages are sent and three kept: the fourth has a picture name of 64 characters, the fifth
  // stops after its text number.
  AddPages({"Jpg\\a.jpg 10 0 1000", "Jpg\\b.jpg 11 1 2000", "Jpg\\c.jpg 12 0 -1", std::string(64, 'p') + " 10 0 1",
            "Jpg\\e.jpg 10"});
  CCreditsInterface* screen = Roll("bDisplayScore = 1");
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetPages().size(), 3u) << "a page with too few fields or too long a picture name is refused";
  EXPECT_EQ(screen->GetPages()[2].nDuration, 8000) << "-1 is 8000 ms";
  EXPECT_EQ(screen->GetShownText(), "A");
  // The page's own time of 1000 ms is long over here. The next wait brings the total to 8200 ms,
  // past the fixed 8000.
  Wait(7500);
  EXPECT_EQ(screen->GetShownText(), "A") << "the first page stays 8000 ms whatever its own time";
  Wait(700);
  FinishTransition();
  EXPECT_EQ(screen->GetShownText(), "B");
  Wait(2100);
  FinishTransition();
  EXPECT_EQ(screen->GetShownText(), "C");
  // The third page was given -1, so it stays 8000 ms and not the 2000 of the page before it.
  Wait(8100);
  FinishTransition();
  EXPECT_EQ(screen->GetShownText(), "B") << "after the last page the roll goes on from the second";
}

TEST_F(CreditsScreen, AKeyEndsTheRollAtItsReleaseOncePastTheFirstPage) {
  AddPages({"Jpg\\a.jpg 10 0 500", "Jpg\\b.jpg 11 1 500", "Jpg\\c.jpg 12 0 500"});
  CCreditsInterface* screen = Roll("bDisplayScore = 1");
  ASSERT_NE(screen, nullptr);
  PressKey(kScanSpace);
  RunFrames(2);
  ReleaseKey(kScanSpace);
  RunFrames(2);
  EXPECT_EQ(RunningModule(), "Credits") << "on the first page a key does not end the roll";
  // The first page's own 500 ms do not count; it leaves after 8000.
  Wait(8100);
  FinishTransition();
  // Were the first page still up, Escape would be ignored just as Space was, and the checks below
  // would fail for the wrong reason.
  ASSERT_GT(screen->GetNextPage(), 1);
  PressKey(kScanEscape);
  RunFrames(2);
  EXPECT_EQ(RunningModule(), "Credits") << "the roll ends at the release";
  ReleaseKey(kScanEscape);
  RunFrames(2);
  EXPECT_EQ(RunningModule(), "");
}

TEST_F(CreditsScreen, AClickOnTheScorePageTurnsItAtTheReleaseAndAClickPastItEndsTheRoll) {
  AddPages({"Jpg\\a.jpg 1579 1 -1", "Jpg\\b.jpg 10 0 3000", "Jpg\\c.jpg 11 0 3000"});
  CCreditsInterface* screen = Roll("bDisplayScore = 1 nBonus = 3");
  ASSERT_NE(screen, nullptr);
  Wait(1000);
  m_input->PushButton(0, true);
  RunFrames(2);
  EXPECT_EQ(screen->GetShownText(), "Score\r\n\r\n3\r\n\r\nThanks") << "the page turns at the release";
  m_input->PushButton(0, false);
  RunFrames(2);
  FinishTransition();
  EXPECT_EQ(screen->GetShownText(), "A") << "a second into the score page, the click brings the next page";
  EXPECT_EQ(RunningModule(), "Credits") << "the click that turned the page does not end the roll";
  Wait(3100);
  FinishTransition();
  EXPECT_EQ(screen->GetShownText(), "B") << "the next pages keep their own times";
  // This press begins past the score page, so its release ends the roll instead of turning a page.
  m_input->PushButton(0, true);
  RunFrames(2);
  m_input->PushButton(0, false);
  RunFrames(2);
  EXPECT_EQ(RunningModule(), "");
}

TEST_F(CreditsScreen, AClickHeldWhileTheScorePageEndsByItsTimeDoesNotEndTheRoll) {
  AddPages({"Jpg\a.jpg 1579 1 -1", "Jpg\b.jpg 10 0 3000", "Jpg\c.jpg 11 0 3000"});
  CCreditsInterface* screen = Roll("bDisplayScore = 1");
  ASSERT_NE(screen, nullptr);
  // The press comes 100 ms before the page's 8000 are over and is held for 300 more, so the page
  // turns by its time with the button still down.
  Wait(7900);
  m_input->PushButton(0, true);
  Wait(300);
  FinishTransition();
  ASSERT_EQ(screen->GetShownText(), "A") << "the score page's time is over";
  m_input->PushButton(0, false);
  RunFrames(2);
  FinishTransition();
  EXPECT_EQ(RunningModule(), "Credits") << "the press began on the score page";
  EXPECT_EQ(screen->GetShownText(), "A") << "and its release turns no second page";
}

TEST_F(CreditsScreen, SaveScoreWritesTheFirstProfilesScoreFile) {
  AddPages({});
  CCreditsInterface* screen = Roll("nBonus = 77");
  ASSERT_NE(screen, nullptr);
  const auto folder = Game().ProfileFolder("Profile1");
  ASSERT_TRUE(folder);
  std::filesystem::create_directories(*folder);
  // This text is longer than 26 bytes: a save that wrote over its start without cutting the rest
  // would fail the size check.
  std::ofstream(*folder / "score.dat") << "not a score file at all, and longer";
  screen->Command("SaveScore", "");
  const auto written = ReadFile(*folder / "score.dat");
  EXPECT_EQ(written.size(), 26u);
  EXPECT_EQ(score_file::Decode(written.data(), written.size()), 77);
}

// score.dat as a link overwrote the file it points to.
TEST_F(CreditsScreen, SaveScoreNeverWritesThroughALinkAndSaysWhy) {
  AddPages({});
  CCreditsInterface* screen = Roll("nBonus = 77");
  ASSERT_NE(screen, nullptr);
  const auto folder = Game().ProfileFolder("Profile1");
  ASSERT_TRUE(folder);
  std::filesystem::create_directories(*folder);
  const auto other = *folder / "someone else's file";
  std::ofstream(other) << "kept";
  std::filesystem::create_symlink(other, *folder / "score.dat");
  screen->Command("SaveScore", "");
  const auto kept = ReadFile(other);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "kept");
  // The link is still a link, so the save neither followed it nor put a new file in its place.
  EXPECT_TRUE(std::filesystem::is_symlink(*folder / "score.dat"));
  EXPECT_TRUE(Logged("Erreur( CCreditsInterface \\ SaveScore )"));
}

// Each value mixes the score with its own character of the key: a zero
// score shows the key itself, thirteen characters that are not all the same,
// and every other score is that key XORed in, value by value.
TEST(ScoreFile, EachValueMixesTheScoreWithItsOwnKeyCharacter) {
  const auto value = [](const std::array<uint8_t, score_file::kBytes>& bytes, size_t i) {
    // Each value is two bytes, the low one first.
    return unsigned(bytes[2 * i] | bytes[2 * i + 1] << 8);
  };
  const auto key = score_file::Encode(0);
  std::set<unsigned> characters;
  // The shift by four drops the empty low bits and leaves the key's character.
  for (size_t i = 0; i < score_file::kValues; ++i) characters.insert(value(key, i) >> 4);
  EXPECT_GT(characters.size(), 1u);
  for (const int score : {1, 77, 1234, 4095}) {
    const auto bytes = score_file::Encode(score);
    for (size_t i = 0; i < score_file::kValues; ++i) {
      // The score's bits land four places up: 77 is 0x4D, so each value differs from the key's by
      // 0x4D0. The mask keeps the sixteen bits a value has.
      EXPECT_EQ(value(bytes, i), ((unsigned(score) ^ (value(key, i) >> 4)) << 4) & 0xFFFFu) << score << " " << i;
    }
  }
}

}  // namespace
}  // namespace gameboot
