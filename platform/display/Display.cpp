#include "platform/display/Display.h"

#include "platform/display/HeadlessDisplay.h"
#include "platform/display/SdlDisplay.h"
#include "platform/system/CpuFeatures.h"

namespace plat {

namespace {

// A 5- or 6-bit channel widened to 8 bits by repeating its top bits. The
// channels stay in 16 bits until red joins green and blue, so that the
// vectorised loop works on twice the pixels per instruction.
constexpr uint16_t Widen5(uint16_t value) { return static_cast<uint16_t>(value << 3 | value >> 2); }
constexpr uint16_t Widen6(uint16_t value) { return static_cast<uint16_t>(value << 2 | value >> 4); }

constexpr uint32_t Join(uint16_t red, uint16_t green, uint16_t blue) {
  return uint32_t{red} << 16 | static_cast<uint16_t>(green << 8 | blue);
}

struct R5G6B5 {
  using Pixel = uint16_t;
  static uint32_t ToXrgb(uint16_t p) {
    return Join(Widen5(static_cast<uint16_t>(p >> 11)), Widen6(static_cast<uint16_t>(p >> 5 & 0x3F)),
                Widen5(static_cast<uint16_t>(p & 0x1F)));
  }
};

struct R5G5B5 {
  using Pixel = uint16_t;
  static uint32_t ToXrgb(uint16_t p) {
    return Join(Widen5(static_cast<uint16_t>(p >> 10 & 0x1F)), Widen5(static_cast<uint16_t>(p >> 5 & 0x1F)),
                Widen5(static_cast<uint16_t>(p & 0x1F)));
  }
};

struct B8G8R8 {
  struct Pixel {
    uint8_t blue, green, red;
  };
  static uint32_t ToXrgb(Pixel p) { return uint32_t{p.red} << 16 | uint32_t{p.green} << 8 | p.blue; }
};

struct X8R8G8B8 {
  using Pixel = uint32_t;
  static uint32_t ToXrgb(uint32_t p) { return p & 0x00FFFFFF; }
};

// The sizes are copied out first: `out` may alias the frame's int fields, and
// a width read again on every store would keep the loop from vectorising.
// Inlined into each build of the conversion.
template <typename Layout>
[[gnu::always_inline]] inline void ConvertRows(const Frame& frame, uint32_t* out) {
  const auto* row = static_cast<const uint8_t*>(frame.pixels);
  const int width = frame.width;
  const int height = frame.height;
  const ptrdiff_t pitch = frame.pitchBytes;
  for (int y = 0; y < height; ++y, row += pitch, out += width) {
    const auto* in = reinterpret_cast<const typename Layout::Pixel*>(row);
    for (int x = 0; x < width; ++x) out[x] = Layout::ToXrgb(in[x]);
  }
}

[[gnu::always_inline]] inline void ConvertFrame(const Frame& frame, uint32_t* out) {
  switch (frame.layout) {
    case FrameLayout::R5G6B5: ConvertRows<R5G6B5>(frame, out); break;
    case FrameLayout::R5G5B5: ConvertRows<R5G5B5>(frame, out); break;
    case FrameLayout::B8G8R8: ConvertRows<B8G8R8>(frame, out); break;
    case FrameLayout::X8R8G8B8: ConvertRows<X8R8G8B8>(frame, out); break;
  }
}

void ConvertFramePortable(const Frame& frame, uint32_t* out) { ConvertFrame(frame, out); }

#if defined(__x86_64__) || defined(__i386__)
// Twice the pixels per instruction.
[[gnu::target("avx2")]] void ConvertFrameAvx2(const Frame& frame, uint32_t* out) { ConvertFrame(frame, out); }

auto ChooseFrameConversion() { return plat::HasAvx2() ? &ConvertFrameAvx2 : &ConvertFramePortable; }
#else
auto ChooseFrameConversion() { return &ConvertFramePortable; }
#endif

}  // namespace

int BitsPerPixel(FrameLayout layout) {
  switch (layout) {
    case FrameLayout::B8G8R8: return 24;
    case FrameLayout::X8R8G8B8: return 32;
    case FrameLayout::R5G6B5:
    case FrameLayout::R5G5B5: break;
  }
  return 16;
}

void ConvertFrameToXrgb(const Frame& frame, uint32_t* out) {
  static const auto convert = ChooseFrameConversion();
  convert(frame, out);
}

std::unique_ptr<IDisplay> CreateDisplay() {
  if (std::unique_ptr<IDisplay> display = SdlDisplay::Create()) return display;
  return std::make_unique<HeadlessDisplay>();
}

std::optional<DisplayEvent> IDisplay::PollEvent() {
  const std::optional<DisplayEvent> event = NextEvent();
  if (event && m_hook.procedure != nullptr) m_hook.procedure(m_hook.userData, *event);
  return event;
}

IDisplay::EventHook IDisplay::SetEventHook(const EventHook& hook) {
  const EventHook replaced = m_hook;
  m_hook = hook;
  return replaced;
}

}  // namespace plat
