/*
 * Draws convex textured polygons in software with perspective-correct mapping. The set-up shifts
 * the buffered vertices to sampling positions, splits the polygon into a fan of triangles and
 * leaves pointers to each triangle's edges in RasterState for the selected walker. The walker
 * steps those edges row by row and calls the selected span, which turns interpolated w, u·w and
 * v·w back into texel coordinates and writes one row of colour or depth. The stages communicate
 * through RasterState and WarpState, so target, clip, vertices, texture words and routine pointers
 * must be in place before the set-up runs.
 */
#include "panorama/WarpRoutines.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "panorama/WarpState.h"

WarpStateRecord WarpState{};

namespace {

int32_t Trunc(double value) { return static_cast<int32_t>(RasterTrunc(value)); }
int32_t Trunc(float value) { return static_cast<int32_t>(RasterTrunc(value)); }
// Adds through unsigned so that an overflowing step wraps; signed overflow would be undefined.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

// WarpEdgeSetup stores exactly this constant when an edge covers no row inside the clip, so the
// float equality is reliable.
bool IsEmpty(const RasterEdge& edge) { return edge.dxdy == kRasterFar; }

// Sorts by y and splits at the middle vertex: the long edge forms one side, upper and lower edge
// the other. On a flat top the left vertex comes first; on a flat bottom the right vertex becomes
// the middle.
void DrawTriangle(const RasterVertex* top, const RasterVertex* middle, const RasterVertex* bottom) {
  if (middle->y < top->y) std::swap(top, middle);
  if (bottom->y < middle->y) std::swap(middle, bottom);
  if (middle->y < top->y) std::swap(top, middle);
  if (top->y == middle->y && middle->x < top->x) std::swap(top, middle);
  if (middle->y == bottom->y && middle->x < bottom->x) std::swap(middle, bottom);

  RasterEdge longEdge, upper, lower;
  WarpEdgeSetupC(*top, *bottom, longEdge, false);
  if (IsEmpty(longEdge)) return;
  WarpEdgeSetupC(*top, *middle, upper, false);
  RasterStateRecord& s = RasterState;
  s.lowerLeftEdge = s.lowerRightEdge = nullptr;
  if (IsEmpty(upper)) {
    // With no upper part, because the top is flat or lies above the clip, the long and lower edges
    // start on the same row, so their x values there tell left from right.
    WarpEdgeSetupC(*middle, *bottom, lower, false);
    if (IsEmpty(lower)) return;
    const bool longIsLeft = longEdge.x < lower.x;
    s.upperLeftEdge = longIsLeft ? &longEdge : &lower;
    s.upperRightEdge = longIsLeft ? &lower : &longEdge;
  } else {
    // Both edges leave the top vertex, so the one with the smaller x step per row is on the left.
    const bool longIsLeft = longEdge.dxdy < upper.dxdy;
    RasterEdge* left = longIsLeft ? &longEdge : &upper;
    RasterEdge* right = longIsLeft ? &upper : &longEdge;
    // A middle vertex right of both others starts a right edge, which needs
    // no attributes.
    const bool rightOnly = top->x < middle->x && bottom->x < middle->x;
    WarpEdgeSetupC(*middle, *bottom, lower, rightOnly);
    s.upperLeftEdge = left;
    s.upperRightEdge = right;
    if (!IsEmpty(lower)) {
      // The edge with rows left is the long one. It goes on from where the walker has stepped it,
      // and the lower edge replaces the one that ended.
      const bool leftContinues = left->yEnd > right->yEnd;
      s.lowerLeftEdge = leftContinues ? left : &lower;
      s.lowerRightEdge = leftContinues ? &lower : right;
    }
  }
  // The edges are locals of this call, so the pointers in RasterState hold only until the walker
  // returns.
  s.edgeWalkerRoutine();
}

// Advances the row, the edges and the row pointers in place, so a second call resumes where the
// first stopped. A row left empty by clipping draws nothing but still advances them.
void WalkRows(int32_t& row, int32_t end, RasterEdge& left, RasterEdge& right) {
  RasterStateRecord& s = RasterState;
  const bool hasZ = (s.cachedFlags & (RASTER_DEPTH | RASTER_ZBUFFER)) != 0;
  for (; row < end; ++row) {
    // The end is exclusive. With the half-pixel shift of WarpTransform this picks pixels whose
    // centres lie between the edges: a left edge at 10.2 is stored as 10.7 and starts at pixel 10,
    // one at 10.6 is stored as 11.1 and starts at 11.
    s.spanXStart = std::max(Trunc(s.clipLeftF), Trunc(left.x));
    s.spanXEnd = std::min(Trunc(right.x), s.clipRightEx);
    if (s.spanXStart < s.spanXEnd) s.spanRoutine();
    s.destRow += s.destPitchBytes;
    right.x += right.dxdy;
    left.x += left.dxdy;
    if (hasZ) s.zRow += s.zPitchBytes;
    left.depth += left.ddepthdy;
    left.u += left.dudy;
    left.v += left.dvdy;
  }
}

struct DepthPlane {
  float a = 0, b = 0, c = 0;
};

// The stepping every span shares: exact texel coordinates (24.8) at the
// span start, at every 32nd pixel and at the span end, linear in between.
// With kDepth the depth factor of the bound plane steps the same way.
template <bool kDepth, class Pixel>
void RunSpan(Pixel pixel, DepthPlane plane = {}) {
  const RasterStateRecord& s = RasterState;
  const RasterEdge& edge = *s.spanEdge;
  const int32_t x0 = s.spanXStart;
  // Distance from the edge to the first pixel's centre, which the half-pixel shift puts at x0 + 1:
  // an edge stored at 10.7 with x0 = 10 gives 0.3. A start moved by the clip gives a larger p, so
  // the attributes still match.
  const float p = static_cast<float>(x0 + 1) - edge.x;
  // w and u·w keep extended precision between blocks, v·w single.
  double uw = edge.u + p * s.dudx;
  float vw = edge.v + p * s.dvdx;
  double w = edge.depth + p * s.dzdx;
  auto depthAt = [&](double u, double v) { return Trunc(1.0 / (plane.a * u + plane.b * v + plane.c)); };
  double inv = 1.0 / w;
  int32_t u = Trunc(uw * inv), v = Trunc(vw * inv);
  int32_t d = kDepth ? depthAt(uw * inv, vw * inv) : 0;
  const int32_t n = s.spanXEnd - x0;
  int32_t x = x0;
  // A span of 70 pixels runs as two blocks and a rest of 6.
  for (int32_t block = n >> 5; block > 0; --block) {
    w += s.dzdx32;
    uw += s.dudx32;
    vw += s.dvdx32;
    inv = 1.0 / w;
    const int32_t u1 = Trunc(uw * inv), v1 = Trunc(vw * inv);
    const int32_t d1 = kDepth ? depthAt(uw * inv, vw * inv) : 0;
    // The shift drops the remainder: a difference of 100 gives steps of 3, which reach only 96.
    const int32_t du = (u1 - u) >> 5, dv = (v1 - v) >> 5, dd = (d1 - d) >> 5;
    for (int i = 0; i < 32; ++i, ++x) {
      pixel(x, u, v, d);
      u = Add(u, du);
      v = Add(v, dv);
      if (kDepth) d = Add(d, dd);
    }
    // Restarting from the exact values keeps the dropped remainders from adding up across blocks.
    u = u1;
    v = v1;
    d = d1;
  }
  const int32_t rest = n & 31;
  // Leaving here also keeps the reciprocal of the rest from dividing by zero.
  if (rest == 0) return;
  const float r = static_cast<float>(rest);
  // The end point is the pixel just past the span, which is `rest` equal steps away.
  const double z = 1.0 / (w + r * s.dzdx);
  const double uEnd = (uw + r * s.dudx) * z, vEnd = (vw + r * s.dvdx) * z;
  const int32_t u1 = Trunc(uEnd), v1 = Trunc(vEnd);
  const float invR = 1.0f / r;
  const int32_t du = Trunc(static_cast<float>(u1 - u) * invR), dv = Trunc(static_cast<float>(v1 - v) * invR);
  const int32_t dd = kDepth ? Trunc(static_cast<float>(depthAt(uEnd, vEnd) - d) * invR) : 0;
  for (int32_t i = 0; i < rest; ++i, ++x) {
    pixel(x, u, v, d);
    u = Add(u, du);
    v = Add(v, dv);
    if (kDepth) d = Add(d, dd);
  }
}

// The shift drops the 24.8 fraction, so 0x380 (3.5) picks column 3. The pitch counts texels, and
// coordinates are not clamped here.
template <class Texel>
const Texel* TexelAt(const void* pixels, int32_t u, int32_t v) {
  return static_cast<const Texel*>(pixels) + (v >> 8) * WarpState.texturePitch + (u >> 8);
}

// The four texels around (u, v) and their weights, which sum to 65536. The
// neighbours to the right and below stay on the last column and row.
template <class Texel>
struct Bilinear {
  Texel t00, t10, t01, t11;
  uint32_t w00, w10, w01, w11;

