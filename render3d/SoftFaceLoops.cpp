// The software face loops and the flush of what they deferred. One template
// per behaviour, instantiated for the twelve vertex contents.
#include "render3d/SoftFaceLoops.h"

#include <algorithm>

#include "display/DirectDrawSurface.h"
#include "display/Exception.h"
#include "display/PixelFormat.h"
#include "raster/Rasterizer.h"
#include "render3d/FaceClipping.h"
#include "render3d/MeshPipeline.h"

namespace {

bool Paletted(const CSurface& surface) { return (surface.format.flags & PF_PALETTED) != 0; }

// Does not ask whether the surface is locked: the caller must hold the lock.
void ReleaseSurface(CSurface& surface) {
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}

// The texture level the flush binds: the settings' finest level, within the chain.
int TextureLevel(const CSurface& texture, const uint8_t* settings) {
  // With settings[2] at 2 and a chain of two levels the result is 1. A surface without levels, or
  // missing settings, gives 0.
  const int last = texture.mipLevels > 0 ? static_cast<int>(texture.mipLevels) - 1 : 0;
  return std::min(settings != nullptr ? static_cast<int>(settings[2]) : 0, last);
}

}  // namespace

// Of the options, byte 0 asks for Gouraud light and byte 1 for the depth buffer. An untextured
// face returns early, so neither the depth option nor the material's flags affect its word.
uint32_t SoftFlagWord(const CMaterial& material, bool textured, bool paletted, const uint8_t* options) {
  const bool gouraud = options[0] != 0;
  if (!textured) return gouraud ? uint32_t{RASTER_GOURAUDMONO} : uint32_t{RASTER_FLAT};
  const bool key = (material.flags & MATERIAL_ALPHA_TESTED) != 0;
  uint32_t word = RASTER_PERSPECTIVE | RASTER_TEXTURE | RASTER_DEPTH | (paletted ? uint32_t{RASTER_PALETTE} : 0u) |
                  (key ? uint32_t{RASTER_OPACITY} : 0u);
  if (options[1] != 0) word |= RASTER_DEPTH | RASTER_ZBUFFER;
  if (material.flags & MATERIAL_TINTED) word |= RASTER_VAR;
  // At most one of these is chosen: additive wins over subtractive, and a face blended either way
  // gets no Gouraud flag.
  if (material.flags & MATERIAL_ADDITIVE) {
    word |= RASTER_ADD;
  } else if (material.flags & MATERIAL_SUBTRACTIVE) {
    word |= RASTER_DESTSUBSRC;
  } else if (gouraud) {
    word |= RASTER_GOURAUDMONO;
  }
  return word;
}

void DrawRasterPolygon(CRasterizer& rasterizer) {
  RasterStateRecord& state = RasterState;
  // The polygon is not passed in: it lies in the shared RasterState between vertexBuffer and
  // vertexEnd. Fewer than three vertices, as when clipping removes a face, draw nothing.
  if (state.vertexEnd - state.vertexBuffer < 3) return;
  if (state.cachedFlags & RASTER_LINEAR_TWIN) {
    rasterizer.DrawTriangle();
  } else {
    state.setupRoutine();
  }
}

void CSoftFaceLoops::SetRasterizer(CRasterizer* rasterizer, const uint8_t* settings) {
  // The settings are kept by pointer, so the bytes must outlive the loops, and a change takes
  // effect at the next binding. Null is allowed and reads as all options 0.
  m_rasterizer = rasterizer;
  m_softSettings = settings;
}

void CSoftFaceLoops::SetTexCoords(const CTexCoord* first, const CTexCoord* second) {
  m_cursors.texCoords0 = first;
  m_cursors.texCoords1 = second;
}

void CSoftFaceLoops::SetCompanions(const uint32_t* perFace, uint32_t meshValue) {
  // perFace holds one value for each face in mesh order, skipped faces included. When it is null,
  // meshValue serves the whole mesh.
  m_faceCompanions = perFace;
  m_meshCompanion = meshValue;
}

void CSoftFaceLoops::SetBindingObserver(SoftBindingObserver observer, void* context) {
  // The observer is told of each BindSoftMaterial call with true, and of each UnbindSoftMaterial
  // call with false. Materials whose faces are deferred get no unbind call, so the two do not
  // always pair up.
  m_bindingObserver = observer;
  m_bindingContext = context;
}

