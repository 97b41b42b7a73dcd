#pragma once

#include <cstdint>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/FloatColor.h"
#include "math3d/OrientedBox.h"
#include "math3d/TexCoord.h"
#include "render3d/PolygonBatch.h"

class CFrame3D;
class COcclusionBuffer;

// The draw flag word of the software mesh pipeline.
using CMeshPipelineFlags = uint32_t;
constexpr uint32_t PIPE_TEXCOORDS_0 = 0x1;
constexpr uint32_t PIPE_TEXCOORDS_1 = 0x2;
constexpr uint32_t PIPE_CAMERA_PARALLEL = 0x200;
constexpr uint32_t PIPE_CAMERA_EYE_POINT = 0x400;
constexpr uint32_t PIPE_CAMERA_KIND = 0x600;
constexpr uint32_t PIPE_CULLED = 0x1000;
constexpr uint32_t PIPE_PROJECTED = 0x2000;
constexpr uint32_t PIPE_NO_CLIP = 0x4000;
constexpr uint32_t PIPE_DIFFUSE = 0x20000;
constexpr uint32_t PIPE_SPECULAR = 0x40000;
constexpr uint32_t PIPE_TWO_FRAMES = 0x80000;
constexpr uint32_t PIPE_RUN_STAGES = 0x100000;
constexpr uint32_t PIPE_BOX_TEST = 0x200000;
constexpr uint32_t PIPE_LIGHTING = 0x400000;
constexpr uint32_t PIPE_SPECULAR_LIGHTING = 0x800000;
constexpr uint32_t PIPE_NO_PLANES = 0x1000000;
constexpr uint32_t PIPE_OCCLUSION_TEST = 0x2000000;
constexpr uint32_t PIPE_DEFAULT_COLOURS = 0x10000000;

// Vertex and face flag bytes beside the camera's outcode bits (kOutLeft...).
constexpr uint8_t FLAG_OUTCODES = 0x3F;
constexpr uint8_t FACE_SKIPPED = 0x40;
constexpr uint8_t VERTEX_USED = 0x80;
// A colour or texture mode word meaning "none".
constexpr uint32_t PIPE_MODE_NONE = 0x10000000;

// Mesh flags the pipeline reads.
constexpr uint32_t MESH_NO_PLANES = 0x10;
constexpr uint32_t MESH_LIT = 0x20;
constexpr uint32_t MESH_OWN_TEXCOORDS = 0x100;

// A face plane: the points p with (a, b, c) . p = d; (a, b, c) points to the front.
struct MeshPlane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

// An object-space normal as meshes store it: three floats and a spare word.
struct MeshNormal {
  C3DVector normal;
  float unused = 0.0f;
};

// What the pipeline reads of a mesh: plain pointers and counts, so that any
// runtime mesh can lend its arrays for one draw. Per-corner arrays hold three
// entries per face; null pointers stand for arrays the mesh lacks.
struct MeshView {
  uint32_t flags = 0;  // MESH_*
  COrientedBox box;
  uint32_t vertexCount = 0;
  uint32_t faceCount = 0;
  uint32_t groupVertexCount = 0;
  uint32_t normalCount = 0;
  uint32_t groupCount = 0;
  const C3DVector* positions = nullptr;
  const uint8_t* vertexFrames = nullptr;  // bit 0: the vertex follows the node's first child
  const MeshPlane* planes = nullptr;
  const uint16_t* faceIndices = nullptr;
  const uint16_t* cornerNormals = nullptr;       // per corner, its vertex-normal index
  const uint16_t* cornerGroupVertices = nullptr;  // per corner, its group vertex
  const CTexCoord* texCoords = nullptr;          // per corner
  const uint16_t* groupVertexCounts = nullptr;    // per material group
  const uint16_t* groupFaceCounts = nullptr;      // per material group; faces lie group after group
  const uint16_t* groupVertexPositions = nullptr;  // group vertex -> vertex
  const uint16_t* groupVertexNormals = nullptr;    // group vertex -> vertex normal
  const MeshNormal* groupNormals = nullptr;       // object-space normal per group vertex
  const uint16_t* frameVertexCounts = nullptr;     // per frame of a frame group
  // Copies for the four-lane stages, on 16-byte boundaries; null when the
  // mesh has none: the positions as blocks of four x, four y, four z (the
  // last block's spare lanes set by the mesh's builder), and the face planes
  // as blocks of four a, four b, four c, four d.
  const float* vertexBlocks = nullptr;
  const float* planeBlocks = nullptr;
  const CMaterial* const* materials = nullptr;  // the mesh's own, one per group
};

// A frame group: consecutive vertex runs, each placed by its own node.
struct MeshFrameGroup {
  const CFrame3D* const* frames = nullptr;
  uint32_t frameCount = 0;
};

