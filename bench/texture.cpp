// Bringing a texture's device copy up to date at its unlock (a 256x256
// sprite scratch texture in a8r8g8b8, a 512x512 panorama face in r5g6b5)
// beside a memcpy of the texels it writes, and the software 3D device's
// clear of a 1024x768 target beside a memset of the same bytes, measured in
// the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "display/DirectDraw.h"
#include "display/DirectDrawSurface.h"
#include "platform/d3d/RecordingDevice.h"
#include "platform/d3d/SoftwareDevice.h"
#include "platform/display/HeadlessDisplay.h"
#include "platform/input/BufferedInput.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

void Memcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * static_cast<size_t>(state.range(0)) * 4;
  const std::vector<uint8_t> from(bytes, 7);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memcpy)->Arg(256)->Arg(512);

// A DirectDraw object with a 3D device selected, so that textures get their
// device copy.
class TextureDisplay {
 public:
  TextureDisplay() {
    InstallDisplayBackends(std::make_unique<plat::HeadlessDisplay>(), std::make_unique<plat::HeadlessInput>());
    InstallDevice3D(std::make_unique<plat::RecordingDevice>(plat::FullCaps()));
    CDirectDraw::Driver(*CDirectDraw::DriverBegin());
    CDirect3D::SetDevice(&CDirect3D::Devices().front());
  }
  ~TextureDisplay() { InstallDisplayBackends(nullptr, nullptr); }
  TextureDisplay(const TextureDisplay&) = delete;
  TextureDisplay& operator=(const TextureDisplay&) = delete;
};

void TextureUnlock(benchmark::State& state, int format, unsigned side) {
  TextureDisplay display;
  CDirectDrawSurface surface(side, side, CPixelFormat(format), DDSURFACE_TEXTURE | DDSURFACE_MANAGED);
  if (surface.GetTexture() == nullptr) {
    state.SkipWithError("no device copy");
    return;
  }
  for (auto _ : state) {
    surface.LockWithFlags(SURFACE_LOCK_WRITE, 0);
    static_cast<uint8_t*>(surface.pixels)[0] ^= 1;
    surface.flags &= SURFACE_UNLOCK_KEEP;
    surface.Unlock();
    benchmark::DoNotOptimize(surface.GetTexture()->Texels());
  }
}
BENCHMARK_CAPTURE(TextureUnlock, A8R8G8B8_256, PIXEL_A8R8G8B8, 256u);
BENCHMARK_CAPTURE(TextureUnlock, R5G6B5_512, PIXEL_R5G6B5, 512u);

void Memset(benchmark::State& state) {
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight);
  for (auto _ : state) {
    std::memset(frame.data(), 0x40, frame.size() * 4);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(Memset);

void DeviceClear(benchmark::State& state) {
  using namespace plat;
  std::vector<uint32_t> frame(size_t{kWidth} * kHeight);
  SoftwareDevice device([&] { return RenderTarget{frame.data(), kWidth, kHeight, kWidth * 4, TargetLayout::Xrgb8888}; });
  for (auto _ : state) {
    device.Clear(D3DCLEAR_TARGET, 0xFF405060, 1.0f);
    benchmark::DoNotOptimize(frame.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(DeviceClear);

}  // namespace
