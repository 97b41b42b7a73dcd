// The sample game's sound through the whole engine: the library opened on
// the window, the core's manager updated each frame, the scripts' ambience
// and click read from the archive, the player's volume, and the library
// closed again when the game ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "base/ScanCodes.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SoundManager.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundStartup.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {
namespace {


// Widened to int before abs, because 32768, the size of the lowest sample, does not fit in 16
// bits. No samples at all give 0, the same as silence.
int Peak(const std::vector<int16_t>& samples) {
  int peak = 0;
  for (int16_t sample : samples) peak = std::max(peak, std::abs(int(sample)));
  return peak;
}

TEST_F(SampleGame, TheTitleHumsItsAmbienceAKeyClicksAndTheMenusQuitEndsTheGame) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(30);
  ASSERT_NE(Game().GetSoundManager(), nullptr);
  EXPECT_TRUE(Game().GetSoundManager()->IsSndPlaying("ambience"));
  // Drops what was mixed so far, so the peak below covers only the next 30 frames.
  TakeSound();
  RunFrames(30);  // half a second: five times the ambience's length
  const int ambience = Peak(TakeSound());
  EXPECT_GT(ambience, 1000) << "the looping ambience goes on being mixed";

  PressKey(kScanA);
  RunFrames(3);
  EXPECT_EQ(ScriptValue("INTERFACE.clicks"), "1");
  // The ambience's own peak is the base, so the ambience alone cannot pass for a click.
  EXPECT_GT(Peak(TakeSound()), ambience + 2000) << "the click is heard over the ambience";
  ReleaseKey(kScanA);
  // Long enough for the click to end as well, which the check on "click" below relies on.
  RunFrames(30);
  EXPECT_EQ(ScriptValue("INTERFACE.clicks"), "1") << "a held key clicks once";
  EXPECT_FALSE(Game().GetSoundManager()->IsSndPlaying("click"));
  m_input->PushButton(0, true);
  RunFrames(3);
  m_input->PushButton(0, false);
  EXPECT_EQ(ScriptValue("INTERFACE.clicks"), "2") << "a mouse button clicks too";
  EXPECT_GT(Peak(TakeSound()), ambience + 2000);

  PressKey(kScanEscape);
  RunFrames(3);
  ClickAt(0.5f, 0.772f);  // the pause page's Quit
  // Asserted, not expected: the next line dereferences the exit code.
  ASSERT_TRUE(Exited());
  EXPECT_EQ(*ExitCode(), 0);
  EXPECT_FALSE(GetSoundLibrary().IsOpen()) << "the game's end closes the library after its sounds";
}

TEST_F(SampleGame, TheProfilesVolumeIsTheWholeGamesVolume) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(10);
  TakeSound();
  RunFrames(30);
  const int full = Peak(TakeSound());
  // The bounds below are fractions of this peak, so a near-silent start would make them
  // meaningless.
  ASSERT_GT(full, 1000);

  const std::string profile = Game().GetProfileName();
  ASSERT_TRUE(Game().SetProfileVar(profile, "nVolume", "50"));
  // Choosing the current profile again applies the stored volume. No frame has run since the last
  // TakeSound, so no sound at the old volume gets into the next peak.
  Game().SetProfile(profile);
  RunFrames(30);
  // For a full peak of 10000 this accepts 4000 to 6000.
  EXPECT_NEAR(Peak(TakeSound()), full / 2, full / 10);
  ASSERT_TRUE(Game().SetProfileVar(profile, "nVolume", "0"));
  Game().SetProfile(profile);
  RunFrames(30);
  EXPECT_EQ(Peak(TakeSound()), 0);
}

TEST_F(SampleGame, ANewGameOpensTheLibraryAgain) {
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(3);
  // Ends the first game, which must close the library before the second Boot opens it.
  Restart();
  EXPECT_FALSE(GetSoundLibrary().IsOpen());
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(10);
  EXPECT_GT(Peak(TakeSound()), 1000);
}

TEST_F(SampleGame, ASoundLibraryThatCannotOpenEndsCreationWithItsLogLine) {
  // Has to be set before Boot, which opens the library. The factory gives no device, so creation
  // fails and leaves neither a sound manager nor an open library.
  GetSoundLibrary().SetDeviceFactory([](size_t) { return std::unique_ptr<plat::CAudioDevice>(); });
  EXPECT_FALSE(Boot());
  EXPECT_TRUE(Logged("Erreur initialisation SoundManager( static ) !"));
  EXPECT_NE(Game().GetCreateError().find("the sound library cannot be opened"), std::string::npos);
  EXPECT_EQ(Game().GetSoundManager(), nullptr);
  EXPECT_FALSE(GetSoundLibrary().IsOpen());
}

}  // namespace
}  // namespace gameboot