  Bilinear(int32_t u, int32_t v) {
    const WarpStateRecord& warp = WarpState;
    const Texel* base = TexelAt<Texel>(warp.texturePixels, u, v);
    // On the last column or row the offset is 0, so the same texel is read again instead of one
    // beyond the texture.
    const int32_t right = (u >> 8) < warp.textureWidth - 1 ? 1 : 0;
    const int32_t below = (v >> 8) < warp.textureHeight - 1 ? warp.texturePitch : 0;
    t00 = base[0];
    t10 = base[right];
    t01 = base[below];
    t11 = base[below + right];
    const uint32_t fu = uint32_t(u) & 255, fv = uint32_t(v) & 255;
    // Fractions fu = 128 and fv = 64 give 24576, 24576, 8192 and 8192.
    w00 = (256 - fu) * (256 - fv);
    w10 = fu * (256 - fv);
    w01 = (256 - fu) * fv;
    w11 = fu * fv;
  }
  uint32_t Channel(int shift, uint32_t mask) const {
    return ((t00 >> shift & mask) * w00 + (t10 >> shift & mask) * w10 + (t01 >> shift & mask) * w01 +
            (t11 >> shift & mask) * w11) >>
           16;
  }
  uint32_t Rgb() const { return Channel(0, 0xFF) | Channel(8, 0xFF) << 8 | Channel(16, 0xFF) << 16; }
};

// Stores single bytes, lowest first; a 32-bit store would spill into the next pixel.
void Put24(uint8_t* row, int32_t x, uint32_t rgb) {
  uint8_t* pixel = row + x * 3;
  pixel[0] = uint8_t(rgb);
  pixel[1] = uint8_t(rgb >> 8);
  pixel[2] = uint8_t(rgb >> 16);
}

float ExactReciprocal(float value) { return 1.0f / value; }

}  // namespace

