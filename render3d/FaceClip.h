#pragma once

// What the software and Direct3D face loops share: the vertex content of a
// drawing variant, the colour conversions, the face cursors and the deferral
// of transparent faces, whole or cut at one plane. For the same face both
// pipelines append the same records, so both call these.
#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "math3d/TexCoord.h"
#include "render3d/MeshPipeline.h"
#include "render3d/PolygonBatch.h"

// The vertex content of a drawing variant: a diffuse colour, a specular
// colour, and 0, 1 or 2 texture sets. Routines test it at compile time only,
// so nothing inside a face loop tests the vertex content.
template <bool D, bool S, int T>
struct VertexContent {
  static constexpr bool kDiffuse = D;
  static constexpr bool kSpecular = S;
  static constexpr bool kColours = D || S;
  static constexpr bool kTex0 = T >= 1;
  static constexpr bool kTex1 = T == 2;
  static constexpr uint32_t kFieldMask = (D ? BATCH_DIFFUSE : 0) | (S ? BATCH_SPECULAR : 0) |
                                         (T >= 1 ? BATCH_FIRST_PAIR : 0) | (T == 2 ? BATCH_SECOND_PAIR : 0);
};

// The single-precision value nearest to 1/255.
constexpr float kChannelScale = 0.003921568859368563f;
// One third as a multiplier (bits 0x3EAAAAAB): a whole face's depth key is
// its rhw sum times this, which is not always the sum divided by 3.
constexpr float kOneThird = 0.33333334f;

// 0xAARRGGBB into four channels of 0..1, each byte times kChannelScale.
CFloatColor UnpackColour(uint32_t argb);
// Each component times 255 truncated toward zero; a result above 255 taken
// unsigned (a negative one too) becomes 255. NaN and components too large
// for an integer become 255 as well, as a truncating conversion's
// out-of-range answer would.
uint32_t PackColourTruncated(const CFloatColor& colour);

// The current face of a face loop: its flag byte, three vertex numbers,
// three colour numbers and three pairs of each texture set.
struct FaceCursors {
  const uint8_t* flag = nullptr;
  const uint16_t* vertices = nullptr;
  const uint16_t* colours = nullptr;
  const CTexCoord* texCoords0 = nullptr;
  const CTexCoord* texCoords1 = nullptr;

  // Moves every cursor the content uses on by one face.
  template <typename Content>
  void Advance() {
    ++flag;
    vertices += 3;
    if constexpr (Content::kColours) colours += 3;
    if constexpr (Content::kTex0) texCoords0 += 3;
    if constexpr (Content::kTex1) texCoords1 += 3;
  }
};

// The per-vertex and per-colour arrays of one mesh draw.
struct FaceSource {
  const ViewVertex* view = nullptr;
  const ScreenVertex* screen = nullptr;
  const uint8_t* outcodes = nullptr;
  const uint32_t* diffuse = nullptr;
  const uint32_t* specular = nullptr;
};

// Where deferred faces go, with the draw tag they carry.
struct DeferredLists {
  std::vector<CBatchVertex>& vertices;
  std::vector<CBatchPolygon>& polygons;
  uint32_t drawTag = 0;
};

