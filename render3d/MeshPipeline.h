#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "base/Point.h"
#include "base/Rect.h"
#include "math3d/3DVector.h"
#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "math3d/OrientedBox.h"
#include "math3d/TexCoord.h"
#include "render3d/PolygonBatch.h"

class CFrame3D;
class COcclusionBuffer;
class CRasterizer;
class CSurface;
class CDirectDrawSurface;

// The draw flag word of the software mesh pipeline.
using CMeshPipelineFlags = uint32_t;
constexpr uint32_t PIPE_TEXCOORDS_0 = 0x1;
constexpr uint32_t PIPE_TEXCOORDS_1 = 0x2;
constexpr uint32_t PIPE_CAMERA_PARALLEL = 0x200;
constexpr uint32_t PIPE_CAMERA_EYE_POINT = 0x400;
constexpr uint32_t PIPE_CAMERA_KIND = 0x600;
constexpr uint32_t PIPE_CULLED = 0x1000;
constexpr uint32_t PIPE_PROJECTED = 0x2000;
constexpr uint32_t PIPE_NO_CLIP = 0x4000;
constexpr uint32_t PIPE_DIFFUSE = 0x20000;
constexpr uint32_t PIPE_SPECULAR = 0x40000;
constexpr uint32_t PIPE_TWO_FRAMES = 0x80000;
constexpr uint32_t PIPE_RUN_STAGES = 0x100000;
constexpr uint32_t PIPE_BOX_TEST = 0x200000;
constexpr uint32_t PIPE_LIGHTING = 0x400000;
constexpr uint32_t PIPE_SPECULAR_LIGHTING = 0x800000;
constexpr uint32_t PIPE_NO_PLANES = 0x1000000;
constexpr uint32_t PIPE_OCCLUSION_TEST = 0x2000000;
constexpr uint32_t PIPE_DEFAULT_COLOURS = 0x10000000;

// Vertex and face flag bytes beside the camera's outcode bits (kOutLeft...).
constexpr uint8_t FLAG_OUTCODES = 0x3F;
constexpr uint8_t FACE_SKIPPED = 0x40;
constexpr uint8_t VERTEX_USED = 0x80;
// A colour or texture mode word meaning "none".
constexpr uint32_t PIPE_MODE_NONE = 0x10000000;

// Mesh flags the pipeline reads.
constexpr uint32_t MESH_NO_PLANES = 0x10;
constexpr uint32_t MESH_LIT = 0x20;
constexpr uint32_t MESH_OWN_TEXCOORDS = 0x100;

// A face plane: the points p with (a, b, c) . p = d; (a, b, c) points to the front.
struct MeshPlane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

// An object-space normal as meshes store it: three floats and a spare word.
struct MeshNormal {
  C3DVector normal;
  float unused = 0.0f;
};

// What the pipeline reads of a mesh: plain pointers and counts, so that any
// runtime mesh can lend its arrays for one draw. Per-corner arrays hold three
// entries per face; null pointers stand for arrays the mesh lacks.
struct MeshView {
  uint32_t flags = 0;  // MESH_*
  COrientedBox box;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t groupVertexCount = 0;
  uint32_t normalCount = 0;
  uint32_t groupCount = 0;
  const C3DVector* positions = nullptr;
  const uint8_t* vertexFrames = nullptr;  // bit 0: the vertex follows the node's first child
  const MeshPlane* planes = nullptr;
  const uint16_t* faceIndices = nullptr;
  const uint16_t* cornerNormals = nullptr;       // per corner, its vertex-normal index
  const uint16_t* cornerGroupVertices = nullptr;  // per corner, its group vertex
  const CTexCoord* texCoords = nullptr;          // per corner
  const uint16_t* groupVertexCounts = nullptr;    // per material group
  const uint16_t* groupFaceCounts = nullptr;      // per material group; faces lie group after group
  const uint16_t* groupVertexPositions = nullptr;  // group vertex -> vertex
  const uint16_t* groupVertexNormals = nullptr;    // group vertex -> vertex normal
  const MeshNormal* groupNormals = nullptr;       // object-space normal per group vertex
  const uint16_t* frameVertexCounts = nullptr;     // per frame of a frame group
  // Copies for the four-lane stages, on 16-byte boundaries; null when the
  // mesh has none: the positions as blocks of four x, four y, four z (the
  // last block's spare lanes set by the mesh's builder), and the face planes
  // as blocks of four a, four b, four c, four d.
  const float* vertexBlocks = nullptr;
  const float* planeBlocks = nullptr;
  const CMaterial* const* materials = nullptr;  // the mesh's own, one per group
};

