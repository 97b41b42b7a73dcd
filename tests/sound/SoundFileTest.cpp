// Sound files read through the file manager (loose files and archive
// entries alike) and through the library's archive procedure.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "files/BigFile.h"
#include "files/BigFileWriter.h"
#include "files/FileManager.h"
#include "platform/audio/MmioFile.h"
#include "platform/system/Paths.h"
#include "sound/BigFileIoProc.h"
#include "sound/FastIoProc.h"
#include "sound/OggFile.h"
#include "sound/VktFile.h"
#include "sound/WaveFile.h"
#include "tests/TestFolder.h"
#include "tests/sound/OggFixture.h"
#include "tests/sound/SoundFixtures.h"

namespace {

namespace fs = std::filesystem;

// The wave, VKT and Ogg readers are run through the same callback shape, and the format they
// report and the bytes they deliver are checked. The fixture stores each sound twice, once as a
// loose file and once as an archive entry, so that one set of checks covers both places. A test
// first queues its files with Put, then calls Finish to write and register the archive, and only
// then opens them. Game waves also need the fast I/O procedure, which the fixture holds for the
// length of each test. Two tests use the library's own archive procedure with archives they build
// themselves.
struct OpenedFormat {
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  bool operator==(const OpenedFormat&) const = default;
};

// googletest prints values through this operator, so a failed comparison shows the format in words
// and not as raw bytes.
std::ostream& operator<<(std::ostream& out, const OpenedFormat& f) {
  return out << f.dataBytes << " bytes " << f.rate << " Hz " << f.bits << " bits " << f.channels << " ch";
}

// The fields stay 0 where the reader writes nothing. Success is passed out separately through
// `result`, so a caller can check the format and the outcome on their own.
OpenedFormat Open(const SoundCallbacks& callbacks, const char* name, void* context, int* result) {
  OpenedFormat f;
  *result = callbacks.open(name, &f.dataBytes, &f.rate, &f.bits, &f.channels, context);
  return f;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  // The temporary stream closes the file within this statement, so it can be read right away.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A data root whose sounds lie either loose or in the archive "cmn_cmn.bf".
class SoundFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    files.SetDataDir(root.Path().c_str());
    files.SetDiscCallback([](int) { return false; });
    // Paired with the release in TearDown; a test that releases in between has to acquire again.
    AcquireFastIoProc(files);
  }
  void TearDown() override { ReleaseFastIoProc(); }

  // Each sound under both names: "LOOSE\<name>" and "PACKED\<name>".
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Loose files lie under CMN/CMN in the data root, but are registered and opened by the name
    // that starts at LOOSE.
    WriteFile(root.Path() / "CMN/CMN/LOOSE" / name, bytes);
    files.AddFile(("LOOSE\\" + name).c_str(), kLocationLoose, false);
    // The packed copy is only queued here and cannot be opened before Finish.
    archived.emplace_back("PACKED\\" + name, bytes);
  }

  // Call once, after the last Put: the archive is written from the queue as it stands now.
  void Finish() {
    CBigFileWriter writer;
    // The file manager looks for upper-case names in archives.
    for (const auto& [name, bytes] : archived) ASSERT_TRUE(writer.AddFile(plat::ToUpperAscii(name), bytes));
    fs::create_directories(root.Path() / "cd1");
    ASSERT_TRUE(writer.Write(root.Path() / "cd1/cmn_cmn.bf", true)) << writer.GetError();
    files.AddBigFile("cmn_cmn.bf", 0, true);
    // The names are registered as they were queued, in mixed case, though the archive stores them
    // in upper case.
    for (const auto& entry : archived) files.AddFile(entry.first.c_str(), 0, true);
  }

  static std::vector<std::string> BothPlaces(const std::string& name) { return {"LOOSE\\" + name, "PACKED\\" + name}; }

  TestFolder root;
  CFileManager files;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> archived;
};