// A lock that fails (a surface without pixels, or one the display layer
// refuses) leaves the texture unlocked: the group is drawn untextured.
bool CSoftFaceLoops::LockSoftTexture(CDirectDrawSurface& texture, uint8_t level) {
  // A level past the chain falls back to the last one: level 5 of three levels becomes 2. The
  // caller has checked that there is at least one level.
  const int chosen = level < texture.mipLevels ? level : static_cast<int>(texture.mipLevels) - 1;
  try {
    texture.LockWithFlags(SURFACE_LOCK_READ, chosen);
  } catch (const Talmor::CDirectDrawException&) {
    // Null pixels bring an exception to the same exit as a lock that returned without pixels.
    texture.pixels = nullptr;
  }
  if (texture.pixels != nullptr) return true;
  texture.flags &= SURFACE_UNLOCK_KEEP;
  return false;
}

// Returns 1 when the rasterizer is ready to draw and the binding must later be undone, or 2 when
// the faces are to be deferred and nothing was locked or set. A null material is drawn in flat
// white.
int CSoftFaceLoops::BindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion,
                                     uint32_t) {
  if (m_bindingObserver != nullptr) m_bindingObserver(m_bindingContext, true, material, companion);
  if (material == nullptr) {
    rasterizer.SetFlatColor(0xFFFFFFFF);
    rasterizer.SetRenderFlags(RASTER_FLAT);
    return 1;
  }
  // A plain tint mixes with what lies behind it, so its faces wait for the depth sort of the
  // flush. Tinted materials that add or subtract are drawn at once.
  if ((material->flags & MATERIAL_TINTED) && !(material->flags & (MATERIAL_ADDITIVE | MATERIAL_SUBTRACTIVE))) {
    return 2;
  }
  static constexpr uint8_t kNoOptions[3] = {0, 0, 0};
  const uint8_t* options = m_softSettings != nullptr ? m_softSettings : kNoOptions;
  // Set before the texture is tried, so the colour is in place if the lock fails and the face is
  // drawn untextured.
  rasterizer.SetFlatColor(PackColourTruncated(material->Diffuse()));
  CDirectDrawSurface* texture = material->texture;
  // A surface without mip levels has no level to lock.
  const bool textured = texture != nullptr && texture->mipLevels > 0 && LockSoftTexture(*texture, options[2]);
  const bool paletted = textured && Paletted(*texture);
  if (textured) {
    rasterizer.SetTexture(texture);
    if (paletted) {
      // The palette is a surface of its own and needs its own lock, which UnbindSoftMaterial
      // releases.
      texture->Palette().LockWithFlags(SURFACE_LOCK_WRITE, 0);
      rasterizer.SetPalette(&texture->Palette());
    }
    if (material->flags & MATERIAL_ALPHA_TESTED) {
      // A paletted texture is keyed by palette index, any other by colour value.
      if (paletted) {
        rasterizer.SetColorKeyIndex(0);
      } else {
        rasterizer.SetColorKey(0xFF000000);
      }
    }
    // Only tinted materials that are also additive or subtractive get here; the others returned 2
    // above.
    if (material->flags & MATERIAL_TINTED) {
      const CFloatColor& factors = material->colour;
      rasterizer.SetTransparencyColor(factors.r, factors.g, factors.b, factors.a);
    }
  }
  rasterizer.SetRenderFlags(SoftFlagWord(*material, textured, paletted, options));
  return 1;
}

void CSoftFaceLoops::UnbindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion) {
  if (m_bindingObserver != nullptr) m_bindingObserver(m_bindingContext, false, material, companion);
  // A texture whose lock failed was bound as none.
  if (material == nullptr || material->texture == nullptr || !(material->texture->flags & SURFACE_LOCK_READ)) return;
  CDirectDrawSurface& texture = *material->texture;
  ReleaseSurface(texture);
  // The rasterizer lets go of the texture, whose pixels may no longer be read once it is unlocked.
  rasterizer.SetTexture(nullptr);
  if (!Paletted(texture)) return;
  ReleaseSurface(texture.Palette());
  rasterizer.SetPalette(nullptr);
}

// Only the near and far planes send a face through the clipper; one that merely crosses a side of
// the view is pushed whole. Either way the polygon ends up in RasterState for DrawRasterPolygon.
template <typename Content>
void CSoftFaceLoops::DrawFaceSoft(const CCamera& camera) {
  const MeshDrawArrays arrays = m_state.FaceSource();
  const MeshFace face = m_cursors.Face();
  if (face.flags & (kOutNear | kOutFar)) {
    ClipDrawFace<Content>(camera, arrays, face);
  } else {
    PushFace<Content>(arrays, face);
  }
  DrawRasterPolygon(*m_rasterizer);
}

