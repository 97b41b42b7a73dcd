#pragma once

// Faces built by hand in camera space, with what the mesh pipeline's stages
// would have made of them, for the tests of the face loops.
#include <cmath>
#include <limits>
#include <vector>

#include "math3d/Camera.h"
#include "render3d/MeshPipelineD3D.h"

namespace handmesh {

// The camera of the face-loop tests: focal lengths 100, centre (160, 120),
// near 1 and far 10.
inline void SetUpCamera(CCamera& camera) {
  const float focal[2] = {100.0f, 100.0f};
  const float centre[2] = {160.0f, 120.0f};
  camera.SetFocalLengths(focal);
  camera.SetProjectionCenter(centre);
  camera.SetNearPlane(1.0f);
  camera.SetFarPlane(10.0f);
}

struct HandMesh {
  std::vector<ViewVertex> view;
  std::vector<ScreenVertex> screen;
  std::vector<uint8_t> vertexFlags;
  std::vector<uint32_t> diffuse;
  std::vector<uint32_t> specular;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> colours;
  std::vector<CTexCoord> pairs0;
  std::vector<CTexCoord> pairs1;
  std::vector<uint8_t> faceFlags;
  std::vector<const CMaterial*> materials;
  std::vector<uint16_t> groupCounts;

  // A vertex with the outcode of its depth; its projected record as the
  // projection stage makes it, except that a vertex nearer than the near
  // plane gets NaNs, which no output may show.
  uint16_t AddVertex(const CCamera& camera, float x, float y, float z) {
    const uint8_t code = z < camera.Near() ? uint8_t(kOutNear) : z > camera.Far() ? uint8_t(kOutFar) : uint8_t(0);
    ScreenVertex s;
    if (code & kOutNear) {
      s.x = s.y = s.depth = s.rhw = std::numeric_limits<float>::quiet_NaN();
    } else {
      float out[4];
      camera.ProjectVertex(out, C3DVector(x, y, z));
      s = {out[0], out[1], out[2], out[3]};
    }
    view.push_back({x, y, z, 1.0f});
    screen.push_back(s);
    vertexFlags.push_back(code);
    return static_cast<uint16_t>(view.size() - 1);
  }

  // A face whose corners take colours and pairs of their own, counted in the
  // last group; skipped when all three lie beyond one plane.
  void AddFace(uint16_t a, uint16_t b, uint16_t c, uint8_t flags = 0) {
    const uint16_t corners[3] = {a, b, c};
    uint8_t all = 0xFF;
    uint8_t any = 0;
    for (uint16_t v : corners) {
      all &= vertexFlags[v];
      any |= vertexFlags[v];
      const uint32_t k = static_cast<uint32_t>(colours.size());
      indices.push_back(v);
      colours.push_back(static_cast<uint16_t>(k));
      diffuse.push_back(0x80FF2010u + k * 0x01010101u);
      specular.push_back(0x40102030u + k * 0x00010203u);
      pairs0.emplace_back(0.25f * static_cast<float>(k), 0.5f + static_cast<float>(k));
      pairs1.emplace_back(10.25f * static_cast<float>(k), 10.5f + static_cast<float>(k));
    }
    faceFlags.push_back(flags != 0 ? flags : (all & (kOutNear | kOutFar)) ? FACE_SKIPPED : uint8_t(0x80 | any));
    if (groupCounts.empty()) AddGroup(nullptr);
    ++groupCounts.back();
  }

  // Three new vertices, in corner order, and their face.
  void AddTriangle(const CCamera& camera, const C3DVector& p0, const C3DVector& p1, const C3DVector& p2,
                   uint8_t flags = 0) {
    const uint16_t a = AddVertex(camera, p0.x, p0.y, p0.z);
    const uint16_t b = AddVertex(camera, p1.x, p1.y, p1.z);
    const uint16_t c = AddVertex(camera, p2.x, p2.y, p2.z);
    AddFace(a, b, c, flags);
  }

  void AddGroup(const CMaterial* material) {
    materials.push_back(material);
    groupCounts.push_back(0);
  }

  MeshDrawArrays Arrays() const {
    return {view.data(), screen.data(), vertexFlags.data(), diffuse.data(), specular.data()};
  }

  MeshFace Face(uint32_t f) const {
    return {indices.data() + 3 * f, colours.data() + 3 * f, pairs0.data() + 3 * f, pairs1.data() + 3 * f,
            faceFlags[f]};
  }

  MeshDrawInput Input() const {
    MeshDrawInput in;
    in.arrays = Arrays();
    in.faceFlags = faceFlags.data();
    in.faceIndices = indices.data();
    in.colourIndices = colours.data();
    in.pairs0 = pairs0.data();
    in.pairs1 = pairs1.data();
    in.groupMaterials = materials.data();
    in.groupCount = static_cast<uint32_t>(groupCounts.size());
    in.groupFaceCounts = groupCounts.data();
    return in;
  }
};

}  // namespace handmesh
