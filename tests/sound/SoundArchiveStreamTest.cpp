// Ogg Vorbis and VKT sounds streamed out of an archive play every sample to
// their end, and a cue fires at the sample asked for.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "platform/system/Paths.h"
#include "sound/OggFile.h"
#include "sound/VktFile.h"
#include "tests/TestFolder.h"
#include "tests/sound/OggFixture.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/sound/SoundLibraryFixture.h"

namespace {

namespace fs = std::filesystem;

// One tone is packed into an archive as Ogg Vorbis and as VKT, and each file is played in three
// ways. The load callbacks decode it whole as the reference, a loaded copy plays until a cue
// fires, and the stream callbacks play it to its end while the device captures the output for a
// comparison sample by sample. The library calls back through plain functions, so their results
// arrive in two globals that must be reset before each use. A last test does without the archive
// and streams and loads a WAVE file from disk.
struct ArchivedSound {
  const char* name;
  SoundCallbacks load;
  SoundCallbacks stream;
};

// Counts stream ends. It has to be 0 before each stream starts, which SetUp and the end of each
// round see to.
int g_ends = 0;
// Play cursor in bytes at the moment the cue fired; 0 means that it has not fired yet.
uint32_t g_cueCursor = 0;

void CountEnd(CSoundManager*, SoundStream*, void*) { ++g_ends; }
void RecordCursor(CSoundManager*, SoundInstance* instance, uint32_t) {
  uint32_t write = 0;
  instance->buffer->GetCurrentPosition(&g_cueCursor, &write);
}

class ArchiveStreams : public SoundLibrary {
 protected:
  void SetUp() override {
    SoundLibrary::SetUp();
    files.SetDataDir(root.Path().c_str());
    files.SetDiscCallback([](int) { return false; });
    // 50,000 mono frames: beyond the 22,080-frame ring of a 22,050 Hz mono stream.
    const std::vector<int16_t> pcm = Sine(50000, 1, 440, 22050, 12000);
    CBigFileWriter writer;
    // Both formats are lossy, so playback is compared with the decoded file and not with `pcm`
    // itself.
    ASSERT_TRUE(writer.AddFile("SOUND\\TONE.OGG", EncodeOgg(pcm, 1, 22050)));
    ASSERT_TRUE(writer.AddFile("SOUND\\TONE.VKT", EncodeVkt(pcm, 1, 22050)));
    fs::create_directories(root.Path() / "cd1");
    ASSERT_TRUE(writer.Write(root.Path() / "cd1/cmn_cmn.bf", true)) << writer.GetError();
    files.AddBigFile("cmn_cmn.bf", 0, true);
    files.AddFile("SOUND\\TONE.OGG", 0, true);
    files.AddFile("SOUND\\TONE.VKT", 0, true);
    g_ends = 0;
  }

  // The samples of the whole file, decoded by the loader callbacks.
  std::vector<int16_t> Decode(const ArchivedSound& sound, void* context) {
    LoadedSound loaded;
    EXPECT_EQ(
        manager.LoadSoundUser(sound.name, &loaded, sound.load.open, sound.load.read, sound.load.close, context, 0), 1);
    // A failed load leaves no description and gives an empty result, which the caller's size check
    // then catches. The byte count is halved because samples have 16 bits.
    std::vector<int16_t> pcm(loaded.desc ? loaded.desc->bytes / 2 : 0);
    std::memcpy(pcm.data(), loaded.data.data(), pcm.size() * 2);
    // The samples were copied out above, so the loaded data can go.
    manager.FreeSound(&loaded);
    return pcm;
  }

