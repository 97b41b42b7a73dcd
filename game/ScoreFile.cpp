/*
 * Turns a score into 26 bytes and back: Encode repeats it under each character of the key, Decode
 * accepts the bytes only when all 13 copies agree, and Write saves what Encode gives.
 */
#include "game/ScoreFile.h"

#include <string>

#include "base/ByteReader.h"
#include "platform/system/WholeFile.h"

namespace score_file {
namespace {

constexpr char kKey[kValues + 1] = "PointAndClick";
constexpr unsigned kScoreBits = 0xFFF;

uint16_t Value(int score, size_t i) {
  // For score 5 and i = 0, 5 ^ 0x50 ('P') is 0x55, stored as 0x550.
  return static_cast<uint16_t>((static_cast<unsigned>(score) ^ static_cast<unsigned char>(kKey[i])) << 4);
}

}  // namespace

std::array<uint8_t, kBytes> Encode(int score) {
  std::array<uint8_t, kBytes> bytes{};
  for (size_t i = 0; i < kValues; ++i) StoreLe16(&bytes[2 * i], Value(score, i));
  return bytes;
}

std::optional<int> Decode(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size != kBytes) return std::nullopt;
  const unsigned first = LoadLe16(bytes);
  const int score = static_cast<int>(((first >> 4) ^ static_cast<unsigned char>(kKey[0])) & kScoreBits);
  for (size_t i = 0; i < kValues; ++i) {
    // Rebuilding each value from the score also rejects one whose low 4 bits are not zero.
    if (LoadLe16(bytes + 2 * i) != Value(score, i)) return std::nullopt;
  }
  return score;
}

bool Write(const std::filesystem::path& file, int score, std::string* error) {
  const auto bytes = Encode(score);
  return plat::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace score_file
