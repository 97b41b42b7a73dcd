#pragma once

// What the software and Direct3D face loops share: the vertex content of a
// drawing variant, the colour conversions and the deferral of transparent
// faces, whole or cut at one plane (for the same face both pipelines append
// the same records); and the software path's faces drawn at once, cut at
// both planes in one walk, into the shared raster vertex buffer.
#include <cstdint>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/FloatColor.h"
#include "math3d/TexCoord.h"
#include "raster/RasterState.h"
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

// A corner of a face drawn at once by the software path, by zone: inside, nearer than the near
// plane or beyond the far plane.
enum Zone { kInside, kNearOut, kFarOut };

struct DrawCorner {
  const ViewVertex* view;
  const ScreenVertex* screen;
  Zone zone;
  CFloatColor colour;
  CTexCoord tex;
};

template <typename Content>
void WriteAttributes(RasterVertex& out, const CFloatColor& colour, const CTexCoord& tex) {
  // Words the content does not carry keep whatever they held.
  if constexpr (Content::kTex0) {
    out.u = tex.u;
    out.v = tex.v;
  }
  if constexpr (Content::kDiffuse) {
    out.c0 = colour.r;
    out.c1 = colour.g;
    out.c2 = colour.b;
  }
}

// The point at depth plane on the edge, measured from prev towards cur.
template <typename Content>
void PushCrossing(const CCamera& camera, const DrawCorner& prev, const DrawCorner& cur, float plane) {
  const float t = (plane - prev.view->z) / (cur.view->z - prev.view->z);
  const float x = Lerp(prev.view->x, cur.view->x, t);
  const float y = Lerp(prev.view->y, cur.view->y, t);
  const float rhw = 1.0f / plane;
  RasterVertex& out = *RasterState.vertexEnd++;
  out.x = x * camera.Fx() * rhw + camera.Cx();
  out.y = y * camera.Fy() * rhw + camera.Cy();
  out.z = rhw;
  WriteAttributes<Content>(out, Lerp(prev.colour, cur.colour, t), Lerp(prev.tex, cur.tex, t));
}

template <typename Content>
void PushCorner(const DrawCorner& corner) {
  RasterVertex& out = *RasterState.vertexEnd++;
  WriteAttributes<Content>(out, corner.colour, corner.tex);
  out.x = corner.screen->x;
  out.y = corner.screen->y;
  out.z = corner.screen->rhw;
}


template <typename Content>
DrawCorner LoadDrawCorner(const FaceSource& source, const FaceCursors& face, int k) {
  const uint16_t vertex = face.vertices[k];
  const uint8_t code = source.outcodes[vertex];
  DrawCorner c{&source.view[vertex], &source.screen[vertex],
               (code & kOutNear) ? kNearOut : (code & kOutFar) ? kFarOut : kInside, {}, {}};
  if constexpr (Content::kDiffuse) c.colour = UnpackColour(source.diffuse[face.colours[k]]);
  if constexpr (Content::kTex0) c.tex = face.texCoords0[k];
  return c;
}

}  // namespace faceclip

// Writes a face inside both planes into the shared raster vertex buffer,
// from its first record. The specular colour and the second texture set do
// not reach the rasterizer.
template <typename Content>
void PushFace(const FaceSource& source, const FaceCursors& face) {
  RasterState.vertexEnd = RasterState.vertexBuffer;
  for (int k = 0; k < 3; ++k) {
    faceclip::DrawCorner corner{nullptr, &source.screen[face.vertices[k]], faceclip::kInside, {}, {}};
    if constexpr (Content::kDiffuse) corner.colour = UnpackColour(source.diffuse[face.colours[k]]);
    if constexpr (Content::kTex0) corner.tex = face.texCoords0[k];
    faceclip::PushCorner<Content>(corner);
  }
}

// Writes a face cut at the near and far planes in one walk into the shared
// raster vertex buffer: 0, 3, 4 or 5 records. A corner beyond both counts
// as nearer than the near plane.
template <typename Content>
void ClipDrawFace(const CCamera& camera, const FaceSource& source, const FaceCursors& face) {
  using namespace faceclip;
  const auto plane = [&](Zone zone) { return zone == kNearOut ? camera.Near() : camera.Far(); };
  RasterState.vertexEnd = RasterState.vertexBuffer;
  DrawCorner prev = LoadDrawCorner<Content>(source, face, 2);
  for (int k = 0; k < 3; ++k) {
    const DrawCorner cur = LoadDrawCorner<Content>(source, face, k);
    // Leaving prev's region first, then entering cur's: an edge from one
    // outside region to the other crosses both planes, prev's first.
    if (prev.zone != cur.zone) {
      if (prev.zone != kInside) PushCrossing<Content>(camera, prev, cur, plane(prev.zone));
      if (cur.zone != kInside) PushCrossing<Content>(camera, prev, cur, plane(cur.zone));
    }
    if (cur.zone == kInside) PushCorner<Content>(cur);
    prev = cur;
  }
}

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