TEST_F(SoundFiles, WaveFilesOpenAtTheirFirstDataByte) {
  // 101 frames of two 16-bit channels make the 404 data bytes expected below.
  const std::vector<int16_t> pcm = Sine(101, 2, 440, 22050, 9000);
  // An odd count of one-byte samples, so the data does not end on a 16-bit boundary. The values
  // wrap at 256.
  std::vector<uint8_t> eightBit(301);
  for (size_t i = 0; i < eightBit.size(); ++i) eightBit[i] = uint8_t(i * 7);
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    OpenedFormat format;
    std::vector<uint8_t> data;
  };
  // "oddchunk.wav" puts chunks of 3 and 1 bytes around the format chunk. RIFF pads odd chunks to
  // an even length, so a reader that forgets the pad byte misses the next header.
  const Case cases[] = {
      {"plain.wav", PcmWave(pcm, 2, 22050), {404, 22050, 16, 2}, SampleBytes(pcm)},
      {"eight.wav",
       RiffWave({{"fmt ", FormatChunk(1, 11025, 8)}, {"data", eightBit}}),
       {301, 11025, 8, 1},
       eightBit},
      {"oddchunk.wav",
       RiffWave({{"LIST", {1, 2, 3}}, {"fmt ", FormatChunk(2, 22050, 16)}, {"junk", {9}}, {"data", SampleBytes(pcm)}}),
       {404, 22050, 16, 2},
       SampleBytes(pcm)},
      {"extensible.wav",
       RiffWave({{"fmt ", FormatChunk(2, 44100, 16, 24)}, {"data", SampleBytes(pcm)}}),
       {404, 44100, 16, 2},
       SampleBytes(pcm)},
  };
  for (const Case& c : cases) Put(c.name, c.file);
  Finish();
  for (const Case& c : cases) {
    for (const std::string& name : BothPlaces(c.name)) {
      WaveContext wave(kGameWaveFormatBytes);
      int opened = 0;
      EXPECT_EQ(Open(kGameWaveCallbacks, name.c_str(), &wave, &opened), c.format) << name;
      ASSERT_EQ(opened, 1) << name;
      // A seek by 0 from the current position moves nothing and returns the file offset of the
      // first data byte.
      const int dataStart = WaveSeek(0, kSoundSeekCurrent, &wave);
      std::vector<uint8_t> data(c.data.size());
      ASSERT_EQ(WaveRead(data.data(), uint32_t(data.size()), &wave), 1) << name;
      EXPECT_EQ(data, c.data) << name;
      // The data was read to its last byte, so even 2 more bytes are refused.
      EXPECT_EQ(WaveRead(data.data(), 2, &wave), 0) << name << ": past the data";
      // Offsets count from the start of the file and not of the data, hence `dataStart + 2` for
      // the third data byte.
      EXPECT_EQ(WaveSeek(dataStart + 2, kSoundSeekStart, &wave), dataStart + 2) << name;
      ASSERT_EQ(WaveRead(data.data(), 2, &wave), 1);
      EXPECT_EQ(data[0], c.data[2]) << name;
      // 3 is none of the known origins.
      EXPECT_EQ(WaveSeek(0, 3, &wave), -1);
      EXPECT_EQ(WaveClose(&wave), 1);
    }
  }
}

