// Score files from outside: a file is taken only when it is exactly what the
// writer makes of the score it carries; anything else is refused.
#include <cstdlib>
#include <cstring>

#include "game/ScoreFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto score = score_file::Decode(data, size);
  if (!score) return 0;
  if (*score < 0 || *score > 0xFFF) std::abort();
  const auto bytes = score_file::Encode(*score);
  if (size != bytes.size() || std::memcmp(bytes.data(), data, size) != 0) std::abort();
  return 0;
}
