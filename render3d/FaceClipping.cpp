/*
 * Blends packed colours and appends deferred polygons with their corners to the lists a target
 * points at. A polygon's corners form one run of the shared vertex list, so its record is started
 * first and its corners all follow before the next one starts.
 */
#include "render3d/FaceClipping.h"

namespace faceclip {

uint32_t InterpolateColour(uint32_t from, uint32_t to, float t) {
  const CFloatColor a(CColor{from});
  const CFloatColor b(CColor{to});
  return CColor(a + (b - a) * t).value;
}

void StartPolygon(DeferTarget& target, uint8_t faceFlags, uint32_t fields) {
  CBatchPolygon polygon;
  polygon.clipFlags = faceFlags;
  polygon.fieldMask = fields;
  polygon.material = target.material;
  polygon.secondKey = target.faceGroup;
  polygon.firstVertex = static_cast<uint32_t>(target.vertices->size());
  polygon.passWord = target.tag;
  target.polygons->push_back(polygon);
}

void AppendCorner(DeferTarget& target, const ClipVertex& vertex, uint32_t fields) {
  CBatchVertex corner;
  corner.x = vertex.position[0];
  corner.y = vertex.position[1];
  corner.z = vertex.position[2];
  corner.rhw = vertex.position[3];
  if (fields & BATCH_DIFFUSE) corner.diffuse = vertex.diffuse;
  if (fields & BATCH_SPECULAR) corner.specular = vertex.specular;
  if (fields & BATCH_FIRST_PAIR) {
    corner.u0 = vertex.pair0.u;
    corner.v0 = vertex.pair0.v;
  }
  if (fields & BATCH_SECOND_PAIR) {
    corner.u1 = vertex.pair1.u;
    corner.v1 = vertex.pair1.v;
  }
  target.vertices->push_back(corner);
  // Depth is left here as a plain sum of rhw; the deferring templates turn it into a mean once the
  // last corner is in.
  CBatchPolygon& polygon = target.polygons->back();
  polygon.depth += corner.rhw;
  ++polygon.count;
}

}  // namespace faceclip
