/*
 * Logs calls instead of drawing. The state setters run the base version first and then Add, so an
 * entry's state already includes its own call; the other calls leave the state as it was. Each
 * entry copies the whole state, so later changes don't reach back into the log.
 */
#include "platform/d3d/RecordingDevice.h"

namespace plat {

void RecordingDevice::Add(Call call, uint32_t a, uint32_t b, uint32_t c) {
  Entry entry;
  entry.call = call;
  entry.a = a;
  entry.b = b;
  entry.c = c;
  entry.texture = m_state.texture;
  entry.state = m_state;
  m_log.push_back(std::move(entry));
}

void RecordingDevice::SetRenderState(uint32_t state, uint32_t value) {
  IDevice3D::SetRenderState(state, value);
  // A number the base ignores is logged too: state 64 appears in a, while the copied state is
  // unchanged.
  Add(Call::RenderState, state, value);
}

void RecordingDevice::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  IDevice3D::SetTextureStageState(stage, type, value);
  Add(Call::StageState, stage, type, value);
}

void RecordingDevice::SetTexture(uint32_t stage, const DeviceTexture* texture) {
  IDevice3D::SetTexture(stage, texture);
  Add(Call::Texture, stage);
  // Add filled in stage 0's texture; for another stage, which the base ignores, this records the
  // one actually passed.
  m_log.back().texture = texture;
}

void RecordingDevice::SetViewport(const DeviceViewport& viewport) {
  IDevice3D::SetViewport(viewport);
  Add(Call::Viewport);
}

bool RecordingDevice::SetTransform(uint32_t type, const DeviceMatrix& matrix) {
  const bool set = IDevice3D::SetTransform(type, matrix);
  Add(Call::Transform, type);
  return set;
}

void RecordingDevice::Clear(uint32_t flags, uint32_t argb, float) { Add(Call::Clear, flags, argb); }
void RecordingDevice::BeginScene() { Add(Call::BeginScene); }
void RecordingDevice::EndScene() { Add(Call::EndScene); }

void RecordingDevice::DrawPrimitive(uint32_t type, uint32_t vertexFormat, const TLVertex* vertices, uint32_t count,
                                    uint32_t flags) {
  Add(Call::Draw, type, vertexFormat, flags);
  // Copied, so the caller may reuse its buffer; it must hold at least count vertices.
  m_log.back().vertices.assign(vertices, vertices + count);
}

std::vector<const RecordingDevice::Entry*> RecordingDevice::Draws() const {
  std::vector<const Entry*> draws;
  for (const Entry& entry : m_log) {
    // These point into m_log, so another logged call or ClearLog can leave them dangling.
    if (entry.call == Call::Draw) draws.push_back(&entry);
  }
  return draws;
}

}  // namespace plat
