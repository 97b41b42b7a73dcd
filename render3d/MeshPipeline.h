#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"
#include "render3d/MeshLighting.h"
#include "render3d/MeshOutlines.h"
#include "render3d/MeshStageSets.h"
#include "render3d/MeshStages.h"
#include "render3d/MeshTexCoords.h"
#include "render3d/PolygonBatch.h"
#include "render3d/SoftFaceLoops.h"

class CRasterizer;

// The twelve drawing variants, by the vertex fields a draw produced.
enum class MeshVariant {
  kFlat,
  kTex1,
  kTex2,
  kDiffuse,
  kDiffuseTex1,
  kDiffuseTex2,
  kSpecular,
  kSpecularTex1,
  kSpecularTex2,
  kDiffuseSpecular,
  kDiffuseSpecularTex1,
  kDiffuseSpecularTex2,
  kCount
};
// The variant for the texture-set, diffuse, specular and camera bits of a
// draw's flags; anything without its own variant is drawn flat.
MeshVariant SelectMeshVariant(uint32_t flags);

class CMeshPipeline;
using MeshVariantRoutine = void (*)(CMeshPipeline& pipeline, const CCamera& camera, const MeshView& mesh);

// A material flag: the draw works on a per-frame copy of the material.
constexpr uint32_t MATERIAL_COPIED_PER_FRAME = 0x1000000;

// One mesh draw at a time: the draw flow through the stages, the front end
// that collects the material groups and picks the drawing variant, and the
// entry points of the lighting, texture, outline and face-loop passes, which
// it hands to the parts that do them. Draws are not re-entrant: the
// processor stage sets keep their transform state in static storage.
class CMeshPipeline {
 public:
  using Timer = MeshDrawState::Timer;
  using enum MeshDrawState::Timer;
  using StageTimer = MeshDrawState::StageTimer;
  using Counters = MeshDrawState::Counters;

  CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity, uint32_t lightCapacity);
  CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity);
  ~CMeshPipeline();

  void Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices, uint32_t lights);
  void EnsureCapacity(const MeshView& mesh);

  // Result: the face flags the consumers read. A non-zero low six bits of
  // OutcodeAnd() afterwards means nothing of the mesh is visible.
  const uint8_t* DrawMesh(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint8_t* DrawMeshWithTransform(const CCamera& camera, const MeshFrameGroup& group, const MeshView& mesh,
                                       uint32_t flags);

  // Lights (the scene adds its own; the renderer empties the list).
  void AddLight(const MeshLight* light) { m_lighting->AddLight(light); }
  void RemoveLight(const MeshLight* light) { m_lighting->RemoveLight(light); }
  void ClearLights() { m_lighting->ClearLights(); }
  const std::vector<const MeshLight*>& Lights() const { return m_lighting->Lights(); }

  // Lighting, normals and fog of the last draw.
  void PrepareLights(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags) {
    m_lighting->PrepareLights(camera, node, mesh, flags);
  }
  const uint32_t* LightVertices(const CCamera&, const CFrame3D*, const MeshView& mesh, uint32_t flags) {
    return m_lighting->LightVertices(mesh, flags);
  }
  const uint32_t* LightVerticesSpecular(const CCamera&, const CFrame3D*, const MeshView& mesh, uint32_t flags) {
    return m_lighting->LightVerticesSpecular(mesh, flags);
  }
  static void AccumulateDiffuseLight(CFloatColor& sum, const LightRecord& light, const C3DVector& position,
                                     const C3DVector& normal) {
    CMeshLighting::AccumulateDiffuseLight(sum, light, position, normal);
  }
  static void AccumulateSpecularLight(CFloatColor& sum, const LightRecord& light, const C3DVector& eye,
                                      const C3DVector& position, const C3DVector& normal) {
    CMeshLighting::AccumulateSpecularLight(sum, light, eye, position, normal);
  }
  void ComputeVertexNormals(const MeshView& mesh) { m_stageSets->ComputeVertexNormals(mesh); }
  uint32_t GetDiffuseFlag() const { return m_lighting->GetDiffuseFlag(); }
  uint32_t ComputeFogAlpha(const CCamera&, const CFrame3D*, const MeshView& mesh, uint32_t) {
    return m_lighting->ComputeFogAlpha(mesh);
  }
  void ResetDrawState();

  // Texture coordinates of the last draw: bit 0 and bit 1 for the stages with an output.
  uint32_t GenerateTexCoords(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags) {
    return m_texCoords->GenerateTexCoords(camera, node, mesh, flags);
  }

  // Outlines of the visible faces of the last draw into the outline context.
  int DrawOutlinesPerspective(const CCamera& camera, const MeshView& mesh) {
    return m_outlines->DrawOutlinesPerspective(camera, mesh);
  }
  int DrawOutlinesParallel(const CCamera& camera, const MeshView& mesh) {
    return m_outlines->DrawOutlinesParallel(camera, mesh);
  }
  int DrawOutlinesEyePoint(const CCamera& camera, const MeshView& mesh) {
    return m_outlines->DrawOutlinesEyePoint(camera, mesh);
  }

  // Runs the pass that follows a draw (outlines, rasterizing) on its timer.
  template <typename Pass>
  void TimeAfterDraw(Pass pass) {
    m_state->StartTimer(MeshDrawState::kTimerAfterDraw);
    pass();
    m_state->StopTimer(MeshDrawState::kTimerAfterDraw);
  }

  // Software material binding: 1 draws the group's faces now, 2 defers them.
  int BindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion, uint32_t drawTag) {
    return m_faceLoops->BindSoftMaterial(rasterizer, material, companion, drawTag);
  }
  void UnbindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion) {
    m_faceLoops->UnbindSoftMaterial(rasterizer, material, companion);
  }
  // Puts the twelve software face loops into the variant slots.
  void InstallSoftFaceLoops() { m_faceLoops->Install(*this); }
  // Companion values of the next draw: one per face (the per-face path), or
  // one for the whole mesh when perFace is null. A draw clears them.
  void SetCompanions(const uint32_t* perFace, uint32_t meshValue) { m_faceLoops->SetCompanions(perFace, meshValue); }
  void SetBindingObserver(SoftBindingObserver observer, void* context) {
    m_faceLoops->SetBindingObserver(observer, context);
  }
  const FaceCursors& Cursors() const { return m_faceLoops->Cursors(); }
  CSoftFaceLoops& FaceLoops() { return *m_faceLoops; }

  // Optional pass after projection: faces hidden behind the occlusion buffer become skipped.
  void OcclusionTestFaces(const CCamera& camera, const MeshView& mesh) { m_stages->OcclusionTestFaces(camera, mesh); }
  // The same pass by the x87 and the SSE record stage sets' own rules (see
  // OcclusionTests.h): their clip forms when the last draw crossed the frustum.
  void OcclusionCullFacesStageX87(const CCamera& camera, const MeshView& mesh) {
    m_stageSets->OcclusionCullFacesStageX87(camera, mesh);
  }
  void OcclusionCullFacesStageSseAos(const CCamera& camera, const MeshView& mesh) {
    m_stageSets->OcclusionCullFacesStageSseAos(camera, mesh);
  }
  // The SSE record set's stage A for one mesh draw of its own. The draw flow
  // gives that set only meshes without stored planes, which take no box test;
  // a mesh with planes wholly inside the frustum takes its fast path here:
  // the view records of every vertex, with culling and projection to follow.
  void TransformAndClassifySseAos(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                  uint32_t& flags);

  // The front end of one mesh draw: stages, material groups, texture
  // coordinates and colours, then the drawing variant its fields select.
  void RenderSoft(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t callerFlags,
                  uint32_t deferral);
  void CollectMaterialGroups(const MeshView& mesh);
  // Draws the deferred polygons back to front through the rasterizer.
  void FlushDeferredPolygonsSoft() { m_faceLoops->FlushDeferredPolygonsSoft(); }
  // Frame begin: the per-frame material copies go.
  void ClearFrameMaterials() { m_frameMaterials.clear(); }
  void SetOverrideMaterial(const CMaterial* material) { m_overrideMaterial = material; }
  void SetOverrideTable(const CMaterial* const* table) { m_overrideTable = table; }
  void SetVariantRoutine(MeshVariant variant, MeshVariantRoutine routine);
  // The software flush's rasterizer and settings bytes (1: depth buffering, 2: finest texture level).
  void SetRasterizer(CRasterizer* rasterizer, const uint8_t* settings) {
    m_faceLoops->SetRasterizer(rasterizer, settings);
  }
  std::vector<CBatchVertex>& DeferredVertices() { return m_faceLoops->DeferredVertices(); }
  std::vector<CBatchPolygon>& DeferredPolygons() { return m_faceLoops->DeferredPolygons(); }
  const std::vector<const CMaterial*>& GroupMaterials() const { return m_state->groupMaterials; }
  const std::deque<CMaterial>& FrameMaterials() const { return m_frameMaterials; }
  uint32_t Deferral() const { return m_faceLoops->Deferral(); }
  const uint32_t* SourceColours() const { return m_state->sourceColours; }

  // Owner settings of a draw.
  void SetOcclusionBuffer(COcclusionBuffer* buffer) { m_state->occlusion = buffer; }
  void SetFaceMask(const uint8_t* mask) { m_faceMask = mask; }
  void SetOutlineContext(OutlineContext* context) { m_outlines->SetContext(context); }
  void SetGroupMaterials(const CMaterial* const* materials, uint32_t count);
  void SetSourceColours(const uint32_t* colours) { m_state->sourceColours = colours; }
  void SetDiffuseMode(uint32_t mode) { m_lighting->SetDiffuseMode(mode); }
  void SetSpecularMode(uint32_t mode) { m_lighting->SetSpecularMode(mode); }
  void SetFog(float start, float end, float scale) { m_lighting->SetFog(start, end, scale); }
  TexCoordStage& TextureStage(int stage) { return m_texCoords->Stage(stage); }
  // Replaces the processor's feature word for the choice of stage set.
  void SetCpuFeatures(uint32_t features) { m_stageSets->SetCpuFeatures(features); }

  // Results of the last draw.
  const ViewVertex* ViewVertices() const { return m_state->viewVertices.data(); }
  const ScreenVertex* ScreenVertices() const { return m_state->screenVertices.data(); }
  const uint8_t* VertexFlags() const { return m_state->vertexFlags.data(); }
  const uint8_t* FaceFlags() const { return m_state->currentFaceFlags; }
  const FaceNormal* FaceNormals() const { return m_state->faceNormals.data(); }
  const VertexNormal* VertexNormals() const { return m_state->vertexNormals.data(); }
  const uint32_t* DiffuseColours() const { return m_state->diffuse.data(); }
  // The x87 set's accessor: where the diffuse colours of the group vertices start.
  uint32_t* GetBufferStartX87() { return m_state->diffuse.data(); }
  const uint32_t* SpecularColours() const { return m_state->specular.data(); }
  const uint32_t* SpecularOutput() const { return m_state->specularOutput; }
  const C3DVector& EyePoint() const { return m_state->eyePoint; }
  const C3DVector& ViewDirection() const { return m_state->viewDirection; }
  uint32_t OutcodeOr() const { return m_state->outcodeOr; }
  uint32_t OutcodeAnd() const { return m_state->outcodeAnd; }
  const std::vector<LightRecord>& LightRecords() const { return m_lighting->LightRecords(); }
  uint32_t VertexCapacity() const { return m_state->vertexCapacity; }
  uint32_t FaceCapacity() const { return m_state->faceCapacity; }
  uint32_t GroupVertexCapacity() const { return m_state->groupVertexCapacity; }
  uint32_t LightCapacity() const { return m_lighting->Capacity(); }
  const StageTimer& GetTimer(Timer timer) const { return m_state->timers[timer]; }
  const Counters& GetCounters() const { return m_state->counters; }
  // The statistics word: the snapshot taken at the last reading, which the
  // running count of draw calls then replaces.
  uint32_t TakeStatisticsSnapshot() { return std::exchange(m_statisticsSnapshot, m_state->counters.drawCalls); }
  MeshStageSet StageSet() const { return m_stageSets->StageSet(); }

 private:
  void RunStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint8_t* FinishFaceFlags(const MeshView& mesh);
  uint32_t ColourStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const CMaterial* GroupMaterial(const CMaterial* material);

  // The parts, each on the draw state; the lighting before the texture
  // coordinates, which read its lights.
  std::unique_ptr<MeshDrawState> m_state;
  std::unique_ptr<CMeshStages> m_stages;
  std::unique_ptr<CMeshStageSets> m_stageSets;
  std::unique_ptr<CMeshLighting> m_lighting;
  std::unique_ptr<CMeshTexCoords> m_texCoords;
  std::unique_ptr<CMeshOutlines> m_outlines;
  std::unique_ptr<CSoftFaceLoops> m_faceLoops;
  const uint8_t* m_faceMask = nullptr;
  uint32_t m_statisticsSnapshot = 0;
  const CMaterial* m_overrideMaterial = nullptr;
  const CMaterial* const* m_overrideTable = nullptr;
  // Copies live until frame end: group lists and deferred polygons point at them.
  std::deque<CMaterial> m_frameMaterials;
  MeshVariantRoutine m_variants[static_cast<int>(MeshVariant::kCount)] = {};
};