// The deferring twin of DrawFaceSoft: it stores the polygon with its material and companion value
// instead of drawing it. The material is held by pointer and must live until
// FlushDeferredPolygonsSoft has run.
template <typename Content>
void CSoftFaceLoops::DeferFaceSoft(const CCamera& camera, const CMaterial* material, uint32_t companion) {
  const MeshDrawArrays arrays = m_state.FaceSource();
  const MeshFace face = m_cursors.Face();
  DeferTarget target{&m_deferredVertices, &m_deferredPolygons, material, companion, m_deferral};
  if (face.flags & (kOutNear | kOutFar)) {
    ClipDeferFace<Content>(camera, arrays, face, target);
  } else {
    DeferWholeFace<Content>(arrays, face, target);
  }
}

// Walks the mesh group by group, one material each, and draws or defers each visible face. The
// flag, index, colour and companion cursors move in step with the faces, so SetTexCoords and
// SetCompanions must have been given this mesh's arrays beforehand.
template <typename Content>
void CSoftFaceLoops::RenderSoftFaces(const CCamera& camera, const MeshView& mesh) {
  m_cursors.flag = m_state.currentFaceFlags;
  m_cursors.vertices = mesh.faceIndices;
  if constexpr (Content::kColours) m_cursors.colours = mesh.cornerGroupVertices;
  const uint32_t* companion = m_faceCompanions;
  uint32_t bound = m_meshCompanion;
  uint32_t facesLeft = mesh.faceCount;
  // A mesh that lends no face counts has no groups to draw.
  const uint32_t groups = mesh.groupFaceCounts != nullptr ? mesh.groupCount : 0;
  for (uint32_t g = 0; g < groups; ++g) {
    const CMaterial* material = m_state.groupMaterials[g];
    // Keeps the groups within the mesh's faces: counts of 5 and 4 in a mesh of 7 faces are drawn
    // as 5 and 2.
    const uint32_t count = std::min<uint32_t>(mesh.groupFaceCounts[g], facesLeft);
    facesLeft -= count;
    // A group without faces has no first face to take a companion value
    // from: it is bound with the last one.
    if (companion != nullptr && count > 0) bound = *companion;
    int result = BindSoftMaterial(*m_rasterizer, material, bound, m_deferral);
    for (uint32_t f = 0; f < count; ++f) {
      // The pointer advances for each face, equal or not, so companion[-1] is the value just read.
      // With companions 4, 4, 9 the group is bound with 4 and rebound with 9 before its third
      // face.
      if (companion != nullptr && *companion++ != bound) {
        if (result == 1) UnbindSoftMaterial(*m_rasterizer, material, bound);
        bound = companion[-1];
        result = BindSoftMaterial(*m_rasterizer, material, bound, m_deferral);
      }
      const uint8_t flag = *m_cursors.flag;
      if (!(flag & FACE_SKIPPED)) {
        if (result == 2) {
          DeferFaceSoft<Content>(camera, material, bound);
        } else {
          DrawFaceSoft<Content>(camera);
        }
      }
      // Runs for skipped faces too; otherwise the next face would read this one's indices and
      // flag.
      m_cursors.Advance<Content>();
    }
    // Only a result of 1 left something bound; a deferred group holds no locks.
    if (result == 1) UnbindSoftMaterial(*m_rasterizer, material, bound);
  }
}

void CSoftFaceLoops::ReleaseFlushMaterial(const CMaterial* material) {
  // Null is accepted, so the flush can call this before its first material and after a polygon
  // without one. No lock flag is tested, because BindFlushMaterial has locked the texture by then.
  if (material == nullptr || material->texture == nullptr) return;
  CDirectDrawSurface& texture = *material->texture;
  ReleaseSurface(texture);
  m_rasterizer->SetTexture(nullptr);
  if (!Paletted(texture)) return;
  ReleaseSurface(texture.Palette());
  m_rasterizer->SetPalette(nullptr);
}

// Sets up a non-null material for sorted polygons. Unlike BindSoftMaterial it takes tinted
// materials as they are, since this is the pass they were deferred to.
void CSoftFaceLoops::BindFlushMaterial(const CMaterial* material) {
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
  uint32_t flags = 0x20000A;
  const bool opaqueKey = (material->flags & MATERIAL_ALPHA_TESTED) != 0;
  if (Paletted(texture)) {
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

void CSoftFaceLoops::DrawDeferredPolygon(const CBatchPolygon& polygon) {
  RasterStateRecord& state = RasterState;
  state.vertexEnd = state.vertexBuffer;
  // Clamping the start first keeps the subtraction below from wrapping round. With 12 stored
  // vertices, a polygon starting at 10 with a count of 5 is cut to 2, which DrawRasterPolygon then
  // drops.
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
      // The light is unpacked from bytes to 0..1: a diffuse of 0xFF804020 gives 128/255, 64/255
      // and 32/255. The top byte is not read.
      out.c0 = static_cast<float>((in.diffuse >> 16) & 0xFF) * (1.0f / 255.0f);
      out.c1 = static_cast<float>((in.diffuse >> 8) & 0xFF) * (1.0f / 255.0f);
      out.c2 = static_cast<float>(in.diffuse & 0xFF) * (1.0f / 255.0f);
    }
    *state.vertexEnd++ = out;
  }
  DrawRasterPolygon(*m_rasterizer);
}