// A frame group: consecutive vertex runs, each placed by its own node.
struct MeshFrameGroup {
  const CFrame3D* const* frames = nullptr;
  uint32_t frameCount = 0;
};

// What the pipeline reads of a scene light.
struct MeshLight {
  uint32_t flags = 0;
  const CFrame3D* frame = nullptr;
  CFloatColor ambient;
  CFloatColor diffuse;
  CFloatColor specular;
  float a0 = 0.0f;
  float a1 = 0.0f;
  float a2 = 0.0f;
  float coneCosine = 0.0f;
  float exponent = 4.0f;
};

// Light bits the pipeline reads.
constexpr uint32_t LIGHT_AMBIENT = 0x1;
constexpr uint32_t LIGHT_DIRECTIONAL = 0x2;
constexpr uint32_t LIGHT_TOWARD = 0x4;
constexpr uint32_t LIGHT_POINT = 0x8;
constexpr uint32_t LIGHT_SPOT = 0x10;
constexpr uint32_t LIGHT_SPECULAR = 0x100;
constexpr uint32_t LIGHT_ATTENUATION = 0x7000;
constexpr uint32_t LIGHT_CONSTANT_ATTENUATION = 0x1000;
constexpr uint32_t LIGHT_NOT_IN_OBJECT_SPACE = 0x10000000;
constexpr uint32_t LIGHT_RANGE = 0x20000000;

// One light prepared for one draw, in the lighting space of that draw.
struct LightRecord {
  C3DVector position;
  C3DVector direction;
  uint32_t flags = 0;
  CFloatColor diffuseProduct;
  CFloatColor specularProduct;
  float k0 = 0.0f;
  float k1 = 0.0f;
  float k2 = 0.0f;
  float exponent = 0.0f;
  CFloatColor ambient;
  CFloatColor diffuse;
  CFloatColor specular;
  float power = 0.0f;
  float coneCosine = 0.0f;
};

struct alignas(16) ViewVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

struct alignas(16) ScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float depth = 0.0f;
  float rhw = 0.0f;
};

struct alignas(16) FaceNormal {
  float x = 0.0f;
  float y = 0.0f;
  float z = 1.0f;
  uint32_t zero = 0;
};

struct alignas(16) VertexNormal {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t used = 0;
};

// The per-vertex and per-colour arrays of one draw that the clip stages read.
struct MeshDrawArrays {
  const ViewVertex* view = nullptr;
  const ScreenVertex* screen = nullptr;
  const uint8_t* vertexFlags = nullptr;
  const uint32_t* diffuse = nullptr;
  const uint32_t* specular = nullptr;
};

// One face at a face loop's cursors: three vertex indices, three colour
// indices and three pairs per texture set, in corner order.
struct MeshFace {
  const uint16_t* vertices = nullptr;
  const uint16_t* colours = nullptr;
  const CTexCoord* pairs0 = nullptr;
  const CTexCoord* pairs1 = nullptr;
  uint8_t flags = 0;
};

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

// Where a mesh outline goes: the 2D drawing code's target for the pipeline's
// outline drawers.
struct OutlineContext {
  CPoint points[64];
  uint32_t count = 0;
  uint32_t faceFlag = 0;
  CSurface* surface = nullptr;
  CRect clip;
  uint32_t colour = 0;
};

