/*
 * Holds the state handling that the device backends share. The setters check their indices and
 * store into m_state, which a backend reads when it draws; nothing here draws. DeviceState
 * supplies the starting values, and FullCaps the capabilities a backend can be made with.
 */
#include "platform/d3d/Device3D.h"

namespace plat {

// States not set here stay zero from the arrays' initializers, so the depth test, alpha test and
// blending start off. The transforms start as all zeros, not as identity.
DeviceState::DeviceState() {
  render[D3DRS_TEXTUREPERSPECTIVE] = 1;
  render[D3DRS_ZWRITEENABLE] = 1;
  render[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  render[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  render[D3DRS_CULLMODE] = D3DCULL_CCW;
  render[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  render[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  render[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
  for (uint32_t index = 0; index < kStageCount; ++index) {
    auto& states = stage[index];
    // Only stage 0 starts active, multiplying the texture by the current colour; its alpha comes
    // from the texture alone.
    states[D3DTSS_COLOROP] = index == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    states[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    states[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    states[D3DTSS_ALPHAOP] = index == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    states[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    states[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    states[D3DTSS_ADDRESSU] = D3DTADDRESS_WRAP;
    states[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    states[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    states[D3DTSS_MINFILTER] = D3DTFG_POINT;
  }
}

void IDevice3D::SetRenderState(uint32_t state, uint32_t value) {
  if (state < kRenderStateCount) m_state.render[state] = value;
}

uint32_t IDevice3D::GetRenderState(uint32_t state) const {
  // An unknown number reads as 0, just like a state that holds 0.
  return state < kRenderStateCount ? m_state.render[state] : 0;
}

void IDevice3D::SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value) {
  if (stage < kStageCount && type < kStageStateCount) m_state.stage[stage][type] = value;
}

void IDevice3D::SetTexture(uint32_t stage, const DeviceTexture* texture) {
  // Only the pointer is kept, so the texture must outlive its use by later draws.
  if (stage == 0) m_state.texture = texture;
}

void IDevice3D::SetViewport(const DeviceViewport& viewport) { m_state.viewport = viewport; }

bool IDevice3D::SetTransform(uint32_t type, const DeviceMatrix& matrix) {
  // Slot 0 exists only so that a type is its own index: 1 to 3 are stored, 0 and 4 are refused.
  if (type == 0 || type >= kTransformCount) return false;
  m_state.transforms[type] = matrix;
  return true;
}

DeviceCaps FullCaps() {
  DeviceCaps caps;
  caps.sourceBlendCaps = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_BOTHSRCALPHA |
                         D3DPBLENDCAPS_BOTHINVSRCALPHA;
  caps.destinationBlendCaps = D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA;
  caps.alphaCompareCaps = 0xFF;
  caps.rasterCaps = D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT;
  return caps;
}

}  // namespace plat
