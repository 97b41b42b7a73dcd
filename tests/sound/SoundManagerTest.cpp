// The sound library's frame, its pool of buffers and 2D/3D playback.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/DebugOutput.h"
#include "platform/system/MessageBox.h"
#include "tests/sound/SoundLibraryFixture.h"

namespace {

TEST(SoundLibraryErrors, TextsCarryTheCodeAndTheDetail) {
  struct Case {
    int32_t code;
    uint32_t detail;
    const char* expected;
  };
  // The detail shows only in the texts that have a place for it, and in hexadecimal: 0x10 prints
  // as 10, while the 7 of -1010 is dropped. Unknown codes fall back to one text, and a short code
  // such as 0 is padded on the left.
  const Case cases[] = {
      {-1090, 5, "SoundManager Error -1090\tUndefined error."},
      {-1250, 0x10, "SoundManager Error -1250\tset position failed (10)."},
      {-1260, 0x10, "SoundManager Error -1260\tset position failed (10)."},
      {-1010, 7, "SoundManager Error -1010\tSound Manager already Opened. Can't open twice."},
      {0, 0, "SoundManager Error    0\tUndefined error."},
      {-9999, 1, "SoundManager Error -9999\tUndefined error."},
  };
  for (const Case& c : cases) EXPECT_STREQ(CSoundManager::GetErrorString(c.code, c.detail), c.expected) << c.code;
}

TEST(SoundLibraryVolumes, PercentagesBecomeHundredthsOfADecibel) {
  struct Case {
    int32_t value, expected;
  };
  // The level is 2000 * log10(value / 100): 50 gives -602 and 10 gives -2000. Zero has no
  // logarithm and takes the floor of -10000; values outside 0 to 100 are clamped to the ends.
  for (const Case& c : {Case{0, -10000}, Case{100, 0}, Case{150, 0}, Case{-5, -10000}, Case{50, -602}, Case{10, -2000}})
    EXPECT_EQ(CSoundManager::PercentToVolume(0, 100, c.value), c.expected) << c.value;
}

TEST_F(SoundLibrary, VersionMismatchWarnsWithBothNumbersAndGoesOn) {
  std::string shown;
  // The responder stands in for the user and answers Ok, so the test does not wait on a dialog. It
  // writes to a local by reference and is therefore replaced right after the call.
  plat::SetMessageBoxResponder([&](std::string_view text, std::string_view caption, plat::MessageButtons) {
    shown = std::string(caption) + "|" + std::string(text);
    return plat::MessageAnswer::Ok;
  });
  // The fixture's manager was already initialized with the matching version in SetUp, so the
  // mismatch needs a manager of its own.
  CSoundManager other;
  other.SetDeviceFactory([](size_t) { return std::make_unique<plat::CNullAudioDevice>(); });
  EXPECT_EQ(other.Initialize(110007), 1);
  plat::SetMessageBoxResponder({});
  // Searching backwards from position 0 can only match at the very start, so this compares a
  // prefix and leaves the rest of the text open.
  EXPECT_EQ(
      shown.rfind("WARNING...|VESKSND.H reports to be at version 110008\nand LIBRARY indicates version 110007.", 0), 0u)
      << shown;
  EXPECT_STREQ(other.GetVersionText(), "Vesk Sound Library Version 1.10.0 (DX8 SDK compiled)");
}

TEST_F(SoundLibrary, OpenNeedsExactlyOneModeAndRefusesASecondOpen) {
  ASSERT_GE(manager.GetDeviceCount(), 1);
  // Valid indices end at the count minus one; the count itself gives null.
  EXPECT_EQ(manager.GetDevice(manager.GetDeviceCount()), nullptr);
  for (const uint32_t flags : {0x00u, 0x03u}) {
    EXPECT_EQ(manager.Open(this, manager.GetDevice(0), flags), 0);
    EXPECT_EQ(manager.GetLastError(), kSoundBadArgument);
  }
  // The refused opens above must leave the library closed, so closing it now is an error too.
  EXPECT_EQ(manager.Close(), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundNotOpenToClose);
  Open();
  EXPECT_EQ(manager.Open(this, manager.GetDevice(0), kSoundOpen2D), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundAlreadyOpen);
  EXPECT_TRUE(manager.IsOpen()) << "the open library is left as it was";
  EXPECT_EQ(device->GetPrimaryFormat(), (plat::AudioFormat{22050, 16, 2}));
  EXPECT_EQ(manager.Close(), 1);
  // The sound is null as well, yet the error is about the closed library: that check comes first.
  EXPECT_EQ(manager.Play2D(nullptr, 0), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundNotOpen);
}

TEST_F(SoundLibrary, LoadingReadsOnceAndAFailedOpenLeavesNothing) {
  MemorySource source;
  source.data = CountingPcm(1000);
  LoadedSound sound;
  ASSERT_EQ(Load(&sound, &source), 1);
  // A nonzero size marks a loaded sound and goes back to 0 when it is freed; TearDown relies on
  // this to decide what to free. It is not the length of the data.
  EXPECT_EQ(sound.size, 96u);
  // 1000 stereo 16-bit frames are 4000 bytes; the load holds 16 bytes more than the source gave.
  EXPECT_EQ(sound.data.size(), 4000u + 16);
  EXPECT_EQ(sound.desc->flags, 0x100E2u);
  EXPECT_EQ(sound.desc->format, (plat::AudioFormat{22050, 16, 2}));
  EXPECT_EQ(source.opens, 1);
  EXPECT_EQ(source.closes, 1);
  EXPECT_EQ(manager.FreeSound(&sound), 1);
  EXPECT_EQ(sound.size, 0u);

  MemorySource refused;
  refused.failOpen = true;
  EXPECT_EQ(Load(&sound, &refused), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundUserOpenFailed);
  EXPECT_EQ(sound.size, 0u);
  EXPECT_EQ(refused.reads, 0);
  EXPECT_EQ(refused.closes, 0) << "close only follows a successful open";

  MemorySource broken;
  broken.data = CountingPcm(10);
  // With the limit at 0 the first read already fails, although the open succeeded. The source must
  // then still be closed once.
  broken.failReadsFrom = 0;
  EXPECT_EQ(Load(&sound, &broken), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundUserReadFailed);
  EXPECT_EQ(broken.closes, 1);
  EXPECT_EQ(sound.size, 0u);
}

TEST_F(SoundLibrary, DeferredSoundReadsItsDataAtEveryBufferFill) {
  Open();
  MemorySource source;
  source.data = CountingPcm(500);
  LoadedSound sound;
  ASSERT_EQ(Load(&sound, &source, kSoundLoadDeferred), 1);
  EXPECT_TRUE(sound.data.empty());
  EXPECT_EQ(source.reads, 0);
  for (int play = 1; play <= 2; ++play) {
    ASSERT_EQ(manager.Play2D(&sound, 0), 1);
    // The load opens the source once for its format without reading. Each play then opens it again
    // and reads it once, so after the second play there are 3 opens and 2 reads.
    EXPECT_EQ(source.opens, 1 + play);
    EXPECT_EQ(source.reads, play);
    EXPECT_TRUE(sound.data.empty()) << "no data held between fills";
  }
  // Nothing is pumped between the two plays, so both copies start at the same frame and stay in
  // step. 500 frames are the whole sound and give 1000 samples.
  device->Pump(500);
  const std::vector<int16_t> out = device->TakeOutput();
  const auto* pcm = reinterpret_cast<const int16_t*>(source.data.data());
  ASSERT_EQ(out.size(), 1000u);
  // Two equal copies add up to double the source. The largest sample is 500, so the sum of 1000 is
  // far from clipping.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], 2 * pcm[i]) << "both copies play the data, at " << i;
  manager.FreeSound(&sound);
}

// Plays a sound `copies` times at once, lets them end, and plays it again.
struct PoolCase {
  uint32_t openFlags;
  int buffersAfterThreePlays;
  // Total over all buffers, where copies that share their data count once.
  uint32_t bufferBytesAfterThreePlays;
};

TEST_F(SoundLibrary, RepeatedPlaysCreateOrDuplicateBuffersAndThenReuseIdleOnes) {
  // Without software mixing each copy owns its 4000 bytes, so three plays take 12000. With it the
  // later copies are duplicates of the first, and the total stays at 4000.
  for (const PoolCase& c :
       {PoolCase{kSoundOpen2D, 3, 3 * 4000}, PoolCase{kSoundOpen2D | kSoundOpenSoftwareMixing, 3, 4000}}) {
    Open(c.openFlags);
    MemorySource source;
    source.data = CountingPcm(1000);
    LoadedSound sound;
    ASSERT_EQ(Load(&sound, &source), 1);
    // No frames are mixed between these plays, so no buffer is idle yet and each play needs
    // another one.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(manager.Play2D(&sound, 0), 1);
    EXPECT_EQ(manager.GetInstanceCount(), c.buffersAfterThreePlays);
    EXPECT_EQ(manager.GetBufferBytes(), c.bufferBytesAfterThreePlays) << "duplicates add no bytes";
    EXPECT_EQ(manager.IsSoundPlaying(&sound), 1);
    // 100 frames more than the sound holds, so all three copies have ended.
    device->Pump(1100);
    EXPECT_EQ(manager.IsSoundPlaying(&sound), 0);
    ASSERT_EQ(manager.Play2D(&sound, 0), 1);
    EXPECT_EQ(manager.GetLastInstance(), 0) << "the first idle buffer is reused";
    EXPECT_EQ(manager.GetInstanceCount(), 3);
    manager.FreeSound(&sound);
    EXPECT_EQ(manager.GetInstance(0), nullptr);
    // The next case opens with other flags, and a second open of an open library is refused.
    manager.Close();
  }
}

TEST_F(SoundLibrary, MemoryLimitRecyclesTheOldestIdleBufferOfAnySound) {
  Open();
  // Two buffers of 4000 bytes fit; a third would make 12000, so the third play has to take over an
  // idle one.
  manager.SetBufferMemoryLimit(10000);
  MemorySource a, b, c;
  a.data = CountingPcm(1000);
  b.data = CountingPcm(1000);
  c.data = CountingPcm(1000);
  LoadedSound first, second, third;
  ASSERT_TRUE(Load(&first, &a) && Load(&second, &b) && Load(&third, &c));
  ASSERT_EQ(manager.Play2D(&first, 0), 1);
  // The clock only moves by hand. Without this step both sounds would carry the same time and
  // neither would be the older.
  g_fakeNow += 50;
  ASSERT_EQ(manager.Play2D(&second, 0), 1);
  g_fakeNow += 50;
  device->Pump(1100);
  ASSERT_EQ(manager.Play2D(&third, 0), 1) << "8,000 + 4,000 bytes reach the limit";
  EXPECT_EQ(manager.GetInstanceCount(), 2);
  EXPECT_EQ(manager.GetLastInstance(), 0) << "the first sound's buffer was the oldest";
  // The sound that lost its buffer must forget the index, or its next play would use a buffer that
  // now belongs to the third sound.
  EXPECT_EQ(first.instances, std::vector<int32_t>{-1});
  EXPECT_EQ(first.liveInstances, 0);
  EXPECT_EQ(manager.GetInstance(0)->sound, &third);

  // The second sound loops and the third has not been pumped since it started, so nothing is idle.
  // The limit then gives way: the total grows to 12000 bytes instead of the play failing.
  ASSERT_EQ(manager.Play2D(&second, kSoundPlayLoop), 1);
  ASSERT_EQ(manager.Play2D(&first, 0), 1) << "every buffer plays: a new one beyond the limit";
  EXPECT_EQ(manager.GetInstanceCount(), 3);
  EXPECT_GT(manager.GetBufferBytes(), 10000u);
  for (LoadedSound* sound : {&first, &second, &third}) manager.FreeSound(sound);
  EXPECT_EQ(manager.GetBufferBytes(), 0u);
}

TEST_F(SoundLibrary, SoundKeptAcrossACloseNeverPlaysAnotherSoundsBuffer) {
  Open();
  MemorySource a, b;
  a.data = CountingPcm(100);
  b.data = CountingPcm(200);
  LoadedSound first, second;
  ASSERT_TRUE(Load(&first, &a) && Load(&second, &b));
  ASSERT_EQ(manager.Play2D(&first, 0), 1);
  // The first sound stays loaded and may still remember index 0 from the pool that is closed here.
  manager.Close();
  Open();
  ASSERT_EQ(manager.Play2D(&second, 0), 1);
  // 300 frames end the second sound's 200, so its buffer is idle and would be the wrong choice for
  // the first sound.
  device->Pump(300);
  ASSERT_EQ(manager.Play2D(&first, 0), 1);
  EXPECT_EQ(manager.GetInstance(manager.GetLastInstance())->sound, &first);
  // 100 frames of 4 bytes; the other sound's buffer would be 800.
  EXPECT_EQ(manager.GetInstance(manager.GetLastInstance())->buffer->GetBytes(), 400u);
  manager.FreeSound(&first);
  manager.FreeSound(&second);
}

TEST_F(SoundLibrary, PausedAndHeldInstancesAreNeverGivenToAnotherPlay) {
  Open();
  LoadedSound& sound = LoadCounting(200);
  int32_t held = -1;
  ASSERT_EQ(manager.Play2DHeld(&sound, 0, &held), 1);
  EXPECT_EQ(held, 0);
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  // Now index 0 is held and index 1 is paused. After the pump neither makes sound, but both are
  // still reserved, so the next play has to create index 2.
  ASSERT_EQ(manager.PauseInstance(manager.GetInstance(1)), 1);
  device->Pump(300);
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  EXPECT_EQ(manager.GetLastInstance(), 2);
  // The query itself gives the ended copy back: it returns 0 and sets the error, and from then on
  // index 0 is free for others.
  EXPECT_EQ(manager.IsHeldInstancePlaying(held), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundInstanceUnavailable) << "a held copy that ended is given back";
  device->Pump(300);
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  EXPECT_EQ(manager.GetLastInstance(), 0) << "given back, it may be reused";
  // Index 2 has played to its end and was not paused, so there is nothing to resume.
  EXPECT_EQ(manager.ResumeInstance(manager.GetInstance(2)), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundResumeFailed);
  manager.FreeSound(&sound);
}

TEST_F(SoundLibrary, PlayParametersAndSettersReachTheBuffer) {
  Open();
  LoadedSound& sound = LoadCounting(1000);
  // Pan, volume, frequency and start position, the last in bytes: 1000 is frame 250.
  manager.SetPlayParameters(-50, 80, 44100, 1000);
  ASSERT_EQ(manager.Play2D(&sound, kSoundPlayWithParameters), 1);
  SoundInstance* instance = manager.GetInstance(0);
  EXPECT_EQ(Cursor(instance), 1000u);
  EXPECT_EQ(instance->buffer->GetFrequency(), 44100u);
  EXPECT_EQ(instance->buffer->GetVolume(), CSoundManager::PercentToVolume(0, 100, 80));
  // A pan of -50 leaves the right side at 50 percent, which is -602 on the scale of
  // PercentToVolume.
  EXPECT_EQ(instance->buffer->GetPan(), -602) << "the right side is lowered";
  manager.StopInstance(instance);
  // The stopped buffer is reused, so the pointer stays valid for the checks below. A play without
  // parameters must reset all four values, or the previous play's settings would leak into this
  // one.
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  EXPECT_EQ(Cursor(instance), 0u);
  EXPECT_EQ(instance->buffer->GetVolume(), 0);
  EXPECT_EQ(instance->buffer->GetPan(), 0);
  EXPECT_EQ(instance->buffer->GetFrequency(), 22050u);

  struct Frequency {
    uint32_t given, set;
  };
  // Frequencies are limited to 100 through 100000, while 0 means the sound's own rate of 22050.
  for (const Frequency& f : {Frequency{50, 100}, Frequency{200000, 100000}, Frequency{0, 22050}}) {
    manager.SetInstanceFrequency(instance, f.given);
    EXPECT_EQ(instance->buffer->GetFrequency(), f.set) << f.given;
  }
  manager.StopInstance(instance);
  manager.SetInstancePosition(instance, 10000);
  EXPECT_EQ(Cursor(instance), 3996u) << "3,999, aligned down to its frame";
  EXPECT_EQ(manager.SetInstancePan(instance, 100), 1);
  EXPECT_EQ(instance->buffer->GetPan(), 10000);
  manager.SetReverseStereo(true);
  manager.SetInstancePan(instance, 100);
  EXPECT_EQ(instance->buffer->GetPan(), -10000);
  // An instance volume above 100 is refused as a bad argument, whereas PercentToVolume clamps it.
  EXPECT_EQ(manager.SetInstanceVolume(instance, 101), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundBadArgument);
  manager.FreeSound(&sound);
}

TEST_F(SoundLibrary, MasterVolumeOnlyLowersTheLevel) {
  Open();
  LoadedSound& sound = LoadCounting(100);
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  SoundInstance* instance = manager.GetInstance(0);
  struct Case {
    int32_t master, volume, expected;
  };
  // The master volume scales the percentage before it becomes decibels: 50 of 80 gives 40 percent.
  // Master 0 gives silence whatever the instance asks for.
  for (const Case& c : {Case{100, 80, CSoundManager::PercentToVolume(0, 100, 80)},
                        Case{50, 80, CSoundManager::PercentToVolume(0, 100, 40)}, Case{0, 80, -10000},
                        Case{50, 100, CSoundManager::PercentToVolume(0, 100, 50)}}) {
    ASSERT_EQ(manager.SetMasterVolume(c.master), 1);
    // Set after the master volume in each case, so the level checked is one computed with the new
    // master.
    manager.SetInstanceVolume(instance, c.volume);
    EXPECT_EQ(instance->buffer->GetVolume(), c.expected) << c.master << " " << c.volume;
    EXPECT_LE(instance->buffer->GetVolume(), CSoundManager::PercentToVolume(0, 100, c.volume));
  }
  EXPECT_EQ(manager.SetMasterVolume(101), 0);
  manager.FreeSound(&sound);
}

TEST_F(SoundLibrary, SoftwareThreeDFollowsTheListener) {
  Open(kSoundOpen3D | kSoundOpenSoftware3D | kSoundOpenNoCueThread);
  LoadedSound& sound = LoadCounting(100);
  struct Case {
    plat::AudioVector position;
    int32_t volume, pan;
  };
  // Each point is 10 units from the listener. With a minimum distance of 1 the volume is 1 / 10,
  // or 10 percent. The point on the side pans fully, and the one behind comes out one percent
  // quieter than the one in front.
  for (const Case& c : {Case{{0, 0, 10}, 10, 0}, Case{{10, 0, 0}, 10, 100}, Case{{0, 0, -10}, 9, 0}}) {
    Sound3DParams params;
    manager.Init3DParams(&params);
    manager.Set3DMinDistance(&params, 1);
    manager.Set3DMaxDistance(&params, 100);
    manager.Set3DPositionVector(&params, &c.position);
    ASSERT_EQ(manager.Play3D(&sound, &params, 0), 1) << manager.GetErrorText();
    SoundInstance* instance = manager.GetInstance(manager.GetLastInstance());
    EXPECT_TRUE(manager.HasInstance3D(instance));
    EXPECT_EQ(instance->buffer->GetVolume(), CSoundManager::PercentToVolume(0, 100, c.volume));
    // The cases use only the center and the far side, so the percentage maps to 0 or to the full
    // 10000.
    const int32_t pan = c.pan == 100 ? 10000 : 0;
    EXPECT_EQ(instance->buffer->GetPan(), pan) << c.position.x << "," << c.position.z;
    manager.StopSound(&sound);
  }
  // Software 3D sets volume and pan on plain buffers, so the reverb query, which waits for a real
  // 3D buffer, has not run.
  EXPECT_EQ(manager.GetEaxSupport(), -1) << "no real 3D buffer yet";
  manager.FreeSound(&sound);
}

TEST_F(SoundLibrary, ThreeDBuffersGetTheirParametersAndTheListenerAtTheCommit) {
  Open(kSoundOpen3D | kSoundOpenNoCueThread);
  LoadedSound& sound = LoadCounting(100);
  EXPECT_EQ(manager.GetEaxSupport(), -1);
  manager.SetCoordinateSystem(2, nullptr);
  Sound3DParams params;
  manager.Init3DParams(&params);
  manager.Set3DPosition(&params, 1, 2, 3);
  // The conversion happens when the position is set. The stored value is already -2, and the check
  // on the buffer below shows that playing does not negate it again.
  EXPECT_FLOAT_EQ(params.buffer.position.y, -2) << "the second axis is negated";
  ASSERT_EQ(manager.Play3D(&sound, &params, 0), 1);
  SoundInstance* instance = manager.GetInstance(manager.GetLastInstance());
  EXPECT_TRUE(instance->has3DBuffer);
  EXPECT_FLOAT_EQ(instance->buffer->Get3DParams().position.y, -2);
  EXPECT_EQ(manager.GetEaxSupport(), 0) << "queried on the first 3D buffer; no reverb sets";
  // The return value alone does not tell a missing reverb from a failure; the last error does.
  EXPECT_EQ(manager.SetReverbMix(instance, 0.5f), 0);
  EXPECT_EQ(manager.GetLastError(), 0) << "no reverb is not an error";

  // Listener changes are collected and reach the device together at the commit.
  manager.SetListenerPositionXYZ(5, 0, 0);
  EXPECT_FLOAT_EQ(device->GetListener().position.x, 0) << "nothing moves before the commit";
  EXPECT_EQ(manager.CommitListener(), 1);
  EXPECT_FLOAT_EQ(device->GetListener().position.x, 5);
  manager.Close();
  // Reopened in 2D mode while the sound stays loaded: listener calls and 3D plays must now fail
  // with their own error.
  Open();
  EXPECT_EQ(manager.SetListenerPositionXYZ(1, 1, 1), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundNot3D);
  EXPECT_EQ(manager.Play3D(&sound, &params, 0), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundNot3D);
  manager.FreeSound(&sound);
}

}  // namespace

