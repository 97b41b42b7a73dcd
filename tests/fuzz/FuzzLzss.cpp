// LZSS streams from outside: the one-shot decoder, and the streaming one in
// reads of varying sizes with seeks, against a source cut anywhere.
#include <algorithm>
#include <cstring>
#include <vector>

#include "files/Lzss.h"

namespace {

// Feeds the codec the input in pieces of at most 256 bytes. Both callbacks keep pos at or below
// size, so the unsigned size - pos in Fill cannot wrap; at the end Fill reports 0 bytes.
struct Source {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  std::vector<uint8_t> buffer = std::vector<uint8_t>(256);
  static uint8_t* Fill(int count, int& available, void* user) {
    auto* self = static_cast<Source*>(user);
    const size_t n = std::min({size_t(count), self->buffer.size(), self->size - self->pos});
    std::memcpy(self->buffer.data(), self->data + self->pos, n);
    self->pos += n;
    available = int(n);
    return self->buffer.data();
  }
  static void Seek(int offset, void* user) {
    auto* self = static_cast<Source*>(user);
    // A negative offset turns into a huge size_t and so lands on the end.
    self->pos = std::min(size_t(offset), self->size);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CLzssCodec codec;
  static const bool ready = codec.Init(kLzssCheckNumber) == kLzssOk;
  if (!ready || size < 1) return 0;
  // The first byte sets the read size and seek offsets; the rest is the stream.
  const uint8_t step = data[0];
  ++data;
  --size;
  std::vector<uint8_t> out(8192);
  LzssDecodeBlock(codec, data, int(size), out.data(), int(out.size()));

  Source source{data, size};
  codec.SetCallbacks(&Source::Fill, &Source::Seek, int(source.buffer.size()), &source);
  if (codec.Open(kLzssDecode) < 0) return 0;
  const int length = std::min(codec.GetLength(), 1 << 16);
  // Pieces are 1 to 61 bytes: step 200 gives 200 % 61 + 1 = 18. The last read may ask for more
  // than remains.
  for (int done = 0, piece = step % 61 + 1; done < length; done += piece) {
    if (codec.Read(out.data(), std::min(piece, int(out.size()))) != 0) break;
  }
  codec.Seek(step, 0);
  codec.Seek(step, 2);
  codec.Read(out.data(), 100);
  codec.Close();
  return 0;
}