// Draws what the face loops deferred, sorted over all of it rather than mesh by mesh. Neither
// deferred list is emptied here.
void CSoftFaceLoops::FlushDeferredPolygonsSoft() {
  if (m_deferredPolygons.empty() || m_rasterizer == nullptr) return;
  m_sortedPolygons.clear();
  // Pointers are sorted instead of the polygons themselves, so m_deferredPolygons must not change
  // until the loop below is done.
  for (const CBatchPolygon& polygon : m_deferredPolygons) m_sortedPolygons.push_back(&polygon);
  // Ascending depth; the stable sort keeps polygons of equal depth in the order they were
  // deferred, so their overlap does not change from frame to frame.
  std::stable_sort(m_sortedPolygons.begin(), m_sortedPolygons.end(),
                   [](const CBatchPolygon* a, const CBatchPolygon* b) { return a->depth < b->depth; });
  m_state.StartTimer(MeshDrawState::kTimerAfterDraw);
  const CMaterial* bound = nullptr;
  uint32_t boundSecond = 0;
  for (const CBatchPolygon* polygon : m_sortedPolygons) {
    // Neighbours in the sorted order that share material and second key share one binding. The old
    // material is released before the next is bound, since both may use the same texture.
    if (polygon->material != bound || polygon->secondKey != boundSecond) {
      ReleaseFlushMaterial(bound);
      bound = polygon->material;
      boundSecond = polygon->secondKey;
      if (bound != nullptr) BindFlushMaterial(bound);
    }
    // A polygon without a material has nothing to be drawn with: the row
    // chosen for the previous material may read a texture now unlocked.
    if (bound != nullptr) DrawDeferredPolygon(*polygon);
  }
  // The last material has no successor in the loop to release it.
  ReleaseFlushMaterial(bound);
  m_state.StopTimer(MeshDrawState::kTimerAfterDraw);
}

namespace {

// The pipeline's table holds plain function pointers, so this adapter finds the loops through the
// pipeline it is given.
template <typename Content>
void RenderSoftRoutine(CMeshPipeline& pipeline, const CCamera& camera, const MeshView& mesh) {
  pipeline.FaceLoops().RenderSoftFaces<Content>(camera, mesh);
}

}  // namespace

// Registers one instantiation per vertex content. The MeshFormat arguments are diffuse, specular
// and the number of texture coordinate sets, so kDiffuseTex1 pairs with <true, false, 1>; a
// mismatch would make the loop read arrays the mesh does not supply.
void CSoftFaceLoops::Install(CMeshPipeline& pipeline) {
  pipeline.SetVariantRoutine(MeshVariant::kFlat, &RenderSoftRoutine<MeshFormat<false, false, 0>>);
  pipeline.SetVariantRoutine(MeshVariant::kTex1, &RenderSoftRoutine<MeshFormat<false, false, 1>>);
  pipeline.SetVariantRoutine(MeshVariant::kTex2, &RenderSoftRoutine<MeshFormat<false, false, 2>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuse, &RenderSoftRoutine<MeshFormat<true, false, 0>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuseTex1, &RenderSoftRoutine<MeshFormat<true, false, 1>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuseTex2, &RenderSoftRoutine<MeshFormat<true, false, 2>>);
  pipeline.SetVariantRoutine(MeshVariant::kSpecular, &RenderSoftRoutine<MeshFormat<false, true, 0>>);
  pipeline.SetVariantRoutine(MeshVariant::kSpecularTex1, &RenderSoftRoutine<MeshFormat<false, true, 1>>);
  pipeline.SetVariantRoutine(MeshVariant::kSpecularTex2, &RenderSoftRoutine<MeshFormat<false, true, 2>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuseSpecular, &RenderSoftRoutine<MeshFormat<true, true, 0>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuseSpecularTex1, &RenderSoftRoutine<MeshFormat<true, true, 1>>);
  pipeline.SetVariantRoutine(MeshVariant::kDiffuseSpecularTex2, &RenderSoftRoutine<MeshFormat<true, true, 2>>);
}
