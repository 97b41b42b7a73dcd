// The software face loops: each material group bound to the rasterizer,
// each face drawn at once (cut at the near and far planes when it crosses
// them) or deferred for the depth-sorted flush. One template per behaviour,
// instantiated for the twelve vertex contents.
#include <algorithm>

#include "display/DirectDrawSurface.h"
#include "display/Exception.h"
#include "display/PixelFormat.h"
#include "raster/Rasterizer.h"
#include "render3d/FaceClipping.h"
#include "render3d/MeshPipeline.h"

namespace {

bool Paletted(const CSurface& surface) { return (surface.format.flags & PF_PALETTED) != 0; }

void ReleaseSurface(CSurface& surface) {
  surface.flags &= SURFACE_UNLOCK_KEEP;
  surface.Unlock();
}

}  // namespace

// Without a texture the result depends on options[0] alone, and the material's key, tint and blend
// flags have no effect. With one, additive wins over subtractive, and Gouraud shading is added
// only when neither is set.
uint32_t SoftFlagWord(const CMaterial& material, bool textured, bool paletted, const uint8_t* options) {
  const bool gouraud = options[0] != 0;
  if (!textured) return gouraud ? uint32_t{RASTER_GOURAUDMONO} : uint32_t{RASTER_FLAT};
  const bool key = (material.flags & MATERIAL_ALPHA_TESTED) != 0;
  uint32_t word = RASTER_PERSPECTIVE | RASTER_TEXTURE | RASTER_DEPTH | (paletted ? uint32_t{RASTER_PALETTE} : 0u) |
                  (key ? uint32_t{RASTER_OPACITY} : 0u);
  if (options[1] != 0) word |= RASTER_DEPTH | RASTER_ZBUFFER;
  if (material.flags & MATERIAL_TINTED) word |= RASTER_VAR;
  if (material.flags & MATERIAL_ADDITIVE) {
    word |= RASTER_ADD;
  } else if (material.flags & MATERIAL_SUBTRACTIVE) {
    word |= RASTER_DESTSUBSRC;
  } else if (gouraud) {
    word |= RASTER_GOURAUDMONO;
  }
  return word;
}

// Draws the polygon the face stages left in the global RasterState. Fewer than three vertices
// enclose no area, so neither drawing routine is entered for them.
void DrawRasterPolygon(CRasterizer& rasterizer) {
  RasterStateRecord& state = RasterState;
  if (state.vertexEnd - state.vertexBuffer < 3) return;
  if (state.cachedFlags & RASTER_LINEAR_TWIN) {
    rasterizer.DrawTriangle();
  } else {
    state.setupRoutine();
  }
}

MeshDrawArrays CMeshPipeline::SoftFaceSource() const {
  return {m_viewVertices.data(), m_screenVertices.data(), m_vertexFlags.data(), m_sourceColours, m_specularOutput};
}

// The per-face array is kept by pointer, not copied, so it must outlive the draw and hold a value
// for each face walked. With null, meshValue serves the whole mesh.
void CMeshPipeline::SetCompanions(const uint32_t* perFace, uint32_t meshValue) {
  m_faceCompanions = perFace;
  m_meshCompanion = meshValue;
}

// The observer is called with true at the start of a bind and with false at the start of an
// unbind. A material whose faces are deferred gets only the first call, since the face loop does
// not unbind it.
void CMeshPipeline::SetBindingObserver(SoftBindingObserver observer, void* context) {
  m_bindingObserver = observer;
  m_bindingContext = context;
}

// A lock that fails (a surface without pixels, or one the display layer
// refuses) leaves the texture unlocked: the group is drawn untextured.
bool CMeshPipeline::LockSoftTexture(CDirectDrawSurface& texture, uint8_t level) {
  // A level past the end falls back to the last one: level 5 of a texture with 3 levels gives 2.
  // With no levels this would give -1, which is why the caller tests mipLevels first.
  const int chosen = level < texture.mipLevels ? level : static_cast<int>(texture.mipLevels) - 1;
  try {
    texture.LockWithFlags(SURFACE_LOCK_READ, chosen);
  } catch (const Talmor::CDirectDrawException&) {
    // Clears any earlier pointer, so that the test below cannot take it for a successful lock.
    texture.pixels = nullptr;
  }
  if (texture.pixels != nullptr) return true;
  // UnbindSoftMaterial tells by the read-lock flag whether there is a lock to release, so a failed
  // attempt must not leave it set.
  texture.flags &= SURFACE_UNLOCK_KEEP;
  return false;
}