TEST_F(SoundFiles, BrokenWaveFilesGiveNoSound) {
  const std::vector<uint8_t> data(40, 1);
  // Overwrites a 32-bit little-endian size field. In `good` the RIFF size is at byte 4, the format
  // chunk's at 16 and the data chunk's at 40.
  const auto withSize = [](std::vector<uint8_t> file, size_t at, uint32_t size) {
    for (int i = 0; i < 4; ++i) file[at + size_t(i)] = uint8_t(size >> (8 * i));
    return file;
  };
  const std::vector<uint8_t> good = RiffWave({{"fmt ", FormatChunk(1, 22050, 16)}, {"data", data}});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  };
  // Each case breaks one thing. "datapastend.wav" claims 41 bytes where 40 follow.
  // "riffpastend.wav" claims the whole file length, although the field leaves out the first 8
  // bytes, so it reaches 8 bytes too far.
  const Case cases[] = {
      {"emptydata.wav", RiffWave({{"fmt ", FormatChunk(1, 22050, 16)}, {"data", {}}})},
      {"datapastend.wav", withSize(good, 40, 41)},
      {"riffpastend.wav", withSize(good, 4, uint32_t(good.size()))},
      {"nochannels.wav", RiffWave({{"fmt ", FormatChunk(0, 22050, 16)}, {"data", data}})},
      {"norate.wav", RiffWave({{"fmt ", FormatChunk(1, 0, 16)}, {"data", data}})},
      {"bits12.wav", RiffWave({{"fmt ", FormatChunk(1, 22050, 12)}, {"data", data}})},
      {"shortfmt.wav", RiffWave({{"fmt ", std::vector<uint8_t>(14, 1)}, {"data", data}})},
      {"nofmt.wav", RiffWave({{"data", data}})},
      {"hugefmt.wav", withSize(good, 16, 0xFFFFFFF0)},
      {"avi.wav", [&] {
         auto file = good;
         // Bytes 8 to 11 hold the RIFF form type, which is "WAVE" in a sound file.
         std::memcpy(file.data() + 8, "AVI ", 4);
         return file;
       }()},
      {"empty.wav", {}},
  };
  for (const Case& c : cases) Put(c.name, c.file);
  Finish();
  for (const Case& c : cases) {
    for (const std::string& name : BothPlaces(c.name)) {
      WaveContext wave(kGameWaveFormatBytes);
      // Starts at 1, so the 0 checked below must have been written by the callback.
      int opened = 1;
      Open(kGameWaveCallbacks, name.c_str(), &wave, &opened);
      EXPECT_EQ(opened, 0) << name;
      // A failed open leaves no file behind, which is why no WaveClose follows.
      EXPECT_EQ(wave.file, nullptr) << name;
    }
  }
  WaveContext wave(kGameWaveFormatBytes);
  int opened = 1;
  Open(kGameWaveCallbacks, "LOOSE\\missing.wav", &wave, &opened);
  EXPECT_EQ(opened, 0);
}

TEST_F(SoundFiles, GameWaveNamesGoThroughTheFastProcedure) {
  EXPECT_EQ(FastIoName("Sfx\\Door.wav"), "Sfx\\Door.FAST+wav");
  // The dot belongs to the folder, so the name counts as having no extension and the marker is put
  // at its end.
  EXPECT_EQ(FastIoName("a.b\\Door"), "a.b\\Door.FAST+");
  Put("door.wav", PcmWave({1, 2, 3}, 1, 22050));
  Finish();
  // Gives back the fixture's own hold, which leaves the procedure without a user.
  ReleaseFastIoProc();
  WaveContext wave(kGameWaveFormatBytes);
  int opened = 1;
  Open(kGameWaveCallbacks, "LOOSE\\door.wav", &wave, &opened);
  EXPECT_EQ(opened, 0) << "without the procedure the name means nothing";
  // Two holds and one release leave one user, which TearDown releases.
  AcquireFastIoProc(files);
  AcquireFastIoProc(files);
  ReleaseFastIoProc();
  EXPECT_EQ(Open(kGameWaveCallbacks, "LOOSE\\door.wav", &wave, &opened), (OpenedFormat{6, 22050, 16, 1}));
  EXPECT_EQ(opened, 1) << "installed while it has a user";
}

