#pragma once

#include <cstdint>

#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"
#include "render3d/MeshStages.h"

// Which hand-arranged stage set a draw uses; chosen from the processor's
// feature word, in the order SSE, 3DNow!, conditional moves.
enum class MeshStageSet { kPortable, kX87, k3DNow, kSse };
MeshStageSet ChooseMeshStageSet(uint32_t cpuFeatures);

// The processor stage sets of a mesh draw: the conditional-move x87 members,
// the 3DNow! members, the SSE members on four-vertex blocks and the SSE
// members on one record per vertex. They keep their transform state in
// static storage, so draws are not re-entrant. The smooth vertex normals,
// which the lighting and texture passes read, are built here by the chosen
// set's arithmetic.
class CMeshStageSets {
 public:
  enum class FastKind { kX87, k3DNow, kSseBlocks, kSseRecords };

  CMeshStageSets(MeshDrawState& state, CMeshStages& portable);

  // Replaces the processor's feature word for the choice of stage set.
  void SetCpuFeatures(uint32_t features);
  MeshStageSet StageSet() const { return ChooseMeshStageSet(m_cpuFeatures); }
  static FastKind KindOf(MeshStageSet set, uint32_t flags, const MeshView& mesh);
  void ResetStageSet(MeshStageSet set);

  void TransformAndClassifyFast(FastKind kind, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                                uint32_t& flags);
  void TransformFrameGroupsFast(FastKind kind, const CCamera& camera, const MeshFrameGroup& group,
                                const MeshView& mesh);
  void CullFacesFast(FastKind kind, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                     uint32_t flags);
  void ProjectVerticesFast(FastKind kind, const CCamera& camera, const MeshView& mesh);
  // The per-face occlusion pass by the x87 and the SSE record sets' own rules
  // (see OcclusionTests.h): their clip forms when the last draw crossed the frustum.
  void OcclusionCullFacesStageX87(const CCamera& camera, const MeshView& mesh);
  void OcclusionCullFacesStageSseAos(const CCamera& camera, const MeshView& mesh);

  // Vertex normals: the portable rule, a set's own, and the build the passes
  // ask for, which runs once per draw by the chosen set.
  void ComputeVertexNormals(const MeshView& mesh);
  void ComputeVertexNormalsFast(FastKind kind, const MeshView& mesh);
  void BuildVertexNormals(const MeshView& mesh);

 private:
  // Calls body with a value of the kind's arithmetic type.
  template <typename Body>
  static void WithArith(FastKind kind, Body body);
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

  MeshDrawState& m_state;
  CMeshStages& m_portable;
  uint32_t m_cpuFeatures;
};

// The bit-expansion table of the SSE face culls: byte k of row i is bit k of i.
extern uint8_t BitExpansionTable[256][8];
void BuildBitExpansionTable();
