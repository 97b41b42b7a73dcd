/*
 * Checks the layout and the choices of CPrintManager without a printer: the opener returns a
 * recording device, and the tests compare the rectangles, texts and pages it noted with numbers
 * worked out by hand. PrintManagerTest calls a manager of its own directly, while PrintScriptTest
 * goes through the script functions, which use the print manager held by the core. The device is
 * opened by a print, so a test prints first and then looks at the records. Opener and screen
 * source are static settings that TearDown clears.
 */
#include "save/PrintManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/TextTableWriter.h"
#include "platform/print/RecordingPrintDevice.h"
#include "save/DataBase.h"
#include "save/PrintScriptApi.h"
#include "script/ScriptManager.h"
#include "tests/DevModeCore.h"
#include "tests/JpegMaker.h"
#include "tests/LogCapture.h"

namespace {

using plat::PrintRect;
using plat::RecordingPrintDevice;
using Kind = RecordingPrintDevice::Kind;

constexpr int kPageWidth = 4800;
constexpr int kPageHeight = 6600;

// Ignores the quality, so the page measures stay the same at any setting.
std::unique_ptr<plat::PrintDevice> OpenRecorder(int, std::string&) {
  return std::make_unique<RecordingPrintDevice>(kPageWidth, kPageHeight);
}

// Stands for a machine without a printer: a null device, with the reason in why for the manager to
// log.
std::unique_ptr<plat::PrintDevice> OpenNothing(int, std::string& why) {
  why = "no printer here";
  return nullptr;
}

// The screen a screenshot prints.
plat::PrintImage s_screen;
plat::PrintImage Screen() { return s_screen; }

// A print manager printing on a recording device of 4800 x 6600 pixels,
// whose font advances half its height per byte, over a development-mode
// core with a 400 x 300 card picture.
class PrintManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CPrintManager::SetPrinterOpener(&OpenRecorder);
    CPrintManager::SetScreenSource(&Screen);
    game.Put("Bear.jpg", MakeJpeg(400, 300, [](int x, int y) { return Quadrants(x, y, 400, 300); }));
  }
  void TearDown() override {
    CPrintManager::SetPrinterOpener(nullptr);
    CPrintManager::SetScreenSource(nullptr);
  }
  // Valid after a print has opened the recorder; before that GetPrinter() is null and this would
  // dereference it.
  RecordingPrintDevice& Printed() { return static_cast<RecordingPrintDevice&>(*manager.GetPrinter()); }
  std::vector<RecordingPrintDevice::Record> Images() { return Printed().RecordsOf(Kind::Image); }

  DevModeCore game;
  CLogCapture log;
  CPrintManager manager;
};

TEST(PageMetrics, AreThousandthsOfThePrintableArea) {
  const PageMetrics m = PageMetrics::For(kPageWidth, kPageHeight);
  const int got[] = {m.mx, m.my, m.h36, m.h30, m.h28, m.h26, m.h16, m.h14, m.hp};
  // Each value is a share of the page cut down to a whole number, not rounded: h36 is 36 * 6600 /
  // 1000 = 237.6, so 237. The margins are 20 thousandths, mx of the width (96) and my of the
  // height (132), and hp is 316 thousandths of the height, 2085.
  const int expected[] = {96, 132, 237, 198, 184, 171, 105, 92, 2085};
  for (size_t i = 0; i < std::size(got); ++i) EXPECT_EQ(got[i], expected[i]) << i;
}

