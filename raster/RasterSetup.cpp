/*
 * Turns the vertex buffer into triangles and the triangles into clipped horizontal spans, with
 * RasterState carrying data between the steps. The set-up rewrites the vertices, sorts each fan
 * triangle by row, builds its edges and calls the walker through the state's pointer; the walker
 * derives per-pixel gradients, then calls the span routine row by row while stepping the edges.
 * Edges and state are global, so one triangle must be finished before the next is set up.
 */
#include "raster/RasterSetup.h"

#include <algorithm>
#include <utility>

#include "display/Draw.h"
#include "display/Surface.h"

namespace {

constexpr float kTwo31 = 2147483648.0f;

// The edges of the triangle being drawn; the state's edge pointers point here
// while the walker runs.
RasterEdge longEdge, upperEdge, lowerEdge;

int32_t TruncRow(float value) { return RasterTruncInt(value); }

uint8_t* RowOf(uint8_t* pixels, int32_t pitchBytes, int32_t row) {
  return pixels ? pixels + static_cast<ptrdiff_t>(pitchBytes) * row : nullptr;
}

void PrepareVertex(RasterVertex& v, uint32_t flags) {
  const RasterStateRecord& s = RasterState;
  v.x += 0.5f;
  v.y += 0.5f;
  v.u *= s.uScale;
  v.v *= s.vScale;
  // Multiplied by z (1/w), u and v become linear in screen space, and the perspective span divides
  // them back. z stays unscaled here because that division needs it.
  if (HasDepthInterpolation(flags)) {
    v.u *= v.z;
    v.v *= v.z;
  } else {
    v.z *= kTwo31;
  }
  if (flags & RASTER_GOURAUDMONO) {
    if (v.c2 > 1.0f) v.c2 = 1.0f;
    v.c0 *= 32767.0f;
    v.c1 *= 32767.0f;
    v.c2 *= 32767.0f;
    v.c3 *= 32767.0f;
  }
}

// One past the last vertex to draw. The buffer holds 64 vertices and the
// set-up rewrites what it reads, so a caller's end past them must not let
// it run over the fields that follow.
RasterVertex* VertexEnd() {
  RasterStateRecord& s = RasterState;
  return std::min(s.vertexEnd, s.vertexBuffer + kRasterVertexCapacity);
}

// Only dxdy is written; the other fields keep an earlier triangle's values, so test IsEmptyEdge
// before reading them.
void MarkEmpty(RasterEdge* out) { out->dxdy = kRasterFar; }

// Sorts the pointers, not the vertices, because vertex 0 and the newest vertex serve the next
// triangle too.
void DrawFanTriangle(const RasterVertex* top, const RasterVertex* middle, const RasterVertex* bottom) {
  if (middle->y < top->y) std::swap(top, middle);
  if (bottom->y < middle->y) std::swap(middle, bottom);
  if (middle->y < top->y) std::swap(top, middle);
  // Equal rows: the left vertex of a flat top becomes the top, the left
  // vertex of a flat bottom the bottom.
  if (top->y == middle->y && middle->x < top->x) std::swap(top, middle);
  if (bottom->y == middle->y && middle->x < bottom->x) std::swap(bottom, middle);

  RasterStateRecord& s = RasterState;
  RasterEdgeSetup(top, bottom, &longEdge, false);
  if (IsEmptyEdge(longEdge)) return;
  RasterEdgeSetup(top, middle, &upperEdge, false);
  // Flat top, or an upper part wholly above the clip: the long and lower edges then start on the
  // same row, so their x values there tell left from right.
  if (IsEmptyEdge(upperEdge)) {
    RasterEdgeSetup(middle, bottom, &lowerEdge, false);
    if (IsEmptyEdge(lowerEdge)) return;
    const bool longLeft = longEdge.x < lowerEdge.x;
    s.upperLeftEdge = longLeft ? &longEdge : &lowerEdge;
    s.upperRightEdge = longLeft ? &lowerEdge : &longEdge;
    s.lowerLeftEdge = s.lowerRightEdge = nullptr;
  } else {
    // Both edges leave the top vertex, so the smaller x step per row lies to the left.
    const bool longLeft = longEdge.dxdy < upperEdge.dxdy;
    RasterEdge* left = longLeft ? &longEdge : &upperEdge;
    RasterEdge* right = longLeft ? &upperEdge : &longEdge;
    s.upperLeftEdge = left;
    s.upperRightEdge = right;
    // With the middle vertex to the right of both others, the lower edge is a right edge, whose
    // attributes are not read; the gradients come from the upper pair.
    const bool positionOnly = middle->x > top->x && middle->x > bottom->x;
    RasterEdgeSetup(middle, bottom, &lowerEdge, positionOnly);
    if (IsEmptyEdge(lowerEdge)) {
      s.lowerLeftEdge = s.lowerRightEdge = nullptr;
    } else if (left->yEnd > right->yEnd) {
      // The edge that ends later is the long one; it continues from where the first walk left it,
      // while the lower edge replaces the finished one.
      s.lowerLeftEdge = left;
      s.lowerRightEdge = &lowerEdge;
    } else {
      s.lowerLeftEdge = &lowerEdge;
      s.lowerRightEdge = right;
    }
  }
  s.edgeWalkerRoutine();
}

// Per-row advance of the walk; only the left edge carries attributes.
void StepRow(RasterEdge* left, RasterEdge* right) {
  RasterStateRecord& s = RasterState;
  const uint32_t flags = s.cachedFlags;
  s.destRow = RowOf(s.destRow, s.destPitchBytes, 1);
  right->x += right->dxdy;
  left->x += left->dxdy;
  if (flags & (RASTER_DEPTH | RASTER_ZBUFFER)) s.zRow = RowOf(s.zRow, s.zPitchBytes, 1);
  if (flags & RASTER_DEPTH) left->depth += left->ddepthdy;
  if (flags & RASTER_TEXTURE) {
    left->u += left->dudy;
    left->v += left->dvdy;
  }
  if (flags & RASTER_GOURAUDMONO) left->intensity += left->dIdy;
  if (flags & RASTER_SHADOW) {
    s.shadowRowQ += s.shadowMatrix[0][0];
    s.shadowRowS += s.shadowMatrix[0][2];
    s.shadowRowT += s.shadowMatrix[0][3];
  }
}

// Each attribute's per-pixel step: the pair shares a vertex, so the
// difference of its row steps over the difference of the x steps is
// constant over the triangle.
void ComputeGradients(const RasterEdge& left, const RasterEdge& right) {
  RasterStateRecord& s = RasterState;
  const uint32_t flags = s.cachedFlags;
  const bool perspective = HasDepthInterpolation(flags);
  // Along an edge an attribute changes per row by its y gradient plus dxdy times its x gradient;
  // subtracting the two edges cancels the y part. With dxdy -1 and 1 and depth steps 0 and 10,
  // dzdx is 10 * 0.5 = 5.
  const float inv = 1.0f / (right.dxdy - left.dxdy);
  if (flags & RASTER_DEPTH) {
    s.dzdx = (right.ddepthdy - left.ddepthdy) * inv;
    s.dzdx32 = 32.0f * s.dzdx;
    s.dzdxFixed = perspective ? RasterTruncInt(s.dzdx * kTwo31) : RasterTruncInt(s.dzdx);
  }
  if (flags & RASTER_TEXTURE) {
    s.dudx = (right.dudy - left.dudy) * inv;
    s.dvdx = (right.dvdy - left.dvdy) * inv;
    if (perspective) {
      s.dudx32 = 32.0f * s.dudx;
      s.dvdx32 = 32.0f * s.dvdx;
    } else {
      // Truncated before the shift to match the packed units of the span's start coordinates: a
      // step of 2.5 gives 2 << 6 = 128.
      s.dudxFixed = static_cast<int32_t>(RasterTrunc(s.dudx) << 6);
      s.dvdxFixed = static_cast<int32_t>(RasterTrunc(s.dvdx) << 6);
    }
  }
  if (flags & RASTER_GOURAUDMONO) {
    s.dIdx = (right.dIdy - left.dIdy) * inv;
    s.dIdxFixed = RasterTruncInt(s.dIdx);
  }
  if (flags & RASTER_SHADOW) {
    const float(&m)[4][4] = s.shadowMatrix;
    const float y = static_cast<float>(left.yStart);
    s.shadowRowQ = y * m[0][0] + m[2][0];
    s.shadowRowS = y * m[0][2] + m[2][2];
    s.shadowRowT = y * m[0][3] + m[2][3];
  }
}

}  // namespace

