// The software front end of a mesh draw and the flush of the polygons that
// the drawing variants deferred to the end of the frame.
#include <algorithm>

#include "base/Processor.h"
#include "display/DirectDrawSurface.h"
#include "display/PixelFormat.h"
#include "raster/Rasterizer.h"
#include "render3d/MeshPipeline.h"

namespace {

// Rows of the variant table by the diffuse and specular bits, then the texture sets.
MeshVariant VariantOf(uint32_t colours, uint32_t textures) {
  static constexpr MeshVariant kTable[4][3] = {
      {MeshVariant::kFlat, MeshVariant::kTex1, MeshVariant::kTex2},
      {MeshVariant::kDiffuse, MeshVariant::kDiffuseTex1, MeshVariant::kDiffuseTex2},
      {MeshVariant::kSpecular, MeshVariant::kSpecularTex1, MeshVariant::kSpecularTex2},
      {MeshVariant::kDiffuseSpecular, MeshVariant::kDiffuseSpecularTex1, MeshVariant::kDiffuseSpecularTex2},
  };
  // Neither index is checked here, so the row must be 0 to 3 and the column 0 to 2; the masks in
  // SelectMeshVariant keep them there.
  return kTable[colours][textures];
}

// The texture level the software flush binds: the settings' finest level, within the chain.
int TextureLevel(const CSurface& texture, const uint8_t* settings) {
  // A surface that reports zero levels counts as having one. With 4 levels and a setting of 6 the
  // result is level 3; without settings it is level 0.
  const int last = texture.mipLevels > 0 ? static_cast<int>(texture.mipLevels) - 1 : 0;
  return std::min(settings != nullptr ? static_cast<int>(settings[2]) : 0, last);
}

bool Palettized(const CSurface& surface) { return (surface.format.flags & PF_PALETTED) != 0; }

void UnlockSurface(CSurface& surface) {
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}

}  // namespace

// Bits outside the mask, such as bit 8, have no say. Bits inside it that no case lists send the
// draw to kFlat, and that includes bits 9 and 10, where RenderSoft puts the camera's projection
// mode.
MeshVariant SelectMeshVariant(uint32_t flags) {
  switch (flags & 0x60EFF) {
    case 0x1:
    case 0x3:
    case 0x20000:
    case 0x20001:
    case 0x20003:
    case 0x40000:
    case 0x40001:
    case 0x40003:
    case 0x60000:
    case 0x60001:
    case 0x60003:
      // Bits 17 and 18 give the row; bits 0 and 1 give the column, both set meaning two texture
      // sets. 0x20003 is row 1, column 2: kDiffuseTex2. 0x40001 is row 2, column 1: kSpecularTex1.
      return VariantOf((flags >> 17) & 3, (flags & 3) == 3 ? 2 : flags & 1);
    default:
      return MeshVariant::kFlat;
  }
}

void CMeshPipeline::SetVariantRoutine(MeshVariant variant, MeshVariantRoutine routine) {
  m_variants[static_cast<int>(variant)] = routine;
}

// Both pointers are stored as they are, so what they point to must outlive their use. Without a
// rasterizer the flush does nothing; without settings it draws without depth and from level 0.
void CMeshPipeline::SetRasterizer(CRasterizer* rasterizer, const uint8_t* settings) {
  m_rasterizer = rasterizer;
  m_softSettings = settings;
}

// A flagged material is copied, so that later changes to the original do not reach the group. The
// result then points into m_frameMaterials and holds only while that element stays in place. Other
// materials, null included, pass through.
const CMaterial* CMeshPipeline::GroupMaterial(const CMaterial* material) {
  if (material == nullptr || !(material->flags & MATERIAL_COPIED_PER_FRAME)) return material;
  m_frameMaterials.push_back(*material);
  return &m_frameMaterials.back();
}

// The override material wins over the override table, and the table over the mesh's own list. The
// result has one entry more than the mesh has groups, a closing null.
void CMeshPipeline::CollectMaterialGroups(const MeshView& mesh) {
  m_groupMaterials.clear();
  if (m_overrideMaterial != nullptr) {
    // One copy serves every group.
    m_groupMaterials.assign(mesh.groupCount, GroupMaterial(m_overrideMaterial));
  } else {
    const CMaterial* const* list = m_overrideTable != nullptr ? m_overrideTable : mesh.materials;
    for (uint32_t g = 0; g < mesh.groupCount; ++g) {
      m_groupMaterials.push_back(list != nullptr ? GroupMaterial(list[g]) : nullptr);
    }
  }
  m_groupMaterials.push_back(nullptr);
}

