// The sample game's intro: its movie played through the whole engine (the
// video item, the movie class, the player's threads, the sound on the null
// device pumped by the manual clock), its subtitles, Escape to skip it, and
// the title screen after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/ScanCodes.h"
#include "script/ScriptManager.h"
#include "tests/gameboot/HeadlessGame.h"
#include "video/Movie.h"
#include "video/VideoItem.h"

namespace gameboot {
namespace {

constexpr double kMoviePeriod = 1.0 / 15.0;  // the intro plays at 15 frames per second
constexpr int kIntroFrames = 48;
const std::string kFirstSubtitle = "Long ago, at the edge of the sea...";
const std::string kSecondSubtitle = "the sun rose on a new adventure.\r\nPress Escape to skip.";

CVideoItem* Intro(CGameCore& game) { return dynamic_cast<CVideoItem*>(game.GetVideoItem()); }

// One game frame per movie period, until the video has ended.
struct IntroRun {
  int gameFrames = 0;
  std::set<uint64_t> pictures;                // the distinct frames presented while it played
  std::map<int, std::string> subtitles;       // by the movie's frame: the subtitle drawn over it
  int lastMovieFrame = 0;
  int peakSound = 0;
  std::set<int> framesWithText;  // movie frames drawn with white under the movie and a subtitle
  int framesWithoutText = 0;     // presentations with white under the movie and no subtitle
};

// The subtitles are drawn at the bottom of the screen, below the centred
// 320 x 240 movie, where the black border is.
bool WhiteBelowTheMovie(const plat::FrameImage& frame) {
  for (int y = 360; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if ((frame.pixels[size_t(y * frame.width + x)] & 0xFFFFFF) == 0xFFFFFF) return true;
    }
  }
  return false;
}

class IntroTest : public SampleGameIntro {
 protected:
  IntroRun PlayIntro() {
    IntroRun run;
    do {
      RunFrames(1, kMoviePeriod);
      ++run.gameFrames;
      CVideoItem* item = Intro(Game());
      if (item == nullptr || item->GetStatus() != CVideoItem::kPlaying) continue;
      run.pictures.insert(FrameHash());
      run.lastMovieFrame = item->GetMovie()->GetCurrentFrame();
      if (!item->GetShownSubtitle().empty()) run.subtitles[run.lastMovieFrame] = item->GetShownSubtitle();
      const bool white = WhiteBelowTheMovie(m_display->LastFrame());
      if (white && item->GetShownSubtitle().empty()) ++run.framesWithoutText;
      if (white && !item->GetShownSubtitle().empty()) run.framesWithText.insert(run.lastMovieFrame);
      for (int16_t sample : TakeSound()) run.peakSound = std::max(run.peakSound, std::abs(int(sample)));
    } while (Game().GetVideoItem() != nullptr && run.gameFrames < 4 * kIntroFrames);
    return run;
  }
};

TEST_F(IntroTest, PlaysToItsEndWithItsSubtitlesThenTheTitleShows) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'intro'");
  const IntroRun run = PlayIntro();
  ASSERT_EQ(Game().GetVideoItem(), nullptr) << "the intro ended";
  EXPECT_EQ(run.lastMovieFrame, kIntroFrames);
  EXPECT_EQ(run.pictures.size(), size_t(kIntroFrames)) << "every picture of the movie was presented once";
  // At least one game frame per movie frame, then one that finds the end,
  // one that asks for the video's end and one that carries it out; a
  // machine too busy for the player's threads may show a picture twice.
  EXPECT_GE(run.gameFrames, kIntroFrames + 3);
  EXPECT_GT(run.peakSound, 1000) << "the intro's sound was heard";

  // Each subtitle shows strictly inside its times, at the movie's time
  // (frames decoded / 15): 0.4 s to 1.6 s and 1.8 s to 3.0 s.
  std::map<int, std::string> expected;
  for (int frame = 7; frame <= 23; ++frame) expected[frame] = kFirstSubtitle;
  for (int frame = 28; frame <= 44; ++frame) expected[frame] = kSecondSubtitle;
  EXPECT_EQ(run.subtitles, expected);
  EXPECT_EQ(run.framesWithText.size(), expected.size()) << "each subtitle is drawn in white";
  EXPECT_EQ(run.framesWithoutText, 0);

  RunFrames(2);
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'") << "the interface heard the item's \"End\"";
  EXPECT_FALSE(Game().IsVideoPlaying());
  EXPECT_EQ(ScriptValue("INTERFACE.frames"), "3") << "the title screen runs from the frame that ended the intro";
  EXPECT_FALSE(Exited());
}

TEST_F(IntroTest, EscapeSkipsItAndOnlyASecondPressPausesTheGame) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(5, kMoviePeriod);
  ASSERT_NE(Intro(Game()), nullptr);
  EXPECT_EQ(Intro(Game())->GetStatus(), CVideoItem::kPlaying);

  PressKey(kScanEscape);
  RunFrames(4, kMoviePeriod);  // the key is held over several frames
  EXPECT_EQ(Game().GetVideoItem(), nullptr) << "Escape ended the intro";
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'title'");
  EXPECT_FALSE(Exited()) << "the press that skipped the intro does not reach the title screen";

  ReleaseKey(kScanEscape);
  RunFrames(2);
  EXPECT_FALSE(Game().IsMenuMode());
  PressKey(kScanEscape);
  RunFrames(3);
  EXPECT_EQ(ScriptValue("INTERFACE.state"), "'paused'");
  EXPECT_TRUE(Game().IsMenuMode()) << "the pause page shows";
  EXPECT_FALSE(Exited());
}

TEST_F(SampleGame, ScriptsQueueVideosAskWhetherOnePlaysAndSwitchTheAmbienceDuringThem) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(1);
  CScriptManager& scripts = *Game().GetScriptManager();
  scripts.DoString("first = StartVideo('Video\\\\Intro.yvm', 'Video\\\\Intro.srt') "
                   "second = StartVideo('Video\\\\Intro.yvm', '')");
  EXPECT_EQ(ScriptValue("first"), "0");
  EXPECT_EQ(ScriptValue("second"), "0");
  EXPECT_EQ(Game().GetQueuedCommandCount(), 2u) << "both wait for the next frame";
  EXPECT_EQ(ScriptValue("IsVideoPlaying()"), "0");

  RunFrames(1, kMoviePeriod);
  EXPECT_EQ(ScriptValue("IsVideoPlaying()"), "1");
  RunFrames(1, kMoviePeriod);
  EXPECT_TRUE(Logged("Erreur une video est déja en lecture")) << "the second waited and was refused";
  EXPECT_EQ(Game().GetQueuedCommandCount(), 0u);

  EXPECT_TRUE(Game().IsAmbianceDuringVideo());
  scripts.DoString("DisableAmbianceDuringVideo()");
  EXPECT_FALSE(Game().IsAmbianceDuringVideo());
  scripts.DoString("EnableAmbianceDuringVideo()");
  EXPECT_TRUE(Game().IsAmbianceDuringVideo());
}

}  // namespace
}  // namespace gameboot
