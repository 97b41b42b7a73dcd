// WAVE files from outside: RIFF chunks found, the format read into its
// bounded space and the data read and sought, for the game's and the
// library's format space alike.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/audio/MmioFile.h"
#include "sound/WaveFile.h"

namespace {

struct Input {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
// The installed procedure makes a source from a name alone, so the bytes reach it through this
// global, which is set before each open.
Input g_input;

class CMemorySource : public plat::IMmioSource {
 public:
  int Read(void* buffer, int count) override {
    // A negative count reads nothing, and the position never passes the size, so the subtraction
    // cannot wrap: at position 8 of 10 bytes, a count of 4 gives 2.
    const size_t n = std::min(size_t(std::max(count, 0)), g_input.size - m_position);
    std::memcpy(buffer, g_input.data + m_position, n);
    m_position += n;
    return int(n);
  }
  int Seek(int offset, int origin) override {
    const long base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? long(m_position) : long(g_input.size);
    const long target = base + offset;
    // The end itself is a valid target. A refused seek leaves the position where it was, which
    // Read relies on.
    if (target < 0 || size_t(target) > g_input.size) return -1;
    m_position = size_t(target);
    return int(target);
  }

 private:
  size_t m_position = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool installed = plat::MmioInstallProcedure(
      plat::MakeFourCC("MEMF"), [](const std::string&) { return std::make_unique<CMemorySource>(); });
  if (!installed) return 0;
  g_input = {data, size};
  for (const size_t formatSpace : {kGameWaveFormatBytes, kLibraryWaveFormatBytes}) {
    WaveContext wave(formatSpace);
    uint32_t dataBytes = 0, rate = 0, bits = 0, channels = 0;
    if (!LibraryWaveOpen("fuzz.MEMF+wav", &dataBytes, &rate, &bits, &channels, &wave)) continue;
    // The claimed size may be far beyond the input, so at most 1 MiB is allocated; the last read
    // is held to the same buffer.
    std::vector<uint8_t> out(std::min<uint32_t>(dataBytes, 1 << 20));
    WaveRead(out.data(), uint32_t(out.size()), &wave);
    WaveSeek(0, kSoundSeekStart, &wave);
    WaveSeek(-4, kSoundSeekEnd, &wave);
    WaveRead(out.data(), uint32_t(std::min<size_t>(out.size(), 4)), &wave);
    WaveClose(&wave);
  }
  return 0;
}
