#include "game/ScoreFile.h"

#include <string>

#include "platform/system/WholeFile.h"

namespace score_file {
namespace {

constexpr char kKey[kValues + 1] = "PointAndClick";
constexpr unsigned kScoreBits = 0xFFF;

uint16_t Value(int score, size_t i) {
  return static_cast<uint16_t>((static_cast<unsigned>(score) ^ static_cast<unsigned char>(kKey[i])) << 4);
}

}  // namespace

std::array<uint8_t, kBytes> Encode(int score) {
  std::array<uint8_t, kBytes> bytes{};
  for (size_t i = 0; i < kValues; ++i) {
    const uint16_t value = Value(score, i);
    bytes[2 * i] = static_cast<uint8_t>(value & 0xFF);
    bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
  }
  return bytes;
}

std::optional<int> Decode(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size != kBytes) return std::nullopt;
  const unsigned first = static_cast<unsigned>(bytes[0] | bytes[1] << 8);
  const int score = static_cast<int>(((first >> 4) ^ static_cast<unsigned char>(kKey[0])) & kScoreBits);
  for (size_t i = 0; i < kValues; ++i) {
    const unsigned value = static_cast<unsigned>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    if (value != Value(score, i)) return std::nullopt;
  }
  return score;
}

bool Write(const std::filesystem::path& file, int score, std::string* error) {
  const auto bytes = Encode(score);
  return plat::WriteFileAtomically(file, std::string(bytes.begin(), bytes.end()), error);
}

}  // namespace score_file
