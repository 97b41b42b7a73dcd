// Position cues and streams on the null device, polled tick by tick.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "tests/Deadline.h"
#include "tests/sound/SoundLibraryFixture.h"

namespace {

// The cue callbacks write here. Tests that poll on their own thread can read fired directly, while
// a test with a worker thread waits on count and reads fired after the cues have stopped.
struct CueLog {
  std::vector<std::pair<uint32_t, uint32_t>> fired;  // (given position, cursor)
  std::atomic<size_t> count{0};                      // read while a worker thread fires
};
// The cue callbacks are plain functions, so they reach the running fixture's log through this
// pointer. It must be set before the first cue can fire.
CueLog* g_cueLog = nullptr;

// Notes where the play cursor stood when the cue fired, so a test can measure how late the poll
// was.
void RecordCue(CSoundManager*, SoundInstance* instance, uint32_t given) {
  uint32_t play = 0, write = 0;
  instance->buffer->GetCurrentPosition(&play, &write);
  g_cueLog->fired.emplace_back(given, play);
  // The count goes up after the entry is appended, so a thread that sees the new count through the
  // atomic also sees the finished entry.
  ++g_cueLog->count;
}

// Touches just the atomic, so the test can watch progress while another thread is still firing
// cues. Appending to the vector there would race with a reader.
void CountCue(CSoundManager*, SoundInstance*, uint32_t) { ++g_cueLog->count; }

void StopCyclingCue(CSoundManager*, SoundInstance* instance, uint32_t) { instance->stopEvent = true; }

class SoundCues : public SoundLibrary {
 protected:
  void SetUp() override {
    SoundLibrary::SetUp();
    g_cueLog = &log;
  }
  // The base teardown runs while the log is still set, so a cue fired during it still finds a
  // valid log. Clearing the pointer first would make such a callback dereference null.
  void TearDown() override {
    SoundLibrary::TearDown();
    g_cueLog = nullptr;
  }
  // Attaches the cues before starting playback, so none can be passed before it is registered.
  // Returns null when no buffer could be had. A failed SetCues is recorded as a test failure, but
  // the instance is still started and returned.
  SoundInstance* PlayWithCues(LoadedSound* sound, std::vector<SoundCue> cues, uint32_t playFlags) {
    SoundInstance* instance = manager.GetBufferForSound(sound, kSoundBuffer2D | kSoundBufferNotify);
    EXPECT_NE(instance, nullptr);
    if (!instance) return nullptr;
    EXPECT_EQ(manager.SetCues(instance, int32_t(cues.size()), cues.data()), 1) << manager.GetErrorText();
    manager.StartInstance(instance, playFlags, 0);
    return instance;
  }
  CueLog log;
};

TEST_F(SoundCues, PercentCuesAreOrderedByTheCallersValueThenConverted) {
  Open();
  LoadedSound& sound = LoadCounting(2000);
  SoundInstance* instance = PlayWithCues(
      &sound, {{kSoundCueBytes, 1000, RecordCue, nullptr, 0}, {kSoundCuePercent, 25, RecordCue, nullptr, 0}}, 0);
  // Sorting uses the numbers as given, 25 before 1,000, although the percent cue converts to 1996
  // and so lies later in the buffer. Sorting after conversion would swap the two entries.
  ASSERT_EQ(instance->cues.size(), 2u);
  EXPECT_EQ(instance->cues[0].position, 1996) << "8,000 x 25 % - one frame";
  EXPECT_EQ(instance->cues[0].givenPosition, 25u);
  EXPECT_EQ(instance->cues[1].position, 1000);
  manager.FreeSound(&sound);
}

TEST_F(SoundCues, CuesFireOnTheTickAfterTheCursorPassesThemAndTheLastStopsTheSound) {
  Open();
  LoadedSound& sound = LoadCounting(2000);
  const std::vector<uint32_t> requested = {400, 2000, 6000};
  std::vector<SoundCue> cues;
  for (const uint32_t at : requested) cues.push_back({kSoundCueBytes, int32_t(at), RecordCue, nullptr, 0});
  SoundInstance* instance = PlayWithCues(&sound, cues, 0);
  // The sound lasts 2,000 frames at 110 a tick, a little over 18 ticks, so 30 are enough. The
  // limit keeps a cue that does not fire from hanging the test.
  for (int tick = 0; tick < 30 && log.fired.size() < requested.size(); ++tick) Step();
  ASSERT_EQ(log.fired.size(), requested.size());
  for (size_t i = 0; i < requested.size(); ++i) {
    EXPECT_EQ(log.fired[i].first, requested[i]);
    EXPECT_GT(log.fired[i].second, requested[i]) << "the cursor has passed the cue";
    // A tick moves the cursor 110 frames of 4 bytes, or 440 bytes. The cue at 2,000 must therefore
    // be reported with the cursor above 2,000 and no further than 2,440.
    EXPECT_LE(log.fired[i].second, requested[i] + 110 * 4) << "within one tick";
  }
  EXPECT_FALSE(instance->cuesActive) << "the last cue of a one-shot clears the cues";
  EXPECT_EQ(manager.IsInstancePlaying(instance), 0) << "and stops its buffer";
  manager.FreeSound(&sound);
}

TEST_F(SoundCues, LoopingInstanceCyclesUntilACueAsksItToStop) {
  Open();
  LoadedSound& sound = LoadCounting(1000);
  SoundInstance* instance = PlayWithCues(&sound, {{kSoundCueBytes, 2000, RecordCue, nullptr, 0}}, kSoundPlayLoop);
  // Thirty ticks play 3,300 frames. The cue at byte 2,000 is frame 500, passed at frames 500,
  // 1,500 and 2,500 of the run, hence at least three firings.
  for (int tick = 0; tick < 30; ++tick) Step();
  EXPECT_GE(log.fired.size(), 3u) << "once per pass over 1,000 frames";
  EXPECT_TRUE(instance->cuesActive);
  // Swapping the callback in place keeps the cue and its position. On the next pass it sets
  // stopEvent, which ends the cycle and stops the buffer.
  instance->cues[0].callback = StopCyclingCue;
  for (int tick = 0; tick < 30 && instance->cuesActive; ++tick) Step();
  EXPECT_FALSE(instance->cuesActive);
  EXPECT_EQ(manager.IsInstancePlaying(instance), 0);
  manager.FreeSound(&sound);
}

TEST_F(SoundCues, PollsCloserThanOneTickPollOnce) {
  Open();
  LoadedSound& sound = LoadCounting(2000);
  PlayWithCues(&sound, {{kSoundCueBytes, 4, RecordCue, nullptr, 0}, {kSoundCueBytes, 8, RecordCue, nullptr, 0}}, 0);
  // The 100 frames put the cursor at byte 400, past both cues, so from here on the clock alone
  // decides how many fire.
  device->Pump(100);
  g_fakeNow += 6;
  manager.PollAllCues();
  g_fakeNow += 4;
  manager.PollAllCues();
  EXPECT_EQ(log.fired.size(), 1u) << "one cue per poll, one poll per tick";
  // This poll comes 6 ms after the first one and 2 ms after the skipped one. It must fire, so a
  // skipped poll may not restart the interval.
  g_fakeNow += 2;
  manager.PollAllCues();
  EXPECT_EQ(log.fired.size(), 2u);
  manager.FreeSound(&sound);
}

TEST_F(SoundCues, PlayOnceFreesItsSoundAfterItsEnd) {
  Open();
  MemorySource source;
  source.data = CountingPcm(300);
  ASSERT_EQ(manager.PlayOnceUser("once", MemorySource::Open, MemorySource::Read, MemorySource::Close, &source), 1);
  ASSERT_NE(manager.GetInstance(0), nullptr);
  // The 300 frames run out during the third tick. The remaining ticks leave room for the polls
  // that notice the end and free the sound.
  for (int tick = 0; tick < 10; ++tick) Step();
  EXPECT_EQ(manager.GetInstance(0), nullptr) << "the sound and its instance are gone";
  EXPECT_EQ(manager.GetBufferBytes(), 0u);
}

TEST_F(SoundCues, WorkerThreadPollsUntilTheLastCueAndAPlayOnceFreesItself) {
  // Without the no-cue-thread flag the library polls from a worker thread, so this test pumps the
  // device but does not call the poll itself.
  Open(kSoundOpen2D);
  LoadedSound& sound = LoadCounting(2000);
  SoundInstance* instance = PlayWithCues(&sound, {{kSoundCueBytes, 400, RecordCue, nullptr, 0}}, 0);
  device->Pump(200);
  EXPECT_TRUE(WaitUntil([&] { return log.count > 0; }));
  // StopCues must leave the worker joined, as the next check shows. After that nothing else can
  // append to the log, and its vector can be read without a lock.
  EXPECT_EQ(manager.StopCues(instance), 1);
  EXPECT_FALSE(instance->cueThread.joinable());
  ASSERT_EQ(log.fired.size(), 1u);
  EXPECT_EQ(log.fired[0].first, 400u);

  MemorySource once;
  once.data = CountingPcm(300);
  ASSERT_EQ(manager.PlayOnceUser("once", MemorySource::Open, MemorySource::Read, MemorySource::Close, &once), 1);
  const int slot = manager.GetInstanceCount() - 1;
  ASSERT_NE(manager.GetInstance(slot), nullptr);
  // Kept for comparing addresses only. The sound behind it may be freed at any time from here on,
  // so it must not be dereferenced.
  const LoadedSound* onceSound = manager.GetInstance(slot)->sound;
  device->Pump(400);
  // The ended sound is freed by the library's next play on this thread. That
  // play may take the freed slot for itself, so the slot is free or holds
  // another sound.
  EXPECT_TRUE(WaitUntil([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    manager.Play2D(&sound, 0);
    const SoundInstance* now = manager.GetInstance(slot);
    return now == nullptr || now->sound != onceSound;
  }));
}

TEST_F(SoundCues, PausingAndResumingACuedSoundWhileTheTimerPollsItKeepsItsFlags) {
  Open(kSoundOpen2D | kSoundOpenNoCueThread | kSoundOpenCueTimer);
  manager.SetTimerTick(1);
  device->StartRealTime(64);
  // A short looping sound: the timer passes its last cue, and reads the
  // loop flag, every few milliseconds.
  LoadedSound& sound = LoadCounting(256);
  SoundInstance* instance =
      PlayWithCues(&sound, {{kSoundCueBytes, 64, CountCue, nullptr, 0}, {kSoundCueBytes, 512, CountCue, nullptr, 0}},
                   kSoundPlayLoop);
  ASSERT_NE(instance, nullptr);
  // Pause and resume change the flags that the timer's poll reads. The short sleeps in each round
  // let polls fall between and during those calls, and the many rounds give an unlucky overlap the
  // chance to show up as a lost flag.
  for (int round = 0; round < 100; ++round) {
    ASSERT_EQ(manager.PauseInstance(instance), 1);
    ASSERT_TRUE(instance->flags & kSoundInstancePaused);
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    ASSERT_EQ(manager.ResumeInstance(instance), 1) << "the pause was kept";
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Each pass holds two cues, so more than four firings mean the sound got beyond its second pass
  // and the loop flag was read with the pauses going on.
  EXPECT_TRUE(WaitUntil([&] { return log.count > 4; })) << "the timer fired cues meanwhile";
  EXPECT_TRUE(instance->cuesActive) << "a looping copy keeps its cues";
  EXPECT_EQ(instance->flags & (kSoundPlayLoop | kSoundInstanceNotify), kSoundPlayLoop | kSoundInstanceNotify);
  EXPECT_EQ(manager.StopInstance(instance), 1);
  EXPECT_FALSE(instance->cuesActive);
  device->StopRealTime();
}

// Streams.

struct StreamEvents {
  int ends = 0, loops = 0, refills = 0;
};

class SoundStreams : public SoundLibrary {
 protected:
  static void End(CSoundManager*, SoundStream*, void*) { ++s_events.ends; }
  static void Loop(CSoundManager*, SoundStream*, void*) { ++s_events.loops; }
  static void Refill(CSoundManager*, SoundStream*, void*) { ++s_events.refills; }

  void SetUp() override {
    SoundLibrary::SetUp();
    // The counters are static and outlive each fixture object, so without this reset one test
    // would start with the events of the one before.
    s_events = {};
  }

  // Starts a stream with the three counting notifications and returns it, or null on failure, so
  // callers assert the result. The source is handed over by address and has to stay alive until
  // the stream is closed.
  SoundStream* Start(MemorySource* source, uint32_t flags) {
    SoundStream* stream = nullptr;
    const SoundStreamNotifications notify{End, Loop, Refill};
    EXPECT_EQ(manager.PlayStreamNotify(&notify, "memory", flags, &stream, MemorySource::Open, MemorySource::Read,
                                       MemorySource::Seek, MemorySource::Close, source),
              1)
        << manager.GetErrorText();
    return stream;
  }

  // Steps until the stream stops; the mixed frames.
  std::vector<int16_t> PlayToEnd(SoundStream* stream, int maxTicks) {
    // Drops what was mixed earlier, so the returned samples start with the first ones of this run.
    device->TakeOutput();
    // Reaching maxTicks is not reported as a failure here. A caller that needs the stream to have
    // stopped must check that itself.
    for (int tick = 0; tick < maxTicks && manager.IsStreamPlaying(stream); ++tick) Step();
    return device->TakeOutput();
  }

  // Static because the notification handlers are static functions and have no fixture object to
  // write to.
  static inline StreamEvents s_events;
};

TEST_F(SoundStreams, ShortSourcePlaysAsOneLoadedSound) {
  Open();
  MemorySource source;
  source.data = CountingPcm(12500);  // 50,000 bytes, below the 88,320-byte ring
  SoundStream* stream = Start(&source, 0);
  ASSERT_NE(stream, nullptr);
  // With all the data in one sound there is no ring to refill. The stream calls below must then
  // act on that sound's own instance, which sits in slot 0.
  EXPECT_EQ(stream->instance, nullptr);
  ASSERT_NE(stream->wholeSound, nullptr);
  EXPECT_EQ(manager.IsStreamPlaying(stream), 1);
  EXPECT_EQ(manager.SetStreamVolume(stream, 50), 1);
  EXPECT_EQ(manager.GetInstance(0)->buffer->GetVolume(), CSoundManager::PercentToVolume(0, 100, 50));
  EXPECT_EQ(manager.PauseStream(stream), 1);
  EXPECT_EQ(manager.IsStreamPlaying(stream), 0);
  EXPECT_EQ(manager.CloseStream(stream), 1);
  EXPECT_EQ(manager.GetInstance(0), nullptr);
}

TEST_F(SoundStreams, RingSizedSourceEndsWhenTheCursorPassesZeroAgain) {
  Open();
  MemorySource source;
  source.data = CountingPcm(22080);  // 88,320 bytes: exactly the ring
  SoundStream* stream = Start(&source, 0);
  ASSERT_NE(stream, nullptr);
  ASSERT_NE(stream->instance, nullptr);
  EXPECT_EQ(stream->portionBytes, 2760);
  EXPECT_EQ(stream->portionCount, 32);
  // The end lies at 88,320 modulo the ring size, which is 0, the very byte where the cursor
  // starts. The one wrap left makes the stream play the whole ring before that cue counts as the
  // end.
  EXPECT_EQ(stream->wrapsLeft, 1);
  EXPECT_EQ(stream->instance->cues.front().position, 0) << "the end cue";
  const std::vector<int16_t> out = PlayToEnd(stream, 1000);
  EXPECT_EQ(s_events.ends, 1);
  // Sizes in bytes are halved to count 16-bit samples. This must be an assertion, since the
  // comparison below reads that many samples from the output.
  ASSERT_GE(out.size(), source.data.size() / 2);
  EXPECT_EQ(std::memcmp(out.data(), source.data.data(), source.data.size()), 0) << "every frame, in order";
  for (size_t i = source.data.size() / 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "then silence, at " << i;
  // Two ticks of 110 frames with two samples each, so 440 samples of silence at most.
  EXPECT_LE(out.size() - source.data.size() / 2, 2u * 110 * 2) << "stopped within a tick or two";
  int32_t consumed = 0;
  manager.GetStreamConsumed(stream, &consumed);
  EXPECT_EQ(consumed, 88320);
  EXPECT_EQ(manager.CloseStream(stream), 1);
  EXPECT_EQ(source.closes, 1);
  // The slot is looked up only if the manager has any, as closing may leave the instance list
  // empty.
  EXPECT_EQ(manager.GetInstanceCount() ? manager.GetInstance(0) : nullptr, nullptr);
}

TEST_F(SoundStreams, EndCueSharingARefillCueMovesBeforeIt) {
  Open(kSoundOpen3D | kSoundOpenNoCueThread);
  struct Case {
    bool threeD;
    size_t extraBytes;  // past one ring of 88,320 bytes
    // The end falls extraBytes into the ring on its second pass. In 2D, 2,758 lies in the same
    // frame as the refill cue, so the end moves to the frame before, 2,752. In 3D the positions
    // differ by bytes: 2,759 collides and becomes 2,758, while 2,760 is clear and stays.
    int32_t endCue;
  };
  // The first refill cue lies at byte 2,759, in the frame starting at 2,756.
  for (const Case& c : {Case{false, 2758, 2752}, Case{true, 2759, 2758}, Case{true, 2760, 2760}}) {
    MemorySource source;
    source.data = CountingPcm((88320 + c.extraBytes) / 4);
    // The division drops a part frame, so the exact length is restored with filler bytes: 91,078
    // bytes give 22,769 frames, or 91,076 bytes, plus two.
    source.data.resize(88320 + c.extraBytes, 1);
    SoundStream* stream = nullptr;
    Sound3DParams params;
    manager.Init3DParams(&params);
    const int started = c.threeD
                            ? manager.PlayStream3D("m", &params, 0, &stream, MemorySource::Open, MemorySource::Read,
                                                   MemorySource::Seek, MemorySource::Close, &source)
                            : manager.PlayStream("m", 0, &stream, MemorySource::Open, MemorySource::Read,
                                                 MemorySource::Seek, MemorySource::Close, &source);
    ASSERT_EQ(started, 1) << manager.GetErrorText();
    bool found = false;  // no refill cue lies at any of the expected places
    for (const SoundCue& cue : stream->instance->cues) found = found || cue.position == c.endCue;
    // One refill cue for each of the 32 portions, plus the end cue.
    EXPECT_EQ(stream->instance->cues.size(), 33u);
    EXPECT_TRUE(found) << c.threeD << " " << c.extraBytes;
    EXPECT_EQ(stream->instance->has3DBuffer, c.threeD);
    manager.CloseStream(stream);
  }
}

TEST_F(SoundStreams, LoopingStreamFillsTheTailFromTheStartOfTheData) {
  Open();
  MemorySource source;
  const size_t frames = 30000;  // 120,000 bytes: ends inside a portion
  // 43 portions of 2,760 bytes hold 118,680, which leaves 1,320 for the next one. Its other 1,440
  // bytes must come from the start of the source.
  source.data = CountingPcm(frames);
  SoundStream* stream = Start(&source, kSoundPlayLoop);
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(stream->flags & kSoundStreamLooping);
  device->TakeOutput();
  for (int tick = 0; tick < 700; ++tick) Step();  // 77,000 frames: more than two passes
  const std::vector<int16_t> out = device->TakeOutput();
  EXPECT_GE(s_events.loops, 2);
  EXPECT_EQ(s_events.ends, 0);
  const auto* pcm = reinterpret_cast<const int16_t*>(source.data.data());
  // A frame has two samples, so the expected index wraps at 60,000. A gap, a repeat or silence at
  // the seam would shift every later sample and fail here.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], pcm[i % (frames * 2)]) << "sample " << i;
  EXPECT_EQ(manager.CloseStream(stream), 1);
}

TEST_F(SoundStreams, LateRefillPutsTheCursorOnTheRefilledPortion) {
  Open();
  MemorySource source;
  source.data = CountingPcm(60000);
  SoundStream* stream = Start(&source, 0);
  ASSERT_NE(stream, nullptr);
  device->Pump(700);  // past the end of the first portion (690 frames)
  g_fakeNow += 1500;  // longer than the ring's 1,001 ms since the last refill
  manager.PollAllCues();
  EXPECT_EQ(s_events.refills, 1);
  // The cursor had reached byte 2,800. The late refill sets it back to the cue at 2,759, rounded
  // down to a multiple of 4.
  EXPECT_EQ(Cursor(stream->instance), 2756u) << "on the refill cue, aligned to its frame";
  manager.CloseStream(stream);
}

TEST_F(SoundStreams, ManagerGeometryAndAFailedReadEndTheStreamQuietly) {
  Open();
  manager.SetStreamBuffer(16, 4096);
  MemorySource source;
  source.data = CountingPcm(40000);
  source.failReadsFrom = 65536 + 4096;  // the ring and one refill
  // The size set on the manager applies because of this flag. 16 portions of 4,096 bytes make a
  // ring of 65,536, with 16 refill cues and one end cue.
  SoundStream* stream = Start(&source, kSoundStreamManagerGeometry);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(stream->instance->buffer->GetBytes(), 65536u);
  EXPECT_EQ(stream->instance->cues.size(), 17u);
  PlayToEnd(stream, 2000);
  EXPECT_EQ(manager.IsStreamPlaying(stream), 0) << "the ring played out once more and stopped";
  // A failed read stops the stream without the end notification, so an owner who waits for that
  // alone would not learn of it.
  EXPECT_EQ(s_events.ends, 0);
  EXPECT_EQ(manager.CloseStream(stream), 1);

  MemorySource unreadable;
  unreadable.data = CountingPcm(40000);
  unreadable.failReadsFrom = 0;
  // Starts out non-null so that the check below proves a failed call writes null to it.
  SoundStream* none = reinterpret_cast<SoundStream*>(1);
  EXPECT_EQ(manager.PlayStream("x", 0, &none, MemorySource::Open, MemorySource::Read, MemorySource::Seek,
                               MemorySource::Close, &unreadable),
            0);
  EXPECT_EQ(manager.GetLastError(), kSoundStreamReadFailed);
  EXPECT_EQ(none, nullptr);
  // The source was opened before its first read failed. The caller gets no stream to close, so the
  // library has to close the source itself.
  EXPECT_EQ(unreadable.closes, 1);
  EXPECT_EQ(manager.CloseStream(nullptr), 0);
}

TEST_F(SoundStreams, StreamOutlivingTheLibraryClosesWithoutTouchingItsRing) {
  Open();
  MemorySource source;
  source.data = CountingPcm(40000);
  SoundStream* stream = Start(&source, 0);
  ASSERT_NE(stream, nullptr);
  // The library shuts down with the stream still held by the test. The stream object stays usable
  // and must still be closed, although its ring is gone.
  manager.Close();
  Open();
  MemorySource other;
  other.data = CountingPcm(40000);
  // Started before the old stream is closed, so that closing has a live ring to hit if it went by
  // the slot alone.
  SoundStream* second = Start(&other, 0);
  EXPECT_EQ(manager.IsStreamPlaying(stream), 0) << "the ring went with the library";
  EXPECT_EQ(manager.CloseStream(stream), 1);
  EXPECT_EQ(source.closes, 1);
  EXPECT_EQ(manager.IsStreamPlaying(second), 1) << "the new stream in the same slot is untouched";
  EXPECT_EQ(manager.CloseStream(second), 1);
}

TEST_F(SoundStreams, ClosingWhileTheTimerPollsNeverTouchesAFreedStream) {
  Open(kSoundOpen2D | kSoundOpenNoCueThread | kSoundOpenCueTimer);
  manager.SetTimerTick(1);
  // Eight portions of 64 bytes make a ring of 512 bytes, or just 128 frames.
  manager.SetStreamBuffer(8, 64);
  device->StartRealTime(64);
  // Sized once and not grown later, because each stream holds the address of its element. The
  // vector also outlives the streams.
  std::vector<MemorySource> streamSources(40);
  for (size_t i = 0; i < streamSources.size(); ++i) {
    streamSources[i].data = CountingPcm(30000);
    // Tiny portions and a stale refill time make every tick refill.
    SoundStream* stream = Start(&streamSources[i], kSoundPlayLoop | kSoundStreamManagerGeometry);
    ASSERT_NE(stream, nullptr);
    g_fakeNow += 5000;
    // The waits run from 500 to 2,300 microseconds in seven steps, so closing meets the 1 ms timer
    // at different points of its poll.
    std::this_thread::sleep_for(std::chrono::microseconds(500 + 300 * (i % 7)));
    ASSERT_EQ(manager.CloseStream(stream), 1);
  }
  device->StopRealTime();
  // Exactly one close for each source: zero would be a leak, and two would mean the poll and
  // CloseStream both released it.
  for (const MemorySource& source : streamSources) EXPECT_EQ(source.closes, 1);
}

}  // namespace
