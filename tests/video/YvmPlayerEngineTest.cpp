/*
 * Tests the movie player on movies built in memory, mostly with its pacing in the test's hands. A
 * recipe becomes movie bytes, the player opens them, and Start begins reading ahead into a ring;
 * after that a completed sound buffer or a timer tick makes the player decode the next frame into
 * the output memory. The fake sound output and timer belong to the player, so the tests reach them
 * through shared logs. Some tests call DecodeFrame directly instead. Later ones use the real sound
 * output on a null audio device, pumped by hand or running in real time.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/Deadline.h"
#include "tests/video/MovieFixtures.h"
#include "platform/audio/NullAudioDevice.h"
#include "video/IxEncoder.h"
#include "video/YvmPlayer.h"
#include "video/YvmWriter.h"

namespace {

using namespace moviefixtures;
using namespace std::chrono_literals;

// What the test's sound output saw; the player owns the output itself.
struct SinkLog {
  // Guards the callback and the written buffers, which the player's threads touch while the test
  // reads them.
  std::mutex lock;
  // Set by Open. Complete calls it unchecked, and an empty std::function throws, so the output
  // must have been opened first.
  std::function<void()> done;
  std::vector<std::vector<uint8_t>> written;
  int bufferBytes = 0;
  // Set to false before Start, this makes the output refuse to open, like a machine without sound.
  bool openSucceeds = true;
  uint32_t volume = 0, speed = 0;
  int pauses = 0, restarts = 0;

  // The buffers the device has finished: each asks for the next frame's sound.
  void Complete(int count) {
    // The callback is copied under the lock and called after its release. Calling it with the lock
    // held could deadlock, since it can lead to a Write that takes the same mutex, and the copy
    // stays valid if Close replaces the original meanwhile.
    std::function<void()> callback;
    {
      std::lock_guard<std::mutex> guard(lock);
      callback = done;
    }
    for (int i = 0; i < count; ++i) callback();
  }
  size_t Writes() {
    std::lock_guard<std::mutex> guard(lock);
    return written.size();
  }
};

// Records what the player sends. The player owns this object and may destroy it, while the log
// lives on with the test.
class FakeSoundOut : public IYvmSoundOut {
 public:
  explicit FakeSoundOut(std::shared_ptr<SinkLog> log) : m_log(std::move(log)) {}
  bool Open(int, bool, int bufferBytes, int, std::function<void()> done) override {
    std::lock_guard<std::mutex> guard(m_log->lock);
    m_log->done = std::move(done);
    m_log->bufferBytes = bufferBytes;
    return m_log->openSucceeds;
  }
  bool Write(int, const void* data) override {
    std::lock_guard<std::mutex> guard(m_log->lock);
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Write is given no length, so the size from Open tells how much to copy. The buffer index is
    // ignored: the log keeps the order of queueing, which is the order of hearing.
    m_log->written.emplace_back(bytes, bytes + m_log->bufferBytes);
    return true;
  }
  void Reset() override {}
  void Pause() override { ++m_log->pauses; }
  void Restart() override { ++m_log->restarts; }
  void SetVolume(uint32_t leftRight) override { m_log->volume = leftRight; }
  void SetPlaybackRate(uint32_t speed) override { m_log->speed = speed; }
  void Close() override {
    std::lock_guard<std::mutex> guard(m_log->lock);
    // Leaves a callable that does nothing, so a Complete that comes after Close no longer reaches
    // the player.
    m_log->done = [] {};
  }

 private:
  std::shared_ptr<SinkLog> m_log;
};

enum class Coding { Jpeg, Ix };

// Tests name just the fields they change; the defaults give six JPEG frames without sound.
struct MovieRecipe {
  int frames = 6;
  bool sound = false;
  bool stereo = false;
  // Code bytes of one period of sound. Each holds two 16-bit samples, so 40 of them decode to 80
  // samples or 160 bytes.
  int portionBytes = 40;
  Coding coding = Coding::Jpeg;
  // The frame index counts from 0, so -1 leaves no frame out; the same holds for shortSound.
  int missingPicture = -1;   // a frame without a picture chunk
  bool extraChunk = false;  // a "TX" chunk in every frame, for the chunk callback
  int shortSound = -1;       // a frame whose sound chunk holds only 10 bytes
};

constexpr int kWidth = 16, kHeight = 16;

struct Movie {
  std::vector<uint8_t> bytes;
  // Entry n belongs to frame n even when the recipe leaves that picture out of the movie, so the
  // indexes stay aligned.
  std::vector<std::vector<uint8_t>> pictures;  // the payload of each frame
  Sound sound;
};

Movie Build(const MovieRecipe& recipe) {
  Movie movie;
  // The third value selects the frame rate; 0 goes with the 15 frames per second that the timer
  // tests expect. The fifth sets the header's sound flag.
  CYvmWriter writer({kWidth, kHeight, 0, 1, recipe.sound, false});
  if (recipe.sound) movie.sound = MakeSound(recipe.frames, recipe.portionBytes, recipe.stereo);
  std::vector<uint8_t> previous;
  for (int n = 0; n < recipe.frames; ++n) {
    const std::vector<uint8_t> rgb = Picture(kWidth, kHeight, n);
    // A frame in the player's own format is coded against the picture before it, apart from the
    // first, which gets null and stands alone. Such frames therefore have to be decoded in order.
    movie.pictures.push_back(recipe.coding == Coding::Jpeg
                                 ? EncodeJpeg(rgb, kWidth, kHeight)
                                 : IxEncodeFrame(rgb.data(), kWidth, kHeight, 80, n > 0 ? previous.data() : nullptr));
    previous = rgb;
    writer.BeginFrame();
    if (n != recipe.missingPicture) writer.AddChunk(recipe.coding == Coding::Jpeg ? "JP" : "IX", 0, movie.pictures.back());
    if (recipe.sound) {
      std::vector<uint8_t> chunk = movie.sound.Chunk(n);
      // Cuts a copy, so movie.sound still holds the full sound to compare with.
      if (n == recipe.shortSound) chunk.resize(10);
      writer.AddChunk("AA", 0, chunk);
    }
    // The payload is the last digit of the frame number, by which a chunk callback can tell where
    // the decoding is.
    if (recipe.extraChunk) writer.AddChunk("TX", 0, {uint8_t('0' + n % 10)});
    writer.EndFrame();
  }
  movie.bytes = writer.Bytes();
  return movie;
}

// A player over a built movie with the test's sound output and timer.
struct Playing {
  // The movie and the output are declared before the player and so destroyed after it. This
  // matters because Open and Start are handed bare pointers into them.
  Movie movie;
  std::shared_ptr<SinkLog> sink = std::make_shared<SinkLog>();
  std::shared_ptr<TimerLog> timer = std::make_shared<TimerLog>();
  // Four bytes a pixel give room for 32-bit pictures; 24-bit ones fill the first 16 * 16 * 3 = 768
  // of the 1024 bytes.
  std::vector<uint8_t> output = std::vector<uint8_t>(kWidth * kHeight * 4, 0);
  CYvmPlayer player;
  std::atomic<int> frames{0};

  explicit Playing(const MovieRecipe& recipe, int pixelFormat = 0) : movie(Build(recipe)) {
    // The fakes go in before Open and Start, so no real device or timer is used. The check below
    // is an EXPECT because an ASSERT contains a return statement, which a constructor does not
    // allow.
    player.SetPacing(std::make_unique<FakeSoundOut>(sink), std::make_unique<FakeTimer>(timer));
    EXPECT_EQ(player.Open(movie.bytes.data(), movie.bytes.size(), pixelFormat), kYvmOk);
  }
  int Start(int ring = 16) {
    player.SetFrameCallback([this] { ++frames; });
    return player.Start(output.data(), kYvmOutputMemory, ring);
  }
  std::vector<uint8_t> PictureBytes24() const { return {output.begin(), output.begin() + kWidth * kHeight * 3}; }
};

// The range must lie inside the bytes; nothing checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(from + count)};
}

TEST(YvmPlayerDecode, PicturesAndSoundMatchAWholeStreamDecode) {
  for (bool stereo : {false, true}) {
    SCOPED_TRACE(stereo ? "stereo" : "mono");
    Playing playing({.frames = 8, .sound = true, .stereo = stereo});
    ASSERT_EQ(playing.Start(), kYvmOk);
    // Start decoded frame 0 with the sound of the first 32 periods.
    ASSERT_EQ(playing.sink->Writes(), 32u);
    EXPECT_EQ(playing.PictureBytes24(), DecodeJpegBgr(playing.movie.pictures[0]));
    const int perFrame = playing.player.PcmBytesPerFrame();
    ASSERT_EQ(perFrame, 4 * 40);
    std::vector<uint8_t> heard;
    for (const auto& buffer : playing.sink->written) heard.insert(heard.end(), buffer.begin(), buffer.end());
    std::vector<uint8_t> sound(size_t(perFrame), 0);
    // Start has queued periods 0 to 31, so frame n brings period 31 + n: frame 1 the 33rd and
    // frame 7 the 39th. Joined in this order they must equal the whole sound, with nothing lost or
    // repeated at the seam.
    for (int n = 1; n < 8; ++n) {
      ASSERT_EQ(playing.player.CurrentFrame(), n);
      ASSERT_EQ(playing.player.DecodeFrame(n, sound.data(), perFrame), kYvmOk);
      EXPECT_EQ(playing.PictureBytes24(), DecodeJpegBgr(playing.movie.pictures[size_t(n)])) << "frame " << n;
      EXPECT_EQ(playing.player.PictureKind(), kYvmPictureRgb24);
      heard.insert(heard.end(), sound.begin(), sound.end());
    }
    EXPECT_EQ(heard, playing.movie.sound.Pcm());
    playing.player.Close();
  }
}

TEST(YvmPlayerDecode, OwnFormatPicturesDecodeAsTheCodecDoes) {
  Playing playing({.frames = 4, .coding = Coding::Ix}, 32);
  ASSERT_EQ(playing.Start(), kYvmOk);
  CIxDecoder codec;
  ASSERT_TRUE(codec.SetOutputFormat(ix::Format::Rgb32, kHeight, kWidth));
  // The codec builds each picture from the one before. Swapping the two buffers after a frame
  // turns the picture just made into the reference of the next; without it, later frames would be
  // built on the wrong picture.
  std::vector<uint8_t> reference(kWidth * kHeight * 4, 0), target(reference.size(), 0);
  for (int n = 0; n < 4; ++n) {
    // This movie has no sound and the timer is never ticked, so these calls are the only decoding
    // and may begin at frame 0.
    ASSERT_EQ(playing.player.DecodeFrame(n, nullptr, 0), kYvmOk);
    const auto& payload = playing.movie.pictures[size_t(n)];
    codec.DecodeFrame(payload.data(), payload.size(), reference.data(), target.data());
    EXPECT_EQ(playing.output, target) << "frame " << n;
    EXPECT_EQ(playing.player.PictureKind(), kYvmPictureOwnFormat);
    std::swap(reference, target);
  }
}

TEST(YvmPlayerDecode, JpegOfAnotherSizeThanTheMovieWritesNothing) {
  CYvmWriter writer({kWidth, kHeight, 0, 1, false, false});
  // Frame 0 has the movie's size, frame 1 twice and frame 2 half of it in both directions.
  for (int size : {kWidth, kWidth * 2, kWidth / 2}) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, EncodeJpeg(Picture(size, size, 1), size, size));
    writer.EndFrame();
  }
  std::vector<uint8_t> bytes = writer.Bytes();
  // The 64 bytes beyond the picture keep the marker too, so a write past the end is noticed.
  std::vector<uint8_t> output(kWidth * kHeight * 4 + 64, 0xAB);
  CYvmPlayer player;
  auto timer = std::make_shared<TimerLog>();
  player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
  ASSERT_EQ(player.Open(bytes.data(), bytes.size(), 0), kYvmOk);
  ASSERT_EQ(player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
  ASSERT_EQ(player.DecodeFrame(0, nullptr, 0), kYvmOk);
  EXPECT_NE(output[0], 0xAB);
  // The first frame has shown that pictures do reach this memory. With the marker restored, the
  // other two must leave it whole, though their decoding still reports success.
  std::fill(output.begin(), output.end(), 0xAB);
  for (int n = 1; n < 3; ++n) {
    ASSERT_EQ(player.DecodeFrame(n, nullptr, 0), kYvmOk);
    EXPECT_EQ(std::count(output.begin(), output.end(), 0xAB), std::ptrdiff_t(output.size())) << "frame " << n;
  }
}

TEST(YvmPlayerPacing, EachHeardBufferGivesOneDecodeAndOneFrameEvent) {
  Playing playing({.frames = 40, .sound = true});
  plat::CEvent* event = playing.player.CreateFrameEvent();
  ASSERT_NE(event, nullptr);
  ASSERT_EQ(playing.player.Start(playing.output.data(), kYvmOutputMemory, 16), kYvmOk);
  // Start has already decoded frame 0, so the count stands at 1 before any buffer is heard.
  ASSERT_EQ(playing.player.CurrentFrame(), 1);
  for (int round = 1; round <= 3; ++round) {
    playing.sink->Complete(1);
    ASSERT_TRUE(event->WaitFor(5000));
    // The event can come before the new sound is queued, so the write is waited for separately.
    // Round 1 brings the count to 33.
    ASSERT_TRUE(WaitUntil([&] { return playing.sink->Writes() == size_t(32 + round); }));
    EXPECT_EQ(playing.player.CurrentFrame(), 1 + round);
    EXPECT_FALSE(event->WaitFor(30)) << "one event per buffer";
  }
  // Five buffers finish at once. Three rounds took the current frame to 4, so it must reach 4 + 5
  // = 9, and the writes 32 + 3 + 5 = 40.
  playing.sink->Complete(5);
  ASSERT_TRUE(WaitUntil([&] { return playing.player.CurrentFrame() == 9; }));
  // Gives a surplus decode time to show itself; the wait above would be content with passing
  // through 9.
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(playing.player.CurrentFrame(), 9);
  EXPECT_EQ(playing.sink->Writes(), 32u + 8u);
}

TEST(YvmPlayerPacing, TimerPacesAMovieWithoutSoundAndSkipsItsFirstTick) {
  Playing playing({.frames = 5});
  ASSERT_EQ(playing.Start(), kYvmOk);
  // 1000 / 15 = 66.7 milliseconds, cut to a whole 66.
  EXPECT_EQ(playing.timer->period, 66u);  // 15 frames per second
  playing.timer->Tick();
  EXPECT_EQ(playing.player.CurrentFrame(), 0);
  EXPECT_EQ(playing.frames, 0);
  // After the idle first tick, tick n decodes frame n - 1 and leaves the current frame at n. The
  // results are there as soon as Tick returns, so no waiting is needed.
  for (int n = 1; n <= 5; ++n) {
    playing.timer->Tick();
    EXPECT_EQ(playing.player.CurrentFrame(), n);
    EXPECT_EQ(playing.frames, n);
    EXPECT_EQ(playing.PictureBytes24(), DecodeJpegBgr(playing.movie.pictures[size_t(n - 1)]));
  }
  EXPECT_TRUE(WaitUntil([&] { return !playing.player.IsRunning(); })) << "the movie ends after its last frame";
}

TEST(YvmPlayerPacing, SoundFlagWithoutSoundChunksPlaysByTheTimer) {
  // The header promises sound, but the frames carry none. HasSound therefore answers true after
  // Open and false once Start has looked for the chunks.
  CYvmWriter writer({kWidth, kHeight, 0, 1, true, false});
  for (int n = 0; n < 3; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, EncodeJpeg(Picture(kWidth, kHeight, n), kWidth, kHeight));
    writer.EndFrame();
  }
  const std::vector<uint8_t> bytes = writer.Bytes();
  auto sink = std::make_shared<SinkLog>();
  auto timer = std::make_shared<TimerLog>();
  CYvmPlayer player;
  player.SetPacing(std::make_unique<FakeSoundOut>(sink), std::make_unique<FakeTimer>(timer));
  ASSERT_EQ(player.Open(bytes.data(), bytes.size(), 0), kYvmOk);
  EXPECT_TRUE(player.HasSound());
  std::vector<uint8_t> output(kWidth * kHeight * 4);
  ASSERT_EQ(player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
  EXPECT_FALSE(player.HasSound());
  EXPECT_EQ(timer->period, 66u);
  EXPECT_EQ(sink->Writes(), 0u);
  // The first tick decodes nothing and the second decodes frame 0, which makes the count 1.
  timer->Tick();
  timer->Tick();
  EXPECT_EQ(player.CurrentFrame(), 1);
}

TEST(YvmPlayerPacing, SoundWithoutAnOutputPlaysSilentlyByTheTimer) {
  MovieRecipe recipe{.frames = 40, .sound = true};
  Playing playing(recipe);
  playing.sink->openSucceeds = false;
  // The return value reports the missing output, yet the movie is running. A caller must not take
  // this code to mean that nothing was started.
  EXPECT_EQ(playing.Start(), kYvmWaveOutFailure);
  EXPECT_TRUE(playing.player.IsRunning());
  playing.timer->Tick();
  playing.timer->Tick();
  EXPECT_EQ(playing.player.CurrentFrame(), 1);
}

TEST(YvmPlayerControls, StateVolumeRateAndPause) {
  Playing playing({.frames = 40, .sound = true});
  // A refused Attach leaves the movie that is already open untouched.
  EXPECT_EQ(playing.player.Attach(10000), kYvmBadVersion);
  EXPECT_TRUE(playing.player.IsOpened());
  std::vector<uint8_t> memory(16);
  CYvmPlayer closed;
  EXPECT_EQ(closed.Start(memory.data(), kYvmOutputMemory, 16), kYvmReadFailure);
  EXPECT_EQ(playing.Start(), kYvmOk);
  EXPECT_EQ(playing.Start(), kYvmReadFailure) << "already running";
  EXPECT_FALSE(playing.player.SetVolume(100));
  EXPECT_TRUE(playing.player.SetVolume(50));
  // Both 16-bit halves, left and right, hold 0x7FEE = 32750, which is 50 * 655.
  EXPECT_EQ(playing.sink->volume, 0x7FEE7FEEu);
  // The speed goes to the output as 16.16 fixed point relative to the movie's 15 frames per
  // second: 30 / 15 = 2.0 is 0x00020000 and 22.5 / 15 = 1.5 is 0x00018000.
  playing.player.SetRate(30.0f);
  EXPECT_EQ(playing.sink->speed, 0x00020000u);
  playing.player.SetRate(22.5f);
  EXPECT_EQ(playing.sink->speed, 0x00018000u);
  playing.player.Pause();
  playing.player.Resume();
  EXPECT_EQ(playing.sink->pauses, 1);
  EXPECT_EQ(playing.sink->restarts, 1);
  // Both variables start with values the movie does not have, so the call must really set them.
  bool stereo = true;
  int rate = 0;
  EXPECT_TRUE(playing.player.GetAudioFormat(stereo, rate));
  EXPECT_FALSE(stereo);
  EXPECT_EQ(rate, 22050);
  playing.player.Close();
  EXPECT_FALSE(playing.player.IsOpened());
  playing.player.Close();  // nothing left to free
}

TEST(YvmPlayerLoop, SoundRunsOnIntoTheNextPassWithoutAGap) {
  constexpr int kFrames = 40;
  Playing playing({.frames = kFrames, .sound = true});
  ASSERT_TRUE(playing.player.SetLoop(true));
  ASSERT_EQ(playing.Start(), kYvmOk);
  const int perFrame = playing.player.PcmBytesPerFrame();
  const std::vector<uint8_t> whole = playing.movie.sound.Pcm();
  // Start queues 32 periods and seven rounds of 8 add 56, which makes 88 = 2 * 40 + 8. The sound
  // is thus checked across two seams, at periods 40 and 80.
  constexpr int kHeard = 2 * kFrames + 8;
  // As a device would: never more buffers heard than were queued.
  for (size_t heard = 32; heard < size_t(kHeard); heard += 8) {
    playing.sink->Complete(8);
    ASSERT_TRUE(WaitUntil([&] { return playing.sink->Writes() == heard + 8; }));
  }
  // Pictures trail the sound: frame 0 and 56 more are 57 decodes, which is one full pass of 40 and
  // part of the second.
  EXPECT_EQ(playing.player.LoopCount(), 1);
  for (int period = 0; period < kHeard; ++period) {
    // Period 40 must repeat period 0. The sound wraps by the number of frames, although the built
    // sound itself goes on beyond 40 periods.
    const auto expected = Slice(whole, size_t(period % kFrames) * size_t(perFrame), size_t(perFrame));
    EXPECT_EQ(playing.sink->written[size_t(period)], expected) << "period " << period;
  }
}

TEST(YvmPlayerLoop, MovieThatFitsTheRingIsKeptAndReplayed) {
  Playing playing({.frames = 5});
  ASSERT_TRUE(playing.player.SetLoop(true));
  ASSERT_EQ(playing.Start(16), kYvmOk);
  // Room for 16 frames was offered, but the ring shrinks to the five the movie has.
  EXPECT_EQ(playing.player.RingSize(), 5);
  playing.timer->Tick();  // the first tick decodes nothing
  // Twelve ticks show frames 0 to 4 twice and then 0 and 1, so two passes are complete. The frames
  // stay in the ring after being shown, because later passes replay them.
  for (int tick = 0; tick < 12; ++tick) {
    playing.timer->Tick();
    EXPECT_EQ(playing.PictureBytes24(), DecodeJpegBgr(playing.movie.pictures[size_t(tick % 5)])) << "tick " << tick;
    EXPECT_TRUE(playing.player.HasFrame(tick % 5)) << "kept in the ring";
  }
  EXPECT_EQ(playing.player.LoopCount(), 2);
  EXPECT_TRUE(playing.player.IsRunning());
}

TEST(YvmPlayerDecode, SoundChunkShorterThanItsPortionGivesSilenceWhereItEnds) {
  Playing playing({.frames = 8, .sound = true, .shortSound = 3});
  ASSERT_EQ(playing.Start(), kYvmOk);
  const int perFrame = playing.player.PcmBytesPerFrame();
  // Filled with a marker that is not silence, so the zeros checked below must have been written by
  // the decoder.
  std::vector<uint8_t> sound(size_t(perFrame), 0xEE);
  const std::vector<uint8_t> whole = playing.movie.sound.Pcm();
  // The frames are decoded in order into the same memory, which ends up holding the sound of frame
  // 3, the one cut short.
  for (int n = 1; n <= 3; ++n) ASSERT_EQ(playing.player.DecodeFrame(n, sound.data(), perFrame), kYvmOk);
  // 10 code bytes give 20 mono samples (40 bytes); the rest of the period is silent.
  const size_t from = size_t(31 + 3) * size_t(perFrame);
  EXPECT_EQ(Slice(sound, 0, 40), Slice(whole, from, 40));
  EXPECT_EQ(std::count(sound.begin() + 40, sound.end(), 0), std::ptrdiff_t(perFrame - 40));
}

TEST(YvmPlayerEnd, MovieEndsOnAMissingPictureOrABrokenRecord) {
  // The sound feeder stops at a frame without a picture; the owner learns it.
  {
    Playing playing({.frames = 40, .sound = true, .missingPicture = 2});
    plat::CEvent* event = playing.player.CreateFrameEvent();
    ASSERT_EQ(playing.player.Start(playing.output.data(), kYvmOutputMemory, 16), kYvmOk);
    // The first buffer brings frame 1; the second asks for frame 2, which has no picture chunk.
    playing.sink->Complete(2);
    ASSERT_TRUE(WaitUntil([&] { return !playing.player.IsRunning(); }));
    // The event is raised at the end of the movie too, so an owner that waits on it wakes up and
    // can read the error.
    EXPECT_TRUE(event->WaitFor(1000));
    EXPECT_EQ(playing.player.Error(), kYvmNoPicture);
  }
  // A truncated movie and a record of size 0 end the reader, and the movie.
  const Movie movie = Build({.frames = 6});
  std::vector<uint8_t> truncated(movie.bytes.begin(), movie.bytes.end() - 20);
  std::vector<uint8_t> zeroRecord = movie.bytes;
  // A record begins with its size in three bytes, lowest first, and that size counts from the
  // record's own start. Adding it to the first record's offset gives the second.
  const size_t second = kYvmHeaderSize + (zeroRecord[kYvmHeaderSize] | zeroRecord[kYvmHeaderSize + 1] << 8 |
                                          zeroRecord[kYvmHeaderSize + 2] << 16);
  // With a size of 0, stepping to the next record would stay in the same place, so the reader has
  // to treat it as the end.
  std::fill(zeroRecord.begin() + std::ptrdiff_t(second), zeroRecord.begin() + std::ptrdiff_t(second + 4), 0);
  for (const auto* bytes : {&truncated, &zeroRecord}) {
    CYvmPlayer player;
    auto timer = std::make_shared<TimerLog>();
    player.SetPacing(nullptr, std::make_unique<FakeTimer>(timer));
    plat::CEvent* event = player.CreateFrameEvent();
    std::vector<uint8_t> output(kWidth * kHeight * 4);
    ASSERT_EQ(player.Open(bytes->data(), bytes->size(), 0), kYvmOk);
    player.Start(output.data(), kYvmOutputMemory, 16);
    // No tick is ever sent, so the end has to come from reading the data, without any frame being
    // asked for.
    EXPECT_TRUE(WaitUntil([&] { return !player.IsRunning(); }));
    EXPECT_TRUE(event->WaitFor(1000));
  }
}

// Close from the owner's thread at each point where the player's threads can
// be; it must come back, and the sanitizer build shows nothing leaked.
TEST(YvmPlayerClose, ReturnsFromEveryPointWithinTheWatchdog) {
  struct Case {
    const char* name;
    // Brings a started or unstarted player to the named point. An ASSERT inside leaves the
    // function but not the test, which still goes on to Close.
    std::function<void(Playing&)> reach;
  };
  // hold keeps the decoding thread inside the callback and held reports that it got there. They
  // live outside the cases because the callback and the detached thread refer to them.
  std::atomic<bool> hold{false}, held{false};
  const Case cases[] = {
      {"opened, never started", [](Playing&) {}},
      {"feeder waiting for a heard buffer", [](Playing& p) { ASSERT_EQ(p.Start(), kYvmOk); }},
      {"reader waiting for room in the ring", [](Playing& p) { ASSERT_EQ(p.Start(2), kYvmOk); }},
      {"decode held inside the chunk callback",
       [&](Playing& p) {
         hold = true;
         held = false;
         p.player.SetChunkCallback([&](const char*, const uint8_t* payload, int) {
           // Frame 1 is the first one held. Stopping at frame 0 would block Start itself, which
           // decodes that frame before it returns.
           if (payload[0] == '1' && hold) {
             held = true;
             while (hold) std::this_thread::sleep_for(1ms);
           }
         });
         ASSERT_EQ(p.Start(), kYvmOk);
         p.sink->Complete(1);
         ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
         // Lets go of the callback about 30 milliseconds later, so that Close is called while a
         // decode is still under way.
         std::thread([&] {
           std::this_thread::sleep_for(30ms);
           hold = false;
         }).detach();
       }},
      {"ended by itself", [](Playing& p) {
         ASSERT_EQ(p.Start(), kYvmOk);
         // More buffers than the 20 frames need; those left over arrive after the end and must do
         // no harm.
         p.sink->Complete(60);
         ASSERT_TRUE(WaitUntil([&] { return !p.player.IsRunning(); }));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Playing playing({.frames = 20, .sound = true, .extraChunk = true});
    c.reach(playing);
    // Close runs on a thread of its own so that the wait can be timed; more than five seconds
    // counts as a failure.
    auto closing = std::async(std::launch::async, [&] { playing.player.Close(); });
    ASSERT_EQ(closing.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(playing.player.IsOpened());
  }
  // The timer's movie, and a player destroyed while it plays.
  {
    Playing playing({.frames = 20});
    ASSERT_EQ(playing.Start(), kYvmOk);
    playing.timer->Tick();
    auto closing = std::async(std::launch::async, [&] { playing.player.Close(); });
    ASSERT_EQ(closing.wait_for(5s), std::future_status::ready);
  }
  // The player is never closed explicitly here. It is built and destroyed inside the task, so the
  // timed wait covers its destructor with sound still queued.
  auto destroying = std::async(std::launch::async, [] {
    Playing playing({.frames = 20, .sound = true});
    playing.Start();
    playing.sink->Complete(3);
  });
  EXPECT_EQ(destroying.wait_for(5s), std::future_status::ready);
}

}  // namespace

namespace {

// B, G, R, A pixels of one flat colour.
std::vector<uint8_t> Flat(int width, int height, uint8_t b, uint8_t g, uint8_t r) {
  std::vector<uint8_t> bgra;
  for (int i = 0; i < width * height; ++i) bgra.insert(bgra.end(), {b, g, r, 255});
  return bgra;
}

// MPEG-4 frames come out as 32-bit pixels; a stream larger than the movie's
// header says fills only the movie's size (the sanitizer build sees no write
// past the output), a smaller one only its own part.
TEST(YvmPlayerDecode, Mpeg4PicturesFillOnlyWhatTheMovieAndTheStreamShare) {
  struct Case {
    int streamWidth, streamHeight;
  };
  // The stream has the movie's size, then a larger one, then a smaller one. The larger is 64 x 48,
  // so its rows and its height both exceed the 32 x 32 output.
  for (const Case c : {Case{32, 32}, Case{64, 48}, Case{16, 16}}) {
    SCOPED_TRACE(std::to_string(c.streamWidth) + "x" + std::to_string(c.streamHeight));
    // Two frames of clearly different colours, so a second picture that failed to replace the
    // first would be seen.
    const auto payloads = EncodeXvid({Flat(c.streamWidth, c.streamHeight, 40, 120, 200),
                                      Flat(c.streamWidth, c.streamHeight, 200, 60, 20)},
                                     c.streamWidth, c.streamHeight);
    ASSERT_EQ(payloads.size(), 2u);
    CYvmWriter writer({32, 32, 0, 1, false, false});
    for (const auto& payload : payloads) {
      writer.BeginFrame();
      writer.AddChunk("XV", 0, payload);
      writer.EndFrame();
    }
    std::vector<uint8_t> bytes = writer.Bytes();
    CYvmPlayer player;
    player.SetPacing(nullptr, std::make_unique<FakeTimer>(std::make_shared<TimerLog>()));
    ASSERT_EQ(player.Open(bytes.data(), bytes.size(), 0), kYvmOk);
    std::vector<uint8_t> output(32 * 32 * 4, 0);
    ASSERT_EQ(player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
    const uint8_t colours[2][3] = {{40, 120, 200}, {200, 60, 20}};
    for (int n = 0; n < 2; ++n) {
      ASSERT_EQ(player.DecodeFrame(n, nullptr, 0), kYvmOk);
      EXPECT_EQ(player.PictureKind(), kYvmPictureArgb32);
      // The corners of the common area are checked: columns 0 and 31 for the two larger streams, 0
      // and 15 for the smallest, and rows likewise.
      const int shared = std::min(32, c.streamWidth);
      for (int y : {0, std::min(32, c.streamHeight) - 1}) {
        for (int x : {0, shared - 1}) {
          const uint8_t* pixel = &output[size_t(y * 32 + x) * 4];
          for (int channel = 0; channel < 3; ++channel) {
            // The colours pass through lossy coding and a colour conversion, so they come back
            // close but not exact.
            EXPECT_NEAR(pixel[channel], colours[n][channel], 6) << "frame " << n << " at " << x << "," << y;
          }
        }
      }
      if (c.streamWidth < 32) {
        // The last pixel, at byte (31 * 32 + 31) * 4 = 4092, lies outside a 16 x 16 picture and
        // must keep its initial zero.
        EXPECT_EQ(output[size_t(31 * 32 + 31) * 4], 0) << "outside the stream's picture";
      }
    }
  }
}

}  // namespace

namespace {

// The real sound output: buffers play in order from one looping device
// buffer, each reported once when the device has played past it, and then
// silenced so that a late refill is heard as a gap, not as old sound.
TEST(YvmDeviceSoundOut, ReportsEachBufferOnceTheDeviceHasPlayedIt) {
  plat::CNullAudioDevice device;
  device.SetCapture(true);
  // Using the device's own rate means no conversion, so one pumped frame uses up exactly one frame
  // of a buffer.
  const int rate = int(device.GetPrimaryFormat().rate);
  constexpr int kBufferBytes = 400;  // 100 stereo frames
  CYvmDeviceSoundOut out(&device);
  std::atomic<int> done{0};
  // Four buffers of 100 frames make a loop of 400 frames.
  ASSERT_TRUE(out.Open(rate, true, kBufferBytes, 4, [&] { ++done; }));
  std::vector<int16_t> samples(kBufferBytes / 2, 1000);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(out.Write(i, samples.data()));
  // 250 frames pass buffers 0 and 1 completely and stop in the middle of buffer 2, so two reports
  // are due and not three. In stereo they give 500 samples.
  device.Pump(250);
  ASSERT_TRUE(WaitUntil([&] { return done == 2; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(done, 2);
  const std::vector<int16_t> heard = device.TakeOutput();
  ASSERT_EQ(heard.size(), 500u);
  EXPECT_EQ(heard[0], 1000);
  EXPECT_EQ(heard[499], 1000);
  // Buffers 0 and 1 were not refilled: after the other two, the loop plays silence.
  device.Pump(150);
  ASSERT_TRUE(WaitUntil([&] { return done == 4; }));
  // Drops the 150 frames just played, so that what is taken next is purely the second pass through
  // buffer 0.
  device.TakeOutput();
  device.Pump(100);
  const std::vector<int16_t> later = device.TakeOutput();
  EXPECT_EQ(std::count(later.begin(), later.end(), 0), std::ptrdiff_t(later.size()));
  out.Close();
  // Without a device, opening reports failure instead of dereferencing the null pointer.
  EXPECT_FALSE(CYvmDeviceSoundOut(nullptr).Open(rate, true, kBufferBytes, 4, [] {}));
}

}  // namespace

namespace {

TEST(YvmPlayerDecode, NeverRunsTwiceAtOnce) {
  Playing playing({.frames = 4, .extraChunk = true});
  // hold is already true when the player starts. That works because a movie without sound decodes
  // nothing in Start; the callback is first entered on the thread below.
  std::atomic<bool> hold{true}, held{false};
  playing.player.SetChunkCallback([&](const char*, const uint8_t*, int) {
    held = true;
    while (hold) std::this_thread::sleep_for(1ms);
  });
  ASSERT_EQ(playing.Start(), kYvmOk);
  std::thread first([&] { playing.player.DecodeFrame(0, nullptr, 0); });
  ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
  // The first thread is past its own assignment and just waits, so if the flag turned true again
  // it would be the second caller's doing. That call returns success although it decoded nothing.
  held = false;
  EXPECT_EQ(playing.player.DecodeFrame(0, nullptr, 0), kYvmOk);
  EXPECT_FALSE(held) << "the second caller went no further than the busy flag";
  hold = false;
  first.join();
  // Two calls were made but one frame was decoded, so the count has moved by one.
  EXPECT_EQ(playing.player.CurrentFrame(), 1);
}

}  // namespace

namespace {

// The whole path on a device that plays in real time: each frame comes when
// the sound of the one before has been heard, so the movie lasts as long as
// its frames say (loosely bounded: other tests share the machine).
TEST(YvmPlayerRealTime, SoundPacesTheFramesAtTheMoviesRate) {
  plat::CNullAudioDevice device;
  plat::AudioFormat format;
  format.rate = 22050;
  device.SetPrimaryFormat(format);
  device.StartRealTime();
  // The player gets no fakes here, so it opens the real sound output on this device. It must be
  // set before Start and stay in place until the player is closed.
  SetMovieAudioDevice(&device);
  constexpr int kFrames = 30;
  CYvmWriter writer({kWidth, kHeight, 8, 1, true, false});  // 25 frames per second
  // 441 code bytes hold two samples each, 882 in all, and 882 * 25 = 22050 makes one second.
  const Sound sound = MakeSound(kFrames, 441, false);         // 882 samples per frame at 22,050 Hz
  const std::vector<uint8_t> jpeg = EncodeJpeg(Picture(kWidth, kHeight, 0), kWidth, kHeight);
  for (int n = 0; n < kFrames; ++n) {
    writer.BeginFrame();
    writer.AddChunk("JP", 0, jpeg);
    writer.AddChunk("AA", 0, sound.Chunk(n));
    writer.EndFrame();
  }
  const std::vector<uint8_t> bytes = writer.Bytes();
  std::vector<uint8_t> output(kWidth * kHeight * 4);
  CYvmPlayer player;
  ASSERT_EQ(player.Open(bytes.data(), bytes.size(), 0), kYvmOk);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(player.Start(output.data(), kYvmOutputMemory, 16), kYvmOk);
  ASSERT_TRUE(WaitUntil([&] { return !player.IsRunning(); }));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The player is closed first, while the device it plays on is still set and running.
  player.Close();
  SetMovieAudioDevice(nullptr);
  device.StopRealTime();
  // Frame 0 comes at once with Start, which leaves 29 waits of 1 / 25 second, or 1.16 seconds. The
  // limits are 0.9 and 2 times that, about 1.04 and 2.32 seconds.
  EXPECT_GT(seconds, 0.9 * (kFrames - 1) / 25.0);
  EXPECT_LT(seconds, 2.0 * (kFrames - 1) / 25.0);
}

}  // namespace
