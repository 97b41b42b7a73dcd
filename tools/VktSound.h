#pragma once

// 16-bit PCM from WAV files and its VKT coding, for the sound tool and the
// movie builder.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/Adpcm.h"
#include "sound/WaveFile.h"

namespace vkt {

struct Pcm {
  std::vector<int16_t> samples;  // interleaved when stereo
  uint32_t channels = 1;
  uint32_t rate = 0;
};

inline std::string ErrorText(int code) {
  char text[kAdpcmErrorTextBytes];
  return AdpcmGetErrorText(code, text) == kAdpcmOk ? text : "Adpcm Error " + std::to_string(code);
}

// 8-bit samples are unsigned around 128.
inline std::vector<int16_t> ToSixteenBits(const std::vector<uint8_t>& data, uint32_t bits) {
  std::vector<int16_t> pcm(bits == 8 ? data.size() : data.size() / 2);
  if (bits == 8) {
    for (size_t i = 0; i < data.size(); ++i) pcm[i] = int16_t((int(data[i]) - 128) * 256);
  } else {
    std::memcpy(pcm.data(), data.data(), pcm.size() * 2);
  }
  return pcm;
}

// Reads a WAV file of 8 or 16-bit PCM, mono or stereo, as 16-bit samples;
// false with the reason in `error`.
inline bool ReadWave(const std::string& path, Pcm& pcm, std::string& error) {
  WaveContext wave(kLibraryWaveFormatBytes);
  uint32_t dataBytes = 0, bits = 0;
  if (!LibraryWaveOpen(path.c_str(), &dataBytes, &pcm.rate, &bits, &pcm.channels, &wave)) {
    error = path + ": not a readable WAV file of 8 or 16-bit PCM, mono or stereo, at 100 to 100,000 Hz";
    return false;
  }
  std::vector<uint8_t> data(dataBytes);
  const bool read = WaveRead(data.data(), dataBytes, &wave) != 0;
  WaveClose(&wave);
  if (!read) {
    error = path + ": the data chunk ends early";
    return false;
  }
  pcm.samples = ToSixteenBits(data, bits);
  pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % pcm.channels);
  return true;
}

// The VKT file of the samples: its 32-byte header, then one byte of codes per
// two mono samples or per stereo pair.
inline bool Encode(const Pcm& pcm, std::vector<uint8_t>& file, std::string& error) {
  AdpcmInit(kAdpcmCheckNumber);
  const auto pcmBytes = uint32_t(pcm.samples.size() * 2);
  uint32_t size = 0;
  int result = AdpcmGetEncodeSize(pcmBytes, &size, pcm.channels == 2);
  if (result == kAdpcmOk) {
    file.assign(size, 0);
    result = AdpcmEncode(pcm.samples.data(), pcmBytes, file.data(), size, pcm.rate, pcm.channels == 2);
  }
  if (result != kAdpcmOk) {
    error = ErrorText(result);
    return false;
  }
  // The encoder's size holds a spare byte past the codes.
  file.resize(kVktHeaderBytes + (pcm.samples.size() + 1) / 2);
  return true;
}

}  // namespace vkt
