/*
 * Turns a loaded mesh into the arrays used at run time: checked counts and indices first, then
 * copies of what the source supplies and computed versions of what it leaves out, and last the
 * four-lane blocks derived from positions and planes. The steps build on one another, as edge
 * planes read the face planes and render vertices read the face group counts. Lists that readers
 * walk end in a marker not included in the counts. A built mesh can later have vertices moved into
 * the space of other scene nodes, which may also renumber them.
 */
#include "render3d/Mesh3D.h"

#include <algorithm>
#include <bit>
#include <map>
#include <numeric>

#include "base/Log.h"
#include "math3d/Frame3D.h"
#include "render3d/DbMesh.h"
#include "render3d/PartitionTree.h"
#include "render3d/Scene3D.h"

namespace {

// Indices are 16 bits and 0xFFFF ends the index list.
constexpr uint32_t kMaxVertices = 0xFFFF;
// Face numbers of the partition tree are 16 bits.
constexpr uint32_t kMaxFaces = 0x10000;
// A face keeps its group in one byte.
constexpr size_t kMaxGroups = 256;
// Corner normals this close (squared distance) share a render vertex.
constexpr float kNormalTolerance = 0.001f;
// Fills the planes past the last real face: nothing is ever in front of them.
constexpr float kFarDistance = 3.4028235e38f;

// Made from the bit pattern, so that the marker has exactly the bits IsPositionSentinel looks for.
float SentinelFloat() { return std::bit_cast<float>(kSentinelBits); }

// The marker sits in the normal's x, the same place as in a position.
CPlane EndPlane() { return {C3DVector(SentinelFloat(), 0.0f, 1.0f), 0.0f}; }

// An empty list counts as not supplied and passes; Build then computes it or goes without.
template <typename T>
bool SizeIsNoneOr(const std::vector<T>& list, size_t size) {
  return list.empty() || list.size() == size;
}

template <typename T>
bool AllBelow(const std::vector<T>& list, size_t limit) {
  return std::all_of(list.begin(), list.end(), [limit](T value) { return size_t(value) < limit; });
}

// The start value is a size_t so that the total does not wrap at 16 bits: groups of 40000 and
// 40000 give 80000, not 14464.
size_t Sum(const std::vector<uint16_t>& counts) { return std::accumulate(counts.begin(), counts.end(), size_t{0}); }

// Runs before the other checks because they measure their lists against these counts. An empty
// string means nothing was found.
std::string CheckCounts(const CDbMesh& m) {
  // 65535 vertices still pass: their highest index is 65534, which leaves 0xFFFF free as the end
  // of the list.
  if (m.vertexCount > kMaxVertices) return "too many vertices";
  if (m.faceCount > kMaxFaces) return "too many faces";
  if (m.cornerCount != 3 * size_t{m.faceCount}) return "corner count is not three per face";
  if (m.positions.size() != m.vertexCount) return "position count differs from the vertex count";
  if (m.cornerIndices.size() != m.cornerCount) return "index count differs from the corner count";
  if (m.materialNames.size() > kMaxGroups) return "too many materials";
  return {};
}

std::string CheckPerItemLists(const CDbMesh& m) {
  if (!AllBelow(m.cornerIndices, m.vertexCount)) return "an index is not below the vertex count";
  if (!SizeIsNoneOr(m.faceMaterials, m.faceCount)) return "material bytes differ from the face count";
  if (!SizeIsNoneOr(m.cornerColours, m.cornerCount)) return "corner colours differ from the corner count";
  if (!SizeIsNoneOr(m.cornerNormals, m.cornerCount)) return "corner normals differ from the corner count";
  if (!SizeIsNoneOr(m.texCoords1, m.cornerCount)) return "texture coordinates differ from the corner count";
  if (!SizeIsNoneOr(m.facePlanes, m.faceCount)) return "face planes differ from the face count";
  if (!SizeIsNoneOr(m.edgePlanes, 3 * size_t{m.faceCount})) return "edge planes differ from the face count";
  if (!SizeIsNoneOr(m.vertexBytes, m.vertexCount)) return "vertex nodes differ from the vertex count";
  // Without names the limit is 1, so each vertex byte must then be 0.
  if (!AllBelow(m.vertexBytes, std::max<size_t>(m.names.size(), 1))) return "a vertex names a missing node";
  // Each face group has its material.
  if (!SizeIsNoneOr(m.facesPerMaterial, m.materialNames.size())) return "group face counts differ from the materials";
  if (!m.facesPerMaterial.empty() && Sum(m.facesPerMaterial) != m.faceCount) {
    return "group face counts do not add up to the face count";
  }
  // The same choice as in BuildRenderData: if either list is missing, the render vertices are
  // computed from the corner normals. That computation reads a material byte for each face, so the
  // bytes may not be left out in this case, even when group face counts are given.
  const bool computesRenderArrays = m.cornerRenderVertices.empty() || m.normals.empty();
  if (computesRenderArrays && !m.cornerNormals.empty() && m.faceMaterials.size() != m.faceCount) {
    return "material bytes missing for the render vertices";
  }
  return {};
}

std::string CheckRenderArrays(const CDbMesh& m) {
  // With either list missing the supplied render arrays are not used, so there is nothing to
  // check.
  if (m.cornerRenderVertices.empty() || m.normals.empty()) return {};
  const size_t renderVertices = m.renderVertexPositions.size();
  if (m.cornerRenderVertices.size() != m.cornerCount) return "render corners differ from the corner count";
  if (m.renderVertexNormals.size() != renderVertices) return "render normals differ from the render vertices";
  if (!AllBelow(m.cornerRenderVertices, renderVertices)) return "a corner names a missing render vertex";
  if (!AllBelow(m.renderVertexPositions, m.vertexCount)) return "a render vertex names a missing vertex";
  if (!AllBelow(m.renderVertexNormals, m.normals.size())) return "a render vertex names a missing normal";
  if (!SizeIsNoneOr(m.renderVerticesPerMaterial, m.materialNames.size()) ||
      (!m.renderVerticesPerMaterial.empty() && Sum(m.renderVerticesPerMaterial) != renderVertices)) {
    return "group render vertex counts do not add up to the render vertices";
  }
  return {};
}

// The corner lists of one vertex that share a normal, by face group.
struct NormalGroup {
  C3DVector normal;
  // Place in the list of distinct normals, or -1 until a face group first uses this one. Face
  // groups that share the normal at this vertex share the number.
  int number = -1;
  std::map<uint8_t, std::vector<uint32_t>> cornersByGroup;
};

// Lanes past `count` repeat the last real entry.
size_t Lane(size_t first, size_t k, size_t count) { return std::min(first + k, count - 1); }

}  // namespace

