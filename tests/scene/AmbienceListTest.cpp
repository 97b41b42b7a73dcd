// Ambiences on the decor's sound manager over the null device: the sounds
// they make and play, by delay and chance, with a generator the test seeds.
#include "scene/AmbienceList.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

#include "platform/audio/NullAudioDevice.h"
#include "platform/system/Random.h"
#include "platform/system/Time.h"
#include "sound/SoundManagerEx.h"
#include "sound/SoundStartup.h"
#include "tests/scene/SceneItemFixture.h"
#include "tests/sound/SoundFixtures.h"

namespace scenetest {
namespace {

// 441 frames: 20 ms of a 22,050 Hz tone.
constexpr uint32_t kToneFrames = 441;

// One ambience as the level stores it, with the fields in the order AmbienceRecord writes them.
struct Entry {
  std::string name;
  int32_t volume, pan, pitch, probability, delay;
};

// Builds the bytes AmbienceList::Read expects: a u32 count, then for each entry a string and five
// signed 32-bit numbers.
LevelBytes AmbienceRecord(const std::vector<Entry>& entries) {
  LevelBytes bytes;
  bytes.U32(uint32_t(entries.size()));
  for (const Entry& e : entries) bytes.Str(e.name).I32(e.volume).I32(e.pan).I32(e.pitch).I32(e.probability).I32(e.delay);
  return bytes;
}

// Plays ambiences through a real sound manager on a null device, so time moves only as a test
// says: `now` is the clock passed to Update, PlayOut mixes sounds to their end, and Draws supplies
// and counts the random numbers.
class AmbienceTest : public SceneItemFixture {
 protected:
  void SetUp() override {
    SceneItemFixture::SetUp();
    plat::SetSleepEnabled(false);
    const std::vector<uint8_t> tone = PcmWave(Sine(kToneFrames, 1, 1000, 22050, 8000), 1, 22050);
    for (const char* name : {"WAV/WIND.WAV", "WAV/BIRD.WAV"}) Put(name, std::string(tone.begin(), tone.end()));
    // Set before the library is initialized, which is when the device is made. The library owns
    // it; the test keeps only a plain pointer to pump it, valid until CloseSoundLibrary.
    GetSoundLibrary().SetDeviceFactory([this](size_t) {
      auto made = std::make_unique<plat::CNullAudioDevice>();
      device = made.get();
      return std::unique_ptr<plat::CAudioDevice>(std::move(made));
    });
    ASSERT_TRUE(InitializeSoundLibrary(nullptr));
    sounds = std::make_unique<CSoundManagerEx>();
  }
  void TearDown() override {
    // The sounds and their manager go before the library they play through is closed.
    sounds->DestroyAllSounds();
    sounds.reset();
    CloseSoundLibrary();
    plat::SetSleepEnabled(true);
    SceneItemFixture::TearDown();
  }

  void Read(AmbienceList& list, const std::vector<Entry>& entries) {
    const int handle = Open(AmbienceRecord(entries));
    EXPECT_TRUE(list.Read(handle));
    core->GetFileManager().Close(handle);
  }
  // Draws from a list of values, counting them.
  AmbienceList::RandomSource Draws(std::deque<int> values) {
    // The closure owns its copy of the values and is mutable so that it can use them up. Once they
    // run out it returns 0, a draw that succeeds at every chance.
    return [this, values]() mutable {
      ++draws;
      const int value = values.empty() ? 0 : values.front();
      if (!values.empty()) values.pop_front();
      return value;
    };
  }
  // Mixes far past the tone's end: a sound played once has ended.
  void PlayOut() {
    device->Pump(kToneFrames * 8);
    // The manager has to be updated after the mixing to take notice of the sounds that have ended.
    // `now` itself does not move here.
    sounds->Update(now);
  }

