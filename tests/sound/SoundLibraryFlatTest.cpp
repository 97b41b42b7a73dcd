// The flat interface reaches the operation it names.
#include <gtest/gtest.h>

#include "sound/SoundLibrary.h"
#include "tests/sound/SoundLibraryFixture.h"

namespace {

TEST(SoundLibraryFlat, DestroyingNothingDoesNothingAndDestroyingAnOpenLibraryClosesIt) {
  SoundLibDestroy(nullptr);
  CSoundManager* manager = SoundLibCreate();
  ASSERT_NE(manager, nullptr);
  manager->SetDeviceFactory([](size_t) { return std::make_unique<plat::CNullAudioDevice>(); });
  ASSERT_EQ(SoundLibInitialize(manager, kSoundLibraryVersion), 1);
  ASSERT_EQ(SoundLibOpen(manager, nullptr, SoundLibGetDevice(manager, 0), kSoundOpen2D), 1);
  EXPECT_NE(SoundLibGetAudioDevice(manager), nullptr);
  SoundLibDestroy(manager);
}

TEST_F(SoundLibrary, FlatStopPauseAndResumeReachTheSoundOperations) {
  Open();
  MemorySource source;
  source.data = CountingPcm(1000);
  LoadedSound sound;
  ASSERT_EQ(SoundLibLoadSoundUser(&manager, "memory", &sound, MemorySource::Open, MemorySource::Read,
                                  MemorySource::Close, &source, 0),
            1);
  ASSERT_EQ(SoundLibPlay2D(&manager, &sound, 0), 1);
  SoundInstance* instance = manager.GetInstance(SoundLibGetLastInstance(&manager));
  ASSERT_EQ(SoundLibPauseSound(&manager, &sound), 1);
  EXPECT_TRUE(instance->flags & kSoundInstancePaused);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 0);
  ASSERT_EQ(SoundLibResumeSound(&manager, &sound), 1);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 1);
  EXPECT_FALSE(instance->flags & kSoundInstancePaused);
  ASSERT_EQ(SoundLibStopSound(&manager, &sound), 1);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 0);
  EXPECT_EQ(SoundLibResumeSound(&manager, &sound), 0) << "a stopped copy is not paused";
  EXPECT_EQ(SoundLibGetLastError(&manager), kSoundResumeFailed);
  EXPECT_EQ(SoundLibGetInstanceBuffer(&manager, instance), instance->buffer.get());
  SoundLibFreeSound(&manager, &sound);
}

}  // namespace