TEST_F(SoundFiles, LibraryReaderKeepsTheArchiveOfItsFirstOpen) {
  // The files differ in length so that the data size tells who served an open: 4 bytes from the
  // first archive, 6 from the second and 8 from the disk.
  const auto first = PcmWave({1, 1}, 1, 22050);
  const auto second = PcmWave({2, 2, 2}, 1, 22050);
  for (const auto& [archiveName, bytes] : {std::pair{"first.bf", first}, std::pair{"second.bf", second}}) {
    CBigFileWriter writer;
    ASSERT_TRUE(writer.AddFile("SOUND\\DOOR.WAV", bytes));
    ASSERT_TRUE(writer.Write(root.Path() / archiveName, false));
  }
  WriteFile(root.Path() / "sound/door.wav", PcmWave({3, 3, 3, 3}, 1, 22050));
  CBigFile firstArchive, secondArchive;
  ASSERT_EQ(firstArchive.Init(kBigFileLibraryVersion), 1);
  ASSERT_EQ(secondArchive.Init(kBigFileLibraryVersion), 1);
  ASSERT_NE(firstArchive.OpenArchive((root.Path() / "first.bf").c_str(), 0), 0);
  ASSERT_NE(secondArchive.OpenArchive((root.Path() / "second.bf").c_str(), 0), 0);
  ASSERT_TRUE(InstallBigFileIoProc());

  const std::string diskPath = (root.Path() / "sound/door.wav").string();
  EXPECT_EQ(MakeBigFileName(diskPath), diskPath) << "without an archive names are unchanged";
  WaveContext fromDisk(kLibraryWaveFormatBytes);
  int opened = 0;
  EXPECT_EQ(Open(kLibraryWaveCallbacks, diskPath.c_str(), &fromDisk, &opened).dataBytes, 8u);

  // From now on names are rewritten with the marker that sends them to the archive procedure.
  SetCurrentBigFile(&firstArchive);
  EXPECT_EQ(MakeBigFileName("sound\\door.wav"), "sound\\door.CBFM+wav");
  // The name says nothing about which archive it means; that is settled when a context first opens
  // it.
  const std::string name = MakeBigFileName("SOUND\\DOOR.WAV");
  WaveContext wave(kLibraryWaveFormatBytes);
  EXPECT_EQ(Open(kLibraryWaveCallbacks, name.c_str(), &wave, &opened).dataBytes, 4u);
  WaveClose(&wave);
  SetCurrentBigFile(&secondArchive);
  // The second archive is current, yet this context opened first under the other one and goes back
  // to it: 4 bytes, not 6.
  EXPECT_EQ(Open(kLibraryWaveCallbacks, name.c_str(), &wave, &opened).dataBytes, 4u) << "the first open's archive";
  EXPECT_EQ(GetCurrentBigFile(), &secondArchive);
  // A new context has no earlier archive and takes the current one.
  WaveContext another(kLibraryWaveFormatBytes);
  EXPECT_EQ(Open(kLibraryWaveCallbacks, name.c_str(), &another, &opened).dataBytes, 6u);
  // The current archive is cleared before the two contexts are closed; closing does not depend on
  // it.
  SetCurrentBigFile(nullptr);
  WaveClose(&wave);
  WaveClose(&another);
  EXPECT_TRUE(RemoveBigFileIoProc());
}

TEST_F(SoundFiles, ArchiveProcedureReadPastTheEndOfAnEntryGivesItsLastBytes) {
  CBigFileWriter writer;
  // Each byte equals its offset, so the values read show where the read took place.
  ASSERT_TRUE(writer.AddFile("SOUND\\TAIL.WAV", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  ASSERT_TRUE(writer.Write(root.Path() / "tail.bf", false));
  CBigFile archive;
  ASSERT_EQ(archive.Init(kBigFileLibraryVersion), 1);
  ASSERT_NE(archive.OpenArchive((root.Path() / "tail.bf").c_str(), 0), 0);
  ASSERT_TRUE(InstallBigFileIoProc());
  SetCurrentBigFile(&archive);
  auto file = plat::CMmioFile::Open(MakeBigFileName("SOUND\\TAIL.WAV"));
  // The archive has to be current only for the open; the reads below go on without it.
  SetCurrentBigFile(nullptr);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Seek(6, SEEK_SET), 6);
  uint8_t buffer[16] = {};
  // 16 bytes are asked for at offset 6 of 10, so 4 arrive and the rest of the buffer is not looked
  // at.
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 4) << "the bytes that arrived";
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 4), (std::vector<uint8_t>{6, 7, 8, 9}));
  EXPECT_EQ(file->Read(buffer, sizeof buffer), 0) << "nothing left";
  // The file is closed before the procedure that serves it is removed.
  file.reset();
  EXPECT_TRUE(RemoveBigFileIoProc());
}