TEST_F(PrintManagerTest, ACardWithTextHasItsPictureUnderTheTitleScaledToTheSetHeight) {
  // With every text given, the whole layout shows. The picture is hp = 2085 high and 2085 * 400 /
  // 300 = 2780 wide, centred at (4800 - 2780) / 2 = 1010. Its top is the title's bottom plus my:
  // 1002 + 132 = 1134.
  const CardTexts card{"Animals", "Bears", "Brown bear", "A big bear.", "Caption", "Picture", "Bear.jpg"};
  ASSERT_TRUE(manager.PrintCard(card));
  ASSERT_EQ(Images().size(), 1u);
  // Chapter line 132-369, sub-chapter 369-567, title 831-1002, picture my below.
  EXPECT_EQ(Images()[0].rect, (PrintRect{1010, 1134, 1010 + 2780, 1134 + 2085}));
  EXPECT_EQ(Images()[0].value, 400);
  const auto texts = Printed().RecordsOf(Kind::Text);
  ASSERT_GE(texts.size(), 4u);
  EXPECT_EQ(texts[0].text, "Animals");
  EXPECT_EQ(texts[0].rect.top, 132 + (237 - 237) / 2);
  // Seven bytes at half of 237 make 829 pixels, halved after the multiplication, so the text
  // starts at (4800 - 829) / 2 = 1985.
  EXPECT_EQ(texts[0].rect.left, (kPageWidth - 7 * 237 / 2) / 2) << "the chapter is centred";
  EXPECT_EQ(texts[2].text, "Brown bear");
  EXPECT_EQ(texts[2].rect.left, 96);
  EXPECT_EQ(texts[2].rect.top, 831);
  EXPECT_EQ(Printed().PageCount(), 1);
  // The recorder's first record is the start of the document and carries its name.
  EXPECT_EQ(Printed().Records().front().text, "PrintCard");
}

TEST_F(PrintManagerTest, APictureAloneIsCentredWithItsCaptionAndTitleOnAnEmptyPage) {
  // Neither title nor body is set, which selects the layout for a picture alone. At full height,
  // 5811, the picture would be 7748 wide, so the width between the margins, 4608, decides instead.
  const CardTexts card{nullptr, nullptr, nullptr, nullptr, "Caption", "Picture", "Bear.jpg"};
  ASSERT_TRUE(manager.PrintCard(card));
  ASSERT_EQ(Images().size(), 1u);
  // 6600 - 264 - 105 - 420 high is too wide: 4608 x 3456, moved down by
  // (6600 - 264 - 3456 - 105 - 105) / 2.
  EXPECT_EQ(Images()[0].rect, (PrintRect{96, 1467, 4704, 4923}));
  EXPECT_EQ(Printed().AllText(), "Caption\nPicture\n");
}

TEST_F(PrintManagerTest, ASixLineCaptionGetsAFourStepBoxAndIsDrawnWhole) {
  // Five words of 11 bytes to a line of the picture's 2780 pixels at 46 a byte: eight lines.
  std::string caption;
  // Five words take 55 of the 60 bytes that fit a line and a sixth would not fit, so 40 words make
  // the eight lines counted below.
  for (int i = 0; i < 40; ++i) caption += "abcdefghij ";
  const CardTexts card{nullptr, nullptr, "T", "B", caption.c_str(), "Picture", "Bear.jpg"};
  ASSERT_TRUE(manager.PrintCard(card));
  const auto texts = Printed().RecordsOf(Kind::Text);
  const auto title = std::find_if(texts.begin(), texts.end(), [](const auto& r) { return r.text == "Picture"; });
  ASSERT_NE(title, texts.end());
  // The title line is at my (no chapter), the picture my below it, 2085 high.
  const int pictureBottom = 132 + 171 + 132 + 2085;
  // The title sits four steps of h16 below the picture, however many caption lines were drawn, and
  // is centred in its own line: 2520 + 420 + 6 = 2946.
  EXPECT_EQ(title->rect.top, pictureBottom + 4 * 105 + (105 - 92) / 2);
  // Every wrapped line is a text record of its own and begins with a whole word, so counting the
  // records that start with "abc" counts the lines.
  const auto captionLines = std::count_if(texts.begin(), texts.end(), [](const auto& r) { return r.text.find("abc") == 0; });
  EXPECT_EQ(captionLines, 8);
}

TEST_F(PrintManagerTest, ATextCardWithoutAPictureTitlePrintsTextPagesOnly) {
  // The null picture title alone turns the picture off: the caption is dropped with it, although
  // the picture file is named and readable.
  const CardTexts card{nullptr, nullptr, "Title", "Body", "Caption", nullptr, "Bear.jpg"};
  ASSERT_TRUE(manager.PrintCard(card));
  EXPECT_TRUE(Images().empty());
  EXPECT_EQ(Printed().AllText(), "Title\nBody\n");
}