// Gives the first reason found, or an empty string when the mesh can be built. The order matters,
// since the later checks rely on the earlier ones having passed.
std::string CheckDbMesh(const CDbMesh& mesh) {
  std::string why = CheckCounts(mesh);
  if (why.empty()) why = CheckPerItemLists(mesh);
  if (why.empty()) why = CheckRenderArrays(mesh);
  return why;
}

C3DVector PositionSentinel() { return {SentinelFloat(), 0.0f, 0.0f}; }

// Compares bits rather than float values, and looks at x alone; y and z play no part.
bool IsPositionSentinel(const C3DVector& p) { return std::bit_cast<uint32_t>(p.x) == kSentinelBits; }

// The mesh owns its tree. Deleting a null pointer does nothing, so a mesh without a tree needs no
// test.
CMesh3D::~CMesh3D() { delete tree; }

bool CMesh3D::Build(const CDbMesh& source, uint32_t buildFlags) {
  // Checked before any member is written, so a refused source leaves the mesh as it was. The steps
  // below index by the source's numbers without testing them again.
  const std::string why = CheckDbMesh(source);
  if (!why.empty()) {
    LogMessage("Mesh %s not built: %s", source.name.c_str(), why.c_str());
    return false;
  }
  name = source.name;
  position = source.bounds.centre;
  scaleLength = source.bounds.radius;
  std::copy(std::begin(source.bounds.axis), std::end(source.bounds.axis), axes);
  scales = {source.bounds.extent[0], source.bounds.extent[1], source.bounds.extent[2]};
  flags = 0;
  reserved = 0;
  vertexCount = source.vertexCount;
  faceCount = source.faceCount;
  cornerCount = source.cornerCount;
  renderVertexCount = normalCount = groupCount = 0;
  positions.assign(source.positions.begin(), source.positions.end());
  // Positions now hold one entry more than vertexCount, so loops over real vertices must stop at
  // the count and not at the size.
  AppendPositionSentinel();
  indices.assign(source.cornerIndices.begin(), source.cornerIndices.end());
  indices.push_back(kEndIndex);
  auxValues = source.secondWords;
  // Needed before the collision data, whose computed edge planes take their normals from here.
  if (source.facePlanes.empty()) {
    ComputeFacePlanes();
  } else {
    facePlanes.assign(source.facePlanes.begin(), source.facePlanes.end());
  }
  facePlanes.push_back(EndPlane());
  if (buildFlags & kBuildVertexMarks) MarkVertices(source);
  if (buildFlags & kBuildCollision) BuildCollisionData(source);
  if (buildFlags & kBuildRender) BuildRenderData(source);
  // BuildRenderData fills the group face counts, so this has to come after it.
  groupCount = uint32_t(groupFaceCounts.size());
  ComputeBox();
  UpdatePlacementMatrices();
  BuildVertexBlocks();
  BuildPlaneBlocks();
  return true;
}

