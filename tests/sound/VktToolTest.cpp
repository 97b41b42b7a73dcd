/*
 * Runs the vkttool program as a child process on files in a temporary folder and checks its exit
 * code, its messages and the files it writes. Inputs are built in memory and written out, the tool
 * converts them, and the results are read back and compared with what the library's own functions
 * give inside the test process. The tests thus cover both directions between WAV and VKT, 8-bit
 * input, and the errors for damaged files and wrong command lines.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "sound/WaveFile.h"
#include "tests/TestFolder.h"
#include "tests/sound/SoundFixtures.h"

namespace {

struct ToolRun {
  // Is -1 when the command could not be started at all, a value that no expected case uses.
  int exitCode;
  std::string output;  // standard and error output together
};

// The shell splits the arguments at spaces, so callers pass paths without spaces. Error output is
// redirected into standard output because popen reads only the latter.
ToolRun RunVktTool(const std::string& arguments) {
  const std::string command = std::string(ENGINE_TOOLS_DIR) + "/vkttool " + arguments + " 2>&1";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string text;
  char buffer[4096];
  // Reads until the tool closes its output. Closing the pipe earlier could cut off a message or
  // end the tool while it is still writing.
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  // pclose waits for the child and returns a wait status, from which the macro takes the exit
  // code.
  return {WEXITSTATUS(pclose(pipe)), text};
}

void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the tool is run on it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A file that cannot be opened gives an empty vector, so a missing result shows up as a failed
// comparison.
std::vector<uint8_t> Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(VktTool, DecodeOfAnEncodedFileGivesAValidWave) {
  TestFolder dir;
  // Prepares the codec in this process for the calls below. The tool runs in a process of its own
  // and shares none of this state.
  AdpcmInit(kAdpcmCheckNumber);
  for (const uint16_t channels : {1, 2}) {
    const std::vector<int16_t> pcm = Sine(1001, channels, 500, 22050, 11000);
    Write(dir / "in.wav", PcmWave(pcm, channels, 22050));
    const std::string in = (dir / "in.wav").string(), vkt = (dir / "out.vkt").string(),
                      out = (dir / "out.wav").string();
    ASSERT_EQ(RunVktTool("encode " + in + " " + vkt).exitCode, 0);
    const std::vector<uint8_t> coded = Read(vkt);
    EXPECT_EQ(coded, EncodeVkt(pcm, channels, 22050)) << "the encoder's bytes without its spare byte";
    ASSERT_EQ(RunVktTool("decode " + vkt + " " + out).exitCode, 0);

    WaveContext wave(kLibraryWaveFormatBytes);
    uint32_t dataBytes = 0, rate = 0, bits = 0, outChannels = 0;
    ASSERT_EQ(LibraryWaveOpen(out.c_str(), &dataBytes, &rate, &bits, &outChannels, &wave), 1);
    EXPECT_EQ(dataBytes, pcm.size() * 2);
    EXPECT_EQ(rate, 22050u);
    EXPECT_EQ(bits, 16u);
    EXPECT_EQ(outChannels, channels);
    EXPECT_EQ(GetWaveFormat(wave).blockAlign, channels * 2);
    std::vector<int16_t> decoded(pcm.size()), expected(pcm.size());
    ASSERT_EQ(WaveRead(decoded.data(), dataBytes, &wave), 1);
    // The codec is lossy, so the tool's WAV is compared with the library's decoding of the same
    // bytes and not with the original sine.
    ASSERT_EQ(AdpcmDecodeAll(coded.data(), coded.size(), expected.data()), kAdpcmOk);
    EXPECT_EQ(decoded, expected);
    WaveClose(&wave);
  }
}

TEST(VktTool, EightBitInputIsWidened) {
  TestFolder dir;
  AdpcmInit(kAdpcmCheckNumber);
  std::vector<uint8_t> samples(400);
  // 8-bit WAV samples are unsigned with silence at 128, so an amplitude of 100 stays between 28
  // and 228 and cannot wrap.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = uint8_t(128 + std::lround(100 * std::sin(i / 10.0)));
  Write(dir / "in.wav", RiffWave({{"fmt ", FormatChunk(1, 8000, 8)}, {"data", samples}}));
  ASSERT_EQ(RunVktTool("encode " + (dir / "in.wav").string() + " " + (dir / "out.vkt").string()).exitCode, 0);
  const std::vector<uint8_t> coded = Read(dir / "out.vkt");
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  ASSERT_EQ(AdpcmGetInfo(coded.data(), coded.size(), &pcmBytes, &rate, &stereo), kAdpcmOk);
  // 400 samples of one byte become 400 of two bytes.
  EXPECT_EQ(pcmBytes, 800u);
  EXPECT_EQ(rate, 8000u);
  EXPECT_EQ(stereo, 0u);
}

TEST(VktTool, BadInputGivesAClearError) {
  TestFolder dir;
  Write(dir / "noise.wav", std::vector<uint8_t>(100, 7));
  // A well-formed WAV with no samples, which the tool must refuse like an unreadable one.
  Write(dir / "empty.wav", RiffWave({{"fmt ", FormatChunk(2, 22050, 16)}, {"data", {}}}));
  auto cut = EncodeVkt(Sine(100, 1, 500, 22050, 1000), 1, 22050);
  // One missing byte makes the file shorter than its header says.
  cut.pop_back();
  Write(dir / "cut.vkt", cut);
  // Header fields: the frame count at byte 12, the sample rate at byte 16.
  const auto withField = [&](const char* name, size_t at, uint32_t value) {
    // Starts from a fresh valid file each time, so the changed field is the only thing wrong with
    // it.
    std::vector<uint8_t> file = EncodeVkt(Sine(100, 1, 500, 22050, 1000), 1, 22050);
    // Stores the value with its low byte first, so 99 becomes the bytes 99, 0, 0, 0.
    for (int i = 0; i < 4; ++i) file[at + i] = uint8_t(value >> (8 * i));
    Write(dir / name, file);
    return (dir / name).string();
  };
  struct Case {
    std::string arguments;
    // 1 stands for a file the tool cannot use, 2 for a wrong command line and 0 for a request for
    // help.
    int exitCode;
    std::string message;
  };
  const std::string out = (dir / "out").string();
  const Case cases[] = {
      {"encode " + (dir / "noise.wav").string() + " " + out, 1, "not a readable WAV file"},
      {"encode " + (dir / "empty.wav").string() + " " + out, 1, "not a readable WAV file"},
      {"encode " + (dir / "missing.wav").string() + " " + out, 1, "not a readable WAV file"},
      {"decode " + (dir / "cut.vkt").string() + " " + out, 1, "Adpcm Error : File is not a valid VKT file."},
      {"decode " + (dir / "noise.wav").string() + " " + out, 1, "Adpcm Error : File is not a valid VKT file."},
      {"decode " + (dir / "missing.vkt").string() + " " + out, 1, "cannot be opened"},
      {"decode " + withField("rate0.vkt", 16, 0) + " " + out, 1, "the sample rate 0 Hz is outside"},
      {"decode " + withField("rate99.vkt", 16, 99) + " " + out, 1, "the sample rate 99 Hz is outside"},
      {"decode " + withField("rateMax.vkt", 16, 0xFFFFFFFF) + " " + out, 1, "the sample rate 4294967295 Hz"},
      {"decode " + withField("frames0.vkt", 12, 0) + " " + out, 1, "the frame count is 0"},
      {"squash a b", 2, "usage: vkttool"},
      {"encode a", 2, "usage: vkttool"},
      {"--help", 0, "usage: vkttool"},
  };
  for (const Case& c : cases) {
    const ToolRun run = RunVktTool(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << ": " << run.output;
  }
  // The cases that name an output file share this one path, so a single check after the loop
  // covers them.
  EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written for bad input";
}

}  // namespace