// Returns 1 when the rasterizer is set up and the faces can be drawn at once, which calls for a
// matching UnbindSoftMaterial, or 2 when the faces must be deferred.
int CMeshPipeline::BindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion,
                                    uint32_t) {
  if (m_bindingObserver != nullptr) m_bindingObserver(m_bindingContext, true, material, companion);
  if (material == nullptr) {
    rasterizer.SetFlatColor(0xFFFFFFFF);
    rasterizer.SetRenderFlags(RASTER_FLAT);
    return 1;
  }
  // This returns before any surface is locked, so a deferred group has nothing to release. Tints
  // that are also additive or subtractive go on and are drawn at once.
  if ((material->flags & MATERIAL_TINTED) && !(material->flags & (MATERIAL_ADDITIVE | MATERIAL_SUBTRACTIVE))) {
    return 2;
  }
  static constexpr uint8_t kNoOptions[3] = {0, 0, 0};
  const uint8_t* options = m_softSettings != nullptr ? m_softSettings : kNoOptions;
  rasterizer.SetFlatColor(PackColourTruncated(material->Diffuse()));
  CDirectDrawSurface* texture = material->texture;
  // A surface without mip levels has no level to lock.
  const bool textured = texture != nullptr && texture->mipLevels > 0 && LockSoftTexture(*texture, options[2]);
  const bool paletted = textured && Paletted(*texture);
  if (textured) {
    rasterizer.SetTexture(texture);
    // The palette is a surface with its own lock, released separately when the material is
    // unbound.
    if (paletted) {
      texture->Palette().LockWithFlags(SURFACE_LOCK_WRITE, 0);
      rasterizer.SetPalette(&texture->Palette());
    }
    if (material->flags & MATERIAL_ALPHA_TESTED) {
      if (paletted) {
        rasterizer.SetColorKeyIndex(0);
      } else {
        rasterizer.SetColorKey(0xFF000000);
      }
    }
    // Only additive or subtractive tints get this far, because a plain tint has already returned
    // 2.
    if (material->flags & MATERIAL_TINTED) {
      const CFloatColor& factors = material->colour;
      rasterizer.SetTransparencyColor(factors.r, factors.g, factors.b, factors.a);
    }
  }
  // Uses the outcome of the lock, not the material's texture pointer, so a failed lock yields the
  // untextured flags.
  rasterizer.SetRenderFlags(SoftFlagWord(*material, textured, paletted, options));
  return 1;
}

// Undoes the texture and palette locks and clears their rasterizer pointers. The flat colour, keys
// and render flags stay as they are until the next bind sets them.
void CMeshPipeline::UnbindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion) {
  if (m_bindingObserver != nullptr) m_bindingObserver(m_bindingContext, false, material, companion);
  // A texture whose lock failed was bound as none.
  if (material == nullptr || material->texture == nullptr || !(material->texture->flags & SURFACE_LOCK_READ)) return;
  CDirectDrawSurface& texture = *material->texture;
  ReleaseSurface(texture);
  rasterizer.SetTexture(nullptr);
  if (!Paletted(texture)) return;
  ReleaseSurface(texture.Palette());
  rasterizer.SetPalette(nullptr);
}

// Only the near and far bits lead to clipping; a face flagged for the screen's sides alone is
// pushed whole. Both paths leave their polygon for DrawRasterPolygon.
template <typename Content>
void CMeshPipeline::DrawFaceSoft(const CCamera& camera) {
  const MeshDrawArrays arrays = SoftFaceSource();
  const MeshFace face = m_cursors.Face();
  if (face.flags & (kOutNear | kOutFar)) {
    ClipDrawFace<Content>(camera, arrays, face);
  } else {
    PushFace<Content>(arrays, face);
  }
  DrawRasterPolygon(*m_rasterizer);
}

// Makes the same near and far choice as DrawFaceSoft but appends to the deferred lists. The
// material and companion go along with the polygon, as nothing is bound to the rasterizer for it
// now.
template <typename Content>
void CMeshPipeline::DeferFaceSoft(const CCamera& camera, const CMaterial* material, uint32_t companion) {
  const MeshDrawArrays arrays = SoftFaceSource();
  const MeshFace face = m_cursors.Face();
  DeferTarget target{&m_deferredVertices, &m_deferredPolygons, material, companion, m_deferral};
  if (face.flags & (kOutNear | kOutFar)) {
    ClipDeferFace<Content>(camera, arrays, face, target);
  } else {
    DeferWholeFace<Content>(arrays, face, target);
  }
}

