#pragma once

#include <cstdint>

#include "math3d/Camera.h"
#include "render3d/MeshDrawState.h"

class CFrameTransform;

// The portable transform, cull and projection stages of a mesh draw: they
// define what every processor stage set computes, and lend the sets the box
// tests, the frame runs and the face marking they share.
class CMeshStages {
 public:
  explicit CMeshStages(MeshDrawState& state) : m_state(state) {}

  // Stage A.
  void TransformAndClassify(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  void TransformTwoFrames(const CCamera& camera, const CFrame3D* node, const MeshView& mesh);
  void TransformFrameGroups(const CCamera& camera, const MeshFrameGroup& group, const MeshView& mesh);
  // Stages B and C.
  void CullFaces(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  void ProjectVertices(const CCamera& camera, const MeshView& mesh, uint32_t kind);
  // Optional pass after projection: faces hidden behind the occlusion buffer become skipped.
  void OcclusionTestFaces(const CCamera& camera, const MeshView& mesh);

  // The box and occlusion tests that come before any vertex is touched;
  // false when they reject the mesh (outcode AND 0x3f).
  template <typename Classify, typename Hidden>
  bool PassesMeshTests(bool boxTest, bool occlusionTest, Classify classify, Hidden hidden) {
    m_state.outcodeOr = FLAG_OUTCODES;
    if (boxTest) {
      m_state.StartTimer(MeshDrawState::kTimerBox);
      m_state.outcodeOr = classify();
      m_state.StopTimer(MeshDrawState::kTimerBox);
    }
    if (!(m_state.outcodeOr & kOutsideAll) && occlusionTest && m_state.occlusion != nullptr) {
      m_state.StartTimer(MeshDrawState::kTimerOcclusion);
      // A hidden mesh adds nothing to the occlusion timer.
      if (!hidden()) {
        m_state.StopTimer(MeshDrawState::kTimerOcclusion);
        return true;
      }
    } else if (!(m_state.outcodeOr & kOutsideAll)) {
      return true;
    }
    m_state.outcodeAnd = FLAG_OUTCODES;
    return false;
  }

  // Stage A of a frame group: each frame with vertices transforms its run,
  // the runs following each other from vertex 0.
  template <typename Run>
  void TransformFrameRuns(const MeshFrameGroup& group, const MeshView& mesh, Run run) {
    m_state.StartTimer(MeshDrawState::kTimerTransform);
    m_state.outcodeAnd = 0xFFFFFFFF;
    m_state.outcodeOr = 0;
    uint32_t first = 0;
    for (uint32_t k = 0; k < group.frameCount; ++k) {
      const uint32_t count = mesh.frameVertexCounts[k] < mesh.vertexCount - first ? mesh.frameVertexCounts[k]
                                                                                   : mesh.vertexCount - first;
      if (count == 0) continue;
      run(*group.frames[k], first, count);
      first += count;
    }
    m_state.StopTimer(MeshDrawState::kTimerTransform);
  }

  // The unnormalised normal of a face from its view-space corners, kept in the
  // face-normal buffer; first receives the first corner.
  C3DVector StoreFaceNormal(uint32_t face, const uint16_t* corners, C3DVector& first);
  // visibleBit: what a visible face's flag carries beside its outcodes.
  void MarkFace(uint32_t face, const uint16_t* corners, bool clip, uint8_t visibleBit);

 private:
  bool OcclusionTestBox(const CCamera& camera, const CFrameTransform& transform, const COrientedBox& box);
  // Transforms vertices [first, first + count) with outcodes by the camera's mode.
  void TransformWithOutcodes(const CCamera& camera, const CFrameTransform* const transforms[2],
                             const MeshView& mesh, uint32_t first, uint32_t count);
  void CullFacesByPlanes(const MeshView& mesh, bool clip, const C3DVector& eye);
  void CullFacesByPlanesParallel(const MeshView& mesh, bool clip, const C3DVector& direction);
  void CullFacesByNormals(const MeshView& mesh, bool clip, bool parallel);

  MeshDrawState& m_state;
};