TEST_F(SoundFiles, VktLoadsAndStreamsTheSameSamples) {
  struct Tone {
    int channels;
    std::string leaf;
    std::vector<int16_t> expected;
  };
  std::vector<Tone> tones;
  for (const int channels : {1, 2}) {
    const auto file = EncodeVkt(Sine(3001, channels, 330, 22050, 10000), channels, 22050);
    std::vector<int16_t> expected(3001 * size_t(channels));
    // The encoding is lossy, so the reference is the decoder's own output and not the sine that
    // went in.
    ASSERT_EQ(AdpcmDecodeAll(file.data(), file.size(), expected.data()), kAdpcmOk);
    tones.push_back({channels, "tone" + std::to_string(channels) + ".vkt", expected});
    Put(tones.back().leaf, file);
  }
  Finish();
  for (const auto& [channels, leaf, expected] : tones) {
    for (const std::string& name : BothPlaces(leaf)) {
      // 3,001 frames make 6,002 bytes in mono and 12,004 in stereo.
      const OpenedFormat format{uint32_t(expected.size() * 2), 22050, 16, uint32_t(channels)};
      VktContext whole(&files);
      int opened = 0;
      EXPECT_EQ(Open(kVktLoadCallbacks, name.c_str(), &whole, &opened), format) << name;
      ASSERT_EQ(opened, 1);
      std::vector<int16_t> loaded(expected.size());
      // The refused read uses nothing up: the full read that follows still gets the sound from its
      // start.
      EXPECT_EQ(VktLoadRead(loaded.data(), format.dataBytes - 2, &whole), 0) << "only the whole size";
      ASSERT_EQ(VktLoadRead(loaded.data(), format.dataBytes, &whole), 1);
      EXPECT_EQ(loaded, expected) << name;
      EXPECT_EQ(VktClose(&whole), 1);
      EXPECT_EQ(files.GetFileEntry(whole.handle), nullptr);

      VktContext stream(&files);
      EXPECT_EQ(Open(kVktStreamCallbacks, name.c_str(), &stream, &opened), format) << name;
      // The second pass shows that a stream can be played again after the seek back, as a loop
      // needs.
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<int16_t> streamed(expected.size());
        uint32_t done = 0;
        // In mono the portions are 2,760, 2,760 and 482 bytes. `done` may step past the end, which
        // simply finishes the loop.
        for (const uint32_t portion = 2760; done < format.dataBytes; done += portion) {
          const uint32_t count = std::min(portion, format.dataBytes - done);
          ASSERT_EQ(VktStreamRead(reinterpret_cast<uint8_t*>(streamed.data()) + done, count, &stream), 1);
        }
        EXPECT_EQ(streamed, expected) << name << " pass " << pass;
        EXPECT_TRUE(stream.headerPending) << "the next read starts a new pass";
        // The seek goes to the first byte after the header, where the sample data starts, and
        // returns 1 for success rather than a position.
        EXPECT_EQ(VktStreamSeek(int(kVktHeaderBytes), kSoundSeekStart, &stream), 1);
      }
      EXPECT_EQ(VktStreamSeek(0, 3, &stream), -1);
      VktClose(&stream);
    }
  }
}