void CMesh3D::AppendPositionSentinel() { positions.push_back(PositionSentinel()); }

// The box lies along the mesh's own axes and is given by its centre and half sizes: x from 2 to 6
// gives centre 4 and half size 2. A mesh without vertices keeps the box it had.
void CMesh3D::ComputeBox() {
  if (vertexCount == 0) return;
  C3DVector low = positions[0];
  C3DVector high = positions[0];
  for (uint32_t i = 1; i < vertexCount; ++i) {
    const C3DVector& p = positions[i];
    low = C3DVector(std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z));
    high = C3DVector(std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z));
  }
  const C3DVector half = (high - low) * 0.5f;
  box = COrientedBox(low + half, C3DVector(1, 0, 0), C3DVector(0, 1, 0), C3DVector(0, 0, 1), half.x, half.y, half.z);
}

void CMesh3D::ComputeFacePlanes() {
  for (uint32_t f = 0; f < faceCount; ++f) {
    const C3DVector& p0 = positions[indices[3 * f]];
    C3DVector n = Cross(positions[indices[3 * f + 1]] - p0, positions[indices[3 * f + 2]] - p0);
    // A face with almost no area has no usable direction, so it gets +z instead of a division by a
    // length near zero. The negated test lets NaN take this way too.
    if (!(n.SquaredLength() > kSmallFloat)) n = C3DVector(0.0f, 0.0f, 1.0f);
    n = n.Normalized();
    // The distance is that of the first corner along the normal, so a point p lies on the plane
    // when its dot product with n equals it. Corners (0,0,5), (1,0,5) and (0,1,5) give the normal
    // (0,0,1) and distance 5.
    facePlanes.push_back({n, DotProduct(n, p0)});
  }
}

// One corner in the mark colour is enough to mark its vertex, and other corners do not clear it.
// Without corner colours the marks stay empty, which later steps take as nothing to attach.
void CMesh3D::MarkVertices(const CDbMesh& source) {
  if (source.cornerColours.empty()) return;
  vertexMarks.assign(vertexCount, 0);
  for (uint32_t c = 0; c < cornerCount; ++c) {
    if (source.cornerColours[c].value == kMarkColour) vertexMarks[indices[c]] = 1;
  }
}

void CMesh3D::BuildCollisionData(const CDbMesh& source) {
  flags |= kMeshCollisionData;
  if (!source.faceMaterials.empty()) {
    faceGroups.assign(source.faceMaterials.begin(), source.faceMaterials.end());
  } else {
    // Without a byte per face, the faces are taken to lie in group order: counts of 2 and 3 give
    // the groups 0, 0, 1, 1, 1.
    for (size_t g = 0; g < source.facesPerMaterial.size(); ++g) {
      faceGroups.insert(faceGroups.end(), source.facesPerMaterial[g], uint16_t(g));
    }
  }
  if (!source.edgePlanes.empty()) {
    edgePlanes.assign(source.edgePlanes.begin(), source.edgePlanes.end());
    return;
  }
  for (uint32_t f = 0; f < faceCount; ++f) {
    const C3DVector& normal = facePlanes[f].normal;
    const C3DVector p[3] = {positions[indices[3 * f]], positions[indices[3 * f + 1]], positions[indices[3 * f + 2]]};
    for (int k = 0; k < 3; ++k) {
      // The third edge's plane is measured from the first corner, as the
      // other two are from their start corner.
      const C3DVector& from = p[k];
      const C3DVector& to = p[(k + 1) % 3];
      // The plane stands upright on the edge. With the normal (0,0,1) and an edge along +x its
      // normal is +y, which is the inner side for the corner order ComputeFacePlanes uses.
      const C3DVector n = Cross(normal, to - from).Normalized();
      edgePlanes.push_back({n, DotProduct(n, k == 2 ? p[0] : from)});
    }
  }
}

