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
  ASSERT_EQ(SoundLibOpen(manager, nullptr, SoundLibGetDevice(manager, 0), kSoundOpen2D | kSoundOpenNoCueThread), 1);
  EXPECT_NE(SoundLibGetAudioDevice(manager), nullptr);
  // A looping copy with a cue: the close stops its cues, and with them its buffer.
  MemorySource source;
  source.data = CountingPcm(1000);
  LoadedSound sound;
  ASSERT_EQ(
      manager->LoadSoundUser("memory", &sound, MemorySource::Open, MemorySource::Read, MemorySource::Close, &source, 0),
      1);
  // The notify flag asks for a copy that can carry cues. The cue below sits at byte 400, which is
  // frame 100 of the 1000 four-byte frames.
  SoundInstance* instance = manager->GetBufferForSound(&sound, kSoundBuffer2D | kSoundBufferNotify);
  ASSERT_NE(instance, nullptr);
  SoundCue cue{kSoundCueBytes, 400, [](CSoundManager*, SoundInstance*, uint32_t) {}, nullptr, 0};
  ASSERT_EQ(manager->SetCues(instance, 1, &cue), 1);
  ASSERT_EQ(manager->StartInstance(instance, kSoundPlayLoop, 0), 1);
  // This shared pointer keeps the buffer alive once the library is gone, so its status can still
  // be read after the destroy.
  const std::shared_ptr<plat::CAudioBuffer> buffer = instance->buffer;
  // Checked first, so that the cleared bits at the end prove a change and not a buffer that never
  // looped.
  ASSERT_NE(buffer->GetStatus() & plat::kAudioStatusLooping, 0u);
  SoundLibDestroy(manager);
  EXPECT_EQ(buffer->GetStatus() & (plat::kAudioStatusPlaying | plat::kAudioStatusLooping), 0u);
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
  // The same instance is followed through pause, resume and stop, so its flags show that the flat
  // calls acted on this copy.
  SoundInstance* instance = manager.GetInstance(SoundLibGetLastInstance(&manager));
  ASSERT_EQ(SoundLibPauseSound(&manager, &sound), 1);
  EXPECT_TRUE(instance->flags & kSoundInstancePaused);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 0);
  ASSERT_EQ(SoundLibResumeSound(&manager, &sound), 1);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 1);
  EXPECT_FALSE(instance->flags & kSoundInstancePaused);
  ASSERT_EQ(SoundLibStopSound(&manager, &sound), 1);
  EXPECT_EQ(SoundLibIsSoundPlaying(&manager, &sound), 0);
  // Resume needs a paused copy. The stop left none, so the call returns 0 and the reason is read
  // from the last error.
  EXPECT_EQ(SoundLibResumeSound(&manager, &sound), 0) << "a stopped copy is not paused";
  EXPECT_EQ(SoundLibGetLastError(&manager), kSoundResumeFailed);
  EXPECT_EQ(SoundLibGetInstanceBuffer(&manager, instance), instance->buffer.get());
  // The sound and its source are locals, not entries of the fixture's lists, so TearDown would not
  // free them. They must be freed while both still exist.
  SoundLibFreeSound(&manager, &sound);
}

}  // namespace
