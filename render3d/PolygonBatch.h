#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "math3d/FloatColor.h"

class C3DVector;
class CCamera;
class CD3DRenderState;
class CDirectDrawSurface;
class CRenderer3D;
class CTexture;

// A projected corner kept for later drawing: the values of a transformed
// vertex with the colours after the texture pairs.
struct CBatchVertex {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float rhw = 0.0f;
  float u0 = 0.0f;
  float v0 = 0.0f;
  float u1 = 0.0f;
  float v1 = 0.0f;
  uint32_t diffuse = 0xFFFFFFFF;
  uint32_t specular = 0;
};

// Material flags the binding reads.
constexpr uint32_t MATERIAL_ALPHA_TESTED = 0x1;
constexpr uint32_t MATERIAL_ADDITIVE = 0x2;
constexpr uint32_t MATERIAL_SUBTRACTIVE = 0x4;
constexpr uint32_t MATERIAL_FACTOR_BLENDED = 0x8000;
constexpr uint32_t MATERIAL_TINTED = 0x2000000;

class CMaterial {
 public:
  std::string name;
  CFloatColor firstColour;
  // The colour the binding uses.
  CFloatColor colour;
  CFloatColor thirdColour;
  CFloatColor fourthColour;
  float factors[2] = {0.0f, 0.0f};
  uint32_t flags = 0;
  uint32_t alphaReference = 127;
  CDirectDrawSurface* secondTexture = nullptr;
  CDirectDrawSurface* texture = nullptr;
  // The cached texture of a scene material, whose surface `texture` is.
  CTexture* textureEntry = nullptr;

  // The vertex lighting's names for the four colours and the first factor,
  // which lie in the order of a device material: diffuse, ambient,
  // specular, emissive, specular power.
  CFloatColor& Diffuse() { return firstColour; }
  CFloatColor& Ambient() { return colour; }
  CFloatColor& Specular() { return thirdColour; }
  CFloatColor& Emissive() { return fourthColour; }
  float& SpecularPower() { return factors[0]; }
  const CFloatColor& Diffuse() const { return firstColour; }
  const CFloatColor& Ambient() const { return colour; }
  const CFloatColor& Specular() const { return thirdColour; }
  const CFloatColor& Emissive() const { return fourthColour; }
  float SpecularPower() const { return factors[0]; }
};

// Which deferred attributes a polygon's corners carry into the buffer.
constexpr uint32_t BATCH_DIFFUSE = 1;
constexpr uint32_t BATCH_SPECULAR = 2;
constexpr uint32_t BATCH_FIRST_PAIR = 4;
constexpr uint32_t BATCH_SECOND_PAIR = 8;
constexpr uint32_t BATCH_ALL_FIELDS = 15;
// The corner count of a polygon rejected while it was built.
constexpr uint32_t BATCH_REJECTED = 0xFFFFFFFF;
// The camera's clip code of a corner nearer than the near plane.
constexpr uint32_t CLIP_NEAR = 16;

struct CBatchPolygon {
  uint32_t clipFlags = 0;
  uint32_t fieldMask = BATCH_ALL_FIELDS;
  uint32_t count = 0;
  // The sum of the corners' rhw while building, then their mean.
  float depth = 0.0f;
  const CMaterial* material = nullptr;
  uint32_t secondKey = 0;
  uint32_t firstVertex = 0;
  uint32_t passWord = 0;

  // Whether the polygon was completed and its corners lie within that many
  // deferred vertices.
  bool CornersWithin(size_t vertexCount) const {
    return count != BATCH_REJECTED && firstVertex <= vertexCount && count <= vertexCount - firstVertex;
  }
};

// Textured polygons of one draw, drawn back to front with one state change
// per change of material.
class CPolygonBatch {
 public:
  CPolygonBatch();

  void Link(CRenderer3D* output, CD3DRenderState* state) {
    m_output = output;
    m_state = state;
  }

  // The producers' protocol: empty the arrays, then for each polygon Begin,
  // one AddCorner per projected corner with its clip code, End.
  void Clear();
  void BeginPolygon(const CMaterial* material);
  // A corner nearer than the near plane rejects the whole polygon.
  void AddCorner(const CBatchVertex& corner, uint32_t clipCode);
  // Projects a corner given in the camera's space through the camera and
  // adds it with its first texture pair and the camera's clip code.
  void AddCorner(const CCamera& camera, const C3DVector& point, float u, float v);
  // Drops a rejected polygon, else makes its depth the mean rhw.
  void EndPolygon();

  // Draws the polygons in ascending depth (a stable sort: equal depths keep
  // their order), binding each change of material or second key; the
  // buffer is drawn only at polygon boundaries.
  void FlushDeferredPolygons();

  std::vector<CBatchVertex> vertices;
  std::vector<CBatchPolygon> polygons;
  double startTime = 0.0;
  double batchTime = 0.0;
  uint32_t passWord = 0;

 private:
  // Sorts the keys by ascending depth, equal depths in order of addition,
  // without reading the polygons more than once.
  void SortByDepth();
  // The polygon drawn at that place of the sorted keys.
  const CBatchPolygon& PolygonAt(size_t position) const {
    return polygons[static_cast<uint32_t>(m_keys[position])];
  }
  void Draw(const CBatchPolygon& polygon);

  // Depth keys with the polygon index in the low half, and the sort's
  // second buffer.
  std::vector<uint64_t> m_keys, m_keyScratch;

  CRenderer3D* m_output = nullptr;
  CD3DRenderState* m_state = nullptr;
};
