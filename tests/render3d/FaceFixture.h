#pragma once

// Faces built by hand in camera space for the tests of the face loops and
// clip stages: a camera with near 1 and far 10, vertices with their
// outcodes and projected records.
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "math3d/Camera.h"
#include "render3d/FaceClipping.h"

namespace facetest {

inline CCamera MakeCamera() {
  CCamera camera;
  const float focal[2] = {100.0f, 100.0f};
  const float centre[2] = {160.0f, 120.0f};
  camera.SetFocalLengths(focal);
  camera.SetProjectionCenter(centre);
  camera.SetNearPlane(1.0f);
  camera.SetFarPlane(10.0f);
  return camera;
}

// Vertices and faces as the front end leaves them.
struct FaceHarness {
  CCamera camera = MakeCamera();
  std::vector<ViewVertex> view;
  std::vector<ScreenVertex> screen;
  std::vector<uint8_t> outcodes;
  std::vector<uint16_t> indices;
  std::vector<uint16_t> colourNumbers;
  std::vector<uint8_t> faceFlags;
  std::vector<uint32_t> diffuse;
  std::vector<uint32_t> specular;
  std::vector<CTexCoord> tex0;
  std::vector<CTexCoord> tex1;

  uint16_t AddVertex(float x, float y, float z) {
    view.push_back({x, y, z, 1.0f});
    const uint8_t code = z < camera.Near() ? uint8_t{kOutNear} : z > camera.Far() ? uint8_t{kOutFar} : uint8_t{0};
    outcodes.push_back(code);
    ScreenVertex s;
    if (code & kOutNear) {
      // A near-out record is never read: a NaN shows any read that happens.
      const float nan = std::numeric_limits<float>::quiet_NaN();
      s = {nan, nan, nan, nan};
    } else {
      float out[4];
      camera.ProjectVertex(out, C3DVector(x, y, z));
      s = {out[0], out[1], out[2], out[3]};
    }
    screen.push_back(s);
    return static_cast<uint16_t>(view.size() - 1);
  }

  // Colours differ per corner in every channel; set 1 is set 0 plus 10.
  void AddFace(uint16_t a, uint16_t b, uint16_t c) {
    const uint16_t corners[3] = {a, b, c};
    uint8_t flag = 0x80;
    uint8_t all = 0xFF;
    for (int k = 0; k < 3; ++k) {
      indices.push_back(corners[k]);
      const uint16_t colour = static_cast<uint16_t>(diffuse.size());
      colourNumbers.push_back(colour);
      diffuse.push_back(0x80FF2010u + 0x10203040u * colour);
      specular.push_back(0x40102030u + 0x01030507u * colour);
      const float u = 0.1f * static_cast<float>(colour);
      tex0.emplace_back(u, 1.0f - u);
      tex1.emplace_back(u + 10.0f, 11.0f - u);
      flag |= outcodes[corners[k]];
      all &= outcodes[corners[k]];
    }
    faceFlags.push_back((all & (kOutNear | kOutFar)) ? 0x40 : flag);
  }

  // Three new vertices, made in corner order, and their face.
  void AddTriangle(const C3DVector& a, const C3DVector& b, const C3DVector& c) {
    const uint16_t first = AddVertex(a.x, a.y, a.z);
    AddVertex(b.x, b.y, b.z);
    AddVertex(c.x, c.y, c.z);
    AddFace(first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2));
  }

  MeshDrawArrays Source() const {
    return {view.data(), screen.data(), outcodes.data(), diffuse.data(), specular.data()};
  }
  MeshFace Face(uint32_t f) const {
    return {indices.data() + 3 * f, colourNumbers.data() + 3 * f, tex0.data() + 3 * f, tex1.data() + 3 * f,
            faceFlags[f]};
  }
};

}  // namespace facetest