TEST_F(SoundFiles, BrokenVktFilesGiveNoSound) {
  const auto good = EncodeVkt(Sine(100, 1, 330, 22050, 10000), 1, 22050);
  auto truncated = good;
  // One missing byte is enough for the file to be refused at open, before a sample is asked for.
  truncated.resize(good.size() - 1);
  auto foreign = good;
  foreign[3] = 'X';
  Put("truncated.vkt", truncated);
  Put("foreign.vkt", foreign);
  Put("short.vkt", std::vector<uint8_t>(good.begin(), good.begin() + 20));
  Finish();
  // "missing.vkt" was never put in either place, so here the file itself cannot be found.
  for (const char* leaf : {"truncated.vkt", "foreign.vkt", "short.vkt", "missing.vkt"}) {
    for (const std::string& name : BothPlaces(leaf)) {
      for (const SoundCallbacks* callbacks : {&kVktLoadCallbacks, &kVktStreamCallbacks}) {
        VktContext vkt(&files);
        int opened = 1;
        Open(*callbacks, name.c_str(), &vkt, &opened);
        EXPECT_EQ(opened, 0) << name;
        EXPECT_EQ(vkt.handle, -1) << name << ": the handle is closed";
      }
    }
  }
}

TEST_F(SoundFiles, OggVorbisDecodesToItsSampleCount) {
  const std::vector<int16_t> pcm = Sine(2205, 1, 440, 22050, 12000);
  const std::vector<uint8_t> ogg = EncodeOgg(pcm, 1, 22050);
  ASSERT_GT(ogg.size(), 100u);
  Put("tone.ogg", ogg);
  Finish();
  for (const std::string& name : BothPlaces("tone.ogg")) {
    OggContext context(&files);
    int opened = 0;
    EXPECT_EQ(Open(kOggCallbacks, name.c_str(), &context, &opened), (OpenedFormat{4410, 22050, 16, 1})) << name;
    ASSERT_EQ(opened, 1);
    std::vector<int16_t> out(2205);
    ASSERT_EQ(OggRead(out.data(), 4410, &context), 1) << name;
    double error = 0, signal = 0;
    // The first 200 samples are left out of the measure, so the start of the tone does not weigh
    // on it.
    for (size_t i = 200; i < out.size(); ++i) {
      error += std::pow(out[i] - pcm[i], 2);
      signal += std::pow(pcm[i], 2);
    }
    // Vorbis is lossy, so the signal is compared with its error: 15 dB means about 32 times as
    // much power in the signal.
    EXPECT_GT(10 * std::log10(signal / error), 15.0) << name;
    EXPECT_EQ(OggRead(out.data(), 2, &context), 0) << "nothing left";
    EXPECT_EQ(OggSeek(0, kSoundSeekStart, &context), 0);
    // Only a seek from the start is shown to work; one relative to the current position is
    // refused, even by 0.
    EXPECT_EQ(OggSeek(0, kSoundSeekCurrent, &context), -1);
    std::vector<int16_t> again(2205);
    ASSERT_EQ(OggRead(again.data(), 4410, &context), 1) << "a raw seek to 0 reads from the start";
    EXPECT_EQ(again, out);
    // Kept aside so that the closed handle can be looked up without relying on what the context
    // holds after the close.
    const int handle = context.handle;
    EXPECT_EQ(OggClose(&context), 1);
    EXPECT_EQ(files.GetFileEntry(handle), nullptr);
  }
}