// Walks the faces group after group with one set of cursors that runs on across group borders, so
// each group starts where the last one ended.
template <typename Content>
void CMeshPipeline::RenderSoftFaces(const CCamera& camera, const MeshView& mesh) {
  m_cursors.flag = m_currentFaceFlags;
  m_cursors.vertices = mesh.faceIndices;
  if constexpr (Content::kColours) m_cursors.colours = mesh.cornerGroupVertices;
  const uint32_t* companion = m_faceCompanions;
  uint32_t bound = m_meshCompanion;
  uint32_t facesLeft = mesh.faceCount;
  // A mesh that lends no face counts has no groups to draw.
  const uint32_t groups = mesh.groupFaceCounts != nullptr ? mesh.groupCount : 0;
  for (uint32_t g = 0; g < groups; ++g) {
    const CMaterial* material = m_groupMaterials[g];
    // Keeps the walk within the mesh's faces if the group counts add up to more: counts 10 and 8
    // with faceCount 15 give 10 and 5, and later groups get 0.
    const uint32_t count = std::min<uint32_t>(mesh.groupFaceCounts[g], facesLeft);
    facesLeft -= count;
    // A group without faces has no first face to take a companion value
    // from: it is bound with the last one.
    if (companion != nullptr && count > 0) bound = *companion;
    int result = BindSoftMaterial(*m_rasterizer, material, bound, m_deferral);
    for (uint32_t f = 0; f < count; ++f) {
      // The pointer moves on for each face, even when the value is unchanged. Companions 7, 7, 9
      // in one group bind 7 once for two faces, then unbind it and bind 9 for the third.
      if (companion != nullptr && *companion++ != bound) {
        if (result == 1) UnbindSoftMaterial(*m_rasterizer, material, bound);
        // The condition has already stepped past this face's value, hence the index -1.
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
      // Skipped faces advance too; otherwise the flags, indices and companions of later faces
      // would no longer match.
      m_cursors.Advance<Content>();
    }
    if (result == 1) UnbindSoftMaterial(*m_rasterizer, material, bound);
  }
}

// Gives each instantiation the plain function signature that the variant table stores, and passes
// the call on to the member loop.
template <typename Content>
void CMeshPipeline::RenderSoftRoutine(CMeshPipeline& pipeline, const CCamera& camera, const MeshView& mesh) {
  pipeline.RenderSoftFaces<Content>(camera, mesh);
}

// The template arguments are diffuse, specular and the number of texture sets, and must agree with
// the variant's name: kDiffuseTex2 takes true, false, 2. A mismatch would make the loop read
// arrays the draw did not prepare or ignore ones it did.
void CMeshPipeline::InstallSoftFaceLoops() {
  SetVariantRoutine(MeshVariant::kFlat, &RenderSoftRoutine<MeshFormat<false, false, 0>>);
  SetVariantRoutine(MeshVariant::kTex1, &RenderSoftRoutine<MeshFormat<false, false, 1>>);
  SetVariantRoutine(MeshVariant::kTex2, &RenderSoftRoutine<MeshFormat<false, false, 2>>);
  SetVariantRoutine(MeshVariant::kDiffuse, &RenderSoftRoutine<MeshFormat<true, false, 0>>);
  SetVariantRoutine(MeshVariant::kDiffuseTex1, &RenderSoftRoutine<MeshFormat<true, false, 1>>);
  SetVariantRoutine(MeshVariant::kDiffuseTex2, &RenderSoftRoutine<MeshFormat<true, false, 2>>);
  SetVariantRoutine(MeshVariant::kSpecular, &RenderSoftRoutine<MeshFormat<false, true, 0>>);
  SetVariantRoutine(MeshVariant::kSpecularTex1, &RenderSoftRoutine<MeshFormat<false, true, 1>>);
  SetVariantRoutine(MeshVariant::kSpecularTex2, &RenderSoftRoutine<MeshFormat<false, true, 2>>);
  SetVariantRoutine(MeshVariant::kDiffuseSpecular, &RenderSoftRoutine<MeshFormat<true, true, 0>>);
  SetVariantRoutine(MeshVariant::kDiffuseSpecularTex1, &RenderSoftRoutine<MeshFormat<true, true, 1>>);
  SetVariantRoutine(MeshVariant::kDiffuseSpecularTex2, &RenderSoftRoutine<MeshFormat<true, true, 2>>);
}
