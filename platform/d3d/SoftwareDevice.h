#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/d3d/Device3D.h"

namespace plat {

enum class TargetLayout { Rgb565, Xrgb8888 };

// The pixels a software device draws into; the display layer lends its back
// buffer. The memory must stay where it is until the next BeginScene.
struct RenderTarget {
  void* pixels = nullptr;
  int width = 0;
  int height = 0;
  ptrdiff_t pitchBytes = 0;
  TargetLayout layout = TargetLayout::Xrgb8888;
};

// A deterministic rasterizer behind the device interface. Pixel centres lie
// on whole coordinates; edges follow the top-left rule, so triangles that
// share an edge draw each pixel once. Texture pairs and colours are
// interpolated perspective-correct from rhw, depth linearly in screen space
// into a float depth buffer; fragments with a depth outside 0..1 are
// dropped. Stage 0 only: its colour and alpha operations, with CURRENT read
// as DIFFUSE and a missing texture read as opaque white; magnification
// filtering decides point or linear sampling.
//
// The common states (a texture wrapping by masking, the stage multiplying
// no more than the texel by the diffuse colour or the texture factor, no
// blend or the source over the target by its alpha or whole) are drawn by
// integer spans that correct the perspective every few pixels: within a
// few levels of the exact spans, with the same depths and depth decisions.
// SetExactSpans(true) draws every state exactly.
class SoftwareDevice : public IDevice3D {
 public:
  using TargetSource = std::function<RenderTarget()>;

  // `target` is asked for the pixels at every BeginScene and Clear.
  explicit SoftwareDevice(TargetSource target, const DeviceCaps& caps = FullCaps());

  void Clear(uint32_t flags, uint32_t argb, float z) override;
  void BeginScene() override;
  void EndScene() override { m_inScene = false; }
  // Outside a scene nothing is drawn.
  void DrawPrimitive(uint32_t type, uint32_t vertexFormat, const TLVertex* vertices, uint32_t count,
                     uint32_t flags) override;

  void SetExactSpans(bool exact) { m_exactSpans = exact; }
  // Where the processor runs AVX2, the integer spans draw eight pixels at
  // a time, to the same bits; false keeps them at two.
  void SetEightPixelSpans(bool eight) { m_eightPixelSpans = eight; }

  float DepthAt(int x, int y) const { return m_depth[static_cast<size_t>(y) * m_target.width + x]; }

 private:
  void AcquireTarget();

  TargetSource m_source;
  RenderTarget m_target;
  std::vector<float> m_depth;
  bool m_inScene = false;
  bool m_exactSpans = false;
  bool m_eightPixelSpans = true;
};

}  // namespace plat
