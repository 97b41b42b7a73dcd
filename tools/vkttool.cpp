// vkttool: converts between 16-bit PCM WAV files and the VKT sound format.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/ByteWriter.h"
#include "sound/Adpcm.h"
#include "tools/VktSound.h"

namespace {

// Converts one sound file to another in either direction. Encode lets the vkt functions read the
// WAV and build the file, while Decode asks the ADPCM decoder for the sizes, checks them, decodes
// everything into one buffer and wraps it with WaveFile. Both return the exit status, and main
// calls AdpcmInit before either runs.
const char kUsage[] =
    "usage: vkttool encode IN.wav OUT.vkt    8 or 16-bit PCM, mono or stereo, to VKT\n"
    "       vkttool decode IN.vkt OUT.wav    VKT to 16-bit PCM WAV\n";

constexpr uint32_t kLowestRate = 100, kHighestRate = 100000;

// Returns the exit status 1, so that callers can report and leave in one statement.
int Fail(const std::string& message) {
  std::fprintf(stderr, "vkttool: %s\n", message.c_str());
  return 1;
}

bool WriteBytes(const std::string& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(bytes));
  return bool(out);
}

// A RIFF WAVE file of 16-bit PCM.
std::string WaveFile(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate) {
  const auto dataBytes = uint32_t(pcm.size() * 2);
  CByteWriter out;
  out.Bytes("RIFF", 4);
  // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk and
  // 8 for the data chunk's header make 36.
  out.U32(36 + dataBytes);
  out.Bytes("WAVE", 4);
  out.Bytes("fmt ", 4);
  out.U32(16);
  out.U16(1);
  out.U16(channels);
  out.U32(rate);
  // Bytes per second: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400, in blocks of 4 bytes.
  out.U32(rate * channels * 2);
  out.U16(uint16_t(channels * 2));
  out.U16(16);
  out.Bytes("data", 4);
  out.U32(dataBytes);
  out.Bytes(pcm.data(), dataBytes);
  return out.Take();
}

int Encode(const std::string& input, const std::string& output) {
  vkt::Pcm pcm;
  std::vector<uint8_t> file;
  std::string error;
  if (!vkt::ReadWave(input, pcm, error)) return Fail(error);
  if (!vkt::Encode(pcm, file, error)) return Fail(input + ": " + error);
  return WriteBytes(output, file.data(), file.size()) ? 0 : Fail(output + ": cannot be written");
}

int Decode(const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) return Fail(input + ": cannot be opened");
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  if (const int result = AdpcmGetInfo(file.data(), file.size(), &pcmBytes, &rate, &stereo); result != kAdpcmOk) {
    return Fail(input + ": " + vkt::ErrorText(result));
  }
  // The rates a WAV file may give the encoder; a WAV of no samples is no sound.
  if (rate < kLowestRate || rate > kHighestRate) {
    return Fail(input + ": the sample rate " + std::to_string(rate) + " Hz is outside 100 to 100,000 Hz");
  }
  if (pcmBytes == 0) return Fail(input + ": the frame count is 0");
  // The size is in bytes and covers both channels: 8 bytes of stereo make 4 samples, which are 2
  // frames.
  std::vector<int16_t> pcm(pcmBytes / 2);
  if (const int result = AdpcmDecodeAll(file.data(), file.size(), pcm.data()); result != kAdpcmOk) {
    return Fail(input + ": " + vkt::ErrorText(result));
  }
  const std::string wave = WaveFile(pcm, stereo ? 2 : 1, rate);
  return WriteBytes(output, wave.data(), wave.size()) ? 0 : Fail(output + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "--help" || command == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 4 || (command != "encode" && command != "decode")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  AdpcmInit(kAdpcmCheckNumber);
  return command == "encode" ? Encode(argv[2], argv[3]) : Decode(argv[2], argv[3]);
}