// A card whose picture cannot be read prints nothing, not even its text, and
// fails; in a chapter it is skipped and the next card prints.
TEST_F(PrintManagerTest, ACardWhosePictureCannotBeReadPrintsNothing) {
  // The first two bytes are a JPEG's start marker. The file opens, and the failure comes from
  // decoding, unlike that of the missing file.
  game.Put("Broken.jpg", std::string("\xFF\xD8 not a picture"));
  struct Case {
    const char *picture, *logged;
  };
  const Case cases[] = {{"Missing.jpg", "\"Missing.jpg\" cannot be opened"},
                        {"Broken.jpg", "\"Broken.jpg\" cannot be decoded"}};
  for (const Case& c : cases) {
    // Both layouts are tried, text with picture and picture alone, since each must find the
    // picture unreadable before it starts a page.
    for (const CardTexts& card : {CardTexts{"Animals", "Bears", "Title", "Body", "Caption", "Picture", c.picture},
                                  CardTexts{nullptr, nullptr, nullptr, nullptr, "Caption", "Picture", c.picture}}) {
      EXPECT_FALSE(manager.PrintCard(card)) << c.picture;
      EXPECT_EQ(Printed().PageCount(), 0) << c.picture;
      EXPECT_TRUE(Printed().AllText().empty()) << c.picture << ": " << Printed().AllText();
      EXPECT_TRUE(CLogCapture::Contains(c.logged)) << c.picture;
    }
  }
  ASSERT_TRUE(manager.PrintCard({nullptr, nullptr, "Title", "Body", "Caption", "Picture", "Bear.jpg"}));
  EXPECT_EQ(Printed().PageCount(), 1) << "a readable picture prints";
}

TEST_F(PrintManagerTest, TheBodyTakesAsManyPagesAsItNeedsUpToTen) {
  // The body font is 132 high and 66 wide a byte: 69 bytes to a line of
  // 4608, 48 lines to a continuation page, 40 below the title on the first.
  const std::string line = std::string(60, 'a') + " ";
  struct Case {
    int lines;
    int pages;
  };
  // 98 lines fill 40 + 48 + 10, so three pages. 1000 lines would need 21 and stop at ten, which
  // loses the END. Each run of 60 letters takes a line of its own, as two do not fit in 69 bytes,
  // while END still fits behind the last run and adds no line.
  for (const Case& c : {Case{10, 1}, Case{40 + 48 + 10, 3}, Case{40 + 48 * 20, 10}}) {
    std::string body;
    for (int i = 0; i < c.lines; ++i) body += line;
    body += "END";
    // A new manager for each case, which opens its own recorder through the static opener.
    CPrintManager job;
    ASSERT_TRUE(job.PrintCard({nullptr, nullptr, "Title", body.c_str()}));
    auto& printed = static_cast<RecordingPrintDevice&>(*job.GetPrinter());
    EXPECT_EQ(printed.PageCount(), c.pages) << c.lines;
    EXPECT_EQ(printed.AllText().find("END") != std::string::npos, c.pages < CPrintManager::kMaxBodyPieces) << c.lines;
  }
}

TEST_F(PrintManagerTest, LinkMarkupIsStrippedFromTheBody) {
  struct Case {
    std::string body, printed;
    bool result;
  };
  // An @ goes together with its digits, even when no bracket follows, and brackets go even without
  // an @. Sixteen digits are too many for a link: the call returns false and leaves the body as it
  // was.
  const Case cases[] = {
      {"@12[Bears]", "Bears", true},
      {"x[y]", "xy", true},
      {"@12 bears", " bears", true},
      {"see @4[Wolves] and @5[Foxes].", "see Wolves and Foxes.", true},
      {"@1234567890123456[x]", "@1234567890123456[x]", false},
  };
  for (const Case& c : cases) {
    std::string body = c.body;
    EXPECT_EQ(CPrintManager::StripLinks(body), c.result) << c.body;
    EXPECT_EQ(body, c.printed) << c.body;
  }
}

