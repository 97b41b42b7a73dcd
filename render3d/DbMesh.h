#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Color.h"
#include "math3d/OrientedBox.h"
#include "math3d/Plane.h"
#include "math3d/TexCoord.h"

class CDbReader;
class CDbWriter;

// normal . p = distance for the plane's points.
using CDbPlane = CPlane;
using CDbOrientedBox = COrientedBox;

// A triangle mesh. Corner k of face f is element 3f + k of the per-corner
// arrays. The render-vertex tables hold one entry per unique (position,
// normal) pair of each material, numbered material by material.
struct CDbMesh {
  std::string name;
  CDbOrientedBox bounds;
  std::string secondName;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t cornerCount = 0;
  std::vector<std::string> materialNames;
  std::vector<C3DVector> positions;
  std::vector<uint32_t> firstWords;
  std::vector<uint8_t> faceMaterials;  // index into materialNames, per face
  std::vector<uint32_t> secondWords;
  std::vector<uint16_t> cornerIndices;
  std::vector<CColor> cornerColours;
  std::vector<C3DVector> cornerNormals;
  std::vector<CTexCoord> texCoords1;
  std::vector<CTexCoord> texCoords2;
  std::vector<CTexCoord> texCoords3;
  std::vector<uint32_t> thirdWords;
  std::vector<uint16_t> extraIndices;
  std::vector<uint16_t> facesPerMaterial;
  std::vector<std::string> names;
  std::vector<uint8_t> vertexBytes;  // per vertex
  std::vector<uint16_t> cornerRenderVertices;
  std::vector<uint16_t> renderVerticesPerMaterial;
  std::vector<uint16_t> renderVertexPositions;  // index into positions
  std::vector<uint16_t> renderVertexNormals;    // index into normals
  std::vector<C3DVector> normals;
  std::vector<CDbPlane> facePlanes;  // one per face
  std::vector<CDbPlane> edgePlanes;  // three per face

  bool operator==(const CDbMesh&) const = default;
};

void ReadDbMesh(CDbReader& in, CDbMesh& mesh);
void WriteDbMesh(CDbWriter& out, const CDbMesh& mesh);