struct alignas(16) ViewVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;
};

struct alignas(16) ScreenVertex {
  float x = 0.0f;
  float y = 0.0f;
  float depth = 0.0f;
  float rhw = 0.0f;
};

struct alignas(16) FaceNormal {
  float x = 0.0f;
  float y = 0.0f;
  float z = 1.0f;
  uint32_t zero = 0;
};

struct alignas(16) VertexNormal {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  uint32_t used = 0;
};

// The per-vertex and per-colour arrays of one draw that the clip stages read.
struct MeshDrawArrays {
  const ViewVertex* view = nullptr;
  const ScreenVertex* screen = nullptr;
  const uint8_t* vertexFlags = nullptr;
  const uint32_t* diffuse = nullptr;
  const uint32_t* specular = nullptr;
};

// One face at a face loop's cursors: three vertex indices, three colour
// indices and three pairs per texture set, in corner order.
struct MeshFace {
  const uint16_t* vertices = nullptr;
  const uint16_t* colours = nullptr;
  const CTexCoord* pairs0 = nullptr;
  const CTexCoord* pairs1 = nullptr;
  uint8_t flags = 0;
};

// Gives a per-draw buffer its new size. Contents are not kept: every draw
// rewrites what it reads.
template <typename T>
void RenewBuffer(std::vector<T>& buffer, uint32_t size) {
  buffer.assign(size, T{});
}

// The per-draw arrays of the mesh pipeline and the words that go with them:
// the stages write them, the lighting, texture-coordinate, outline and face-
// loop passes read them. One object per pipeline, shared by its parts.
struct MeshDrawState {
  enum Timer {
    kTimerBox,
    kTimerTransform,
    kTimerCull,
    kTimerProject,
    kTimerNormals,
    kTimerTexCoords,
    kTimerLighting,
    kTimerOcclusion,
    kTimerAfterDraw,
    kTimerCount
  };
  struct StageTimer {
    double start = 0.0;
    double total = 0.0;
  };
  struct Counters {
    uint32_t projectedVertices = 0;
    uint32_t drawCalls = 0;
    uint32_t meshesDrawn = 0;
    uint32_t outlineFacesExamined = 0;
    uint32_t outlineFacesDrawn = 0;
    // Smooth vertex normals built: at most once per draw, whichever pass needs them first.
    uint32_t vertexNormalBuilds = 0;
  };

  // Arrays whose capacity changes are renewed; contents are not kept.
  void Reserve(uint32_t vertices, uint32_t faces, uint32_t groupVertices);
  void StartTimer(Timer timer);
  void StopTimer(Timer timer);
  // The face flags the consumers read, for the passes that drop faces.
  uint8_t* CurrentFaceFlags() {
    return currentFaceFlags == maskedFaceFlags.data() ? maskedFaceFlags.data() : faceFlags.data();
  }
  // The arrays the clip stages of the face loops read.
  MeshDrawArrays FaceSource() const {
    return {viewVertices.data(), screenVertices.data(), vertexFlags.data(), sourceColours, specularOutput};
  }

  std::vector<ViewVertex> viewVertices;
  std::vector<ScreenVertex> screenVertices;
  std::vector<uint8_t> vertexFlags;
  std::vector<uint8_t> faceFlags;
  std::vector<uint8_t> maskedFaceFlags;
  const uint8_t* currentFaceFlags = nullptr;
  std::vector<FaceNormal> faceNormals;
  C3DVector eyePoint;
  C3DVector viewDirection;
  std::vector<VertexNormal> vertexNormals;
  // Whether the vertex normals hold the last draw's yet.
  bool vertexNormalsBuilt = false;
  std::vector<const CMaterial*> groupMaterials;
  std::vector<uint32_t> diffuse;
  const uint32_t* sourceColours = nullptr;
  std::vector<uint32_t> specular;
  const uint32_t* specularOutput = nullptr;
  uint32_t outcodeOr = 0;
  uint32_t outcodeAnd = 0;
  COcclusionBuffer* occlusion = nullptr;
  uint32_t vertexCapacity = 0;
  uint32_t faceCapacity = 0;
  uint32_t groupVertexCapacity = 0;
  StageTimer timers[kTimerCount];
  Counters counters;
};

// A float turned into an integer without undefined behaviour: NaN gives 0 and
// values beyond [lo, hi] give the bound, then truncation toward zero.
inline int32_t TruncateClamped(float value, float lo, float hi) {
  if (!(value >= lo)) return value != value ? 0 : static_cast<int32_t>(lo);
  if (value > hi) return static_cast<int32_t>(hi);
  return static_cast<int32_t>(value);
}

// Channels of 0..255 truncated and clamped in float first (NaN gives 0), packed 0xAARRGGBB.
uint32_t PackColour(const CFloatColor& c);