// Each stage adds to the flags the bit for the colours it has provided, and the result picks the
// drawing variant. Lighting takes m_sourceColours as input and then replaces it with its output,
// so the diffuse mode must set it beforehand.
uint32_t CMeshPipeline::ColourStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                     uint32_t flags) {
  if (m_diffuseMode != PIPE_MODE_NONE) {
    flags |= GetDiffuseFlag();
    m_sourceColours = m_diffuse.data();
  }
  if (flags & PIPE_LIGHTING) {
    StartTimer(kTimerLighting);
    PrepareLights(camera, node, mesh, flags);
    if (flags & PIPE_SPECULAR_LIGHTING) {
      m_specularOutput = LightVerticesSpecular(camera, node, mesh, flags);
      flags |= PIPE_SPECULAR;
    }
    m_sourceColours = LightVertices(camera, node, mesh, flags);
    flags |= PIPE_DIFFUSE;
    StopTimer(kTimerLighting);
  } else if (m_sourceColours != nullptr) {
    flags |= PIPE_DIFFUSE;
  } else if (flags & PIPE_DEFAULT_COLOURS) {
    m_sourceColours = m_diffuse.data();
    flags |= PIPE_DIFFUSE;
  }
  if (m_specularMode != PIPE_MODE_NONE) flags |= ComputeFogAlpha(camera, node, mesh, flags);
  return flags;
}

// Runs one mesh through transform, texture coordinates, colours and the variant routine. A nonzero
// common outcode ends the work early, but the resets at the end still run.
void CMeshPipeline::RenderSoft(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                               uint32_t callerFlags, uint32_t deferral) {
  m_deferral = deferral;
  // Only the top twelve bits of the caller's flags survive. The projection mode's bits 1 and 2
  // move to bits 9 and 10: a mode of 2 becomes 0x200.
  uint32_t flags = ((mesh.flags & MESH_NO_PLANES) ? PIPE_NO_PLANES | PIPE_TWO_FRAMES : 0) |
                   (callerFlags & 0xFFF00000) | static_cast<uint32_t>((camera.ProjectionMode() & 6) << 8);
  if (m_lights.empty()) flags &= ~(PIPE_LIGHTING | PIPE_SPECULAR_LIGHTING);
  DrawMesh(camera, node, mesh, flags);
  if (!(m_outcodeAnd & FLAG_OUTCODES)) {
    CollectMaterialGroups(mesh);
    flags |= GenerateTexCoords(camera, node, mesh, flags);
  }
  if (!(m_outcodeAnd & FLAG_OUTCODES)) {
    if (mesh.flags & MESH_LIT) flags = ColourStages(camera, node, mesh, flags);
    const MeshVariantRoutine routine = m_variants[static_cast<int>(SelectMeshVariant(flags))];
    StartTimer(kTimerAfterDraw);
    if (routine != nullptr) routine(*this, camera, mesh);
    StopTimer(kTimerAfterDraw);
    m_deferral = 0;
  }
  // Reached by skipped draws too, so an override set for this mesh cannot leak into the next one.
  ResetDrawState();
  m_overrideMaterial = nullptr;
  m_overrideTable = nullptr;
}

// Undoes BindMaterial: it unlocks what that call locked and detaches it from the rasterizer.
// Untextured materials hold no lock, hence the early return.
void CMeshPipeline::ReleaseMaterial(const CMaterial* material) {
  if (material == nullptr || material->texture == nullptr) return;
  CDirectDrawSurface& texture = *material->texture;
  UnlockSurface(texture);
  m_rasterizer->SetTexture(nullptr);
  if (!Palettized(texture)) return;
  UnlockSurface(texture.Palette());
  m_rasterizer->SetPalette(nullptr);
}

// The material must not be null. A textured one stays locked, together with its palette, until
// ReleaseMaterial, so each bind needs its matching release.
void CMeshPipeline::BindMaterial(const CMaterial* material) {
  const bool depth = m_softSettings != nullptr && m_softSettings[1] != 0;
  if (material->texture == nullptr) {
    // Untextured: one flat colour, the material's own.
    m_rasterizer->SetFlatColor(PackColour(material->colour * 255.0f));
    m_rasterizer->SetRenderFlags(RASTER_FLAT | (depth ? RASTER_DEPTH | RASTER_ZBUFFER : 0));
    return;
  }
  CDirectDrawSurface& texture = *material->texture;
  texture.LockWithFlags(SURFACE_LOCK_READ, TextureLevel(texture, m_softSettings));
  m_rasterizer->SetTexture(&texture);
  // The four starting values differ by two bits: a palette adds 0x8000 and a colour key adds
  // 0x400000, so a keyed palettized texture ends at 0x60800A.
  uint32_t flags = 0x20000A;
  const bool opaqueKey = (material->flags & MATERIAL_ALPHA_TESTED) != 0;
  if (Palettized(texture)) {
    texture.Palette().LockWithFlags(SURFACE_LOCK_WRITE, 0);
    m_rasterizer->SetPalette(&texture.Palette());
    flags = 0x20800A;
    if (opaqueKey) {
      m_rasterizer->SetColorKeyIndex(0);
      flags = 0x60800A;
    }
  } else if (opaqueKey) {
    m_rasterizer->SetColorKey(0xFF000000);
    flags = 0x60000A;
  }
  // The rows requested here blend by the transparency factors: a tinted
  // material gives its colour, any other a plain copy.
  const CFloatColor tint = (material->flags & MATERIAL_TINTED) ? material->colour : CFloatColor(1, 1, 1, 1);
  m_rasterizer->SetTransparencyColor(tint.r, tint.g, tint.b, tint.a);
  flags |= RASTER_VAR | RASTER_GOURAUDMONO;
  if (depth) flags |= RASTER_DEPTH | RASTER_ZBUFFER;
  m_rasterizer->SetRenderFlags(flags);
}

