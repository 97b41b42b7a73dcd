#pragma once

#include <vector>

#include "render3d/DbMesh.h"

// A .db mesh of the given positions and faces, all in material 0 ("Mat"),
// with no precomputed lists.
inline CDbMesh MakeDbMesh(const std::vector<C3DVector>& positions, const std::vector<uint16_t>& indices) {
  CDbMesh mesh;
  mesh.name = "Mesh";
  mesh.vertexCount = uint32_t(positions.size());
  mesh.faceCount = uint32_t(indices.size() / 3);
  mesh.cornerCount = uint32_t(indices.size());
  mesh.materialNames = {"Mat"};
  mesh.positions = positions;
  mesh.cornerIndices = indices;
  mesh.faceMaterials.assign(mesh.faceCount, 0);
  return mesh;
}

// V vertices on the x axis (x = index) and F faces (0, 1, 2) apart from the
// first face, which uses the first three; every vertex index stays in range.
inline CDbMesh MakeStrip(uint32_t vertices, uint32_t faces) {
  std::vector<C3DVector> positions;
  for (uint32_t v = 0; v < vertices; ++v) positions.emplace_back(float(v), float(v % 2), 0.0f);
  std::vector<uint16_t> indices;
  for (uint32_t f = 0; f < faces; ++f) {
    for (uint16_t k = 0; k < 3; ++k) indices.push_back(uint16_t((f + k) % vertices));
  }
  return MakeDbMesh(positions, indices);
}
