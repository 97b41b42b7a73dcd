/*
 * Turns materials into Direct3D states and polygon corners into one triangle list, which Flush
 * hands to the device in a single call. After InitDevice, a caller binds a material, then for each
 * polygon calls BeginPolygon, fills the cursor vertex's colours and texture pairs, and calls
 * EmitVertex once per corner. BindMaterial and EmitVertex meet in the renderer's constant colour,
 * constant alpha and their two switches. Device states take effect when Flush draws, so waiting
 * vertices must be flushed before another material is bound. Without a device, binding does
 * nothing and Flush only rewinds.
 */
#include "render3d/Renderer3D.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <new>

#include "base/Log.h"
#include "render3d/DbScene.h"
#include "render3d/Scene3D.h"

using namespace plat;

namespace {

constexpr uint32_t kNvidiaVendor = 0x10DE;
// Triangle-list entries a polygon of n corners takes.
size_t ListEntries(uint32_t corners) { return corners < 3 ? corners : 3 * (size_t{corners} - 2); }

uint32_t Pack(const CFloatColor& c) { return CColor(c).value; }

void SetStage0(IDevice3D& device, uint32_t type, uint32_t value) { device.SetTextureStageState(0, type, value); }

// Stage 0 arguments texture and diffuse, both operations taking the vertex's.
void SelectVertexColour(IDevice3D& device) {
  SetStage0(device, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  SetStage0(device, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  // The texture stays set as the first argument though it is ignored, so a later binding can
  // select texture, vertex colour or their product by changing the operation alone.
  SetStage0(device, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  SetStage0(device, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  SetStage0(device, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  SetStage0(device, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
}

void FilterLinear(IDevice3D& device) {
  SetStage0(device, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  SetStage0(device, D3DTSS_MINFILTER, D3DTFG_LINEAR);
}

// Direct3D ends the cascade at the first stage whose colour operation is disabled, so stage 0's
// result goes on to blending unchanged.
void DisableStages1And2(IDevice3D& device) {
  for (uint32_t stage : {1u, 2u}) {
    device.SetTextureStageState(stage, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device.SetTextureStageState(stage, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  }
}

void SetAlphaTest(IDevice3D& device, const CMaterial& material) {
  if (material.flags & MATERIAL_ALPHA_TESTED) {
    device.SetRenderState(D3DRS_ALPHATESTENABLE, 1);
    // Reference 1 with greater-or-equal drops only pixels whose alpha is 0.
    device.SetRenderState(D3DRS_ALPHAREF, 1);
    device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  } else {
    device.SetRenderState(D3DRS_ALPHATESTENABLE, 0);
  }
}

}  // namespace

// ---------------------------------------------------------------- CD3DRenderState

void CD3DRenderState::Reset(IDevice3D& device) {
  SetStage0(device, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  SetStage0(device, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
  device.SetRenderState(D3DRS_ALPHABLENDENABLE, 0);
  SelectVertexColour(device);
  device.SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device.SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  FilterLinear(device);
  debugColour = 0;
  defaults = true;
}

void CD3DRenderState::BindMaterial(CRenderer3D& renderer, const CMaterial* material) {
  IDevice3D* device = renderer.Device();
  if (device == nullptr) return;
  // Reset leaves debugColour at 0, so successive null materials get 0x102030, 0x204060, 0x306090
  // and so on. The colour reaches the device through the diffuse value that EmitVertex writes.
  if (material == nullptr) {
    debugColour += 0x102030;
    renderer.SetConstantColor(debugColour);
    renderer.constantColourOn = true;
    SetStage0(*device, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    return;
  }
  if (material->texture == nullptr) {
    SetStage0(*device, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
    device->SetRenderState(D3DRS_ALPHATESTENABLE, 0);
    return;
  }
  device->SetTexture(0, material->texture->GetTexture());
  const uint32_t packed = Pack(material->colour);
  // Tested first, so an additive material ignores the factor-blended flag and the texture's alpha
  // mask.
  if (material->flags & MATERIAL_ADDITIVE) {
    if (material->flags & MATERIAL_TINTED) {
      renderer.SetConstantColor(packed);
      renderer.constantColourOn = true;
      // The doubling makes a half-bright tint neutral: 0x80 gives 128 / 255 * 2, about 1, and
      // larger values brighten the texture.
      SetStage0(*device, D3DTSS_COLOROP, D3DTOP_MODULATE2X);
    } else {
      renderer.constantColourOn = false;
      SetStage0(*device, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    // Added light hides nothing behind it, so its depth is not recorded and polygons drawn later
    // can still show there.
    device->SetRenderState(D3DRS_ZWRITEENABLE, 0);
    return;
  }
  // The material's colour travels in the texture factor here instead of the vertices, so
  // EmitVertex's switches are left alone and stage 0 does not use the vertex diffuse.
  if (material->flags & MATERIAL_FACTOR_BLENDED) {
    SetStage0(*device, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage0(*device, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetStage0(*device, D3DTSS_COLORARG2, D3DTA_TFACTOR);
    SetStage0(*device, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStage0(*device, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    SetStage0(*device, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
    DisableStages1And2(*device);
    device->SetRenderState(D3DRS_TEXTUREFACTOR, packed);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    // This value sets both factors by itself, source alpha and its inverse; the destination state
    // below names the same inverse.
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_BOTHSRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    SetAlphaTest(*device, *material);
    return;
  }
  // An eight-bit alpha channel, as in A8R8G8B8, enters here; a one-bit mask falls through to the
  // last case. The source factor ONE adds the texture's colour unscaled, which suits colours
  // already multiplied by their alpha.
  if (MaskBitCount(material->texture->format.alphaMask) > 1) {
    renderer.constantColourOn = false;
    renderer.alphaOn = false;
    SetStage0(*device, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    SetStage0(*device, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    SetStage0(*device, D3DTSS_COLORARG2, D3DTA_CURRENT);
    SetStage0(*device, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetStage0(*device, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetStage0(*device, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
    DisableStages1And2(*device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    return;
  }
  // EmitVertex will replace only the alpha of each vertex with the material's. Colour is then
  // texture times vertex colour, while blending uses that vertex alpha and not the texture's.
  renderer.alphaOn = true;
  renderer.constantColourOn = false;
  renderer.SetConstantColor(packed);
  SetStage0(*device, D3DTSS_COLOROP, D3DTOP_MODULATE);
  SetStage0(*device, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  SetAlphaTest(*device, *material);
}

// ---------------------------------------------------------------- CRenderer3D

// The vertex buffer starts as all-zero vertices without being written:
// calloc's fresh pages read as zero, so only the part that scenes fill is
// ever brought into memory, where value-initialising the whole 2.6 MB made
// every start pay for it.
CRenderer3D::CRenderer3D()
    : m_buffer(static_cast<CTLVertex*>(std::calloc(kVertexCapacity, sizeof(CTLVertex)))) {
  // calloc reports failure by returning null, and the emission methods write through the cursor
  // without testing it.
  if (!m_buffer) throw std::bad_alloc();
  m_cursor = m_buffer.get();
  m_fanStart = m_buffer.get();
}

// Defined here because deleting the scenes needs the complete CScene3D, which the header only
// declares.
CRenderer3D::~CRenderer3D() = default;

void CRenderer3D::ProbeDevice(IDevice3D& device) {
  const DeviceCaps& caps = device.Caps();
  const struct {
    uint32_t caps;
    uint32_t bit;
    const char* line;
  } lines[] = {
      {caps.sourceBlendCaps, D3DPBLENDCAPS_BOTHSRCALPHA, "src D3DBLENDCAPS_BOTHSRCALPHA"},
      {caps.sourceBlendCaps, D3DPBLENDCAPS_BOTHINVSRCALPHA, "src D3DPBLENDCAPS_BOTHINVSRCALPHA"},
      {caps.sourceBlendCaps, D3DPBLENDCAPS_SRCALPHA, "src D3DPBLENDCAPS_SRCALPHA"},
      {caps.sourceBlendCaps, D3DPBLENDCAPS_INVSRCALPHA, "src D3DPBLENDCAPS_INVSRCALPHA"},
      {caps.destinationBlendCaps, D3DPBLENDCAPS_SRCALPHA, "dest D3DPBLENDCAPS_SRCALPHA"},
      {caps.destinationBlendCaps, D3DPBLENDCAPS_INVSRCALPHA, "dest D3DPBLENDCAPS_INVSRCALPHA"},
      {caps.rasterCaps, D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT, "D3DPRASTERCAPS_TRANSLUCENTSORTINDEPENDENT"},
  };
  for (const auto& entry : lines) {
    if (entry.caps & entry.bit) TraceStream << entry.line << '\n';
  }
  // Either compare bit is enough. GREATER with 63 passes alpha 64 and above, until SetAlphaTest
  // sets its own reference and function.
  if (caps.alphaCompareCaps & (D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS)) {
    device.SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
    device.SetRenderState(D3DRS_ALPHAREF, 63);
    m_state.capabilityBits |= CD3DRenderState::kAlphaTestUsable;
  }
  m_state.capabilityBits |= CD3DRenderState::kProbed;
  // EmitVertex relies on this: the triangles it adds from the fourth corner on wind opposite to
  // the first one, so culling either side would lose part of a polygon.
  device.SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  m_state.cullMode = D3DCULL_NONE;
  device.SetRenderState(D3DRS_ZENABLE, 1);
  device.SetRenderState(D3DRS_TEXTUREPERSPECTIVE, 1);
  SelectVertexColour(device);
  FilterLinear(device);
  // Clamping lasts only until the Reset at the end of the probe, which sets wrap addressing.
  SetStage0(device, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  SetStage0(device, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device.SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  device.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  if (caps.vendorId == kNvidiaVendor) {
    m_state.nvidia = true;
    TraceStream << "NVIDIA card\n";
  }
  m_state.Reset(device);
}

void CRenderer3D::InitDevice(const CRendererSetup& setup) {
  // Stored first, since MakeColourSurface reads the screen size from it.
  m_setup = setup;
  m_device = setup.device;
  m_textureSettings.hardware = m_device != nullptr;
  m_textureSettings.displayFormat = setup.displayFormat;
  m_textureSettings.textureFormat = m_device != nullptr ? CPixelFormat(PIXEL_A8R8G8B8) : setup.displayFormat;
  m_textureSettings.openFile = setup.openFile;
  // Cleared before the probe, which only ORs bits in; without a device they stay 0.
  m_state.capabilityBits = 0;
  m_state.optionA = 0;
  m_state.optionB = 1;
  if (m_device != nullptr) ProbeDevice(*m_device);
  m_batch.Link(this, &m_state);
  m_zSurface.Create(setup.screenWidth, setup.screenHeight, setup.zFormat, 0, 1);
  MakeColourSurface();
}

void CRenderer3D::Flush() {
  if (m_device != nullptr && m_cursor != m_buffer.get()) {
    m_device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX, m_buffer.get(),
                            static_cast<uint32_t>(VertexCount()), D3DDP_DONOTUPDATEEXTENTS | D3DDP_DONOTLIGHT);
  }
  // Rewinding leaves the old vertices' contents in place, so a caller must set every colour and
  // texture field it relies on.
  m_cursor = m_buffer.get();
  m_fanStart = m_cursor;
  accumulatedFlags = 0;
}

bool CRenderer3D::LoadDbFile(const std::string& name, CDbScene& scene) {
  // Calling an empty std::function would throw, outside the try block below.
  if (!m_setup.openFile) return false;
  std::unique_ptr<std::istream> in = m_setup.openFile("db\\" + name + ".db");
  if (!in) return false;
  // A scene the reader refuses is reported by the callers like a missing
  // file, instead of ending the program.
  try {
    return scene.Load(*in);
  } catch (const std::exception&) {
    return false;
  }
}

void CRenderer3D::ReleaseTextureSurfaces() {
  // Only the surfaces are released. The cache entries stay, so pointers to them remain valid and
  // RestoreTextureSurfaces can reload each one in place by its key.
  for (auto& [name, texture] : m_textures) texture->surface.Release();
}

void CRenderer3D::RestoreTextureSurfaces() {
  for (auto& [name, texture] : m_textures) LoadTexture(name, texture->surface, m_textureSettings);
}

void CRenderer3D::ReleaseSurfaces() {
  ReleaseTextureSurfaces();
  m_colourSurface.Release();
}

void CRenderer3D::RestoreSurfaces() {
  RestoreTextureSurfaces();
  MakeColourSurface();
}

void CRenderer3D::MakeColourSurface() {
  // Both sizes are 0 until InitDevice has stored a setup.
  if (m_setup.screenWidth == 0 || m_setup.screenHeight == 0) return;
  m_colourSurface.Initialize(m_setup.screenWidth, m_setup.screenHeight, CPixelFormat(PIXEL_R5G6B5),
                             DDSURFACE_VIDEO_MEMORY);
}

CTexture& CRenderer3D::GetTexture(const std::string& name) {
  // An unknown name gets a null entry, which the test below fills. The texture lives on the heap,
  // so the returned reference survives later insertions.
  std::unique_ptr<CTexture>& texture = m_textures[name];
  if (!texture) {
    texture = std::make_unique<CTexture>();
    texture->Load(name, m_textureSettings);
  }
  return *texture;
}

// ---------------------------------------------------------------- vertex emission

void CRenderer3D::BeginPolygon(uint32_t corners) {
  // Five corners take 9 entries: with 65526 in use they fit exactly, with 65529 the buffer is
  // flushed first.
  if (VertexCount() + ListEntries(corners) > kVertexCapacity) Flush();
  m_fanStart = m_cursor;
}

// Must precede the corner's EmitVertex, which moves the cursor on.
void CRenderer3D::SetTexCoord0(const float* uv) {
  m_cursor->u0 = uv[0];
  m_cursor->v0 = uv[1];
}

void CRenderer3D::SetTexCoord1(const float* uv) {
  m_cursor->u1 = uv[0];
  m_cursor->v1 = uv[1];
}

void CRenderer3D::EmitVertex(const float* p) {
  // True from the fourth corner on, once the first triangle's three entries are written.
  const bool fanning = m_cursor - m_fanStart >= 3;
  // The fan-to-list step writes two entries past the vertex.
  if (VertexCount() + (fanning ? 3 : 1) > kVertexCapacity) return;
  CTLVertex& vertex = *m_cursor;
  vertex.x = p[0];
  vertex.y = p[1];
  vertex.z = p[2];
  vertex.rhw = p[3];
  // The constant colour replaces all four channels and so wins over the alpha switch. With alpha
  // alone, diffuse 0xFF336699 and constant alpha 0x80000000 give 0x80336699.
  if (constantColourOn) {
    vertex.diffuse = constantColour;
  } else if (alphaOn) {
    vertex.diffuse = (vertex.diffuse & 0x00FFFFFF) | constantAlpha;
  }
  ++m_cursor;
  if (!fanning) return;
  // For a fan A B C D, D has just been written after A B C. A and D are appended and D's first
  // place takes C, giving A B C, C A D; a fifth corner E adds D A E. D must be copied to the end
  // before its place is overwritten, and ending on the newest corner lets the next step find it
  // just before the cursor.
  CTLVertex* written = m_cursor - 1;
  m_cursor[0] = *m_fanStart;
  m_cursor[1] = *written;
  *written = *(written - 1);
  m_cursor += 2;
}
