// IX payloads from outside: the first byte picks the output format and the
// picture size; the decoder must never read or write outside its pictures.
#include <cstdint>
#include <vector>

#include "video/IxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const ix::Format kFormats[3] = {ix::Format::Rgb555, ix::Format::Rgb565, ix::Format::Rgb32};
  const ix::Format format = kFormats[data[0] % 3];
  const int width = 8 * (1 + (data[0] >> 2 & 7)), height = 8 * (1 + (data[0] >> 5));
  CIxDecoder codec;
  codec.SetOutputFormat(format, height, width);
  const size_t bytes = static_cast<size_t>(width) * height * codec.BytesPerPixel();
  std::vector<uint8_t> reference(bytes, 0x55), target(bytes, 0xAA);
  codec.DecodeFrame(data + 1, size - 1, reference.data(), target.data());
  return 0;
}