namespace {

// An 8-bit mono source whose buffer is larger than its data, so the library cannot simply copy the
// bytes and has to call Fill. It keeps no read position.
struct FillSource {
  std::vector<uint8_t> data;
  static int Info(const char*, uint32_t* bufferBytes, uint32_t* dataBytes, uint32_t* rate, uint32_t* bits,
                  uint32_t* channels, void* user) {
    auto* source = static_cast<FillSource*>(user);
    *bufferBytes = uint32_t(source->data.size() * 2);  // the fill doubles every byte
    *dataBytes = uint32_t(source->data.size());
    *rate = 22050;
    *bits = 8;
    *channels = 1;
    return 1;
  }
  // Copies from the start each time, so it suits a single read of at most the whole data.
  static int Read(void* destination, uint32_t count, void* user) {
    std::memcpy(destination, static_cast<FillSource*>(user)->data.data(), count);
    return 1;
  }
  static int Close(void*) { return 1; }
  static void Fill(void* locked, const uint8_t* data, uint32_t lockedBytes, void*) {
    // Each source byte is used twice, so the locked size may be at most twice the data: 8 locked
    // bytes read indices 0 to 3.
    for (uint32_t i = 0; i < lockedBytes; ++i) static_cast<uint8_t*>(locked)[i] = data[i / 2];
  }
};

// At file level because the sink lambda captures nothing.
std::string g_debugText;

TEST_F(SoundLibrary, FilledSoundsAreWrittenByTheirFillCallbackAndDebugLinesFollowTheSwitch) {
  Open();
  // The previous sink is kept and put back after the play, so later tests do not write into this
  // text.
  plat::DebugSink previous = plat::SetDebugSink([](const char* text) { g_debugText += text; });
  manager.SetDebugOutput(true);
  FillSource source{{128, 255, 0, 200}};
  LoadedSound sound;
  ASSERT_EQ(manager.LoadSoundFill("filled", &sound, FillSource::Info, FillSource::Read, FillSource::Close,
                                  FillSource::Fill, &source, kSoundLoadDeferred),
            1);
  EXPECT_EQ(sound.flags, kSoundLoadFilled) << "the deferred flag has no effect";
  ASSERT_EQ(manager.Play2D(&sound, 0), 1);
  manager.SetDebugOutput(false);
  plat::SetDebugSink(previous);
  EXPECT_NE(g_debugText.find("\tSound (filled) just loaded...\n"), std::string::npos) << g_debugText;
  EXPECT_NE(g_debugText.find("Playing 2D sound filled\n"), std::string::npos);
  void *first = nullptr, *second = nullptr;
  uint32_t firstBytes = 0, secondBytes = 0;
  SoundInstance* instance = manager.GetInstance(0);
  manager.StopInstance(instance);
  // The range starts at 0 and covers the whole 8-byte buffer, so it does not wrap and the first
  // pointer is enough.
  ASSERT_TRUE(instance->buffer->Lock(0, 8, &first, &firstBytes, &second, &secondBytes));
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(first), static_cast<uint8_t*>(first) + 8),
            (std::vector<uint8_t>{128, 128, 255, 255, 0, 0, 200, 200}));
  instance->buffer->Unlock();
  manager.FreeSound(&sound);
}