TEST_F(PrintManagerTest, FitTextCutsAtTheLastBlankWhoseTextStillFits) {
  // Font 100 high, 50 a byte: ten bytes to a line of 500.
  RecordingPrintDevice device(1000, 1000);
  struct Case {
    const char* text;
    int height;
    size_t length;
    int rest;  // offset of the rest, -1 for none
    bool result;
    const char* why;
  };
  // In the first case the blank at 19 leaves two lines of nine bytes, and the one at 24 would need
  // a third line, so the cut is at 19 and the rest starts at 20. A true result means that no rest
  // is left, not that everything fits: the case 50 high returns true with length 0.
  const Case cases[] = {
      {"aaaa bbbb cccc dddd eeee ffff", 200, 19, 20, false, "two lines fit"},
      {"aaaa bbbb cccc dddd eeee", 200, 24, -1, true, "the word after the last blank is not measured"},
      {"aaaa bbbb  \tcccc dddd", 100, 11, 12, false, "the rest skips blanks and tabs"},
      {"aaaa bbbb cccc", 300, 14, -1, true, "the whole text fits"},
      {"aaaa bbbb", 50, 0, -1, true, "not even the first word fits"},
      {"aaaa bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", 100, 45, -1, true, "a long last word is not measured"},
  };
  for (const Case& c : cases) {
    // Start values that no case expects, so an output that FitText leaves unset fails the
    // comparison.
    size_t length = 99;
    const char* rest = "";
    const bool result = CPrintManager::FitText(c.text, device, {0, 0, 500, c.height}, 100, length, rest);
    EXPECT_EQ(result, c.result) << c.why;
    EXPECT_EQ(length, c.length) << c.why;
    EXPECT_EQ(rest == nullptr ? -1 : int(rest - c.text), c.rest) << c.why;
  }
}

TEST_F(PrintManagerTest, AScreenshotFillsThePageWidthWithItsAspectKept) {
  // The full width of 4800 gives a height of 3600, centred from 1500 to 5100. The narrow screen
  // below would be 10000 high, so there the height of 6600 decides: 3168 wide, from 816 to 3984.
  // Unlike a card, a screenshot keeps no margins.
  EXPECT_EQ(CPrintManager::FitScreenshot(kPageWidth, kPageHeight, 640, 480), (PrintRect{0, 1500, 4800, 5100}));
  EXPECT_EQ(CPrintManager::FitScreenshot(kPageWidth, kPageHeight, 480, 1000), (PrintRect{816, 0, 3984, 6600}));
  s_screen = {640, 480, std::vector<uint8_t>(640 * 480 * 3, 200)};
  ASSERT_TRUE(manager.PrintScreenshot());
  ASSERT_EQ(Images().size(), 1u);
  EXPECT_EQ(Images()[0].rect, (PrintRect{0, 1500, 4800, 5100}));
  EXPECT_EQ(Printed().Records().front().text, "Screenshot");
  EXPECT_TRUE(Printed().RecordsOf(Kind::Fill).empty()) << "a screenshot's page is not filled";
}

TEST_F(PrintManagerTest, AMinimisedWindowFailsTheScreenshotWithoutADocument) {
  // The second screen has a width but no height: either size being zero must be enough to refuse.
  for (const plat::PrintImage& screen : {plat::PrintImage{0, 0, {}}, plat::PrintImage{640, 0, {}}}) {
    s_screen = screen;
    EXPECT_FALSE(manager.PrintScreenshot());
    // The screen is checked before the printer is opened. Printed() cannot be used here, as there
    // is no device behind it.
    EXPECT_EQ(manager.GetPrinter(), nullptr) << "no printer was opened";
  }
  EXPECT_TRUE(CLogCapture::Contains("shows no picture"));
}