  std::unique_ptr<CSoundManagerEx> sounds;
  plat::CNullAudioDevice* device = nullptr;
  int draws = 0;
  int now = 10000;
};

TEST_F(AmbienceTest, ReadLowerCasesNamesAndStopsWhereTheStreamEnds) {
  const std::string longName = "wav\\" + std::string(300, 'W') + ".wav";
  LevelBytes bytes;
  // The count cannot be believed: the read has to end with the stream and not run for four billion
  // entries.
  bytes.U32(0xFFFFFFFFu);  // a damaged count
  bytes.Str("WAV\\Wind.WAV").I32(80).I32(-20).I32(2).I32(50).I32(3);
  bytes.Str(longName).I32(70);  // the stream ends in the second entry
  const int handle = Open(bytes);
  AmbienceList list;
  // A stream that ends early is still a success, and what was read before the end is kept.
  EXPECT_TRUE(list.Read(handle));
  const auto& entries = list.GetEntries();
  ASSERT_EQ(entries.size(), 2u);
  const AmbienceEntry& wind = entries.at(0);
  EXPECT_EQ(wind.sound, "wav\\wind.wav");
  EXPECT_EQ(wind.volume, 80);
  EXPECT_EQ(wind.pan, -20);
  EXPECT_EQ(wind.pitch, 2);
  EXPECT_EQ(wind.probability, 50);
  EXPECT_EQ(wind.delay, 3);
  const AmbienceEntry& cut = entries.at(1);
  EXPECT_EQ(cut.sound.size(), longName.size()) << "a long name is kept whole";
  EXPECT_EQ(cut.volume, 70);
  EXPECT_EQ(cut.probability, 100) << "fields past the end keep their defaults";
  EXPECT_EQ(cut.delay, 0);

  AmbienceList empty;
  // One byte is too short for the u32 count, so the list stays empty and the read still succeeds.
  EXPECT_TRUE(empty.Read(Open(LevelBytes().U8(1))));
  EXPECT_TRUE(empty.GetEntries().empty()) << "an unreadable count is 0";
}

TEST_F(AmbienceTest, NoDelayAndASureChanceLoopsFromTheFirstUpdate) {
  AmbienceList list;
  Read(list, {{"wav\\wind.wav", 100, 0, 0, 100, 0}});
  // A chance is tested as draw % 101 <= probability, so 100 is the highest remainder and passes
  // only at a chance of 100.
  list.SetRandomSource(Draws({100}));
  list.Start(sounds.get());
  EXPECT_TRUE(sounds->HasSound("wav\\wind.wav"));
  EXPECT_FALSE(sounds->IsSndPlaying("wav\\wind.wav")) << "nothing plays before the first update";
  list.Update(sounds.get(), now);
  for (int frame = 0; frame < 5; ++frame) {
    // Each round mixes well past the tone's end, so a sound started to play once would have
    // stopped by the first check.
    PlayOut();
    EXPECT_TRUE(sounds->IsSndPlaying("wav\\wind.wav")) << "endless";
    list.Update(sounds.get(), now += 40);
  }
  // An endless sound is started once and needs no further draw.
  EXPECT_EQ(draws, 1);
  list.Stop(sounds.get());
  EXPECT_FALSE(sounds->HasSound("wav\\wind.wav")) << "the list made it, the list destroys it";
}

TEST_F(AmbienceTest, NoDelayAndChance99PlaysOnceWheneverTheDrawSucceeds) {
  AmbienceList list;
  Read(list, {{"wav\\wind.wav", 100, 0, 0, 99, 0}});
  // 100 fails; 99 and 200 (200 % 101 = 99) succeed.
  list.SetRandomSource(Draws({100, 99, 200}));
  list.Start(sounds.get());
  list.Update(sounds.get(), now);
  EXPECT_FALSE(sounds->IsSndPlaying("wav\\wind.wav")) << "draw 100 > 99";
  list.Update(sounds.get(), now += 40);
  EXPECT_TRUE(sounds->IsSndPlaying("wav\\wind.wav"));
  list.Update(sounds.get(), now += 40);
  EXPECT_EQ(draws, 2) << "no draw while it plays";
  PlayOut();
  EXPECT_FALSE(sounds->IsSndPlaying("wav\\wind.wav")) << "once, never endless";
  // The sound has ended, so this update draws again and gets 200, which succeeds. Even at a chance
  // of 99 each play needs its own draw.
  list.Update(sounds.get(), now += 40);
  EXPECT_EQ(draws, 3);
  EXPECT_TRUE(sounds->IsSndPlaying("wav\\wind.wav"));
  list.Stop(sounds.get());
}

TEST_F(AmbienceTest, ADelayIsSilenceTimedFromTheFirstUpdateItIsNotPlaying) {
  AmbienceList list;
  Read(list, {{"wav\\bird.wav", 100, 0, 0, 100, 2}});
  list.SetRandomSource(Draws({0, 0}));
  list.Start(sounds.get());
  // This update starts the silence, and a delay of 2 means 2000 ms: at 2999 only 1999 have passed,
  // at 3000 the draw is made.
  list.Update(sounds.get(), 1000);
  list.Update(sounds.get(), 2999);
  EXPECT_EQ(draws, 0);
  list.Update(sounds.get(), 3000);
  EXPECT_EQ(draws, 1);
  EXPECT_TRUE(sounds->IsSndPlaying("wav\\bird.wav"));
  now = 3100;
  PlayOut();
  // The first update to find the sound ended starts the new silence at 3100, so the next draw is
  // due at 5100 and not 2000 ms after the last start.
  list.Update(sounds.get(), 3100);
  list.Update(sounds.get(), 5099);
  EXPECT_EQ(draws, 1) << "the next silence starts when it has ended";
  list.Update(sounds.get(), 5100);
  EXPECT_EQ(draws, 2);
  list.Stop(sounds.get());
}

TEST_F(AmbienceTest, ChanceZeroPlaysOnlyOnADrawOfZero) {
  AmbienceList list;
  Read(list, {{"wav\\bird.wav", 100, 0, 0, 0, 0}});
  // The remainders by 101 are 1, 100, 1 and 0, and only the last is not above 0. A chance of 0
  // therefore still plays on one remainder in 101.
  list.SetRandomSource(Draws({1, 100, 102, 101}));
  list.Start(sounds.get());
  for (int i = 0; i < 3; ++i) list.Update(sounds.get(), now += 40);
  EXPECT_FALSE(sounds->IsSndPlaying("wav\\bird.wav"));
  list.Update(sounds.get(), now += 40);
  EXPECT_TRUE(sounds->IsSndPlaying("wav\\bird.wav")) << "101 % 101 = 0";
  list.Stop(sounds.get());
}

TEST_F(AmbienceTest, PlaysFollowASeededGenerator) {
  plat::CRandom15 generator(20261217);
  // The same seed gives the same numbers, so the test can work out by itself which frames should
  // play.
  plat::CRandom15 expected(20261217);
  AmbienceList list;
  Read(list, {{"wav\\bird.wav", 100, 0, 0, 30, 0}});
  list.SetRandomSource([&] { return generator.Next(); });
  list.Start(sounds.get());
  int plays = 0, expectedPlays = 0;
  for (int frame = 0; frame < 60; ++frame) {
    list.Update(sounds.get(), now += 40);
    if (sounds->IsSndPlaying("wav\\bird.wav")) {
      ++plays;
      // The sound must be over before the next update, because no draw is made while it plays.
      // Without this the list would draw less often than `expected` and the two sequences would
      // drift apart.
      PlayOut();
    }
    if (expected.Next() % 101 <= 30) ++expectedPlays;
  }
  EXPECT_EQ(plays, expectedPlays);
  // A chance of 30 passes on 31 of 101 remainders, about 18 of 60 frames. The wide bounds rule out
  // a sound that hardly ever or nearly always plays.
  EXPECT_GT(plays, 5);
  EXPECT_LT(plays, 40);
  list.Stop(sounds.get());
}

TEST_F(AmbienceTest, TheAmbienceStartedLastDrivesASharedSoundAndTheFirstDestroysIt) {
  AmbienceList decor, scene;
  Read(decor, {{"WAV\\Wind.wav", 100, 0, 0, 100, 0}});
  Read(scene, {{"wav\\WIND.WAV", 50, 0, 0, 100, 5}});
  // Empty lists make every draw a 0, so whichever list drives the sound would start it as soon as
  // its delay allows. Silence below can then only come from the delay or from not being the owner.
  decor.SetRandomSource(Draws({}));
  scene.SetRandomSource(Draws({}));
  decor.Start(sounds.get());
  scene.Start(sounds.get());
  // Owners are kept for all lists together under the lower-case name, so both spellings lead to
  // the same sound.
  EXPECT_EQ(AmbienceList::GetOwner("wav\\wind.wav"), &scene);
  EXPECT_TRUE(decor.GetEntries().at(0).created);
  EXPECT_FALSE(scene.GetEntries().at(0).created) << "one sound for both spellings";
  EXPECT_EQ(sounds->GetSoundVolume("wav\\wind.wav"), 50) << "the scene's settings";

  decor.Update(sounds.get(), now);
  scene.Update(sounds.get(), now);
  EXPECT_FALSE(sounds->IsSndPlaying("wav\\wind.wav")) << "the scene's delay holds it; the decor does not drive it";
  EXPECT_EQ(draws, 0);

  // The scene did not create the sound, so stopping it only hands the sound back to the list
  // started before it.
  scene.Stop(sounds.get());
  EXPECT_TRUE(sounds->HasSound("wav\\wind.wav"));
  EXPECT_EQ(AmbienceList::GetOwner("wav\\wind.wav"), &decor);
  decor.Update(sounds.get(), now += 40);
  EXPECT_TRUE(sounds->IsSndPlaying("wav\\wind.wav")) << "the decor drives it again";
  decor.Stop(sounds.get());
  EXPECT_FALSE(sounds->HasSound("wav\\wind.wav"));
  // Owners outlive a single list, so the last Stop has to clear the entry, or the name would still
  // point to a list that is gone.
  EXPECT_EQ(AmbienceList::GetOwner("wav\\wind.wav"), nullptr);
}

TEST_F(AmbienceTest, WithoutASoundManagerNothingHappens) {
  AmbienceList list;
  Read(list, {{"wav\\wind.wav", 100, 0, 0, 100, 0}});
  list.SetRandomSource(Draws({}));
  // Without a manager the list must not even register as owner, and the update must not use up a
  // draw.
  list.Start(nullptr);
  list.Update(nullptr, now);
  list.Stop(nullptr);
  EXPECT_EQ(AmbienceList::GetOwner("wav\\wind.wav"), nullptr);
  EXPECT_EQ(draws, 0);
}

}  // namespace
}  // namespace scenetest