  TestFolder root;
  CFileManager files;
};

TEST_F(ArchiveStreams, OggAndVktPlayEverySampleToTheirEndWithACueAtTheRequestedSample) {
  Open();
  const ArchivedSound sounds[] = {{"SOUND\\TONE.OGG", kOggCallbacks, kOggCallbacks},
                                  {"SOUND\\TONE.VKT", kVktLoadCallbacks, kVktStreamCallbacks}};
  for (const ArchivedSound& sound : sounds) {
    SCOPED_TRACE(sound.name);
    // Loading and streaming get a context each. The whole-file context serves twice, for the
    // reference and then for the cued copy.
    OggContext oggWhole(&files), oggStream(&files);
    VktContext vktWhole(&files), vktStream(&files);
    // The open callback tells the two formats apart and so decides which context type goes through
    // the untyped pointer.
    const bool ogg = sound.load.open == kOggCallbacks.open;
    const std::vector<int16_t> expected = Decode(sound, ogg ? static_cast<void*>(&oggWhole) : &vktWhole);
    ASSERT_EQ(expected.size(), 50000u) << "the exact sample count";

    // A cue at sample 12,345 of the loaded sound.
    LoadedSound loaded;
    ASSERT_EQ(manager.LoadSoundUser(sound.name, &loaded, sound.load.open, sound.load.read, sound.load.close,
                                    ogg ? static_cast<void*>(&oggWhole) : &vktWhole, 0),
              1);
    SoundInstance* cued = manager.GetBufferForSound(&loaded, kSoundBuffer2D | kSoundBufferNotify);
    ASSERT_NE(cued, nullptr);
    // Cue positions are in bytes: sample 12,345 of 16-bit mono lies at 24,690.
    SoundCue cue{kSoundCueBytes, 12345 * 2, RecordCursor, nullptr, 0};
    ASSERT_EQ(manager.SetCues(cued, 1, &cue), 1);
    manager.StartInstance(cued, 0, 0);
    // Runs ticks until the callback stores a cursor other than 0.
    for (g_cueCursor = 0; g_cueCursor == 0;) Step();
    EXPECT_GT(g_cueCursor, 12345u * 2);
    // 110 frames are about 5 ms at 22,050 Hz, so the cursor may read at most 24,910.
    EXPECT_LE(g_cueCursor, 12345u * 2 + 110 * 2) << "within the tick after the cursor passed it";
    // The copy is still far from its 50,000th frame. It is freed and its output dropped so that
    // the capture below starts with the stream alone.
    manager.FreeSound(&loaded);
    device->TakeOutput();

    SoundStream* stream = nullptr;
    const SoundStreamNotifications notify{CountEnd, nullptr, nullptr};
    ASSERT_EQ(manager.PlayStreamNotify(&notify, sound.name, 0, &stream, sound.stream.open, sound.stream.read,
                                       sound.stream.seek, sound.stream.close,
                                       ogg ? static_cast<void*>(&oggStream) : &vktStream),
              1)
        << manager.GetErrorText();
    ASSERT_NE(stream->instance, nullptr) << "streamed, not loaded";
    // The tick limit turns a stream that never ends into a failed check instead of an endless
    // loop.
    for (int tick = 0; tick < 1000 && manager.IsStreamPlaying(stream); ++tick) Step();
    EXPECT_EQ(g_ends, 1);
    const std::vector<int16_t> out = device->TakeOutput();
    // The device output is stereo, so each mono frame appears twice in a row, left and right.
    ASSERT_GE(out.size(), expected.size() * 2);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(out[2 * i], expected[i]) << "frame " << i;
      ASSERT_EQ(out[2 * i + 1], expected[i]) << "frame " << i;
    }
    for (size_t i = expected.size() * 2; i < out.size(); ++i) ASSERT_EQ(out[i], 0) << "silence after the end";
    int32_t consumed = 0;
    manager.GetStreamConsumed(stream, &consumed);
    // 50,000 frames of 2 bytes; the silence after the end does not count as consumed.
    EXPECT_EQ(consumed, 100000);
    EXPECT_EQ(manager.CloseStream(stream), 1);
    g_ends = 0;
  }
}

}  // namespace

namespace {

// The library's own WAVE reader: a file on disk (no archive set) streamed in
// a loop, and loaded whole.
TEST_F(SoundLibrary, WaveFilesStreamInALoopAndLoadThroughTheLibrarysReader) {
  Open();
  TestFolder folder;
  const std::vector<uint8_t> pcm = CountingPcm(30000);
  const auto* samples = reinterpret_cast<const int16_t*>(pcm.data());
  const std::vector<int16_t> interleaved(samples, samples + pcm.size() / 2);
  const std::string path = (folder / "loop.wav").string();
  {
    const std::vector<uint8_t> wave = PcmWave(interleaved, 2, 22050);
    // The stream object is a temporary, so the file is flushed and closed at the end of this
    // statement, before the library opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()), std::streamsize(wave.size()));
  }
  SoundStream* stream = nullptr;
  ASSERT_EQ(manager.PlayFileStream(path.c_str(), kSoundPlayLoop, &stream), 1) << manager.GetErrorText();
  // The call was given no context, so the library made one and has to release it with the stream.
  EXPECT_TRUE(stream->flags & kSoundStreamOwnsContext);
  // 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header come before the
  // samples.
  EXPECT_EQ(stream->dataStart, 44) << "the first PCM byte of the file";
  device->TakeOutput();
  for (int tick = 0; tick < 600; ++tick) Step();
  const std::vector<int16_t> out = device->TakeOutput();
  // The index wraps at the length of the file, so a sample lost, repeated or silenced where the
  // loop joins shifts the sequence and fails here.
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], interleaved[i % interleaved.size()]) << "sample " << i;
  EXPECT_EQ(manager.CloseStream(stream), 1);

  LoadedSound sound;
  ASSERT_EQ(manager.LoadSoundFile(path.c_str(), &sound, 0), 1);
  EXPECT_TRUE(sound.flags & kSoundLoadOwnsContext);
  EXPECT_EQ(std::memcmp(sound.data.data(), pcm.data(), pcm.size()), 0);
  EXPECT_EQ(manager.FreeSound(&sound), 1);
  EXPECT_EQ(manager.LoadSoundFile((folder / "missing.wav").string().c_str(), &sound, 0), 0);
  EXPECT_EQ(manager.GetLastError(), kSoundUserOpenFailed);
}

}  // namespace
