// VKT files from outside: the header query, the whole-file decoder and the
// incremental decoder in pieces of varying sizes, against a file cut anywhere.
#include <algorithm>
#include <vector>

#include "sound/Adpcm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = AdpcmInit(kAdpcmCheckNumber) == kAdpcmOk;
  if (!ready || size < 1) return 0;
  const uint8_t piece = data[0];
  ++data;
  --size;
  uint32_t pcmBytes = 0, rate = 0, stereo = 0;
  if (AdpcmGetInfo(data, size, &pcmBytes, &rate, &stereo) == kAdpcmOk) {
    std::vector<int16_t> whole(pcmBytes / 2);
    AdpcmDecodeAll(data, size, whole.data());
  }
  VktDecoder decoder;
  if (AdpcmOpenDecoder(data, size, &decoder) != kAdpcmOk) return 0;
  // The header's frame count is not trusted here: the output holds only what the codes can give.
  const uint32_t channels = decoder.stereo ? 2 : 1;
  const size_t codeFrames = (size - kVktHeaderBytes) * 2 / channels;
  std::vector<int16_t> out((std::min<size_t>(codeFrames, 1 << 20) + 1) * channels);
  int16_t* at = out.data();
  const uint32_t step = piece % 97 + 1;
  for (size_t done = 0; done + step <= out.size() / channels && decoder.framesLeft > 0; done += step) {
    uint32_t shortfall = 0;
    AdpcmDecode(&at, &decoder, step, &shortfall);
    if (shortfall > 0) break;
  }
  return 0;
}
