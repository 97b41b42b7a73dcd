#pragma once

#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"
#include "render3d/PolygonBatch.h"

class CDirectDrawSurface;
class CMeshPipeline;
class CRasterizer;

// The current face of a face loop: its flag byte, three vertex numbers,
// three colour numbers and three pairs of each texture set.
struct FaceCursors {
  const uint8_t* flag = nullptr;
  const uint16_t* vertices = nullptr;
  const uint16_t* colours = nullptr;
  const CTexCoord* texCoords0 = nullptr;
  const CTexCoord* texCoords1 = nullptr;

  // Moves every cursor the vertex content uses on by one face.
  template <typename Content>
  void Advance() {
    ++flag;
    vertices += 3;
    if constexpr (Content::kColours) colours += 3;
    if constexpr (Content::kPairs >= 1) texCoords0 += 3;
    if constexpr (Content::kPairs == 2) texCoords1 += 3;
  }

  // The face at the cursors, as the clip stages read it.
  MeshFace Face() const { return {vertices, colours, texCoords0, texCoords1, *flag}; }
};

// What the software face loops report of each binding and release.
using SoftBindingObserver = void (*)(void* context, bool bind, const CMaterial* material, uint32_t companion);

// The software rasterizer's flag word for a textured or untextured material;
// options: Gouraud shading, depth buffering, texture level.
uint32_t SoftFlagWord(const CMaterial& material, bool textured, bool paletted, const uint8_t* options);

// Draws the polygon in the shared raster vertex buffer when it has three
// records or more.
void DrawRasterPolygon(CRasterizer& rasterizer);

// The software face loops of a mesh draw: each material group bound to the
// rasterizer, each face drawn at once (cut at the near and far planes when it
// crosses them) or deferred, and the depth-sorted flush of the deferred
// polygons at the frame's end. Both material bindings live here: the one of
// the face loops and the one of the flush.
class CSoftFaceLoops {
 public:
  explicit CSoftFaceLoops(MeshDrawState& state) : m_state(state) {}

  // Puts the twelve face loops into the pipeline's variant slots.
  void Install(CMeshPipeline& pipeline);
  // The face loop of one vertex content.
  template <typename Content>
  void RenderSoftFaces(const CCamera& camera, const MeshView& mesh);

  // 1 draws the group's faces now, 2 defers them.
  int BindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion, uint32_t drawTag);
  void UnbindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion);
  // Draws the deferred polygons back to front through the rasterizer.
  void FlushDeferredPolygonsSoft();

  // The rasterizer and settings bytes (1: depth buffering, 2: finest texture level).
  void SetRasterizer(CRasterizer* rasterizer, const uint8_t* settings);
  void SetCompanions(const uint32_t* perFace, uint32_t meshValue);
  void SetBindingObserver(SoftBindingObserver observer, void* context);
  void SetTexCoords(const CTexCoord* first, const CTexCoord* second);
  const FaceCursors& Cursors() const { return m_cursors; }
  void SetDeferral(uint32_t deferral) { m_deferral = deferral; }
  uint32_t Deferral() const { return m_deferral; }
  std::vector<CBatchVertex>& DeferredVertices() { return m_deferredVertices; }
  std::vector<CBatchPolygon>& DeferredPolygons() { return m_deferredPolygons; }

 private:
  template <typename Content>
  void DrawFaceSoft(const CCamera& camera);
  template <typename Content>
  void DeferFaceSoft(const CCamera& camera, const CMaterial* material, uint32_t companion);
  bool LockSoftTexture(CDirectDrawSurface& texture, uint8_t level);
  // The flush's binding: one material for the deferred polygons that follow.
  void BindFlushMaterial(const CMaterial* material);
  void ReleaseFlushMaterial(const CMaterial* material);
  void DrawDeferredPolygon(const CBatchPolygon& polygon);

  MeshDrawState& m_state;
  CRasterizer* m_rasterizer = nullptr;
  const uint8_t* m_softSettings = nullptr;
  uint32_t m_deferral = 0;
  std::vector<CBatchVertex> m_deferredVertices;
  std::vector<CBatchPolygon> m_deferredPolygons;
  std::vector<const CBatchPolygon*> m_sortedPolygons;
  FaceCursors m_cursors;
  const uint32_t* m_faceCompanions = nullptr;
  uint32_t m_meshCompanion = 0;
  SoftBindingObserver m_bindingObserver = nullptr;
  void* m_bindingContext = nullptr;
};