void RasterEdgeSetup(const RasterVertex* a, const RasterVertex* b, RasterEdge* out, bool positionOnly) {
  const RasterStateRecord& s = RasterState;
  if (TruncRow(a->y) == TruncRow(b->y)) return MarkEmpty(out);
  const RasterVertex* upper = b->y < a->y ? b : a;
  const RasterVertex* lower = upper == a ? b : a;
  int32_t yStart = TruncRow(upper->y);
  if (yStart >= s.clipBottomEx) return MarkEmpty(out);
  int32_t yEnd = TruncRow(lower->y);
  if (yEnd <= s.clipTop) return MarkEmpty(out);
  const float invDy = 1.0f / (lower->y - upper->y);
  const float slope = (lower->x - upper->x) * invDy;
  // Clamped after the slope is taken, so clipping does not bend the edge.
  yEnd = std::min(yEnd, s.clipBottomEx);
  yStart = std::max(yStart, s.clipTop);
  // The set-up's half pixel puts the centre of row j at j + 1. From y 2.7 the first row is 2 and
  // frac is 0.3; with clipTop 5 it is 6 - 2.7 = 3.3, which skips the clipped rows.
  const float frac = static_cast<float>(yStart + 1) - upper->y;
  out->yStart = yStart;
  out->yEnd = yEnd;
  out->x = upper->x + slope * frac;
  out->dxdy = slope;
  if (positionOnly) return;
  const uint32_t flags = s.cachedFlags;
  if (flags & RASTER_DEPTH) {
    out->ddepthdy = (lower->z - upper->z) * invDy;
    out->depth = upper->z + out->ddepthdy * frac;
  }
  if (flags & RASTER_TEXTURE) {
    out->dudy = (lower->u - upper->u) * invDy;
    out->u = upper->u + out->dudy * frac;
    out->dvdy = (lower->v - upper->v) * invDy;
    out->v = upper->v + out->dvdy * frac;
  }
  if (flags & RASTER_GOURAUDMONO) {
    out->dIdy = (lower->c2 - upper->c2) * invDy;
    out->intensity = upper->c2 + out->dIdy * frac;
  }
}

