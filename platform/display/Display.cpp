#include "platform/display/Display.h"

#include <cstring>

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/SdlDisplay.h"

namespace plat {

namespace {

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits.
constexpr uint32_t Widen5(uint32_t value) { return (value << 3) | (value >> 2); }
constexpr uint32_t Widen6(uint32_t value) { return (value << 2) | (value >> 4); }

struct R5G6B5 {
  using Pixel = uint16_t;
  static uint32_t ToXrgb(uint32_t p) {
    return Widen5(p >> 11) << 16 | Widen6((p >> 5) & 0x3F) << 8 | Widen5(p & 0x1F);
  }
};

struct R5G5B5 {
  using Pixel = uint16_t;
  static uint32_t ToXrgb(uint32_t p) {
    return Widen5((p >> 10) & 0x1F) << 16 | Widen5((p >> 5) & 0x1F) << 8 | Widen5(p & 0x1F);
  }
};

template <typename Layout>
void ConvertRows(const Frame& frame, uint32_t* out) {
  const auto* row = static_cast<const uint8_t*>(frame.pixels);
  for (int y = 0; y < frame.height; ++y, row += frame.pitchBytes, out += frame.width) {
    const auto* in = reinterpret_cast<const typename Layout::Pixel*>(row);
    for (int x = 0; x < frame.width; ++x) out[x] = Layout::ToXrgb(in[x]);
  }
}

void CopyRows(const Frame& frame, uint32_t* out) {
  const auto* row = static_cast<const uint8_t*>(frame.pixels);
  const size_t rowBytes = static_cast<size_t>(frame.width) * 4;
  for (int y = 0; y < frame.height; ++y, row += frame.pitchBytes, out += frame.width) {
    std::memcpy(out, row, rowBytes);
    for (int x = 0; x < frame.width; ++x) out[x] &= 0x00FFFFFF;
  }
}

}  // namespace

int BitsPerPixel(FrameLayout layout) { return layout == FrameLayout::X8R8G8B8 ? 32 : 16; }

void ConvertFrameToXrgb(const Frame& frame, uint32_t* out) {
  switch (frame.layout) {
    case FrameLayout::R5G6B5: ConvertRows<R5G6B5>(frame, out); break;
    case FrameLayout::R5G5B5: ConvertRows<R5G5B5>(frame, out); break;
    case FrameLayout::X8R8G8B8: CopyRows(frame, out); break;
  }
}

std::unique_ptr<IDisplay> CreateDisplay() {
  if (std::unique_ptr<IDisplay> display = SdlDisplay::Create()) return display;
  return std::make_unique<HeadlessDisplay>();
}

}  // namespace plat