TEST_F(SoundFiles, OggWhoseLastPageClaimsMoreSamplesThanItsBytesCanHoldIsRefused) {
  // Several pages: the reader takes a single audio page's claim for its start.
  const std::vector<uint8_t> ogg = EncodeOgg(Sine(2205, 1, 440, 22050, 12000), 1, 22050, true);
  struct Case {
    const char* leaf;
    int64_t granule;
    int opened;
  };
  // A packet takes two bytes at least and gives 4,096 samples at most (half
  // of the largest block Vorbis has): a claim within that is believed, its
  // reads then fail where the samples end.
  const Case cases[] = {
      {"true.ogg", 2205, 1},
      {"longer.ogg", 4410, 1},
      {"impossible.ogg", int64_t(ogg.size() / 2) * 4096 + 1, 0},
      {"huge.ogg", 0x3FFFFFFF, 0},
  };
  for (const Case& c : cases) Put(c.leaf, WithLastGranule(ogg, c.granule));
  Finish();
  for (const Case& c : cases) {
    for (const std::string& name : BothPlaces(c.leaf)) {
      OggContext context(&files);
      int opened = 0;
      const OpenedFormat format = Open(kOggCallbacks, name.c_str(), &context, &opened);
      EXPECT_EQ(opened, c.opened) << name << " claims " << format.dataBytes << " bytes";
      EXPECT_EQ(context.opened, c.opened == 1) << name;
      // Called for refused files too, so a close must cope with a context that never opened.
      OggClose(&context);
    }
  }
}

TEST_F(SoundFiles, OggReadCallbackCountsWholeItemsAndReportsTheEnd) {
  Put("ten.ogg", std::vector<uint8_t>(10, 'x'));
  Finish();
  for (const std::string& name : BothPlaces("ten.ogg")) {
    OggContext context(&files);
    // The file is opened straight into the context's handle with no decoder involved, so ten plain
    // bytes will do.
    ASSERT_TRUE(files.Open(context.handle, name.c_str(), "rb"));
    char buffer[16];
    // Two items of 4 bytes move the position to 8, and the result counts items, not bytes.
    EXPECT_EQ(kOggFileManagerCallbacks.read_func(buffer, 4, 2, &context), 2u);
    EXPECT_EQ(kOggFileManagerCallbacks.tell_func(&context), 8);
    // Two of the ten bytes are left, so 2 of the 16 one-byte items are read.
    EXPECT_EQ(kOggFileManagerCallbacks.read_func(buffer, 1, 16, &context), 2u) << "the items actually read";
    EXPECT_EQ(kOggFileManagerCallbacks.read_func(buffer, 1, 16, &context), 0u);
    // vorbisfile takes a read of 0 with errno set for an error, so errno has to be 0 at a plain
    // end of file.
    EXPECT_EQ(errno, 0) << "the end of the file is no error";
    EXPECT_EQ(kOggFileManagerCallbacks.seek_func(&context, 0, SEEK_END), 0);
    EXPECT_EQ(kOggFileManagerCallbacks.tell_func(&context), 10);
    EXPECT_EQ(kOggFileManagerCallbacks.close_func(&context), 0);
    EXPECT_EQ(kOggFileManagerCallbacks.seek_func(&context, 0, SEEK_SET), -1) << "a handle no longer held";
    EXPECT_EQ(kOggFileManagerCallbacks.tell_func(&context), -1);
  }
}

TEST_F(SoundFiles, OggStreamsThatFailToOpenGiveNoSound) {
  const std::vector<uint8_t> ogg = EncodeOgg(Sine(2205, 2, 440, 22050, 12000), 2, 22050);
  // 0x4F is the letter O, the first of the "OggS" mark that starts a page; the mark is never
  // completed.
  Put("garbage.ogg", std::vector<uint8_t>(3000, 0x4F));
  // 60 bytes hold the first page with the identification header (58 bytes) and break off at the
  // start of the next, so the remaining headers are missing.
  Put("cut.ogg", std::vector<uint8_t>(ogg.begin(), ogg.begin() + 60));
  Put("empty.ogg", {});
  Finish();
  for (const char* leaf : {"garbage.ogg", "cut.ogg", "empty.ogg", "missing.ogg"}) {
    for (const std::string& name : BothPlaces(leaf)) {
      OggContext context(&files);
      int opened = 1;
      Open(kOggCallbacks, name.c_str(), &context, &opened);
      EXPECT_EQ(opened, 0) << name;
      // A refused file does not keep its handle open, whatever stage the open had reached.
      EXPECT_EQ(context.handle, -1) << name;
      EXPECT_FALSE(context.opened);
    }
  }
}

}  // namespace