void RasterTriangleSetup() {
  RasterStateRecord& s = RasterState;
  RasterVertex* vertices = s.vertexBuffer;
  const uint32_t flags = s.cachedFlags;
  RasterVertex* end = VertexEnd();
  if (end - vertices < 3) return;
  // PrepareVertex is not repeatable, so each vertex goes through it exactly once, before its first
  // use.
  PrepareVertex(vertices[0], flags);
  PrepareVertex(vertices[1], flags);
  for (RasterVertex* v = vertices + 2; v < end; ++v) {
    PrepareVertex(*v, flags);
    DrawFanTriangle(&vertices[0], v - 1, v);
  }
}

void RasterEdgeWalker() {
  RasterStateRecord& s = RasterState;
  RasterEdge* left = s.upperLeftEdge;
  RasterEdge* right = s.upperRightEdge;
  s.spanEdge = left;
  s.destRow = RowOf(s.destPixels, s.destPitchBytes, left->yStart);
  s.zRow = RowOf(s.zPixels, s.zPitchBytes, left->yStart);
  ComputeGradients(*left, *right);
  const int stop = std::min(left->yEnd, right->yEnd);
  RasterWalkEdgePair(left->yStart, stop, left, right);
  // Row pointers and the long edge already stand at row `stop`, where the lower edge starts.
  if (s.lowerLeftEdge) {
    s.spanEdge = s.lowerLeftEdge;
    RasterWalkEdgePair(stop, s.lowerLeftEdge->yEnd, s.lowerLeftEdge, s.lowerRightEdge);
  }
}

void RasterWalkEdgePair(int firstRow, int endRow, RasterEdge* left, RasterEdge* right) {
  RasterStateRecord& s = RasterState;
  const int32_t clipLeft = RasterTruncInt(s.clipLeftF);
  for (int row = firstRow; row < endRow; ++row) {
    // Truncation applies the fill rule: edges at 3.7 and 6.2 give pixels 3 to 5. Clipping leaves
    // left->x alone, and the spans measure their attribute offset from it.
    s.spanXStart = std::max(clipLeft, RasterTruncInt(left->x));
    s.spanXEnd = std::min(RasterTruncInt(right->x), s.clipRightEx);
    if (s.spanXStart < s.spanXEnd) s.spanRoutine();
    // Runs for empty spans too, or rows and attributes would fall out of step.
    StepRow(left, right);
  }
}

void RasterWireframe() {
  const RasterStateRecord& s = RasterState;
  if (!s.destSurface) return;
  // Back to the inclusive form WriteRasterClip takes: an exclusive right of 640 becomes 639.
  const CRect clip(RasterTruncInt(s.clipLeftF), s.clipTop, s.clipRightEx - 1, s.clipBottomEx - 1);
  const unsigned white = 0xffffffff;
  auto point = [](const RasterVertex& v) { return CPoint(RasterTruncInt(v.x), RasterTruncInt(v.y)); };
  const RasterVertex* vertices = s.vertexBuffer;
  for (const RasterVertex* v = vertices + 2; v < VertexEnd(); ++v) {
    DrawLine(*s.destSurface, point(vertices[0]), point(v[-1]), clip, &white);
    DrawLine(*s.destSurface, point(v[-1]), point(v[0]), clip, &white);
    DrawLine(*s.destSurface, point(v[0]), point(vertices[0]), clip, &white);
  }
}
