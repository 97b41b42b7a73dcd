#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The score file: 13 little-endian 16-bit values, each the score mixed with
// one character of a fixed key and shifted left by 4, so that only the low
// 12 bits of the score survive.
namespace score_file {

constexpr size_t kValues = 13;
constexpr size_t kBytes = 2 * kValues;

std::array<uint8_t, kBytes> Encode(int score);
// The score's low 12 bits; nullopt for a file of another size, or whose
// values do not all carry the same score with the key (a foreign file).
std::optional<int> Decode(const uint8_t* bytes, size_t size);
// Replaces the file with the score's bytes, whole (plat::WriteFileAtomically);
// a file already there, valid or not, is never read for it. False, with the
// reason in `error`, when the file cannot be written.
bool Write(const std::filesystem::path& file, int score, std::string* error = nullptr);

}  // namespace score_file