// Works in place, so it must run just once per vertex and draw. The products with z are linear
// across the screen, as u and v alone are not; the spans divide by the interpolated z to recover
// them.
void WarpTransform(RasterVertex& vertex) {
  vertex.x += 0.5f;
  vertex.y += 0.5f;
  vertex.u = vertex.u * WarpState.uScale * vertex.z;
  vertex.v = vertex.v * WarpState.vScale * vertex.z;
}

void WarpEdgeSetupC(const RasterVertex& a, const RasterVertex& b, RasterEdge& edge, bool rightOnly) {
  WarpEdgeSetup(a, b, edge, rightOnly, ExactReciprocal);
}

void WarpEdgeSetup(const RasterVertex& a, const RasterVertex& b, RasterEdge& edge, bool rightOnly,
                   WarpReciprocal reciprocal) {
  const RasterStateRecord& s = RasterState;
  edge = RasterEdge{};
  edge.dxdy = kRasterFar;
  const RasterVertex& upper = a.y <= b.y ? a : b;
  const RasterVertex& lower = a.y <= b.y ? b : a;
  const int32_t r0 = Trunc(upper.y), r1 = Trunc(lower.y);
  // Rows run from r0 up to but excluding r1. Leaving when they are equal also keeps the height
  // below from being zero.
  if (r0 == r1 || r0 >= s.clipBottomEx || r1 <= s.clipTop) return;
  const float inv = reciprocal(lower.y - upper.y);
  edge.dxdy = (lower.x - upper.x) * inv;
  edge.yStart = std::max(r0, s.clipTop);
  edge.yEnd = std::min(r1, s.clipBottomEx);
  // Distance to the centre of the first row drawn: an upper.y of 4.7 gives 0.3 at row 4, and 6.3
  // when the clip starts at row 10.
  const float p = static_cast<float>(edge.yStart + 1) - upper.y;
  edge.x = upper.x + edge.dxdy * p;
  if (rightOnly) return;
  edge.ddepthdy = (lower.z - upper.z) * inv;
  edge.depth = upper.z + edge.ddepthdy * p;
  edge.dudy = (lower.u - upper.u) * inv;
  edge.u = upper.u + edge.dudy * p;
  edge.dvdy = (lower.v - upper.v) * inv;
  edge.v = upper.v + edge.dvdy * p;
}

void WarpSetupC() {
  RasterStateRecord& s = RasterState;
  RasterVertex* const first = s.vertexBuffer;
  const int count = static_cast<int>(s.vertexEnd - first);
  if (count < 2) return;
  WarpTransform(first[0]);
  WarpTransform(first[1]);
  // Each vertex is transformed just before its first use. Five vertices give the triangles 0-1-2,
  // 0-2-3 and 0-3-4; two give none.
  for (int i = 2; i < count; ++i) {
    WarpTransform(first[i]);
    DrawTriangle(&first[0], &first[i - 1], &first[i]);
  }
}