// Which hand-arranged stage set a draw uses; chosen from the processor's
// feature word, in the order SSE, 3DNow!, conditional moves.
enum class MeshStageSet { kPortable, kX87, k3DNow, kSse };
MeshStageSet ChooseMeshStageSet(uint32_t cpuFeatures);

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

// Per-corner texture coordinates of one texture stage.
struct TexCoordStage {
  uint32_t mode = 0;
  const CTexCoord* source = nullptr;
  CTexCoord offset;
  CTexCoord scale;
  std::vector<CTexCoord> buffer;
  const CTexCoord* output = nullptr;
};

// Transform, cull and projection of one mesh at a time into buffers that the
// lighting, texture, outline and rasterizing passes read afterwards. Draws are
// not re-entrant: the processor stage sets keep their transform state in
// static storage.
class CMeshPipeline {
 public:
  enum Timer {
    kTimerBox,
    kTimerTransform,
    kTimerCull,
    kTimerProject,
    kTimerNormals,
    kTimerTexCoords,
    kTimerLighting,
    kTimerOcclusion,
    kTimerAfterDraw,
    kTimerCount
  };
  struct StageTimer {
    double start = 0.0;
    double total = 0.0;
  };
  struct Counters {
    uint32_t projectedVertices = 0;
    uint32_t drawCalls = 0;
    uint32_t meshesDrawn = 0;
    uint32_t outlineFacesExamined = 0;
    uint32_t outlineFacesDrawn = 0;
  };

  CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity, uint32_t lightCapacity);
  CMeshPipeline(uint32_t vertexCapacity, uint32_t faceCapacity);

  void Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices, uint32_t lights);
  void EnsureCapacity(const MeshView& mesh);

  // Result: the face flags the consumers read. A non-zero low six bits of
  // OutcodeAnd() afterwards means nothing of the mesh is visible.
  const uint8_t* DrawMesh(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint8_t* DrawMeshWithTransform(const CCamera& camera, const MeshFrameGroup& group, const MeshView& mesh,
                                       uint32_t flags);

  // Lights (the scene adds its own; the renderer empties the list).
  void AddLight(const MeshLight* light);
  void RemoveLight(const MeshLight* light);
  void ClearLights() { m_lights.clear(); }
  const std::vector<const MeshLight*>& Lights() const { return m_lights; }

  // Lighting, normals and fog of the last draw.
  void PrepareLights(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint32_t* LightVertices(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint32_t* LightVerticesSpecular(const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                        uint32_t flags);
  static void AccumulateDiffuseLight(CFloatColor& sum, const LightRecord& light, const C3DVector& position,
                                     const C3DVector& normal);
  static void AccumulateSpecularLight(CFloatColor& sum, const LightRecord& light, const C3DVector& eye,
                                      const C3DVector& position, const C3DVector& normal);
  void ComputeVertexNormals(const MeshView& mesh);
  uint32_t GetDiffuseFlag() const { return m_diffuseMode == 1 ? PIPE_DIFFUSE : 0; }
  uint32_t ComputeFogAlpha(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  void ResetDrawState();

  // Texture coordinates of the last draw: bit 0 and bit 1 for the stages with an output.
  uint32_t GenerateTexCoords(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);

  // Outlines of the visible faces of the last draw into the outline context.
  int DrawOutlinesPerspective(const CCamera& camera, const MeshView& mesh);
  int DrawOutlinesParallel(const CCamera& camera, const MeshView& mesh);
  int DrawOutlinesEyePoint(const CCamera& camera, const MeshView& mesh);

  // Runs the pass that follows a draw (outlines, rasterizing) on its timer.
  template <typename Pass>
  void TimeAfterDraw(Pass pass) {
    StartTimer(kTimerAfterDraw);
    pass();
    StopTimer(kTimerAfterDraw);
  }

  // Software material binding: 1 draws the group's faces now, 2 defers them.
  int BindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion, uint32_t drawTag);
  void UnbindSoftMaterial(CRasterizer& rasterizer, const CMaterial* material, uint32_t companion);
  // Puts the twelve software face loops into the variant slots.
  void InstallSoftFaceLoops();
  // Companion values of the next draw: one per face (the per-face path), or
  // one for the whole mesh when perFace is null. A draw clears them.
  void SetCompanions(const uint32_t* perFace, uint32_t meshValue);
  void SetBindingObserver(SoftBindingObserver observer, void* context);
  const FaceCursors& Cursors() const { return m_cursors; }

  // Optional pass after projection: faces hidden behind the occlusion buffer become skipped.
  void OcclusionTestFaces(const CCamera& camera, const MeshView& mesh);
  // The same pass by the x87 and the SSE record stage sets' own rules (see
  // OcclusionTests.h): their clip forms when the last draw crossed the frustum.
  void OcclusionCullFacesStageX87(const CCamera& camera, const MeshView& mesh);
  void OcclusionCullFacesStageSseAos(const CCamera& camera, const MeshView& mesh);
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
  void FlushDeferredPolygonsSoft();
  // Frame begin: the per-frame material copies go.
  void ClearFrameMaterials() { m_frameMaterials.clear(); }
  void SetOverrideMaterial(const CMaterial* material) { m_overrideMaterial = material; }
  void SetOverrideTable(const CMaterial* const* table) { m_overrideTable = table; }
  void SetVariantRoutine(MeshVariant variant, MeshVariantRoutine routine);
  // The software flush's rasterizer and settings bytes (1: depth buffering, 2: finest texture level).
  void SetRasterizer(CRasterizer* rasterizer, const uint8_t* settings);
  std::vector<CBatchVertex>& DeferredVertices() { return m_deferredVertices; }
  std::vector<CBatchPolygon>& DeferredPolygons() { return m_deferredPolygons; }
  const std::vector<const CMaterial*>& GroupMaterials() const { return m_groupMaterials; }
  const std::deque<CMaterial>& FrameMaterials() const { return m_frameMaterials; }
  uint32_t Deferral() const { return m_deferral; }
  const uint32_t* SourceColours() const { return m_sourceColours; }

  // Owner settings of a draw.
  void SetOcclusionBuffer(COcclusionBuffer* buffer) { m_occlusion = buffer; }
  void SetFaceMask(const uint8_t* mask) { m_faceMask = mask; }
  void SetOutlineContext(OutlineContext* context) { m_outline = context; }
  void SetGroupMaterials(const CMaterial* const* materials, uint32_t count);
  void SetSourceColours(const uint32_t* colours) { m_sourceColours = colours; }
  void SetDiffuseMode(uint32_t mode) { m_diffuseMode = mode; }
  void SetSpecularMode(uint32_t mode) { m_specularMode = mode; }
  void SetFog(float start, float end, float scale);
  TexCoordStage& TextureStage(int stage) { return m_texStages[stage]; }
  // Replaces the processor's feature word for the choice of stage set.
  void SetCpuFeatures(uint32_t features);

  // Results of the last draw.
  const ViewVertex* ViewVertices() const { return m_viewVertices.data(); }
  const ScreenVertex* ScreenVertices() const { return m_screenVertices.data(); }
  const uint8_t* VertexFlags() const { return m_vertexFlags.data(); }
  const uint8_t* FaceFlags() const { return m_currentFaceFlags; }
  const FaceNormal* FaceNormals() const { return m_faceNormals.data(); }
  const VertexNormal* VertexNormals() const { return m_vertexNormals.data(); }
  const uint32_t* DiffuseColours() const { return m_diffuse.data(); }
  // The x87 set's accessor: where the diffuse colours of the group vertices start.
  uint32_t* GetBufferStartX87() { return m_diffuse.data(); }
  const uint32_t* SpecularColours() const { return m_specular.data(); }
  const uint32_t* SpecularOutput() const { return m_specularOutput; }
  const C3DVector& EyePoint() const { return m_eyePoint; }
  const C3DVector& ViewDirection() const { return m_viewDirection; }
  uint32_t OutcodeOr() const { return m_outcodeOr; }
  uint32_t OutcodeAnd() const { return m_outcodeAnd; }
  const std::vector<LightRecord>& LightRecords() const { return m_lightRecords; }
  uint32_t VertexCapacity() const { return m_vertexCapacity; }
  uint32_t FaceCapacity() const { return m_faceCapacity; }
  uint32_t GroupVertexCapacity() const { return m_groupVertexCapacity; }
  uint32_t LightCapacity() const { return m_lightCapacity; }
  const StageTimer& GetTimer(Timer timer) const { return m_timers[timer]; }
  const Counters& GetCounters() const { return m_counters; }
  MeshStageSet StageSet() const;

 private:

  // The box and occlusion tests that come before any vertex is touched;
  // false when they reject the mesh (outcode AND 0x3f).
  template <typename Classify, typename Hidden>
  bool PassesMeshTests(bool boxTest, bool occlusionTest, Classify classify, Hidden hidden) {
    m_outcodeOr = FLAG_OUTCODES;
    if (boxTest) {
      StartTimer(kTimerBox);
      m_outcodeOr = classify();
      StopTimer(kTimerBox);
    }
    if (!(m_outcodeOr & kOutsideAll) && occlusionTest && m_occlusion != nullptr) {
      StartTimer(kTimerOcclusion);
      // A hidden mesh adds nothing to the occlusion timer.
      if (!hidden()) {
        StopTimer(kTimerOcclusion);
        return true;
      }
    } else if (!(m_outcodeOr & kOutsideAll)) {
      return true;
    }
    m_outcodeAnd = FLAG_OUTCODES;
    return false;
  }

  // Stage A of a frame group: each frame with vertices transforms its run,
  // the runs following each other from vertex 0.
  template <typename Run>
  void TransformFrameRuns(const MeshFrameGroup& group, const MeshView& mesh, Run run) {
    StartTimer(kTimerTransform);
    m_outcodeAnd = 0xFFFFFFFF;
    m_outcodeOr = 0;
    uint32_t first = 0;
    for (uint32_t k = 0; k < group.frameCount; ++k) {
      const uint32_t count = mesh.frameVertexCounts[k] < mesh.vertexCount - first ? mesh.frameVertexCounts[k]
                                                                                   : mesh.vertexCount - first;
      if (count == 0) continue;
      run(*group.frames[k], first, count);
      first += count;
    }
    StopTimer(kTimerTransform);
  }

  // Portable stage A.
  void TransformAndClassify(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  void TransformTwoFrames(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  void TransformFrameGroups(const CCamera& camera, const MeshFrameGroup& group, const MeshView& mesh,
                            uint32_t flags);
  bool OcclusionTestBox(const CCamera& camera, const CFrameTransform& transform, const COrientedBox& box);
  // Transforms vertices [first, first + count) with outcodes by the camera's mode.
  void TransformWithOutcodes(const CCamera& camera, const CFrameTransform* const transforms[2],
                             const MeshView& mesh, uint32_t first, uint32_t count);

  // Portable stage B and C.
  void CullFaces(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t kind);
  void CullFacesByPlanes(const MeshView& mesh, bool clip, const C3DVector& eye);
  void CullFacesByPlanesParallel(const MeshView& mesh, bool clip, const C3DVector& direction);
  void CullFacesByNormals(const MeshView& mesh, bool clip, bool parallel);
  // The unnormalised normal of a face from its view-space corners, kept in the
  // face-normal buffer; first receives the first corner.
  C3DVector StoreFaceNormal(uint32_t face, const uint16_t* corners, C3DVector& first);
  // visibleBit: what a visible face's flag carries beside its outcodes.
  void MarkFace(uint32_t face, const uint16_t* corners, bool clip, uint8_t visibleBit);
  void ProjectVertices(const CCamera& camera, const MeshView& mesh, uint32_t mode);

  // Draw flow.
  void RunStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const uint8_t* FinishFaceFlags(const MeshView& mesh);
  // The face flags the consumers read, for the passes that drop faces.
  uint8_t* CurrentFaceFlags();
  void StartTimer(Timer timer);
  void StopTimer(Timer timer);

  // Processor stage sets: the conditional-move x87 members, the 3DNow!
  // members, the SSE members on four-vertex blocks and the SSE members on one
  // record per vertex.
  enum class FastKind { kX87, k3DNow, kSseBlocks, kSseRecords };
  static FastKind KindOf(MeshStageSet set, uint32_t flags, const MeshView& mesh);
  // Calls body with a value of the kind's arithmetic type.
  template <typename Body>
  static void WithArith(FastKind kind, Body body);
  void ResetStageSet(MeshStageSet set);
  void TransformAndClassifyFast(FastKind kind, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                uint32_t& flags);
  void TransformFrameGroupsFast(FastKind kind, const CCamera& camera, const MeshFrameGroup& group,
                                const MeshView& mesh);
  void CullFacesFast(FastKind kind, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                     uint32_t flags);
  void ProjectVerticesFast(FastKind kind, const CCamera& camera, const MeshView& mesh);
  void ComputeVertexNormalsFast(FastKind kind, const MeshView& mesh);
  void TransformFastPath(FastKind kind, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                         uint32_t& flags);
  template <typename Arith>
  void CullFacesByPlanesScalar(const MeshView& mesh, bool clip);
  template <typename Arith>
  void CullFacesByNormalsScalar(const MeshView& mesh, bool clip);
  void CullFacesByPlaneBlocks(const MeshView& mesh, bool clip);
  // The SSE block members: four vertices per block, the last block's spare
  // lanes transformed and classified with the others.
  static uint32_t BlockCount(const MeshView& mesh);
  void TransformVertexBlocks(const CCamera& camera, const MeshView& mesh);
  void ProjectVertexBlocks(const CCamera& camera, const MeshView& mesh);
  void ProjectAllVertexBlocks(const CCamera& camera, const MeshView& mesh);
  template <typename Arith>
  void AddFaceNormals(const MeshView& mesh, bool wholeBorderFaces);

  // Lighting helpers.
  void PrepareLightRecord(LightRecord& record, const MeshLight& light) const;
  void LightGroupVertex(uint32_t groupVertex, const CFloatColor& base, const MeshView& mesh, bool viewSpace);
  void FillEmissive(const MeshView& mesh);
  void BuildVertexNormals(const MeshView& mesh);

  // Texture helpers.
  const CTexCoord* RunTexStage(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node,
                               const MeshView& mesh, uint32_t flags);
  void SphereMap(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                 uint32_t flags);
  void LinearMap(TexCoordStage& stage, const CTexCoord* source, const MeshView& mesh);
  void LightSpotMap(TexCoordStage& stage, const CFrame3D* node, const MeshView& mesh);
  void PlanarMap(TexCoordStage& stage, const MeshView& mesh);

  // Front-end helpers.
  uint32_t ColourStages(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  const CMaterial* GroupMaterial(const CMaterial* material);
  void BindMaterial(const CMaterial* material);
  void ReleaseMaterial(const CMaterial* material);
  void DrawDeferredPolygon(const CBatchPolygon& polygon);

  // Software face loops.
  template <typename Content>
  static void RenderSoftRoutine(CMeshPipeline& pipeline, const CCamera& camera, const MeshView& mesh);
  template <typename Content>
  void RenderSoftFaces(const CCamera& camera, const MeshView& mesh);
  template <typename Content>
  void DrawFaceSoft(const CCamera& camera);
  template <typename Content>
  void DeferFaceSoft(const CCamera& camera, const CMaterial* material, uint32_t companion);
  bool LockSoftTexture(CDirectDrawSurface& texture, uint8_t level);
  MeshDrawArrays SoftFaceSource() const;

  // Outline helpers.
  template <typename Projection>
  int DrawOutlines(const CCamera& camera, const MeshView& mesh, const Projection& project);

  std::vector<ViewVertex> m_viewVertices;
  std::vector<ScreenVertex> m_screenVertices;
  std::vector<uint8_t> m_vertexFlags;
  std::vector<uint8_t> m_faceFlags;
  std::vector<uint8_t> m_maskedFaceFlags;
  const uint8_t* m_currentFaceFlags = nullptr;
  std::vector<FaceNormal> m_faceNormals;
  C3DVector m_eyePoint;
  C3DVector m_viewDirection;
  std::vector<VertexNormal> m_vertexNormals;
  // Whether the vertex normals hold the last draw's yet.
  bool m_vertexNormalsBuilt = false;
  std::vector<const CMaterial*> m_groupMaterials;
  std::vector<const MeshLight*> m_lights;
  std::vector<LightRecord> m_lightRecords;
  std::vector<uint32_t> m_diffuse;
  const uint32_t* m_sourceColours = nullptr;
  std::vector<uint32_t> m_specular;
  const uint32_t* m_specularOutput = nullptr;
  TexCoordStage m_texStages[2];
  uint32_t m_diffuseMode = PIPE_MODE_NONE;
  uint32_t m_specularMode = PIPE_MODE_NONE;
  uint32_t m_outcodeOr = 0;
  uint32_t m_outcodeAnd = 0;
  COcclusionBuffer* m_occlusion = nullptr;
  const uint8_t* m_faceMask = nullptr;
  uint32_t m_faceCapacity = 0;
  uint32_t m_vertexCapacity = 0;
  uint32_t m_lightCapacity = 0;
  uint32_t m_groupVertexCapacity = 0;
  float m_fogStart = 0.0f;
  float m_fogEnd = 0.0f;
  float m_fogScale = 0.0f;
  StageTimer m_timers[kTimerCount];
  Counters m_counters;
  OutlineContext* m_outline = nullptr;
  uint32_t m_cpuFeatures;
  const CMaterial* m_overrideMaterial = nullptr;
  const CMaterial* const* m_overrideTable = nullptr;
  // Copies live until frame end: group lists and deferred polygons point at them.
  std::deque<CMaterial> m_frameMaterials;
  uint32_t m_deferral = 0;
  MeshVariantRoutine m_variants[static_cast<int>(MeshVariant::kCount)] = {};
  CRasterizer* m_rasterizer = nullptr;
  const uint8_t* m_softSettings = nullptr;
  std::vector<CBatchVertex> m_deferredVertices;
  std::vector<CBatchPolygon> m_deferredPolygons;
  std::vector<const CBatchPolygon*> m_sortedPolygons;
  FaceCursors m_cursors;
  const uint32_t* m_faceCompanions = nullptr;
  uint32_t m_meshCompanion = 0;
  SoftBindingObserver m_bindingObserver = nullptr;
  void* m_bindingContext = nullptr;
};

// A float turned into an integer without undefined behaviour: NaN gives 0 and
// values beyond [lo, hi] give the bound, then truncation toward zero.
inline int32_t TruncateClamped(float value, float lo, float hi) {
  if (!(value >= lo)) return value != value ? 0 : static_cast<int32_t>(lo);
  if (value > hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(value);
}

// Channels of 0..255 truncated and clamped in float first (NaN gives 0), packed 0xAARRGGBB.
uint32_t PackColour(const CFloatColor& c);

// The bit-expansion table of the SSE face culls: byte k of row i is bit k of i.
extern uint8_t BitExpansionTable[256][8];
void BuildBitExpansionTable();