void CMeshPipeline::DrawDeferredPolygon(const CBatchPolygon& polygon) {
  RasterStateRecord& state = RasterState;
  state.vertexEnd = state.vertexBuffer;
  // Clamping the start first keeps the subtraction below from wrapping around. With 10 stored
  // vertices, a polygon of 5 starting at 8 is cut to 2 corners and then not drawn.
  const uint32_t first = std::min<uint32_t>(polygon.firstVertex, static_cast<uint32_t>(m_deferredVertices.size()));
  const uint32_t count = std::min<uint32_t>({polygon.count, static_cast<uint32_t>(m_deferredVertices.size()) - first,
                                             static_cast<uint32_t>(kRasterVertexCapacity)});
  for (uint32_t k = 0; k < count; ++k) {
    const CBatchVertex& in = m_deferredVertices[first + k];
    // Every row reads the light and the texture pair: absent fields get the neutral values.
    RasterVertex out{in.x, in.y, in.rhw, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    if (polygon.fieldMask & BATCH_FIRST_PAIR) {
      out.u = in.u0;
      out.v = in.v0;
    }
    if (polygon.fieldMask & BATCH_DIFFUSE) {
      // Bytes become 0 to 1 in the order red, green, blue: 0xFF804000 gives about 0.502, 0.251 and
      // 0. The alpha byte is not read.
      out.c0 = static_cast<float>((in.diffuse >> 16) & 0xFF) * (1.0f / 255.0f);
      out.c1 = static_cast<float>((in.diffuse >> 8) & 0xFF) * (1.0f / 255.0f);
      out.c2 = static_cast<float>(in.diffuse & 0xFF) * (1.0f / 255.0f);
    }
    *state.vertexEnd++ = out;
  }
  if (count < 3) return;
  // The row is the one selected by BindMaterial's render flags, so the binding must come before
  // this call. The corners are passed through RasterState, not as arguments.
  if (m_rasterizer->Row()->featureFlags & RASTER_LINEAR_TWIN) {
    m_rasterizer->DrawTriangle();
  } else {
    state.setupRoutine();
  }
}

// Sorts pointers rather than polygons, so m_deferredPolygons must not change until the loop is
// done. The list is read here but not emptied.
void CMeshPipeline::FlushDeferredPolygonsSoft() {
  if (m_deferredPolygons.empty() || m_rasterizer == nullptr) return;
  m_sortedPolygons.clear();
  for (const CBatchPolygon& polygon : m_deferredPolygons) m_sortedPolygons.push_back(&polygon);
  // Smaller depths are drawn first. The stable sort keeps polygons of equal depth in the order
  // they were deferred.
  std::stable_sort(m_sortedPolygons.begin(), m_sortedPolygons.end(),
                   [](const CBatchPolygon* a, const CBatchPolygon* b) { return a->depth < b->depth; });
  StartTimer(kTimerAfterDraw);
  const CMaterial* bound = nullptr;
  uint32_t boundSecond = 0;
  for (const CBatchPolygon* polygon : m_sortedPolygons) {
    // Neighbours in the sorted order that share material and second key also share one binding,
    // which saves the lock and unlock between them.
    if (polygon->material != bound || polygon->secondKey != boundSecond) {
      ReleaseMaterial(bound);
      bound = polygon->material;
      boundSecond = polygon->secondKey;
      if (bound != nullptr) BindMaterial(bound);
    }
    // A polygon without a material has nothing to be drawn with: the row
    // chosen for the previous material may read a texture now unlocked.
    if (bound != nullptr) DrawDeferredPolygon(*polygon);
  }
  // The loop releases a material only when the next one differs, so the last one is still locked
  // here.
  ReleaseMaterial(bound);
  StopTimer(kTimerAfterDraw);
}
