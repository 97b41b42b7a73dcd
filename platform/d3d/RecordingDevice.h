#pragma once

#include <vector>

#include "platform/d3d/Device3D.h"

namespace plat {

// Keeps an ordered log of everything asked of it; each draw carries a copy
// of its vertices and of the state in force. Tests read the log.
class RecordingDevice : public IDevice3D {
 public:
  enum class Call { RenderState, StageState, Texture, Viewport, Clear, BeginScene, EndScene, Draw, Transform };
  struct Entry {
    Call call = Call::Draw;
    // RenderState: state, value; StageState: stage, type, value;
    // Texture: stage; Clear: flags, colour; Draw: type, vertex format, flags;
    // Transform: type.
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    const DeviceTexture* texture = nullptr;
    std::vector<TLVertex> vertices;
    DeviceState state;
  };

  explicit RecordingDevice(const DeviceCaps& caps = FullCaps()) : IDevice3D(caps) {}

  void SetRenderState(uint32_t state, uint32_t value) override;
  void SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) override;
  void SetTexture(uint32_t stage, const DeviceTexture* texture) override;
  void SetViewport(const DeviceViewport& viewport) override;
  bool SetTransform(uint32_t type, const DeviceMatrix& matrix) override;
  void Clear(uint32_t flags, uint32_t argb, float z) override;
  void BeginScene() override;
  void EndScene() override;
  void DrawPrimitive(uint32_t type, uint32_t vertexFormat, const TLVertex* vertices, uint32_t count,
                     uint32_t flags) override;

  const std::vector<Entry>& Log() const { return m_log; }
  // The draws alone, in order.
  std::vector<const Entry*> Draws() const;
  void ClearLog() { m_log.clear(); }

 private:
  void Add(Call call, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0);

  std::vector<Entry> m_log;
};

}  // namespace plat