TEST_F(PrintManagerTest, GreyIsTheWeightedSumOfTheChannelsClamped) {
  struct Case {
    uint8_t b, g, r, grey;
  };
  // The columns are blue, green, red and the expected grey, in the byte order of the pixel. The
  // three single colours add up to 76 + 149 + 36 = 261, so white passes 255 and has to be clamped;
  // wrapped into a byte it would come out almost black.
  for (const Case& c : {Case{255, 255, 255, 255}, Case{0, 0, 255, 76}, Case{0, 255, 0, 149}, Case{255, 0, 0, 36}}) {
    uint8_t pixel[3] = {c.b, c.g, c.r};
    ASSERT_TRUE(CPrintManager::ConvertToGrey(pixel, 1, 1));
    EXPECT_EQ(pixel[0], c.grey);
    EXPECT_EQ(pixel[1], c.grey);
    EXPECT_EQ(pixel[2], c.grey);
  }
  EXPECT_FALSE(CPrintManager::ConvertToGrey(nullptr, 1, 1));
}

TEST_F(PrintManagerTest, NoPrinterLogsWhyAndPrintsNothing) {
  // Replaces the recorder before the first print, which is when the manager asks for a printer.
  CPrintManager::SetPrinterOpener(&OpenNothing);
  EXPECT_FALSE(manager.PrintCard({nullptr, nullptr, "Title", "Body"}));
  EXPECT_TRUE(CLogCapture::Contains("CPrintManager \\ CreatePrinter : Impossible d'ouvrir l'imprimante par défaut !\n"));
  EXPECT_TRUE(CLogCapture::Contains("CPrintManager \\ CreatePrinter : no printer here\n"));
}

// The script functions over the core's encyclopedia and print manager.
class PrintScriptTest : public PrintManagerTest {
 protected:
  void SetUp() override {
    PrintManagerTest::SetUp();
    CTextTableWriter texts;
    for (const auto& [id, text] : {std::pair{10u, "Animals"}, {20u, "Bears"}, {30u, "Brown bear"}, {31u, "Big."},
                                   {32u, "Caption"}, {33u, "Picture"}}) {
      texts.Add(id, text);
    }
    game.Put("texts.bin", texts.ToBytes());
    ASSERT_TRUE(game.Core().GetTextTable().Load(game.Files(), "texts.bin"));
    CDataBase& db = game.Core().GetDataBase();
    db.AddChapter(1, 10);
    db.AddSubChapter(1, 4, 20);
    for (const uint32_t handle : {7u, 8u}) {
      // Chapter 1, sub-chapter 4, then the text ids of title, body, caption and picture title.
      // Handles 7 and 8 get the same record, so a whole chapter prints this card twice.
      const CardRecord card{1, 4, 30, 31, 32, 33, "Bear.jpg"};
      db.AddCard(handle, &card);
    }
    RegisterPrintScriptApi();
    ASSERT_TRUE(Scripts().Create(nullptr));
  }
  CScriptManager& Scripts() { return *game.Core().GetScriptManager(); }
  // Takes an expression, not a statement: its value is stored in the script global R and read back
  // from there, cut to an int.
  int Run(const std::string& chunk) {
    Scripts().DoString(("R = " + chunk).c_str());
    ScriptValue value;
    Scripts().GetValueWithName("R", value);
    return int(value.number);
  }
  // The recorder behind the core's print manager, not behind the fixture's own. It exists once a
  // script has called CreatePrintManager() and printed something.
  RecordingPrintDevice& CorePrinted() {
    return static_cast<RecordingPrintDevice&>(*game.Core().GetPrintManager()->GetPrinter());
  }
};

TEST_F(PrintScriptTest, EveryFunctionFailsWithoutAPrintManager) {
  // No CreatePrintManager() has run here. The fixture's own manager does not count, because the
  // script functions ask the core for theirs.
  for (const char* call : {"PrintCard(7, 2)", "PrintChapter(1, 1)", "PrintDatabase(1)", "PrintScreenshot()",
                           "SetGreyscale(1)", "GetGreyscale()", "SetQuality(1)", "GetQuality()"}) {
    EXPECT_EQ(Run(call), -1) << call;
  }
}

