#pragma once

#include <cstdint>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "render3d/MeshFormats.h"

// The cuts of a mesh face at the camera's near and far planes, shared by the
// Direct3D and the software face loops, and the deferral of a face (whole or
// cut) to the sorted polygons of the frame's end. Every routine is a template
// over the vertex content, so that it carries exactly its format's fields.

// One vertex of a clipped polygon: its projected position and, of the rest,
// only the fields of the format that produced it.
struct ClipVertex {
  float position[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  CTexCoord pair0;
  CTexCoord pair1;
};

// Where deferred polygons go, and what each of them carries besides its corners.
struct DeferTarget {
  std::vector<CBatchVertex>* vertices = nullptr;
  std::vector<CBatchPolygon>* polygons = nullptr;
  const CMaterial* material = nullptr;
  uint32_t faceGroup = 0;
  uint32_t tag = 0;
};

namespace faceclip {

// A packed colour between two corners at t, interpolated in float from the
// first toward the second, as the packing truncates.
uint32_t InterpolateColour(uint32_t from, uint32_t to, float t);
// Appends an empty polygon for a face with these flags and fields.
void StartPolygon(DeferTarget& target, uint8_t faceFlags, uint32_t fields);
// Appends a corner with its format's fields to the last polygon and adds its
// rhw to the polygon's depth sum.
void AppendCorner(DeferTarget& target, const ClipVertex& vertex, uint32_t fields);

// Corner k as stored: its projected record copied, its packed colours and pairs.
template <class F>
ClipVertex Kept(const MeshDrawArrays& arrays, const MeshFace& face, int k) {
  ClipVertex v;
  const ScreenVertex& s = arrays.screen[face.vertices[k]];
  v.position[0] = s.x;
  v.position[1] = s.y;
  v.position[2] = s.depth;
  v.position[3] = s.rhw;
  if constexpr (F::kDiffuse) v.diffuse = arrays.diffuse[face.colours[k]];
  if constexpr (F::kSpecular) v.specular = arrays.specular[face.colours[k]];
  if constexpr (F::kPairs >= 1) v.pair0 = face.pairs0[k];
  if constexpr (F::kPairs == 2) v.pair1 = face.pairs1[k];
  return v;
}

// Where the edge from corner `from` toward corner `to` meets the plane at
// depth `plane`: every attribute is measured from `from`, so the callers
// choose which end the fraction starts at.
template <class F>
ClipVertex Crossing(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face, int from, int to,
                    float plane) {
  const ViewVertex& p = arrays.view[face.vertices[from]];
  const ViewVertex& q = arrays.view[face.vertices[to]];
  const float t = (plane - p.z) / (q.z - p.z);
  ClipVertex v;
  camera.ProjectVertex(v.position, C3DVector(p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, plane));
  const uint16_t a = face.colours != nullptr ? face.colours[from] : 0;
  const uint16_t b = face.colours != nullptr ? face.colours[to] : 0;
  if constexpr (F::kDiffuse) v.diffuse = InterpolateColour(arrays.diffuse[a], arrays.diffuse[b], t);
  if constexpr (F::kSpecular) v.specular = InterpolateColour(arrays.specular[a], arrays.specular[b], t);
  if constexpr (F::kPairs >= 1) v.pair0 = face.pairs0[from] + (face.pairs0[to] - face.pairs0[from]) * t;
  if constexpr (F::kPairs == 2) v.pair1 = face.pairs1[from] + (face.pairs1[to] - face.pairs1[from]) * t;
  return v;
}

// The edges in walk order, (previous corner, current corner).
inline constexpr int kEdges[3][2] = {{2, 0}, {0, 1}, {1, 2}};

}  // namespace faceclip

// Cuts the face at both planes in one walk and hands the polygon's 0, 3, 4
// or 5 vertices to emit(const ClipVertex&). Corners are classed by their own
// flags (near wins over far); every fraction runs from the previous corner
// toward the current one, and an edge leaving one outside region for the
// other gives the crossing on the previous corner's plane first.
template <class F, class Emit>
void ClipBothPlanes(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face, Emit&& emit) {
  const auto region = [&](int k) -> uint8_t {
    const uint8_t flags = arrays.vertexFlags[face.vertices[k]];
    return (flags & kOutNear) ? kOutNear : flags & kOutFar;
  };
  const auto plane = [&](uint8_t outside) { return outside == kOutNear ? camera.Near() : camera.Far(); };
  for (const auto& edge : faceclip::kEdges) {
    const int prev = edge[0];
    const int cur = edge[1];
    const uint8_t from = region(prev);
    const uint8_t to = region(cur);
    if (from != to) {
      if (from != 0) emit(faceclip::Crossing<F>(camera, arrays, face, prev, cur, plane(from)));
      if (to != 0) emit(faceclip::Crossing<F>(camera, arrays, face, prev, cur, plane(to)));
    }
    if (to == 0) emit(faceclip::Kept<F>(arrays, face, cur));
  }
}

// Records a face with neither plane bit as one deferred triangle; its depth
// is the corners' mean rhw as a product with the float nearest a third.
template <class F>
void DeferWholeFace(const MeshDrawArrays& arrays, const MeshFace& face, DeferTarget& target) {
  faceclip::StartPolygon(target, face.flags, F::kFields);
  for (int k = 0; k < 3; ++k) faceclip::AppendCorner(target, faceclip::Kept<F>(arrays, face, k), F::kFields);
  CBatchPolygon& polygon = target.polygons->back();
  polygon.depth *= 0.33333334f;
}

// Cuts a deferred face at one plane (near when its flags have the near bit,
// else far) and records the polygon of 3 or 4 vertices. Fractions run from
// the inside corner of an edge, so two faces sharing an edge cut it at the
// same point bit for bit; the depth is the sum of rhw divided by the count.
template <class F>
void ClipDeferFace(const CCamera& camera, const MeshDrawArrays& arrays, const MeshFace& face, DeferTarget& target) {
  const uint8_t planeBit = (face.flags & kOutNear) ? kOutNear : kOutFar;
  const float plane = planeBit == kOutNear ? camera.Near() : camera.Far();
  faceclip::StartPolygon(target, face.flags, F::kFields);
  const auto outside = [&](int k) { return (arrays.vertexFlags[face.vertices[k]] & planeBit) != 0; };
  for (const auto& edge : faceclip::kEdges) {
    const int prev = edge[0];
    const int cur = edge[1];
    if (outside(prev) != outside(cur)) {
      const int in = outside(prev) ? cur : prev;
      const int out = outside(prev) ? prev : cur;
      faceclip::AppendCorner(target, faceclip::Crossing<F>(camera, arrays, face, in, out, plane), F::kFields);
    }
    if (!outside(cur)) faceclip::AppendCorner(target, faceclip::Kept<F>(arrays, face, cur), F::kFields);
  }
  CBatchPolygon& polygon = target.polygons->back();
  polygon.depth /= static_cast<float>(polygon.count);
}
