#pragma once

#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/TexCoord.h"
#include "render3d/MeshDrawState.h"
#include "render3d/MeshLighting.h"

class CMeshStageSets;

// Per-corner texture coordinates of one texture stage.
struct TexCoordStage {
  uint32_t mode = 0;
  const CTexCoord* source = nullptr;
  CTexCoord offset;
  CTexCoord scale;
  std::vector<CTexCoord> buffer;
  const CTexCoord* output = nullptr;
};

// The texture coordinates of a mesh draw, three per face, for the faces left
// visible, by each of the two stages' generation modes. The light-spot mode
// reads the first scene light; the sphere map reads the smooth normals the
// stage sets build.
class CMeshTexCoords {
 public:
  CMeshTexCoords(MeshDrawState& state, CMeshStageSets& normals, const std::vector<const MeshLight*>& lights);

  // The per-corner buffers for this many faces.
  void Reserve(uint32_t faces);
  // Bit 0 and bit 1 for the stages with an output.
  uint32_t GenerateTexCoords(const CCamera& camera, const CFrame3D* node, const MeshView& mesh, uint32_t flags);
  TexCoordStage& Stage(int stage) { return m_stages[stage]; }
  // A draw's end: both stages back to given coordinates without a source.
  void ResetStages();

 private:
  const CTexCoord* RunTexStage(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node,
                               const MeshView& mesh, uint32_t flags);
  void SphereMap(TexCoordStage& stage, const CCamera& camera, const CFrame3D* node, const MeshView& mesh,
                 uint32_t flags);
  void LinearMap(TexCoordStage& stage, const CTexCoord* source, const MeshView& mesh);
  void LightSpotMap(TexCoordStage& stage, const CFrame3D* node, const MeshView& mesh);
  void PlanarMap(TexCoordStage& stage, const MeshView& mesh);

  MeshDrawState& m_state;
  CMeshStageSets& m_normals;
  const std::vector<const MeshLight*>& m_lights;
  TexCoordStage m_stages[2];
};