void CMesh3D::BuildRenderData(const CDbMesh& source) {
  flags |= kMeshRenderData;
  texCoords.assign(source.texCoords1.begin(), source.texCoords1.end());
  if (!texCoords.empty()) flags |= kMeshTexCoords;
  nodeNames = source.names;
  vertexNodes.assign(source.vertexBytes.begin(), source.vertexBytes.end());
  // Must be filled before the render arrays, because ComputeRenderArrays walks the groups by this
  // list.
  if (!source.facesPerMaterial.empty()) {
    groupFaceCounts.assign(source.facesPerMaterial.begin(), source.facesPerMaterial.end());
  } else {
    for (size_t m = 0; m < source.materialNames.size(); ++m) {
      groupFaceCounts.push_back(uint16_t(std::count(source.faceMaterials.begin(), source.faceMaterials.end(), m)));
    }
  }
  // If the source has neither both lists nor corner normals, no render vertices are made and their
  // flag stays unset.
  if (!source.cornerRenderVertices.empty() && !source.normals.empty()) {
    CopyRenderArrays(source);
  } else if (!source.cornerNormals.empty()) {
    ComputeRenderArrays(source);
  }
  renderVertexCount = uint32_t(renderVertexPositions.size());
  if (renderVertexCount > 0) FinishRenderVertices();
}

void CMesh3D::CopyRenderArrays(const CDbMesh& source) {
  cornerRenderVertices.assign(source.cornerRenderVertices.begin(), source.cornerRenderVertices.end());
  groupRenderVertexCounts.assign(source.renderVerticesPerMaterial.begin(), source.renderVerticesPerMaterial.end());
  renderVertexPositions.assign(source.renderVertexPositions.begin(), source.renderVertexPositions.end());
  renderVertexNormals.assign(source.renderVertexNormals.begin(), source.renderVertexNormals.end());
  for (const C3DVector& n : source.normals) normals.push_back({n, 0.0f});
}

// Makes one render vertex for each combination of face group, vertex and normal in use. Corners
// are first sorted by vertex and normal, then numbered group by group, so that each group's render
// vertices form one run whose length is recorded. A vertex with one normal, used by faces of two
// groups, gives two render vertices but only one normal number.
void CMesh3D::ComputeRenderArrays(const CDbMesh& source) {
  std::vector<std::vector<NormalGroup>> groupsOfVertex(vertexCount);
  for (uint32_t c = 0; c < cornerCount; ++c) {
    const C3DVector& n = source.cornerNormals[c];
    std::vector<NormalGroup>& groups = groupsOfVertex[indices[c]];
    // A corner joins the first normal within about 0.032, the root of the tolerance. It is
    // compared with the normal that opened the entry, not with a mean, so the result can depend on
    // corner order.
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&n](const NormalGroup& g) { return (n - g.normal).SquaredLength() <= kNormalTolerance; });
    if (group == groups.end()) group = groups.insert(groups.end(), NormalGroup{n, -1, {}});
    // Corners are stored three to a face, so corner 7 belongs to face 2.
    group->cornersByGroup[source.faceMaterials[c / 3]].push_back(c);
  }
  cornerRenderVertices.assign(cornerCount, 0);
  std::vector<C3DVector> numbered;
  for (size_t g = 0; g < groupFaceCounts.size(); ++g) {
    uint16_t count = 0;
    for (uint32_t v = 0; v < vertexCount; ++v) {
      for (NormalGroup& group : groupsOfVertex[v]) {
        const auto corners = group.cornersByGroup.find(uint8_t(g));
        if (corners == group.cornersByGroup.end()) continue;
        ++count;
        if (group.number < 0) {
          group.number = int(numbered.size());
          numbered.push_back(group.normal);
        }
        // The current size is the number the new render vertex is about to get, so the corners are
        // set before it is pushed.
        for (uint32_t c : corners->second) cornerRenderVertices[c] = uint16_t(renderVertexPositions.size());
        renderVertexPositions.push_back(uint16_t(v));
        renderVertexNormals.push_back(uint16_t(group.number));
      }
    }
    groupRenderVertexCounts.push_back(count);
  }
  for (const C3DVector& n : numbered) normals.push_back({n, 0.0f});
}

