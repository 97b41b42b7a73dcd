#include "render3d/WorldTransform.h"

#include <vector>

#include "math3d/Frame3D.h"

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

struct PortableMath {
  static CQuaternion Product(const CQuaternion& a, const CQuaternion& b) { return a * b; }
  static C3DVector Rotate(const CQuaternion& q, const C3DVector& v) { return RotateVector(q, v); }
};

#if defined(__SSE__)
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
  static C3DVector Rotate(const CQuaternion& q, const C3DVector& v) {
    const __m128 lanes = Load(q);
    const __m128 conjugate = _mm_xor_ps(lanes, _mm_castsi128_ps(_mm_setr_epi32(int(0x80000000u), int(0x80000000u),
                                                                              int(0x80000000u), 0)));
    alignas(16) float out[4];
    _mm_store_ps(out, ::Product(::Product(lanes, _mm_setr_ps(v.x, v.y, v.z, 0.0f)), conjugate));
    return {out[0], out[1], out[2]};
  }
};
#endif

template <typename Math>
void Update(const CFrame3D& node, const CFrame3D* stop) {
  std::vector<const CFrame3D*> chain;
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
                            parent.WorldPosition() + Math::Rotate(rotation, child.LocalPosition() * parentScale),
                            parentScale * child.LocalScale());
  }
}

}  // namespace

void UpdateWorldTransformPortable(const CFrame3D& node, const CFrame3D* stop) { Update<PortableMath>(node, stop); }

#if defined(__SSE__)
void UpdateWorldTransformSse(const CFrame3D& node, const CFrame3D* stop) { Update<SseMath>(node, stop); }
#endif
