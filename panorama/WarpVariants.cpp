#include "panorama/WarpVariants.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <utility>

#include "math3d/Estimates3DNow.h"
#include "panorama/WarpRoutines.h"
#include "panorama/WarpState.h"

WarpVariantRecord WarpVariant{};

namespace {

enum class Family { X87, PII, K63D };

template <Family F>
float Reciprocal(float value) {
  return F == Family::K63D ? Reciprocal3DNow(value) : 1.0f / value;
}

struct Corner {
  const RasterVertex* vertex;
  int32_t row;
};

Corner Prepare(RasterVertex& vertex) {
  WarpTransform(vertex);
  return {&vertex, RasterTruncInt(vertex.y)};
}

template <Family F>
void BuildEdge(const Corner& upper, const Corner& lower, RasterEdge& edge, bool attributes) {
  WarpEdgeSetup(*upper.vertex, *lower.vertex, edge, !attributes, Reciprocal<F>);
}

// Where the upper half lies above the clip, the long edge and the lower edge
// both run down to the bottom vertex. The x87 family takes the one further
// left at the first row, the PII family the steeper one to the right (the
// larger dxdy); both name the same edge unless the triangle is degenerate.
template <Family F>
bool LongIsLeftBelowClip(const RasterEdge& longEdge, const RasterEdge& lower) {
  return F == Family::PII ? longEdge.dxdy > lower.dxdy : longEdge.x < lower.x;
}

// One triangle of the fan, its corners taken by row: each tie has one half,
// and no edge is built between two corners of one row.
template <Family F>
void DrawTriangle(Corner top, Corner middle, Corner bottom) {
  if (middle.row < top.row) std::swap(top, middle);
  if (bottom.row < middle.row) std::swap(middle, bottom);
  if (middle.row < top.row) std::swap(top, middle);
  const RasterStateRecord& s = RasterState;
  if (top.row >= s.clipBottomEx || bottom.row <= s.clipTop || top.row == bottom.row) return;

  WarpVariantRecord& r = WarpVariant;
  RasterEdge& longEdge = r.edges[0];
  RasterEdge& upper = r.edges[1];
  RasterEdge& lower = r.edges[2];
  r.lowerLeft = r.lowerRight = nullptr;
  bool longIsLeft;
  RasterEdge* other;
  BuildEdge<F>(top, bottom, longEdge, true);
  if (top.row == middle.row || middle.row <= s.clipTop) {
    BuildEdge<F>(middle, bottom, lower, true);
    other = &lower;
    longIsLeft = top.row == middle.row ? top.vertex->x < middle.vertex->x : LongIsLeftBelowClip<F>(longEdge, lower);
    r.firstHalfEnd = std::min(bottom.row, s.clipBottomEx);
  } else if (middle.row == bottom.row) {
    BuildEdge<F>(top, middle, upper, true);
    other = &upper;
    longIsLeft = bottom.vertex->x < middle.vertex->x;
    r.firstHalfEnd = std::min(bottom.row, s.clipBottomEx);
  } else {
    BuildEdge<F>(top, middle, upper, true);
    other = &upper;
    longIsLeft = longEdge.dxdy < upper.dxdy;
    r.firstHalfEnd = std::min(middle.row, s.clipBottomEx);
    if (middle.row < s.clipBottomEx) {
      // Only a lower edge that takes over on the left needs attributes.
      BuildEdge<F>(middle, bottom, lower, !longIsLeft);
      r.lowerLeft = longIsLeft ? &longEdge : &lower;
      r.lowerRight = longIsLeft ? &lower : &longEdge;
    }
  }
  r.left = longIsLeft ? &longEdge : other;
  r.right = longIsLeft ? other : &longEdge;
  const int32_t yStart = r.left->yStart;
  r.destRow = s.destPixels != nullptr ? s.destPixels + ptrdiff_t(yStart) * s.destPitchBytes : nullptr;
  r.zRow = s.zPixels != nullptr ? s.zPixels + ptrdiff_t(yStart) * s.zPitchBytes : nullptr;
  s.edgeWalkerRoutine();
}

template <Family F>
void Setup() {
  RasterStateRecord& s = RasterState;
  RasterVertex* const first = s.vertexBuffer;
  const int count = static_cast<int>(s.vertexEnd - first);
  if (count < 2) return;
  const Corner origin = Prepare(first[0]);
  Corner previous = Prepare(first[1]);
  for (int i = 2; i < count; ++i) {
    const Corner current = Prepare(first[i]);
    DrawTriangle<F>(origin, previous, current);
    previous = current;
  }
}

// One span call per run of dirty tiles between x0 and x1 (tile 0 is the
// row word's top bit), each cut to its run.
void DrawDirtyRuns(int32_t row, int32_t x0, int32_t x1) {
  const WarpStateRecord& warp = WarpState;
  WarpVariantRecord& r = WarpVariant;
  const int shift = warp.tileShift;
  const int32_t t0 = x0 >> shift;
  const int32_t count = ((x1 - 1) >> shift) - t0 + 1;
  if (t0 >= int32_t(64)) return;
  uint64_t window = warp.tileRows[row] << t0;
  if (count < 64) window &= ~(~uint64_t(0) >> count);
  int32_t tile = t0;
  while (window != 0) {
    const int gap = std::countl_zero(window);
    window <<= gap;
    tile += gap;
    const int run = std::countl_one(window);
    r.spanFirst = std::max(x0, tile << shift);
    r.spanEnd = std::min(x1, (tile + run) << shift);
    RasterState.spanRoutine();
    window = run == 64 ? 0 : window << run;
    tile += run;
  }
}

template <bool kMasked>
void WalkRows(int32_t& row, int32_t end, RasterEdge& left, RasterEdge& right) {
  const RasterStateRecord& s = RasterState;
  WarpVariantRecord& r = WarpVariant;
  r.spanEdge = &left;
  for (; row < end; ++row) {
    const int32_t x0 = std::max(RasterTruncInt(left.x), s.clipLeft);
    const int32_t x1 = std::min(RasterTruncInt(right.x), s.clipRightEx);
    if (x0 < x1) {
      if (kMasked) {
        DrawDirtyRuns(row, x0, x1);
      } else {
        r.spanFirst = x0;
        r.spanEnd = x1;
        s.spanRoutine();
      }
    }
    if (r.destRow != nullptr) r.destRow += s.destPitchBytes;
    if (r.zRow != nullptr) r.zRow += s.zPitchBytes;
    right.x += right.dxdy;
    left.x += left.dxdy;
    left.depth += left.ddepthdy;
    left.u += left.dudy;
    left.v += left.dvdy;
  }
}

template <Family F, bool kMasked>
void Walk() {
  WarpVariantRecord& r = WarpVariant;
  RasterEdge* left = r.left;
  RasterEdge* right = r.right;
  WarpGradients(*left, *right, Reciprocal<F>);
  int32_t row = left->yStart;
  WalkRows<kMasked>(row, r.firstHalfEnd, *left, *right);
  if (r.lowerLeft == nullptr) return;
  left = r.lowerLeft;
  right = r.lowerRight;
  r.lowerLeft = nullptr;
  WalkRows<kMasked>(row, right->yEnd, *left, *right);
}

}  // namespace

void WarpSetupX87() { Setup<Family::X87>(); }
void WarpWalkX87() { Walk<Family::X87, false>(); }
void WarpWalkX87Masked() { Walk<Family::X87, true>(); }
void WarpSetupPII() { Setup<Family::PII>(); }
void WarpWalkPII() { Walk<Family::PII, false>(); }
void WarpWalkPIIMasked() { Walk<Family::PII, true>(); }
void WarpSetupK63D() { Setup<Family::K63D>(); }
void WarpWalkK63D() { Walk<Family::K63D, false>(); }
void WarpWalkK63DMasked() { Walk<Family::K63D, true>(); }
