#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <new>
#include <string>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/OrientedBox.h"
#include "math3d/Plane.h"
#include "math3d/TexCoord.h"

class CFrame3D;
class CMaterial;
class CPartitionNode;
class CSceneNode;
struct CDbMesh;

// Storage for the lists the stage routines walk: it starts on a 64-byte
// boundary and keeps 128 spare bytes past the capacity, so that a vector
// loop that reads a whole block past the last element stays inside it.
template <typename T>
struct AlignedAllocator {
  using value_type = T;
  static constexpr std::size_t kAlignment = 64;
  static constexpr std::size_t kSpareBytes = 128;

  AlignedAllocator() = default;
  template <typename U>
  AlignedAllocator(const AlignedAllocator<U>&) {}

  T* allocate(std::size_t n) {
    return static_cast<T*>(::operator new(n * sizeof(T) + kSpareBytes, std::align_val_t{kAlignment}));
  }
  void deallocate(T* p, std::size_t) { ::operator delete(p, std::align_val_t{kAlignment}); }
  template <typename U>
  bool operator==(const AlignedAllocator<U>&) const { return true; }
};

template <typename T>
using AlignedVector = std::vector<T, AlignedAllocator<T>>;

// A vector with a fourth float, so that rows and normals take 16 bytes.
struct CPaddedVector {
  C3DVector v;
  float w = 0.0f;
  bool operator==(const CPaddedVector&) const = default;
};

// Four vertices as structure of arrays: lane k is vertex 4b + k of block b.
struct CVertexBlock {
  float x[4];
  float y[4];
  float z[4];
};

// Four face planes as structure of arrays.
struct CPlaneBlock {
  float nx[4];
  float ny[4];
  float nz[4];
  float d[4];
};

// State flags.
inline constexpr uint32_t kMeshCollisionData = 0x1;
inline constexpr uint32_t kMeshRenderData = 0x2;
inline constexpr uint32_t kMeshMarkedInParentSpace = 0x10;
inline constexpr uint32_t kMeshRenderVertices = 0x20;
inline constexpr uint32_t kMeshTexCoords = 0x100;
inline constexpr uint32_t kMeshMarksAttached = 0x10000000;
// Build flags.
inline constexpr uint32_t kBuildCollision = 0x1;
inline constexpr uint32_t kBuildRender = 0x2;
inline constexpr uint32_t kBuildVertexMarks = 0x10;

// The walkers of the lists stop at these: a position whose x has all bits
// set, a plane (or block) whose first word has all bits set, index 0xFFFF.
inline constexpr uint32_t kSentinelBits = 0xFFFFFFFF;
inline constexpr uint16_t kEndIndex = 0xFFFF;
// The corner colour that marks a vertex.
inline constexpr uint32_t kMarkColour = 0x00FF0000;

// What a .db mesh must hold before it is built; the counts and indices of a
// file are outside input. Empty when the mesh is sound, else the reason.
std::string CheckDbMesh(const CDbMesh& mesh);

// The data of a runtime mesh: plain values and lists, copied as they are.
struct CMesh3DData {
  std::string name;
  C3DVector position;
  float scaleLength = 0.0f;
  C3DVector axes[3];
  C3DVector scales;
  uint32_t flags = 0;
  float placementMatrix[4][4] = {};
  CPaddedVector axisRows[4];
  int32_t reserved = 0;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t cornerCount = 0;
  uint32_t renderVertexCount = 0;
  uint32_t normalCount = 0;
  uint32_t groupCount = 0;
  AlignedVector<C3DVector> positions;
  AlignedVector<uint8_t> vertexMarks;
  AlignedVector<uint8_t> vertexNodes;
  AlignedVector<uint16_t> groupFaceCounts;
  std::vector<uint32_t> auxValues;
  AlignedVector<CPlane> facePlanes;
  AlignedVector<uint16_t> faceGroups;
  AlignedVector<uint16_t> indices;
  AlignedVector<uint16_t> cornerRenderVertices;
  AlignedVector<uint16_t> cornerNormalNumbers;
  AlignedVector<CTexCoord> texCoords;  // per corner
  AlignedVector<CPlane> edgePlanes;
  AlignedVector<uint16_t> groupRenderVertexCounts;
  AlignedVector<uint16_t> renderVertexPositions;
  AlignedVector<uint16_t> renderVertexNormals;
  AlignedVector<CPaddedVector> normals;
  std::vector<std::string> nodeNames;
  AlignedVector<uint16_t> nodeVertexCounts;
  AlignedVector<CVertexBlock> vertexBlocks;
  AlignedVector<CPlaneBlock> planeBlocks;
  // The axis-aligned box around the vertices, for the draws' visibility tests.
  COrientedBox box;
};

// One mesh of a scene as the renderer keeps it, for drawing and collision:
// its data, the face partition tree it owns and the materials of its face
// groups.
class CMesh3D : public CMesh3DData {
 public:
  CMesh3D() = default;
  ~CMesh3D();
  // Caches copy a prototype; a tree is never shared, so it is not copied.
  CMesh3D(const CMesh3D& other) : CMesh3DData(other), materials(other.materials) {}
  CMesh3D& operator=(const CMesh3D&) = delete;

  // Fills a default-constructed mesh from the .db mesh. A mesh that
  // CheckDbMesh refuses is logged and left empty; the result is false.
  bool Build(const CDbMesh& source, uint32_t buildFlags);
  void UpdatePlacementMatrices();
  void BuildVertexBlocks();
  void BuildPlaneBlocks();

  // Moves the marked vertices into the space of the node's parent, once.
  void AttachMarkedVerticesToParent(const CFrame3D& node);
  // Expresses each vertex in the space of its node of `nodes` and makes the
  // vertices of each node contiguous.
  void BindVerticesToNodes(const std::list<CSceneNode>& nodes, const CFrame3D& meshNode);

  CPartitionNode* tree = nullptr;
  std::vector<CMaterial*> materials;

 private:
  void ComputeFacePlanes();
  void MarkVertices(const CDbMesh& source);
  void BuildCollisionData(const CDbMesh& source);
  void BuildRenderData(const CDbMesh& source);
  void CopyRenderArrays(const CDbMesh& source);
  void ComputeRenderArrays(const CDbMesh& source);
  void FinishRenderVertices();
  void AppendPositionSentinel();
  void ComputeBox();
};

void BuildMesh3D(const CDbMesh& source, CMesh3D& target, uint32_t buildFlags);
// The vertex bindings of CMesh3D as free functions.
void AttachMarkedVerticesToParent(CMesh3D& mesh, const CFrame3D& node);
void BindVerticesToNodes(CMesh3D& mesh, const CFrame3D& meshNode, const std::list<CSceneNode>& nodes);
// The position that ends `positions`.
C3DVector PositionSentinel();
bool IsPositionSentinel(const C3DVector& p);
