/*
 * Tests the two screens that show a list of media: the gallery, started as "Bonus", and the slide
 * projector, started as "ZoomEcran". A test boots the game through the shared harness, supplies
 * entries through the profile's Media.ini or the AddMedia command, passes widget events straight
 * to the screen and runs a frame before it looks at the result. A list file has to be written
 * before Start, because the gallery takes its entries from it while opening. One test goes the
 * other way and checks the file that the MediaView command writes.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/MediaViewer.h"
#include "game/ZoomEcran.h"
#include "scene/Widget.h"
#include "sound/SoundManagerEx.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

// Adds recording scripts for both screens, so that a test can read back what the scripts heard.
// SetUp runs ahead of the test body, which puts the scripts in place before BootGame.
class MediaScreens : public ModuleHarness {
 protected:
  void SetUp() override {
    ModuleHarness::SetUp();
    AddGameFile("scp\\MediaViewer.scp", RecordingScript("MEDIAVIEWER"));
    AddGameFile("scp\\MediaViewerInterface.scp", RecordingScript("MEDIAVIEWERINTERFACE"));
    AddGameFile("scp\\Ravenhold\\ZoomEcran.scp", RecordingScript("ZOOMECRAN"));
  }

  void WriteMediaList(const std::string& text) {
    std::filesystem::create_directories(ProfileFolder("Profile1"));
    // Opening the stream empties an earlier list, so each call replaces the whole file. Binary
    // mode keeps "\n" as one byte, and the temporary stream closes at the end of the statement,
    // before a later Start reads the file.
    std::ofstream(ProfileFolder("Profile1") / "Media.ini", std::ios::binary) << text;
  }

  // Hands the press to the screen without a mouse position, so a disabled widget can be pressed
  // too. A Screen must be current at the call. The frame that follows gives the screen its chance
  // to act before the caller checks anything.
  template <class Screen>
  Screen* Press(CWidget* widget) {
    auto* screen = Current<Screen>();
    screen->Notify(widget, kWidgetPress, 1);
    Frame(m_x, m_y, false);
    return screen;
  }
};

std::string Lines(int count) {
  std::string text;
  // The index is both in the picture's name and its last word, so no two lines are equal: Lines(2)
  // ends its lines in 0 and 1.
  for (int i = 0; i < count; ++i) text += "Picture jpg\\p" + std::to_string(i) + ".jpg jpg\\t.jpg " + std::to_string(i) + "\n";
  return text;
}

// Start, Previous, Next, End: 1 enabled.
std::string Buttons(const CMediaViewerInterface& screen) {
  std::string states;
  for (int button = 0; button < CMediaBrowser::kButtons; ++button) {
    states += screen.GetButton(static_cast<CMediaBrowser::Button>(button))->IsEnabled() ? '1' : '0';
  }
  return states;
}

int VisibleThumbnails(const CMediaViewerInterface& screen) {
  int shown = 0;
  for (unsigned slot = 0; slot < CMediaViewerInterface::kThumbnailsPerPage; ++slot) {
    shown += screen.GetThumbnail(slot)->IsVisible() ? 1 : 0;
  }
  return shown;
}

TEST_F(MediaScreens, TheGalleryPagesThroughTheProfilesListFile) {
  // A page holds nine thumbnails. Ten entries therefore leave one for a second page, and Next
  // turns "0011" into "1100". With nine entries or none there is no other page, so a press on the
  // disabled Next must change nothing.
  struct Case {
    int entries;
    int shownFirst;
    const char* buttonsFirst;
    int shownAfterNext;
    const char* buttonsAfterNext;
  } cases[] = {{9, 9, "0000", 9, "0000"}, {10, 9, "0011", 1, "1100"}, {0, 0, "0000", 0, "0000"}};
  BootGame();
  for (const Case& c : cases) {
    WriteMediaList(Lines(c.entries));
    Start("Bonus");
    Frame(0, 0, false);
    auto* screen = Current<CMediaViewerInterface>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetBrowser().Entries().size(), size_t(c.entries));
    EXPECT_EQ(VisibleThumbnails(*screen), c.shownFirst) << c.entries;
    EXPECT_EQ(Buttons(*screen), c.buttonsFirst) << c.entries;
    Press<CMediaViewerInterface>(screen->GetButton(CMediaBrowser::kNext));
    EXPECT_EQ(VisibleThumbnails(*screen), c.shownAfterNext) << c.entries;
    EXPECT_EQ(Buttons(*screen), c.buttonsAfterNext) << c.entries;
    EXPECT_TRUE(screen->GetExit()->IsVisible());
    // Ends the screen so that the next pass opens a new one on its own list; the game is booted
    // only once for all cases.
    Game().StopPuzzleIm();
  }
}

TEST_F(MediaScreens, ListLinesThatDifferOnlyInCaseAreTwoEntriesAndBadLinesNone) {
  // Five lines give three entries: the two spellings of "Picture" and the sound. The blank line
  // and the 64-character file name give none. The sound line has neither a text id nor a final
  // newline; it still counts, with -1 as its id.
  WriteMediaList("Picture a.jpg t.jpg 4\nPICTURE a.jpg t.jpg 4\n\nPicture " + std::string(64, 'w') +
                 " t.jpg 1\nSound s.wav t.jpg");
  BootGame();
  Start("Bonus");
  auto* screen = Current<CMediaViewerInterface>();
  ASSERT_NE(screen, nullptr);
  ASSERT_EQ(screen->GetBrowser().Entries().size(), 3u);
  EXPECT_EQ(screen->GetBrowser().Entries()[2].type, MediaEntry::kSound);
  EXPECT_EQ(screen->GetBrowser().Entries()[2].textId, -1);
}

TEST_F(MediaScreens, APictureOpensOverTheScreenUnlessTheModeIsFixed) {
  BootGame();
  Start("Bonus");
  auto* screen = Current<CMediaViewerInterface>();
  ASSERT_NE(screen, nullptr);
  EXPECT_STREQ(screen->Command("AddMedia", "Picture jpg\\a.jpg jpg\\t.jpg 3"), "0");
  // An empty argument fixes the mode, and "0" further down frees it again. The same press on
  // thumbnail 0 is made in both states, so only the fixing can explain the different outcome.
  screen->Command("FixScreenMode", "");
  Frame(0, 0, false);
  Press<CMediaViewerInterface>(screen->GetThumbnail(0));
  EXPECT_TRUE(screen->GetBrowser().IsGridMode()) << "fixed";
  screen->Command("FixScreenMode", "0");
  Press<CMediaViewerInterface>(screen->GetThumbnail(0));
  EXPECT_FALSE(screen->GetBrowser().IsGridMode());
  EXPECT_TRUE(screen->GetFullView()->IsVisible());
  EXPECT_FALSE(screen->GetExit()->IsVisible());
  EXPECT_FALSE(screen->GetThumbnail(0)->IsVisible());
  Press<CMediaViewerInterface>(screen->GetFullView());
  EXPECT_TRUE(screen->GetBrowser().IsGridMode());
  EXPECT_TRUE(screen->GetThumbnail(0)->IsVisible());
  Press<CMediaViewerInterface>(screen->GetExit());
  EXPECT_NE(ScriptValue("heard").find(":Exit:Clic:"), std::string::npos);
}

TEST_F(MediaScreens, ASoundThumbnailPlaysInTheGridUntilThePageChanges) {
  // One sound and nine pictures make ten entries, which gives Next a second page to go to.
  WriteMediaList("Sound wav\\s.wav jpg\\s.jpg 1\n" + Lines(9));
  BootGame();
  Start("Bonus");
  auto* screen = Current<CMediaViewerInterface>();
  ASSERT_NE(screen, nullptr);
  Press<CMediaViewerInterface>(screen->GetThumbnail(0));
  EXPECT_TRUE(screen->GetBrowser().IsGridMode());
  EXPECT_TRUE(screen->GetSoundManager()->HasSound("Musique"));
  Press<CMediaViewerInterface>(screen->GetButton(CMediaBrowser::kNext));
  EXPECT_FALSE(screen->GetSoundManager()->HasSound("Musique"));
}

// The game's writer of the list: a line is kept once, case counting.
TEST_F(MediaScreens, TheWriterKeepsEachLineOnceWithCaseCounting) {
  // The added column tells whether the line reaches the file. The command answers "1" either way,
  // so a refusal shows only in the file. A line with a newline inside is refused, as it would read
  // back as two.
  struct Case {
    const char* line;
    bool added;
  } cases[] = {{"Picture a.jpg t.jpg 4", true},  {"Picture a.jpg t.jpg 4", false},
               {"PICTURE a.jpg t.jpg 4", true},  {"Picture a.jpg t.jpg 5", true},
               {"Picture b.jpg\nt.jpg 4", false}, {"PICTURE a.jpg t.jpg 4", false}};
  BootGame();
  std::string expected;
  for (const Case& c : cases) {
    EXPECT_STREQ(Game().Command("MediaView", c.line), "1");
    if (c.added) expected += std::string(c.line) + "\n";
  }
  // The comparison is byte for byte, so it also checks the order of the lines and the newline
  // after the last one.
  std::ifstream in(ProfileFolder("Profile1") / "Media.ini", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), expected);
}

TEST_F(MediaScreens, TheProjectorShowsEachSlideWithItsCaptionUntilTheLast) {
  BootGame();
  Start("ZoomEcran");
  auto* screen = Current<CZoomEcranInterface>();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->GetThumbnail(0), nullptr) << "no thumbnails";
  EXPECT_EQ(screen->GetExit(), nullptr);
  EXPECT_EQ(MainCalls("Attach").size(), 1u);
  for (const char* slide : {"Picture jpg\\s1.jpg jpg\\s1.jpg 7", "Picture jpg\\s2.jpg jpg\\s2.jpg 8",
                            "Picture jpg\\s3.jpg jpg\\s3.jpg 12"}) {
    screen->Command("AddMedia", slide);
  }
  screen->Command("SetScreenMode", "0");
  // Drops the calls made while opening, so the next check sees only the first slide's caption. The
  // Attach count has to be taken before this.
  Main().calls.clear();
  Frame(0, 0, false);
  EXPECT_EQ(MainCalls("DisplayTextById"), std::vector<std::string>{"DisplayTextById 7 2"});
  EXPECT_EQ(Buttons(*screen), "0011");
  Press<CZoomEcranInterface>(screen->GetButton(CMediaBrowser::kNext));
  // Two presses go from the first of three slides to the last, whose caption is text 12; there
  // only Start and Previous stay enabled.
  Press<CZoomEcranInterface>(screen->GetButton(CMediaBrowser::kNext));
  EXPECT_EQ(MainCalls("DisplayTextById").back(), "DisplayTextById 12 2");
  EXPECT_EQ(Buttons(*screen), "1100");
  screen->Command("FixScreenMode", "1");
  Press<CZoomEcranInterface>(screen->GetFullView());
  EXPECT_FALSE(screen->GetBrowser().IsGridMode()) << "fixed on the slide";
  CWidget* back = Main().FindWidget("BackToGame");
  screen->Notify(back, kWidgetRelease, 2);
  Frame(0, 0, false);
  EXPECT_EQ(Current<CZoomEcranInterface>(), screen) << "a right release does nothing";
  screen->Notify(back, kWidgetRelease, 1);
  Frame(0, 0, false);
  Frame(0, 0, false);
  EXPECT_EQ(Current<CZoomEcranInterface>(), nullptr);
  EXPECT_EQ(MainCalls("Detach").size(), 1u);
}

}  // namespace
}  // namespace gameboot