void CMesh3D::FinishRenderVertices() {
  flags |= kMeshRenderVertices;
  // Taken while the normals still stand in the order these numbers refer to; below they are
  // rearranged.
  for (uint32_t c = 0; c < cornerCount; ++c) cornerNormalNumbers.push_back(renderVertexNormals[cornerRenderVertices[c]]);
  cornerNormalNumbers.push_back(kEndIndex);
  AlignedVector<CPaddedVector> perRenderVertex;
  perRenderVertex.reserve(renderVertexCount);
  // Afterwards entry i is the normal of render vertex i, repeated where several share one. A
  // second list is filled because the old one is still being read.
  for (uint16_t number : renderVertexNormals) perRenderVertex.push_back(normals[number]);
  normals = std::move(perRenderVertex);
  normalCount = uint32_t(normals.size());
}

// Each row of placementMatrix, multiplied by (1, x, y, z), gives one coordinate of the placed
// point: the position plus the scaled axes. axisRows holds the same values turned round, one
// scaled axis to a row and the position last. Both are copies, so a change to position, axes or
// scales needs this call again.
void CMesh3D::UpdatePlacementMatrices() {
  for (int i = 0; i < 3; ++i) {
    placementMatrix[i][0] = position[i];
    placementMatrix[i][1] = scales.x * axes[0][i];
    placementMatrix[i][2] = scales.y * axes[1][i];
    placementMatrix[i][3] = scales.z * axes[2][i];
  }
  for (int j = 0; j < 3; ++j) axisRows[j].v = axes[j] * scales[j];
  axisRows[3].v = position;
}

void CMesh3D::BuildVertexBlocks() {
  const size_t v = vertexCount;
  // More room than needed, cut down at the end: nine vertices reserve 17 blocks but use three for
  // data, one for padding and one for the end marker.
  vertexBlocks.assign((v + 7) / 8 * 8 + 1, CVertexBlock{});
  size_t written = 0;
  for (size_t first = 0; first < v; first += 4, ++written) {
    CVertexBlock& block = vertexBlocks[written];
    for (size_t k = 0; k < 4; ++k) {
      const C3DVector& p = positions[Lane(first, k, v)];
      block.x[k] = p.x;
      block.y[k] = p.y;
      block.z[k] = p.z;
    }
  }
  // Readers take the data blocks two at a time.
  if (written % 2 == 1) {
    // Filled with a real position, so the padding adds no point that the mesh does not have. An
    // odd number of blocks means there is at least one vertex.
    CVertexBlock& pad = vertexBlocks[written++];
    for (size_t k = 0; k < 4; ++k) {
      pad.x[k] = positions[0].x;
      pad.y[k] = positions[0].y;
      pad.z[k] = positions[0].z;
    }
  }
  vertexBlocks[written] = CVertexBlock{};
  vertexBlocks[written].x[0] = SentinelFloat();
  vertexBlocks.resize(written + 1);
}

void CMesh3D::BuildPlaneBlocks() {
  const size_t f = faceCount;
  // One block for every four faces, rounded up, and one for the end marker.
  planeBlocks.assign((f + 3) / 4 + 1, CPlaneBlock{});
  size_t written = 0;
  for (size_t first = 0; first < f; first += 4, ++written) {
    CPlaneBlock& block = planeBlocks[written];
    for (size_t k = 0; k < 4; ++k) {
      const CPlane& plane = facePlanes[Lane(first, k, f)];
      block.nx[k] = plane.normal.x;
      block.ny[k] = plane.normal.y;
      block.nz[k] = plane.normal.z;
      // With five faces the second block has face 4 in its first lane; the other three repeat its
      // normal but get the far distance, so they do not count as that face again.
      block.d[k] = first + k < f ? plane.distance : kFarDistance;
    }
  }
  planeBlocks[written].nx[0] = SentinelFloat();
}

// ---------------------------------------------------------------- binding to nodes

namespace {

// p of the mesh node's space, expressed in node's space.
C3DVector Reexpress(const C3DVector& p, const CFrame3D& from, const CFrame3D& to) {
  // Goes through world space: scale, rotate and move out of one frame, then undo the other frame's
  // steps in reverse order. Without rotation, x = 1 under scale 2 at 3 is 5 in the world, and 1
  // again under scale 4 at 1. The target's scale must not be zero.
  const C3DVector w = RotateVector(from.WorldRotation(), p * from.WorldScale()) + from.WorldPosition();
  return InverseRotateVector(to.WorldRotation(), w - to.WorldPosition()) * (1.0f / to.WorldScale());
}

}  // namespace

