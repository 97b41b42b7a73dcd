/*
 * Builds sound data in memory for tests. The small Put helpers append to the end of a byte vector,
 * so the order of calls is the layout of the file. WAV files are built from the inside out: a
 * chunk body is filled first, then wrapped with its id and size, and the RIFF chunk wraps all of
 * them. VKT data comes either from a header written by hand in front of given codes or from a run
 * of the library's encoder over samples.
 */
#pragma once

// Sound fixtures built in the test: sines, VKT files byte by byte, WAV files
// chunk by chunk.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sound/Adpcm.h"

// Lowest byte first on any host: 0x01020304 is appended as 04 03 02 01.
inline void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutU16(std::vector<uint8_t>& out, uint16_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

// The terminating zero is not written, so a four-letter chunk id takes exactly four bytes.
inline void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }

// Interleaved 16-bit samples of a sine, the same in every channel.
inline std::vector<int16_t> Sine(size_t frames, int channels, double hz, double rate, double amplitude) {
  std::vector<int16_t> pcm;
  for (size_t i = 0; i < frames; ++i) {
    // The cast narrows to 16 bits, so the amplitude must not exceed 32767.
    const auto value = int16_t(std::lround(amplitude * std::sin(2 * M_PI * hz * double(i) / rate)));
    for (int c = 0; c < channels; ++c) pcm.push_back(value);
  }
  return pcm;
}

inline std::vector<uint8_t> VktFile(uint32_t frames, uint32_t rate, int32_t left, int32_t right, bool stereo,
                                    const std::vector<uint8_t>& codes) {
  // The array holds 13 bytes with its terminator; the copy below takes the 12 characters only.
  const char magicAndVersion[] = "VESK_VKT1.20";
  std::vector<uint8_t> out(magicAndVersion, magicAndVersion + 12);
  PutU32(out, frames);
  PutU32(out, rate);
  // Negative values keep their two's complement bits. The header is 12 + 5 * 4 = 32 bytes, and the
  // codes follow.
  PutU32(out, uint32_t(left));
  PutU32(out, uint32_t(right));
  PutU32(out, stereo ? 1 : 0);
  out.insert(out.end(), codes.begin(), codes.end());
  return out;
}

// The encoder's output without its spare byte.
inline std::vector<uint8_t> EncodeVkt(const std::vector<int16_t>& pcm, int channels, uint32_t rate) {
  const auto bytes = uint32_t(pcm.size() * 2);
  std::vector<uint8_t> out(bytes / 4 + 33);
  AdpcmInit(kAdpcmCheckNumber);
  AdpcmEncode(pcm.data(), bytes, out.data(), uint32_t(out.size()), rate, channels == 2 ? 1 : 0);
  // Two samples share a byte and an odd last one takes a whole byte: 5 samples keep 3 bytes after
  // the header.
  out.resize(kVktHeaderBytes + (pcm.size() + 1) / 2);
  return out;
}

inline void PutChunk(std::vector<uint8_t>& out, const char* id, const std::vector<uint8_t>& body) {
  PutText(out, id);
  PutU32(out, uint32_t(body.size()));
  out.insert(out.end(), body.begin(), body.end());
  // The padding keeps the next chunk on an even offset and is not counted in the size: a body of 3
  // bytes states 3 and takes 4.
  if (body.size() % 2) out.push_back(0);
}

inline std::vector<uint8_t> FormatChunk(uint16_t channels, uint32_t rate, uint16_t bits, size_t extraBytes = 0) {
  std::vector<uint8_t> fmt;
  PutU16(fmt, 1);
  PutU16(fmt, channels);
  PutU32(fmt, rate);
  // Bytes per second, then bytes per frame: stereo 16-bit at 22050 gives 88200 and 4.
  PutU32(fmt, rate * channels * bits / 8);
  PutU16(fmt, uint16_t(channels * bits / 8));
  PutU16(fmt, bits);
  fmt.resize(fmt.size() + extraBytes);
  return fmt;
}

// A RIFF WAVE file of the given chunks, in order.
inline std::vector<uint8_t> RiffWave(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& chunks) {
  std::vector<uint8_t> body;
  PutText(body, "WAVE");
  for (const auto& [id, content] : chunks) PutChunk(body, id.c_str(), content);
  std::vector<uint8_t> out;
  PutChunk(out, "RIFF", body);
  return out;
}

inline std::vector<uint8_t> SampleBytes(const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> bytes(pcm.size() * 2);
  std::memcpy(bytes.data(), pcm.data(), bytes.size());
  return bytes;
}

inline std::vector<uint8_t> PcmWave(const std::vector<int16_t>& pcm, uint16_t channels, uint32_t rate) {
  return RiffWave({{"fmt ", FormatChunk(channels, rate, 16)}, {"data", SampleBytes(pcm)}});
}
