// Movies from outside, read from memory: the header, up to 64 frame records
// (looping), and every chunk walk the decoder makes.
#include <cstdint>

#include "video/YvmPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CYvmPlayer player;
  player.SetSource(kYvmMemoryBlock);
  if (!player.OpenSource(data, size) || player.ReadHeader(16) != kYvmOk) return 0;
  // Inputs of even size loop, so the reading may never run out by itself; the bound of 64 ends it.
  player.SetLoop(size % 2 == 0);
  player.StartReading(3);
  for (int n = 0; n < 64 && player.ReadFrame() == kYvmOk; ++n) {
    // A movie that counts no frames would make this a division by zero, hence the 1.
    CYvmFrame* frame = player.FindFrame(n % (player.FrameCount() > 0 ? player.FrameCount() : 1));
    if (!frame) continue;
    int length = 0;
    for (const char* tag : {"IX", "JP", "XV", "AA", "BB"}) {
      if (const uint8_t* payload = frame->FindChunk(tag, length, player.Channel())) {
        // Touching the payload's last byte lets a sanitizer catch a length that runs past the
        // chunk's memory; volatile keeps the read.
        volatile uint8_t sink = length > 0 ? payload[length - 1] : 0;
        (void)sink;
      }
    }
    frame->DispatchOtherChunks([](const char*, const uint8_t* payload, int length) {
      volatile uint8_t sink = length > 0 ? payload[length - 1] : 0;
      (void)sink;
    });
    player.ReleaseFrame(frame->Number());
  }
  return 0;
}