TEST_F(PrintScriptTest, QualitiesAndGreyscale) {
  ASSERT_EQ(Run("CreatePrintManager()"), 0);
  EXPECT_EQ(Run("GetQuality()"), 1) << "a fresh manager prints at medium quality";
  struct Case {
    int level, read;
  };
  // Levels outside 0 to 2 are not refused: both 7 and -1 read back as 3.
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 3}, Case{-1, 3}}) {
    Run("SetQuality(" + std::to_string(c.level) + ")");
    EXPECT_EQ(Run("GetQuality()"), c.read) << c.level;
  }
  EXPECT_EQ(Run("GetGreyscale()"), 0);
  // Any value but zero should switch grey on, so 5 reads back as 1.
  Run("SetGreyscale(5)");
  EXPECT_EQ(Run("GetGreyscale()"), 1);
  EXPECT_EQ(Run("DestroyPrintManager()"), 0);
  EXPECT_EQ(game.Core().GetPrintManager(), nullptr);
}

TEST_F(PrintScriptTest, PrintCardModesChooseTheParts) {
  ASSERT_EQ(Run("CreatePrintManager()"), 0);
  EXPECT_EQ(Run("PrintCard(9, 2)"), -1) << "a missing card";
  ASSERT_EQ(Run("PrintCard(7, 1)"), 0);
  EXPECT_EQ(CorePrinted().AllText(), "Caption\nPicture\n") << "mode 1 prints no chapter name";
  ASSERT_EQ(Run("PrintCard(7, 0)"), 0);
  // Mode 0 prints the text parts without the picture, and mode 2 below prints both. The caption of
  // the job before is gone, so the records belong to the latest job.
  EXPECT_EQ(CorePrinted().AllText(), "Animals\nBears\nBrown bear\nBig.\n");
  EXPECT_TRUE(CorePrinted().RecordsOf(Kind::Image).empty());
  ASSERT_EQ(Run("PrintCard(7, 2)"), 0);
  EXPECT_EQ(CorePrinted().RecordsOf(Kind::Image).size(), 1u);
}

TEST_F(PrintScriptTest, AChapterSkipsACardWhosePictureCannotBeReadAndGoesOn) {
  CDataBase& db = game.Core().GetDataBase();
  // A second sub-chapter puts the broken card between readable ones: 7 and 8 come from SetUp, then
  // 9 fails and 10 must still print.
  db.AddSubChapter(1, 5, 20);
  const CardRecord broken{1, 5, 30, 31, 32, 33, "Missing.jpg"};
  const CardRecord whole{1, 5, 30, 31, 32, 33, "Bear.jpg"};
  db.AddCard(9, &broken);
  db.AddCard(10, &whole);
  ASSERT_EQ(Run("CreatePrintManager()"), 0);
  // The second argument asks for pictures. The skipped card does not make the call fail: it still
  // returns 0, with three pages for four cards.
  ASSERT_EQ(Run("PrintChapter(1, 1)"), 0);
  EXPECT_EQ(CorePrinted().RecordsOf(Kind::Image).size(), 3u) << "every card but the broken one";
  EXPECT_EQ(CorePrinted().PageCount(), 3);
  ASSERT_EQ(Run("PrintChapter(1, 0)"), 0);
  EXPECT_EQ(CorePrinted().PageCount(), 4) << "without pictures the card prints";
}

TEST_F(PrintScriptTest, AChapterPrintsEachCardNamingTheSubChapterOnItsFirstCardOnly) {
  ASSERT_EQ(Run("CreatePrintManager()"), 0);
  ASSERT_EQ(Run("PrintChapter(1, 0)"), 0);
  EXPECT_EQ(CorePrinted().Records().front().text, "PrintChapter");
  // The chapter and sub-chapter names stand before the first card alone; the second starts at its
  // title.
  EXPECT_EQ(CorePrinted().AllText(), "Animals\nBears\nBrown bear\nBig.\nBrown bear\nBig.\n");
  ASSERT_EQ(Run("PrintDatabase(1)"), 0);
  EXPECT_EQ(CorePrinted().Records().front().text, "PrintDatabase");
  EXPECT_EQ(CorePrinted().RecordsOf(Kind::Image).size(), 2u);
  // One page for each of the two cards, so the chapter and the database add no page of their own.
  EXPECT_EQ(CorePrinted().PageCount(), 2);
}

}  // namespace