void WarpGradients(const RasterEdge& left, const RasterEdge& right, WarpReciprocal reciprocal) {
  RasterStateRecord& s = RasterState;
  // Along an edge a value changes per row by its y gradient plus dxdy times its x gradient, so
  // subtracting the edges leaves the x gradient. Slopes of -0.5 and 1.5 with dudy of 10 and 30
  // give k = 0.5 and dudx = 10.
  const float k = reciprocal(right.dxdy - left.dxdy);
  s.dzdx = k * (right.ddepthdy - left.ddepthdy);
  s.dudx = k * (right.dudy - left.dudy);
  s.dvdx = k * (right.dvdy - left.dvdy);
  s.dzdx32 = s.dzdx * 32;
  s.dudx32 = s.dudx * 32;
  s.dvdx32 = s.dvdx * 32;
}

void WarpWalkC() {
  RasterStateRecord& s = RasterState;
  RasterEdge* left = s.upperLeftEdge;
  RasterEdge* right = s.upperRightEdge;
  s.spanEdge = left;
  s.destRow = s.destPixels + ptrdiff_t(left->yStart) * s.destPitchBytes;
  s.zRow = s.zPixels != nullptr ? s.zPixels + ptrdiff_t(left->yStart) * s.zPitchBytes : nullptr;
  // Taken from the upper pair, because a lower right edge may carry no attributes.
  WarpGradients(*left, *right, ExactReciprocal);
  int32_t row = left->yStart;
  WalkRows(row, std::min(left->yEnd, right->yEnd), *left, *right);
  if (s.lowerLeftEdge == nullptr) return;
  left = s.lowerLeftEdge;
  right = s.lowerRightEdge;
  s.spanEdge = left;
  // Both lower edges end on the same row, and the row pointers carry over from the upper part.
  WalkRows(row, left->yEnd, *left, *right);
}

void WarpSpan16C() {
  // Stays at the start of the row, since RunSpan hands over absolute columns.
  auto* out = reinterpret_cast<uint16_t*>(RasterState.destRow);
  const void* texels = WarpState.texturePixels;
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) { out[x] = *TexelAt<uint16_t>(texels, u, v); });
}

void WarpSpan32C() {
  auto* out = reinterpret_cast<uint32_t*>(RasterState.destRow);
  const void* texels = WarpState.texturePixels;
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) { out[x] = *TexelAt<uint32_t>(texels, u, v); });
}

void WarpSpan24C() {
  uint8_t* out = RasterState.destRow;
  const void* texels = WarpState.texturePixels;
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) { Put24(out, x, *TexelAt<uint32_t>(texels, u, v)); });
}

void WarpSpan16BilinearC() {
  auto* out = reinterpret_cast<uint16_t*>(RasterState.destRow);
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) {
    const Bilinear<uint16_t> f(u, v);
    // Red is weighted with its lowest bit cleared.
    out[x] = uint16_t(f.Channel(11, 0x1E) << 11 | f.Channel(5, 0x3F) << 5 | f.Channel(0, 0x1F));
  });
}

void WarpSpan32BilinearC() {
  auto* out = reinterpret_cast<uint32_t*>(RasterState.destRow);
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) { out[x] = Bilinear<uint32_t>(u, v).Rgb(); });
}

void WarpSpan24BilinearC() {
  uint8_t* out = RasterState.destRow;
  RunSpan<false>([&](int32_t x, int32_t u, int32_t v, int32_t) { Put24(out, x, Bilinear<uint32_t>(u, v).Rgb()); });
}

void WarpSpanZ32C() {
  auto* out = reinterpret_cast<int32_t*>(RasterState.zRow);
  const void* texels = WarpState.depthTexturePixels;
  RunSpan<true>([&](int32_t x, int32_t u, int32_t v, int32_t d) {
    // The factor is the texel's upper half, sign-extended. Multiplying as unsigned keeps the low
    // 32 bits without signed overflow, and the result is stored without a depth test.
    const auto factor = static_cast<int16_t>(*TexelAt<uint32_t>(texels, u, v) >> 16);
    out[x] = static_cast<int32_t>(static_cast<uint32_t>(factor) * static_cast<uint32_t>(d));
  }, {WarpState.depthPlaneA32, WarpState.depthPlaneB32, WarpState.depthPlaneC32});
}

void WarpSpanZ16C() {
  auto* out = reinterpret_cast<uint16_t*>(RasterState.zRow);
  const void* texels = WarpState.depthTexturePixels;
  const int32_t base = WarpState.depthBase16;
  RunSpan<true>([&](int32_t x, int32_t u, int32_t v, int32_t d) {
    // Here the upper half is unsigned: a factor of 32768 and d = 1000 give 500, which is added to
    // the base.
    const uint32_t factor = *TexelAt<uint32_t>(texels, u, v) >> 16;
    out[x] = static_cast<uint16_t>(base + static_cast<int32_t>((factor * static_cast<uint32_t>(d)) >> 16));
  }, {WarpState.depthPlaneA16, WarpState.depthPlaneB16, WarpState.depthPlaneC16});
}
