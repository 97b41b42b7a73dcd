/*
 * Sizes the per-draw arrays, adds up stage times and packs colours for the mesh pipeline. Vertex,
 * face and group-vertex arrays are renewed separately, each set only when its count changes, so
 * draws of equal size keep their storage.
 */
#include "render3d/MeshDrawState.h"

#include "base/Processor.h"

void MeshDrawState::Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices) {
  if (vertices != vertexCapacity) {
    RenewBuffer(viewVertices, vertices);
    RenewBuffer(screenVertices, vertices);
    RenewBuffer(vertexFlags, vertices);
  }
  if (faces != faceCapacity) {
    // Compared before the renewal, because assign may move the storage and leave the pointer
    // dangling; afterwards it is set again to the matching array.
    const bool current = currentFaceFlags == faceFlags.data();
    RenewBuffer(faceFlags, faces);
    RenewBuffer(maskedFaceFlags, faces);
    RenewBuffer(faceNormals, faces);
    currentFaceFlags = current ? faceFlags.data() : maskedFaceFlags.data();
  }
  if (groupVertices != groupVertexCapacity) {
    RenewBuffer(vertexNormals, groupVertices);
    RenewBuffer(diffuse, groupVertices);
    RenewBuffer(specular, groupVertices);
  }
  vertexCapacity = vertices;
  faceCapacity = faces;
  groupVertexCapacity = groupVertices;
}

void MeshDrawState::StartTimer(Timer timer) { timers[timer].start = GetClockTime(); }

void MeshDrawState::StopTimer(Timer timer) { timers[timer].total += GetClockTime() - timers[timer].start; }

uint32_t PackColour(const CFloatColor& c) {
  const auto channel = [](float v) { return static_cast<uint32_t>(TruncateClamped(v, 0.0f, 255.0f)); };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}