void CMesh3D::AttachMarkedVerticesToParent(const CFrame3D& node) {
  // The flag lets the move happen once only, as a second pass would transform positions that are
  // already in the parent's space. A node without a parent leaves it unset, so a later call can
  // still do the work.
  if (vertexMarks.empty() || (flags & kMeshMarksAttached) || node.Parent() == nullptr) return;
  for (uint32_t i = 0; i < vertexCount; ++i) {
    if (vertexMarks[i] & 1) positions[i] = Reexpress(positions[i], node, *node.Parent());
  }
  flags |= kMeshMarksAttached | kMeshMarkedInParentSpace;
}

// Moves each vertex from the mesh node's space into that of the scene node it names, then
// renumbers the vertices so that those of one node lie together. The names are cleared at the end,
// so a repeated call returns at once.
void CMesh3D::BindVerticesToNodes(const std::list<CSceneNode>& nodes, const CFrame3D& meshNode) {
  if (nodes.empty() || vertexNodes.empty() || nodeNames.empty()) return;
  std::vector<const CFrame3D*> frames;
  for (const CSceneNode& node : nodes) frames.push_back(&node.frame);
  std::vector<uint8_t> positionOfName;
  for (const std::string& nodeName : nodeNames) {
    const auto found = std::find_if(nodes.begin(), nodes.end(), [&](const CSceneNode& n) { return n.name == nodeName; });
    // A name not found in the list falls back to the first node.
    positionOfName.push_back(found == nodes.end() ? 0 : uint8_t(std::distance(nodes.begin(), found)));
  }
  const size_t bound = std::min<size_t>(vertexNodes.size(), vertexCount);
  for (size_t j = 0; j < bound; ++j) {
    // From here on the byte is a place in the node list and no longer a name number; the next line
    // relies on that.
    vertexNodes[j] = positionOfName[vertexNodes[j]];
    positions[j] = Reexpress(positions[j], meshNode, *frames[vertexNodes[j]]);
  }
  // New numbers: the vertices of each list entry together, in vertex order.
  std::vector<uint16_t> newNumber(vertexCount);
  std::vector<uint32_t> order;
  for (size_t k = 0; k < frames.size(); ++k) {
    uint16_t count = 0;
    for (uint32_t v = 0; v < bound; ++v) {
      if (vertexNodes[v] != k) continue;
      newNumber[v] = uint16_t(order.size());
      order.push_back(v);
      ++count;
    }
    // Entries without vertices record a zero, so the counts stay in step with the node list.
    nodeVertexCounts.push_back(count);
  }
  // Vertices past the node list's reach keep their place after the others.
  for (uint32_t v = 0; v < vertexCount; ++v) {
    if (v >= bound || vertexNodes[v] >= frames.size()) {
      newNumber[v] = uint16_t(order.size());
      order.push_back(v);
    }
  }
  AlignedVector<C3DVector> newPositions;
  AlignedVector<uint8_t> newNodes;
  AlignedVector<uint8_t> newMarks;
  for (uint32_t v : order) {
    newPositions.push_back(positions[v]);
    if (v < bound) newNodes.push_back(vertexNodes[v]);
    if (!vertexMarks.empty()) newMarks.push_back(vertexMarks[v]);
  }
  positions = std::move(newPositions);
  // The gathering loop copied real vertices only, so the end marker has to be added again.
  AppendPositionSentinel();
  vertexNodes = std::move(newNodes);
  vertexMarks = std::move(newMarks);
  // Stops at cornerCount because the end index behind the corners is no vertex number and must
  // stay as it is.
  for (uint32_t c = 0; c < cornerCount; ++c) indices[c] = newNumber[indices[c]];
  for (uint16_t& v : renderVertexPositions) v = newNumber[v];
  nodeNames.clear();
  // The blocks hold copies of the positions, which have now changed in both value and order.
  BuildVertexBlocks();
}

void BuildMesh3D(const CDbMesh& source, CMesh3D& target, uint32_t buildFlags) { target.Build(source, buildFlags); }

void AttachMarkedVerticesToParent(CMesh3D& mesh, const CFrame3D& node) { mesh.AttachMarkedVerticesToParent(node); }

void BindVerticesToNodes(CMesh3D& mesh, const CFrame3D& meshNode, const std::list<CSceneNode>& nodes) {
  mesh.BindVerticesToNodes(nodes, meshNode);
}
