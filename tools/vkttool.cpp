// vkttool: converts between 16-bit PCM WAV files and the VKT sound format.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound/Adpcm.h"
#include "sound/WaveFile.h"

namespace {

const char kUsage[] =
    "usage: vkttool encode IN.wav OUT.vkt    8 or 16-bit PCM, mono or stereo, to VKT\n"
    "       vkttool decode IN.vkt OUT.wav    VKT to 16-bit PCM WAV\n";

int Fail(const std::string& message) {
  std::fprintf(stderr, "vkttool: %s\n", message.c_str());
  return 1;
}

std::string AdpcmError(int code) {
  char text[kAdpcmErrorTextBytes];
  return AdpcmGetErrorText(code, text) == kAdpcmOk ? text : "Adpcm Error " + std::to_string(code);
}

bool WriteBytes(const std::string& path, const void* data, size_t bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), std::streamsize(bytes));
  return bool(out);
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// A RIFF WAVE file of 16-bit PCM.
std::vector<uint8_t> WaveFile(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate) {
  const auto dataBytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  PutU32(out, 36 + dataBytes);
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  PutU32(out, 16);
  PutU16(out, 1);
  PutU16(out, channels);
  PutU32(out, rate);
  PutU32(out, rate * channels * 2);
  PutU16(out, uint16_t(channels * 2));
  PutU16(out, 16);
  PutTag(out, "data");
  PutU32(out, dataBytes);
  const auto* bytes = reinterpret_cast<const uint8_t*>(pcm.data());
  out.insert(out.end(), bytes, bytes + dataBytes);
  return out;
}

// 8-bit samples are unsigned around 128.
std::vector<int16_t> ToSixteenBits(const std::vector<uint8_t>& data, uint32_t bits) {
  std::vector<int16_t> pcm(bits == 8 ? data.size() : data.size() / 2);
  if (bits == 8) {
    for (size_t i = 0; i < data.size(); ++i) pcm[i] = int16_t((int(data[i]) - 128) * 256);
  } else {
    std::memcpy(pcm.data(), data.data(), pcm.size() * 2);
  }
  return pcm;
}

int Encode(const std::string& input, const std::string& output) {
  WaveContext wave(kLibraryWaveFormatBytes);
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!LibraryWaveOpen(input.c_str(), &dataBytes, &rate, &bits, &channels, &wave)) {
    return Fail(input + ": not a readable WAV file of 8 or 16-bit PCM, mono or stereo, at 100 to 100,000 Hz");
  }
  std::vector<uint8_t> data(dataBytes);
  const bool read = WaveRead(data.data(), dataBytes, &wave) != 0;
  WaveClose(&wave);
  if (!read) return Fail(input + ": the data chunk ends early");
  std::vector<int16_t> pcm = ToSixteenBits(data, bits);
  pcm.resize(pcm.size() - pcm.size() % channels);
  const auto pcmBytes = uint32_t(pcm.size() * 2);
  uint32_t size = 0;
  if (const int result = AdpcmGetEncodeSize(pcmBytes, &size, channels == 2); result != kAdpcmOk) {
    return Fail(input + ": " + AdpcmError(result));
  }
  std::vector<uint8_t> vkt(size);
  if (const int result = AdpcmEncode(pcm.data(), pcmBytes, vkt.data(), size, rate, channels == 2);
      result != kAdpcmOk) {
    return Fail(input + ": " + AdpcmError(result));
  }
  // The encoder's size holds a spare byte past the codes.
  vkt.resize(kVktHeaderBytes + (pcm.size() + 1) / 2);
  return WriteBytes(output, vkt.data(), vkt.size()) ? 0 : Fail(output + ": cannot be written");
}

int Decode(const std::string& input, const std::string& output) {
  std::ifstream in(input, std::ios::binary);
  if (!in) return Fail(input + ": cannot be opened");
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  if (const int result = AdpcmGetInfo(file.data(), file.size(), &pcmBytes, &rate, &stereo); result != kAdpcmOk) {
    return Fail(input + ": " + AdpcmError(result));
  }
  std::vector<int16_t> pcm(pcmBytes / 2);
  if (const int result = AdpcmDecodeAll(file.data(), file.size(), pcm.data()); result != kAdpcmOk) {
    return Fail(input + ": " + AdpcmError(result));
  }
  const std::vector<uint8_t> wave = WaveFile(pcm, stereo ? 2 : 1, rate);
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
