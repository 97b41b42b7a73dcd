/*
 * Reads mesh records of every supported version into one CDbMesh and writes them back in the
 * current layout. The record's version word selects which arrays are present, which are stepped
 * over and which are read. Records before version 6 have no planes, so their face normals go into
 * a local array and are turned into planes once the positions and corner indices are known.
 */
#include "render3d/DbMesh.h"

#include <algorithm>

#include "render3d/DbReader.h"
#include "render3d/DbVersion.h"
#include "render3d/DbWriter.h"

namespace {

// Records up to version 5 stored face normals instead of planes. A face
// whose normal, corner or position is missing from a damaged record keeps
// what can be known of it: the default plane, or its normal through the
// origin.
void BuildFacePlanes(CDbMesh& mesh, const std::vector<C3DVector>& faceNormals) {
  // Sizing by faceCount gives one plane per face even when fewer normals were read: with 10 faces
  // and 6 normals, faces 6 to 9 keep this default.
  mesh.facePlanes.assign(mesh.faceCount, CDbPlane{C3DVector(0.0f, 0.0f, 1.0f), 0.0f});
  const size_t faces = std::min<size_t>(mesh.faceCount, faceNormals.size());
  for (size_t f = 0; f < faces; ++f) {
    CDbPlane& plane = mesh.facePlanes[f];
    plane.normal = faceNormals[f];
    plane.distance = 0.0f;
    if (3 * f < mesh.cornerIndices.size() && mesh.cornerIndices[3 * f] < mesh.positions.size()) {
      // Any point of the face fixes the distance, so its first corner serves: normal (0, 0, 1) and
      // a corner at (5, 2, 3) give 3.
      plane.distance = DotProduct(plane.normal, mesh.positions[mesh.cornerIndices[3 * f]]);
    }
  }
}

}  // namespace

void ReadDbMesh(CDbReader& in, CDbMesh& mesh) {
  const uint32_t version = in.U32();
  std::vector<C3DVector> faceNormals;
  if (version >= 1) {
    mesh.name = in.String();
    mesh.secondName = in.String();
    mesh.bounds = in.OrientedBox();
    mesh.vertexCount = in.U32();
    mesh.faceCount = in.U32();
    mesh.cornerCount = in.U32();
    in.Strings(mesh.materialNames);
    in.Array(mesh.positions);
    in.Array(mesh.firstWords);
    // An array that nothing keeps must still be consumed, or the fields after it would be read
    // from the wrong offset.
    if (version <= 7) in.SkipArray(sizeof(uint16_t));
    in.Array(mesh.faceMaterials);
    if (version <= 5) in.Array(faceNormals);
    in.Array(mesh.secondWords);
    in.Array(mesh.cornerIndices);
    in.Array(mesh.cornerColours);
    in.Array(mesh.cornerNormals);
    in.Array(mesh.texCoords1);
    in.Array(mesh.texCoords2);
    in.Array(mesh.texCoords3);
    in.Array(mesh.thirdWords);
    if (version <= 5) in.SkipArray(sizeof(C3DVector));
  }
  // Older records end before these tables. In a newly made mesh they then stay empty, which
  // UpgradeDbMesh takes as the sign to build the face counts and render vertices.
  if (version >= 4) {
    in.Array(mesh.extraIndices);
    in.Array(mesh.facesPerMaterial);
    if (version <= 5) in.SkipArray(sizeof(uint32_t));
    in.Strings(mesh.names);
    in.Array(mesh.vertexBytes);
    in.Array(mesh.cornerRenderVertices);
    in.Array(mesh.renderVerticesPerMaterial);
    in.Array(mesh.renderVertexPositions);
    in.Array(mesh.renderVertexNormals);
    in.Array(mesh.normals);
  }
  // Only version 5 has this array, after the tables shared with version 4.
  if (version == 5) in.SkipArray(sizeof(uint16_t));
  if (version >= 6) {
    in.Array(mesh.facePlanes);
    in.Array(mesh.edgePlanes);
    return;
  }
  // The face count sizes the planes; no real file has more faces than bytes.
  if (mesh.faceCount > in.Size()) throw CDbFormatError("Load, invalid .db file");
  // Must come after all the reads above, since it looks up corners and positions. The edge planes
  // are not derived.
  BuildFacePlanes(mesh, faceNormals);
}

// Emits planes and none of the arrays that the reader steps over, which is the layout ReadDbMesh
// expects from version 8 on.
void WriteDbMesh(CDbWriter& out, const CDbMesh& mesh) {
  out.U32(kDbCurrentVersion);
  out.String(mesh.name);
  out.String(mesh.secondName);
  out.OrientedBox(mesh.bounds);
  out.U32(mesh.vertexCount);
  out.U32(mesh.faceCount);
  out.U32(mesh.cornerCount);
  out.Strings(mesh.materialNames);
  out.Array(mesh.positions);
  out.Array(mesh.firstWords);
  out.Array(mesh.faceMaterials);
  out.Array(mesh.secondWords);
  out.Array(mesh.cornerIndices);
  out.Array(mesh.cornerColours);
  out.Array(mesh.cornerNormals);
  out.Array(mesh.texCoords1);
  out.Array(mesh.texCoords2);
  out.Array(mesh.texCoords3);
  out.Array(mesh.thirdWords);
  out.Array(mesh.extraIndices);
  out.Array(mesh.facesPerMaterial);
  out.Strings(mesh.names);
  out.Array(mesh.vertexBytes);
  out.Array(mesh.cornerRenderVertices);
  out.Array(mesh.renderVerticesPerMaterial);
  out.Array(mesh.renderVertexPositions);
  out.Array(mesh.renderVertexNormals);
  out.Array(mesh.normals);
  out.Array(mesh.facePlanes);
  out.Array(mesh.edgePlanes);
}
