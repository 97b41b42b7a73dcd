#pragma once

// Small meshes, a camera and double-precision references for the tests of the
// software mesh pipeline.
#include <cmath>
#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/Frame3D.h"
#include "render3d/MeshPipeline.h"

namespace meshtest {

struct Vec {
  double x = 0, y = 0, z = 0;
};

inline Vec Sub(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec Add(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec Scale(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec CrossD(Vec a, Vec b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline Vec FromFloat(const C3DVector& v) { return {v.x, v.y, v.z}; }

// q v q* in double, and its inverse.
inline Vec Rotate(const CQuaternion& q, Vec v, bool inverse = false) {
  const Vec u = Scale(Vec{q.x, q.y, q.z}, inverse ? -1.0 : 1.0);
  const double w = q.w;
  const Vec t = Scale(CrossD(u, v), 2.0);
  return Add(Add(v, Scale(t, w)), CrossD(u, t));
}

// A mesh with its arrays: a view of them serves the pipeline.
struct TestMesh {
  std::vector<C3DVector> positions;
  std::vector<uint16_t> indices;
  std::vector<MeshPlane> planes;
  std::vector<uint8_t> frames;
  std::vector<uint16_t> cornerNormals;
  std::vector<uint16_t> cornerGroupVertices;
  std::vector<uint16_t> groupVertexCounts;
  std::vector<uint16_t> groupVertexPositions;
  std::vector<uint16_t> groupVertexNormals;
  std::vector<MeshNormal> groupNormals;
  std::vector<CTexCoord> texCoords;
  std::vector<uint16_t> frameCounts;
  // malloc's 16-byte alignment serves the four-lane stages.
  std::vector<float> vertexBlocks;
  std::vector<float> planeBlocks;
  uint32_t flags = 0;
  COrientedBox box;

  uint32_t FaceCount() const { return static_cast<uint32_t>(indices.size() / 3); }

  void AddFace(uint16_t a, uint16_t b, uint16_t c) {
    indices.insert(indices.end(), {a, b, c});
    const Vec p0 = FromFloat(positions[a]);
    const Vec n = CrossD(Sub(FromFloat(positions[b]), p0), Sub(FromFloat(positions[c]), p0));
    const double len = std::sqrt(Dot(n, n));
    const Vec u = len > 0 ? Scale(n, 1.0 / len) : Vec{};
    // The plane faces where the cross product of the edges points: the side
    // from which the normal cull sees the face too.
    planes.push_back({static_cast<float>(u.x), static_cast<float>(u.y), static_cast<float>(u.z),
                      static_cast<float>(Dot(u, p0))});
  }

  // One group vertex per corner: each corner its own normal and position.
  void FinishGroups() {
    const uint32_t corners = static_cast<uint32_t>(indices.size());
    cornerNormals.resize(corners);
    cornerGroupVertices.resize(corners);
    groupVertexPositions.resize(corners);
    groupVertexNormals.resize(corners);
    groupNormals.resize(corners);
    texCoords.resize(corners);
    for (uint32_t k = 0; k < corners; ++k) {
      cornerNormals[k] = cornerGroupVertices[k] = groupVertexNormals[k] = static_cast<uint16_t>(k);
      groupVertexPositions[k] = indices[k];
      const MeshPlane& p = planes[k / 3];
      groupNormals[k].normal = C3DVector(p.a, p.b, p.c);
      texCoords[k] = CTexCoord(0.25f * static_cast<float>(k % 3), 0.5f);
    }
    groupVertexCounts = {static_cast<uint16_t>(corners)};
    // Spare lanes repeat the first vertex, so that they lie where it lies.
    vertexBlocks.assign(12 * ((positions.size() + 3) / 4), 0.0f);
    for (size_t i = 0; i < vertexBlocks.size() / 3; ++i) {
      const C3DVector& p = positions[i < positions.size() ? i : 0];
      float* block = vertexBlocks.data() + 12 * (i / 4) + i % 4;
      block[0] = p.x;
      block[4] = p.y;
      block[8] = p.z;
    }
    planeBlocks.assign(16 * ((FaceCount() + 3) / 4), 0.0f);
    for (uint32_t f = 0; f < FaceCount(); ++f) {
      float* block = planeBlocks.data() + 16 * (f / 4) + f % 4;
      block[0] = planes[f].a;
      block[4] = planes[f].b;
      block[8] = planes[f].c;
      block[12] = planes[f].d;
    }
  }

  MeshView View() const {
    MeshView v;
    v.flags = flags;
    v.box = box;
    v.vertexCount = static_cast<uint32_t>(positions.size());
    v.faceCount = FaceCount();
    v.groupVertexCount = static_cast<uint32_t>(groupVertexPositions.size());
    v.normalCount = v.groupVertexCount;
    v.groupCount = static_cast<uint32_t>(groupVertexCounts.size());
    v.positions = positions.data();
    v.vertexFrames = frames.empty() ? nullptr : frames.data();
    v.planes = planes.data();
    v.faceIndices = indices.data();
    v.cornerNormals = cornerNormals.data();
    v.cornerGroupVertices = cornerGroupVertices.data();
    v.texCoords = texCoords.data();
    v.groupVertexCounts = groupVertexCounts.data();
    v.groupVertexPositions = groupVertexPositions.data();
    v.groupVertexNormals = groupVertexNormals.data();
    v.groupNormals = groupNormals.data();
    v.frameVertexCounts = frameCounts.empty() ? nullptr : frameCounts.data();
    v.vertexBlocks = vertexBlocks.empty() ? nullptr : vertexBlocks.data();
    v.planeBlocks = planeBlocks.empty() ? nullptr : planeBlocks.data();
    return v;
  }
};

// A closed sphere of radius r around the origin: stacks x slices, outward faces.
inline TestMesh MakeSphere(float r, int stacks, int slices) {
  TestMesh mesh;
  for (int i = 0; i <= stacks; ++i) {
    const double lat = M_PI * i / stacks;
    for (int j = 0; j < slices; ++j) {
      const double lon = 2 * M_PI * j / slices;
      mesh.positions.emplace_back(static_cast<float>(r * std::sin(lat) * std::cos(lon)),
                                  static_cast<float>(r * std::cos(lat)),
                                  static_cast<float>(r * std::sin(lat) * std::sin(lon)));
    }
  }
  for (int i = 0; i < stacks; ++i) {
    for (int j = 0; j < slices; ++j) {
      const auto at = [&](int a, int b) { return static_cast<uint16_t>(a * slices + (b % slices)); };
      const uint16_t corners[2][3] = {{at(i, j), at(i + 1, j), at(i, j + 1)}, {at(i, j + 1), at(i + 1, j), at(i + 1, j + 1)}};
      for (int t = 0; t < 2; ++t) {
        // The poles' degenerate triangles are left out.
        if ((i == 0 && t == 0) || (i == stacks - 1 && t == 1)) continue;
        const uint16_t* c = corners[t];
        // Corners clockwise seen from outside: the cross product points outward.
        const Vec p0 = FromFloat(mesh.positions[c[0]]);
        const Vec n = CrossD(Sub(FromFloat(mesh.positions[c[1]]), p0), Sub(FromFloat(mesh.positions[c[2]]), p0));
        const Vec centre = Scale(Add(Add(p0, FromFloat(mesh.positions[c[1]])), FromFloat(mesh.positions[c[2]])), 1.0 / 3);
        if (Dot(n, centre) < 0) {
          mesh.AddFace(c[0], c[2], c[1]);
        } else {
          mesh.AddFace(c[0], c[1], c[2]);
        }
      }
    }
  }
  mesh.box = COrientedBox(C3DVector(), C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), r, r, r);
  mesh.FinishGroups();
  return mesh;
}

// The camera of the tests: 640x480 centred, at the world origin looking along +z.
inline void SetUpCamera(CCamera& camera, int mode = CCamera::kPerspective) {
  camera.SetProjectionMode(mode);
  const float centre[2] = {320.0f, 240.0f};
  camera.SetProjectionCenter(centre);
  camera.SetViewportRect(CRect(0, 0, 639, 479));
}

// A point of the node's space in the camera's space, in double.
inline Vec ViewOf(const CCamera& camera, const CFrame3D& node, const C3DVector& p) {
  const Vec world = Add(FromFloat(node.WorldPosition()), Rotate(node.WorldRotation(), Scale(FromFloat(p), node.WorldScale())));
  const CFrame3D& view = camera.Frame();
  return Scale(Rotate(view.WorldRotation(), Sub(world, FromFloat(view.WorldPosition())), true), 1.0 / view.WorldScale());
}

// The perspective outcode of a view point in double.
inline uint8_t OutcodeOf(const CCamera& camera, Vec v) {
  uint8_t code = 0;
  if (v.z < camera.Near()) code |= kOutNear;
  else if (v.z > camera.Far()) code |= kOutFar;
  if (v.x < v.z * camera.SlopeLeft()) code |= kOutLeft;
  else if (v.x > v.z * camera.SlopeRight()) code |= kOutRight;
  if (v.y < v.z * camera.SlopeTop()) code |= kOutTop;
  else if (v.y > v.z * camera.SlopeBottom()) code |= kOutBottom;
  return code;
}

// Whether a view point lies within `margin` of a frustum plane, where float
// and double may disagree about its outcode.
inline bool NearAPlane(const CCamera& camera, Vec v, double margin) {
  const double slopes[4] = {camera.SlopeLeft(), camera.SlopeRight(), camera.SlopeTop(), camera.SlopeBottom()};
  const double coords[4] = {v.x, v.x, v.y, v.y};
  for (int i = 0; i < 4; ++i) {
    if (std::fabs(coords[i] - v.z * slopes[i]) < margin) return true;
  }
  return std::fabs(v.z - camera.Near()) < margin || std::fabs(v.z - camera.Far()) < margin;
}

}  // namespace meshtest
