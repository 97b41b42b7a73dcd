#include "render3d/WorldTransform.h"

#include <xmmintrin.h>

#include <vector>

#include "math3d/Frame3D.h"

namespace {

// Scalar arithmetic in Real, rounded to floats when the results are stored.
template <typename Real>
struct ScalarMath {
  static CQuaternion Product(const CQuaternion& a, const CQuaternion& b) {
    const Real ax = a.x, ay = a.y, az = a.z, aw = a.w;
    const Real bx = b.x, by = b.y, bz = b.z, bw = b.w;
    return {float(aw * bx + ax * bw + ay * bz - az * by), float(aw * by + ay * bw + az * bx - ax * bz),
            float(aw * bz + az * bw + ax * by - ay * bx), float(aw * bw - ax * bx - ay * by - az * bz)};
  }
  // q v q*, with the sum onto the parent's position in the same precision.
  static C3DVector Place(const C3DVector& origin, const CQuaternion& q, const C3DVector& v) {
    const Real ux = q.x, uy = q.y, uz = q.z, w = q.w;
    const Real vx = v.x, vy = v.y, vz = v.z;
    const Real tx = vx * w + (uy * vz - uz * vy);
    const Real ty = vy * w + (uz * vx - ux * vz);
    const Real tz = vz * w + (ux * vy - uy * vx);
    const Real d = ux * vx + uy * vy + uz * vz;
    return {float(origin.x + (ux * d + tx * w - (ty * uz - tz * uy))),
            float(origin.y + (uy * d + ty * w - (tz * ux - tx * uz))),
            float(origin.z + (uz * d + tz * w - (tx * uy - ty * ux)))};
  }
  static float Scale(float parent, float local) { return float(Real(parent) * Real(local)); }
};

__m128 Load(const CQuaternion& q) { return _mm_setr_ps(q.x, q.y, q.z, q.w); }

template <int X, int Y, int Z, int W>
__m128 Shuffle(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(W, Z, Y, X));
}

// The Hamilton product in four lanes (x, y, z, w): the terms whose w lane
// is subtracted flip that lane's sign bit.
__m128 Product(__m128 a, __m128 b) {
  const __m128 wSign = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, int(0x80000000u)));
  const __m128 first = _mm_mul_ps(Shuffle<3, 3, 3, 3>(a), b);
  const __m128 second = _mm_xor_ps(_mm_mul_ps(Shuffle<0, 1, 2, 0>(a), Shuffle<3, 3, 3, 0>(b)), wSign);
  const __m128 third = _mm_xor_ps(_mm_mul_ps(Shuffle<1, 2, 0, 1>(a), Shuffle<2, 0, 1, 1>(b)), wSign);
  const __m128 fourth = _mm_mul_ps(Shuffle<2, 0, 1, 2>(a), Shuffle<1, 2, 0, 2>(b));
  return _mm_sub_ps(_mm_add_ps(_mm_add_ps(first, second), third), fourth);
}

struct SseMath {
  static CQuaternion Product(const CQuaternion& a, const CQuaternion& b) {
    alignas(16) float out[4];
    _mm_store_ps(out, ::Product(Load(a), Load(b)));
    return {out[0], out[1], out[2], out[3]};
  }
  // q v q*, as two products.
  static C3DVector Place(const C3DVector& origin, const CQuaternion& q, const C3DVector& v) {
    const __m128 lanes = Load(q);
    const __m128 conjugate = _mm_xor_ps(lanes, _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000u), int(0x80000000u),
                                                                              int(0x80000000u), 0)));
    const __m128 rotated = ::Product(::Product(lanes, _mm_setr_ps(v.x, v.y, v.z, 0.0f)), conjugate);
    alignas(16) float out[4];
    _mm_store_ps(out, _mm_add_ps(_mm_setr_ps(origin.x, origin.y, origin.z, 0.0f), rotated));
    return {out[0], out[1], out[2]};
  }
  static float Scale(float parent, float local) { return _mm_cvtss_f32(_mm_mul_ss(_mm_set_ss(parent), _mm_set_ss(local))); }
};

template <typename Math>
void Update(const CFrame3D& node, const CFrame3D* stop) {
  // Draws run one at a time: the chain keeps its room from draw to draw.
  static std::vector<const CFrame3D*> chain;
  chain.clear();
  const CFrame3D* top = &node;
  while (!top->IsWorldValid() && top->Parent() != stop && top->Parent() != nullptr) {
    chain.push_back(top);
    top = top->Parent();
  }
  if (!top->IsWorldValid()) top->SetWorldTransform(top->LocalRotation(), top->LocalPosition(), top->LocalScale());
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const CFrame3D& child = **it;
    const CFrame3D& parent = *child.Parent();
    const CQuaternion& rotation = parent.WorldRotation();
    const float parentScale = parent.WorldScale();
    child.SetWorldTransform(Math::Product(rotation, child.LocalRotation()),
                            Math::Place(parent.WorldPosition(), rotation, child.LocalPosition() * parentScale),
                            Math::Scale(parentScale, child.LocalScale()));
  }
}

}  // namespace

void UpdateWorldTransformX87(const CFrame3D& node, const CFrame3D* stop) { Update<ScalarMath<long double>>(node, stop); }

void UpdateWorldTransformSse(const CFrame3D& node, const CFrame3D* stop) { Update<SseMath>(node, stop); }

// The pair arithmetic rounds every operation to single precision, as the
// scalar form in floats does.
void UpdateWorldTransform3DNow(const CFrame3D& node, const CFrame3D* stop) { Update<ScalarMath<float>>(node, stop); }