TEST_F(SoundLibrary, KeptHeldInstancesAreFreedTogetherWhenIdle) {
  Open(kSoundOpen2D | kSoundOpenNoCueThread | kSoundOpenKeepHeld);
  LoadedSound& sound = LoadCounting(100);
  int32_t held[3] = {};
  // All three start before any frames are mixed, so each gets its own instance.
  for (int32_t& index : held) ASSERT_EQ(manager.Play2DHeld(&sound, 0, &index), 1);
  ASSERT_EQ(manager.PauseHeldInstance(held[2]), 1);
  // Ends the first two copies; the paused third does not advance and stays reserved.
  device->Pump(200);
  EXPECT_EQ(manager.IsHeldInstancePlaying(held[0]), 0);
  EXPECT_EQ(manager.GetLastError(), 0) << "kept: an ended held copy stays reserved";
  // Room for a single index, so the call must stop after one copy and leave the other for the next
  // call.
  int32_t freed[1] = {-1};
  int32_t count = 0;
  EXPECT_EQ(manager.FreeAllInstaces(freed, &count, 1), 1);
  EXPECT_EQ(count, 1) << "room for one of the two idle copies; the paused one stays";
  EXPECT_EQ(freed[0], held[0]);
  EXPECT_EQ(manager.FreeAllInstaces(freed, &count, 1), 1);
  EXPECT_EQ(freed[0], held[1]);
  // Without an array there is nowhere to report the freed indices, so the call is refused.
  EXPECT_EQ(manager.FreeAllInstaces(nullptr, &count, 1), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundBadArgument);
}

}  // namespace
