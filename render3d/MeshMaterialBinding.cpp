// The binding of a mesh group's material on the Direct3D device: the classes
// of materials drawn at once, and the answer that defers the blended ones to
// the sorted batch of the frame's end.
#include "display/PixelFormat.h"
#include "render3d/Renderer3D.h"

using namespace plat;

namespace {

// Blended materials: coloured by the transparency colour's alpha, or by a
// texture with a real alpha channel (more than one bit).
bool TintedBlend(const CMaterial& material) {
  return (material.flags & MATERIAL_TINTED) && !(material.flags & (MATERIAL_ADDITIVE | MATERIAL_SUBTRACTIVE));
}

bool AlphaChannelBlend(const CMaterial& material) {
  return MaskBitCount(material.texture->format.alphaMask) > 1;
}

// The factors of the two classes that blend with the frame without sorting.
struct BlendClass {
  uint32_t source;
  uint32_t destination;
};
constexpr BlendClass kAdditive = {D3DBLEND_ONE, D3DBLEND_ONE};
constexpr BlendClass kSubtractive = {D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR};

}  // namespace

int CD3DRenderState::BindMeshMaterial(CRenderer3D& renderer, const CMaterial* material, uint32_t, uint32_t) {
  IDevice3D* device = renderer.Device();
  if (material == nullptr || device == nullptr) {
    BindMaterial(renderer, nullptr);
    return BIND_DRAW;
  }
  const bool deferBlended = (capabilityBits & kProbed) != 0;
  // Without deferral a blended material takes the batch's blended set-up
  // first; the class set below then wins where both set a state.
  if (TintedBlend(*material)) {
    if (deferBlended) return BIND_DEFER;
    BindMaterial(renderer, material);
  }
  if (material->texture == nullptr) {
    renderer.constantColourOn = false;
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    return BIND_DRAW;
  }
  if (AlphaChannelBlend(*material)) {
    if (deferBlended) return BIND_DEFER;
    BindMaterial(renderer, material);
  }
  device->SetTexture(0, material->texture->GetTexture());
  if (material->flags & MATERIAL_ADDITIVE) {
    BindBlendClass(renderer, *material, kAdditive.source, kAdditive.destination);
  } else if (material->flags & MATERIAL_SUBTRACTIVE) {
    BindBlendClass(renderer, *material, kSubtractive.source, kSubtractive.destination);
  } else {
    BindOpaque(renderer, *material);
  }
  return BIND_DRAW;
}

uint32_t CD3DRenderState::DepthEnable() const { return optionB ? cullMode : 0; }

void CD3DRenderState::BindBlendClass(CRenderer3D& renderer, const CMaterial& material, uint32_t source,
                                     uint32_t destination) {
  IDevice3D& device = *renderer.Device();
  if (material.flags & MATERIAL_TINTED) {
    renderer.SetConstantColor(CColor(material.colour).value);
    renderer.constantColourOn = true;
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
  } else {
    renderer.constantColourOn = false;
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  }
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device.SetRenderState(D3DRS_SRCBLEND, source);
  device.SetRenderState(D3DRS_DESTBLEND, destination);
  device.SetRenderState(D3DRS_ZWRITEENABLE, 0);
  device.SetRenderState(D3DRS_ZENABLE, DepthEnable());
}

void CD3DRenderState::BindOpaque(CRenderer3D& renderer, const CMaterial& material) {
  IDevice3D& device = *renderer.Device();
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device.SetRenderState(D3DRS_ZWRITEENABLE, optionB ? 1 : 0);
  device.SetRenderState(D3DRS_ZENABLE, DepthEnable());
  renderer.constantColourOn = false;
  renderer.alphaOn = false;
  device.SetTextureStageState(0, D3DTSS_COLOROP, optionA ? D3DTOP_MODULATE : D3DTOP_SELECTARG1);
  if (!(material.flags & MATERIAL_ALPHA_TESTED)) {
    device.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    return;
  }
  // Colour key: every vertex opaque, so that the texel's alpha alone decides.
  renderer.alphaOn = true;
  renderer.SetConstantColor(0xFFFFFFFF);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
  device.SetRenderState(D3DRS_ALPHAREF, 1);
  device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
}
