// Movies from outside played through the decode step: every frame's JPEG or
// MPEG-4 picture decoded as the player shows it. The input's size picks the
// output: the decoders' own pixels in memory, or pictures converted to the
// player's 15, 16 or 32-bit format.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "video/YvmPacing.h"
#include "video/YvmPlayer.h"

namespace {

// Nobody plays the movie: the decode step is driven frame by frame, and a
// movie's sound goes nowhere.
class QuietSoundOut : public IYvmSoundOut {
 public:
  bool Open(int, bool, int, int, std::function<void()>) override { return true; }
  bool Write(int, const void*) override { return true; }
  void Reset() override {}
  void Pause() override {}
  void Restart() override {}
  void SetVolume(uint32_t) override {}
  void SetPlaybackRate(uint32_t) override {}
  void Close() override {}
};

class QuietTimer : public IYvmFrameTimer {
 public:
  uint32_t Start(uint32_t, std::function<void()>) override { return 1; }
  void Stop(uint32_t) override {}
};

// Keeps the fuzzer on the decoders, not on allocating huge pictures.
constexpr int64_t kMaxPixels = 512 * 512;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr int kFormats[] = {0, 15, 16, 32};
  const int format = kFormats[size % 4];
  CYvmPlayer player;
  player.SetPacing(std::make_unique<QuietSoundOut>(), std::make_unique<QuietTimer>());
  if (player.Open(data, size, format) != kYvmOk) return 0;
  if (int64_t(player.Width()) * player.Height() > kMaxPixels) return 0;
  // Own-format pictures go to memory only for a player with a mask callback;
  // this one gives no background, so no mask is laid.
  if (format != 0) player.SetMaskCallback([](uintptr_t, int, YvmMaskInfo&) {});
  std::vector<uint8_t> output(size_t(player.Width()) * size_t(player.Height()) * 4);
  if (player.Start(output.data(), kYvmOutputMemory, 4) != kYvmOk) return 0;
  // Starting a movie with sound decodes its first frame already.
  for (int n = 0; n < player.FrameCount() && n < 64 && player.IsRunning(); ++n) {
    if (player.DecodeFrame(player.CurrentFrame(), nullptr, 0) != kYvmOk) break;
  }
  player.Close();
  return 0;
}