namespace faceclip {

// A corner as the deferral carries it: camera-space position, projected
// record and the attributes of the content.
struct Corner {
  const ViewVertex* view;
  const ScreenVertex* screen;
  bool outside;
  uint32_t diffuse;
  uint32_t specular;
  CFloatColor diffuseF;
  CFloatColor specularF;
  CTexCoord t0;
  CTexCoord t1;
};

template <typename Content>
Corner LoadCorner(const FaceSource& source, const FaceCursors& face, int k, uint8_t planeBit) {
  const uint16_t vertex = face.vertices[k];
  Corner c{&source.view[vertex], &source.screen[vertex], (source.outcodes[vertex] & planeBit) != 0, 0xFFFFFFFF, 0,
           {}, {}, {}, {}};
  if constexpr (Content::kDiffuse) {
    c.diffuse = source.diffuse[face.colours[k]];
    c.diffuseF = UnpackColour(c.diffuse);
  }
  if constexpr (Content::kSpecular) {
    c.specular = source.specular[face.colours[k]];
    c.specularF = UnpackColour(c.specular);
  }
  if constexpr (Content::kTex0) c.t0 = face.texCoords0[k];
  if constexpr (Content::kTex1) c.t1 = face.texCoords1[k];
  return c;
}

inline float Lerp(float a, float b, float t) { return a + t * (b - a); }
inline CTexCoord Lerp(const CTexCoord& a, const CTexCoord& b, float t) {
  return {Lerp(a.u, b.u, t), Lerp(a.v, b.v, t)};
}
inline CFloatColor Lerp(const CFloatColor& a, const CFloatColor& b, float t) {
  return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

// A kept corner: its projected record and attributes as they stand.
template <typename Content>
CBatchVertex KeptVertex(const Corner& c) {
  CBatchVertex out;
  out.x = c.screen->x;
  out.y = c.screen->y;
  out.z = c.screen->depth;
  out.rhw = c.screen->rhw;
  // Unpacking and packing again gives every byte back, so the packed word is copied.
  if constexpr (Content::kDiffuse) out.diffuse = c.diffuse;
  if constexpr (Content::kSpecular) out.specular = c.specular;
  if constexpr (Content::kTex0) {
    out.u0 = c.t0.u;
    out.v0 = c.t0.v;
  }
  if constexpr (Content::kTex1) {
    out.u1 = c.t1.u;
    out.v1 = c.t1.v;
  }
  return out;
}

// The point at depth plane on the edge, measured from the inside corner, so
// that two faces sharing the edge get the same bits whatever their order.
template <typename Content>
CBatchVertex CrossingVertex(const CCamera& camera, const Corner& in, const Corner& out, float plane) {
  const float t = (plane - in.view->z) / (out.view->z - in.view->z);
  const float x = Lerp(in.view->x, out.view->x, t);
  const float y = Lerp(in.view->y, out.view->y, t);
  CBatchVertex v;
  v.rhw = 1.0f / plane;
  v.x = camera.Fx() * x * v.rhw + camera.Cx();
  v.y = camera.Fy() * y * v.rhw + camera.Cy();
  v.z = camera.DepthScale() - camera.DepthOffset() * v.rhw;
  if constexpr (Content::kDiffuse) v.diffuse = PackColourTruncated(Lerp(in.diffuseF, out.diffuseF, t));
  if constexpr (Content::kSpecular) v.specular = PackColourTruncated(Lerp(in.specularF, out.specularF, t));
  if constexpr (Content::kTex0) {
    const CTexCoord p = Lerp(in.t0, out.t0, t);
    v.u0 = p.u;
    v.v0 = p.v;
  }
  if constexpr (Content::kTex1) {
    const CTexCoord p = Lerp(in.t1, out.t1, t);
    v.u1 = p.u;
    v.v1 = p.v;
  }
  return v;
}

// Appends the polygon record first; its count and depth follow its vertices.
inline size_t BeginPolygon(DeferredLists& lists, uint8_t flag, uint32_t mask, const CMaterial* material,
                           uint32_t companion) {
  CBatchPolygon polygon;
  polygon.clipFlags = flag;
  polygon.fieldMask = mask;
  polygon.count = 0;
  polygon.depth = 0.0f;
  polygon.material = material;
  polygon.secondKey = companion;
  polygon.firstVertex = static_cast<uint32_t>(lists.vertices.size());
  polygon.passWord = lists.drawTag;
  lists.polygons.push_back(polygon);
  return lists.polygons.size() - 1;
}

// The record is found again by index: appending vertices never moves it,
// but a reference kept across an append to its own vector would dangle.
inline void AppendVertex(DeferredLists& lists, size_t polygon, const CBatchVertex& v) {
  lists.vertices.push_back(v);
  CBatchPolygon& p = lists.polygons[polygon];
  ++p.count;
  p.depth += v.rhw;
}

}  // namespace faceclip

// Defers a face inside both planes as one polygon of its three corners.
template <typename Content>
void DeferFace(const FaceSource& source, const FaceCursors& face, const CMaterial* material, uint32_t companion,
               DeferredLists& lists) {
  const size_t polygon = faceclip::BeginPolygon(lists, *face.flag, Content::kFieldMask, material, companion);
  for (int k = 0; k < 3; ++k) {
    faceclip::AppendVertex(lists, polygon, faceclip::KeptVertex<Content>(faceclip::LoadCorner<Content>(source, face, k, 0)));
  }
  lists.polygons[polygon].depth *= kOneThird;
}

// Defers a face cut at one plane: the near plane when a corner is nearer
// than it, else the far plane. A face with corners on both sides is cut at
// the near plane only.
template <typename Content>
void ClipDeferFace(const CCamera& camera, const FaceSource& source, const FaceCursors& face,
                   const CMaterial* material, uint32_t companion, DeferredLists& lists) {
  const bool nearPlane = (*face.flag & kOutNear) != 0;
  const uint8_t planeBit = nearPlane ? kOutNear : kOutFar;
  const float plane = nearPlane ? camera.Near() : camera.Far();
  const size_t polygon = faceclip::BeginPolygon(lists, *face.flag, Content::kFieldMask, material, companion);
  faceclip::Corner prev = faceclip::LoadCorner<Content>(source, face, 2, planeBit);
  for (int k = 0; k < 3; ++k) {
    const faceclip::Corner cur = faceclip::LoadCorner<Content>(source, face, k, planeBit);
    if (!prev.outside && cur.outside) {
      faceclip::AppendVertex(lists, polygon, faceclip::CrossingVertex<Content>(camera, prev, cur, plane));
    } else if (prev.outside && !cur.outside) {
      faceclip::AppendVertex(lists, polygon, faceclip::CrossingVertex<Content>(camera, cur, prev, plane));
    }
    if (!cur.outside) faceclip::AppendVertex(lists, polygon, faceclip::KeptVertex<Content>(cur));
    prev = cur;
  }
  CBatchPolygon& p = lists.polygons[polygon];
  p.depth /= static_cast<float>(p.count);
}
