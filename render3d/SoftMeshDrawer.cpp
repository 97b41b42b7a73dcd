/*
 * Turns scene meshes and lights into the records the mesh pipeline reads, and drives the
 * pipeline's software path through a frame. BeginFrame empties the deferred lists and the
 * occlusion buffer, DrawMesh lends one mesh to the pipeline, and EndFrame flushes what the draws
 * deferred. The draws share the option bytes, which the pipeline reads through a pointer, and a
 * stale flag that puts off the depth reduction until a draw asks for the occlusion test.
 */
#include "render3d/SoftMeshDrawer.h"

#include "raster/Rasterizer.h"
#include "render3d/Mesh3D.h"
#include "render3d/Scene3D.h"

namespace {

// The mesh's planes, normals and blocks are lent as the pipeline's records,
// which lay out the same floats.
static_assert(sizeof(CPlane) == sizeof(MeshPlane));
static_assert(sizeof(CPaddedVector) == sizeof(MeshNormal));
static_assert(sizeof(CVertexBlock) == 12 * sizeof(float));
static_assert(sizeof(CPlaneBlock) == 16 * sizeof(float));

// An empty vector's data() need not be null, so a missing list is turned into a definite null
// here.
template <typename T, typename A>
const T* DataOrNull(const std::vector<T, A>& list) {
  return list.empty() ? nullptr : list.data();
}

}  // namespace

// The view borrows pointers into the mesh's vectors: it holds only while the mesh lives and none
// of these lists grows or is replaced.
MeshView MakeMeshView(const CMesh3D& mesh) {
  MeshView view;
  // The mesh's state bits for parent-space marks, render vertices and
  // texture coordinates are the pipeline's two-frame, lit and own-coordinate bits.
  view.flags = mesh.flags;
  view.box = mesh.box;
  view.vertexCount = mesh.vertexCount;
  view.faceCount = mesh.faceCount;
  view.groupVertexCount = mesh.renderVertexCount;
  view.normalCount = mesh.normalCount;
  view.groupCount = mesh.groupCount;
  view.positions = DataOrNull(mesh.positions);
  view.vertexFrames = DataOrNull(mesh.vertexNodes);
  view.planes = reinterpret_cast<const MeshPlane*>(DataOrNull(mesh.facePlanes));
  view.faceIndices = DataOrNull(mesh.indices);
  view.cornerNormals = DataOrNull(mesh.cornerNormalNumbers);
  view.cornerGroupVertices = DataOrNull(mesh.cornerRenderVertices);
  view.texCoords = DataOrNull(mesh.texCoords);
  view.groupVertexCounts = DataOrNull(mesh.groupRenderVertexCounts);
  view.groupFaceCounts = DataOrNull(mesh.groupFaceCounts);
  view.groupVertexPositions = DataOrNull(mesh.renderVertexPositions);
  view.groupVertexNormals = DataOrNull(mesh.renderVertexNormals);
  view.groupNormals = reinterpret_cast<const MeshNormal*>(DataOrNull(mesh.normals));
  view.frameVertexCounts = DataOrNull(mesh.nodeVertexCounts);
  view.vertexBlocks = reinterpret_cast<const float*>(DataOrNull(mesh.vertexBlocks));
  view.planeBlocks = reinterpret_cast<const float*>(DataOrNull(mesh.planeBlocks));
  view.materials = DataOrNull(mesh.materials);
  return view;
}

// The colours and factors are taken over now, but the frame is kept by address, so the scene light
// must outlive the record's use.
MeshLight MakeMeshLight(const CLight3D& light) {
  MeshLight out;
  out.flags = light.kind;
  out.frame = &light.frame;
  out.ambient = light.ambient;
  out.diffuse = light.diffuse;
  out.specular = light.specular;
  out.a0 = light.factor0;
  out.a1 = light.factor1;
  out.a2 = light.factor2;
  out.coneCosine = light.coneCos;
  out.exponent = light.factor3;
  return out;
}

// The pipeline receives the address of the option bytes and a plain pointer to the occlusion
// buffer. Both belong to this object, which must therefore stay in place while the pipeline draws.
CSoftMeshDrawer::CSoftMeshDrawer(CMeshPipeline& pipeline, CRasterizer& rasterizer)
    : m_pipeline(pipeline), m_rasterizer(rasterizer), m_occlusion(std::make_unique<COcclusionBuffer>(kOcclusionSize)) {
  m_pipeline.SetRasterizer(&rasterizer, m_options);
  m_pipeline.InstallSoftFaceLoops();
  m_pipeline.SetOcclusionBuffer(m_occlusion.get());
}

void CSoftMeshDrawer::AddLight(const CLight3D* light) {
  m_lights.push_back(MakeMeshLight(*light));
  m_pipeline.AddLight(&m_lights.back());
}

void CSoftMeshDrawer::ClearLights() {
  // The pipeline lets go of its pointers before the records they point to are destroyed.
  m_pipeline.ClearLights();
  m_lights.clear();
}

void CSoftMeshDrawer::DrawMesh(const CCamera& camera, CFrame3D& frame, CMesh3D& mesh, uint32_t flags) {
  m_options[0] = (mesh.flags & MESH_LIT) && !m_lights.empty() ? 1 : 0;
  // Each draw ends by marking the buffer stale, so a testing draw also sees the depth of the mesh
  // drawn just before it.
  if ((flags & PIPE_OCCLUSION_TEST) && m_occlusionStale) UpdateOcclusion();
  m_pipeline.RenderSoft(camera, &frame, MakeMeshView(mesh), flags, 0);
  m_occlusionStale = true;
}

void CSoftMeshDrawer::UpdateOcclusion() {
  m_occlusionStale = false;
  CSurface* depth = m_rasterizer.GetZBuffer();
  // Each occlusion sample needs a block of at least one depth sample per side. A depth buffer of
  // 800 x 600 gives blocks of 6 x 4, so 768 x 512 of it is covered.
  if (depth == nullptr || depth->width < kOcclusionSize || depth->height < kOcclusionSize) return;
  // The reduction covers whole blocks of depth samples only: the screen the
  // tests map onto the buffer is that covered part, so that a sample and the
  // pixels it stands for agree.
  m_occlusion->SetScreenSize(depth->width / kOcclusionSize * kOcclusionSize,
                             depth->height / kOcclusionSize * kOcclusionSize);
  DownsampleDepth(m_occlusion->DepthSurface(), *depth, m_occlusion->CpuFeatures());
  m_occlusion->BuildPyramid();
}

void CSoftMeshDrawer::BeginFrame() {
  m_occlusion->Clear();
  m_occlusionStale = true;
  m_pipeline.DeferredVertices().clear();
  m_pipeline.DeferredPolygons().clear();
  m_pipeline.ClearFrameMaterials();
  m_options[1] = 1;
}

// The deferred polygons are drawn back to front across all meshes, so they must wait for the
// frame's last draw.
void CSoftMeshDrawer::EndFrame() { m_pipeline.FlushDeferredPolygonsSoft(); }
