// Ogg Vorbis sounds from outside, read as the game reads them through the
// file manager: opened, decoded in pieces of varying sizes, sought back to
// the start and read again, then closed. The size a file claims must stay
// within what its bytes can hold, since a whole load allocates it at once.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "files/FileManager.h"
#include "sound/OggFile.h"
#include "tests/fuzz/FuzzFolder.h"

namespace {

// Keeps the fuzzer on the decoder, not on decoding long sounds.
constexpr uint32_t kMaxReadBytes = 1u << 20;
// A packet takes two bytes at least and gives at most half of Vorbis's largest block.
constexpr uint64_t kMostSamplesPerByte = 4096 / 2;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFolder folder("OggReader");
  CFileManager& files = FuzzCore(folder).GetFileManager();
  folder.Write("CMN/CMN/FUZZ.OGG", Bytes(data, size));
  OggContext ogg(&files);
  uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
  if (!OggOpen("FUZZ.OGG", &dataBytes, &rate, &bits, &channels, &ogg)) return 0;
  if (dataBytes / (2 * channels) > size * kMostSamplesPerByte) std::abort();
  const uint32_t piece = 2 * channels * (uint32_t(size % 509) + 1);
  std::vector<uint8_t> out(piece);
  const uint32_t wanted = std::min(dataBytes, kMaxReadBytes);
  uint32_t done = 0;
  while (done + piece <= wanted && OggRead(out.data(), piece, &ogg)) done += piece;
  OggSeek(0, kSoundSeekStart, &ogg);
  OggRead(out.data(), piece, &ogg);
  OggSeek(0, kSoundSeekCurrent, &ogg);
  OggClose(&ogg);
  return 0;
}
