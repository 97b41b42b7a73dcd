/*
 * Carries boxes between node spaces by way of the nodes' cached world transforms. For axis-aligned
 * boxes, one corner loop is given a different point mapping by each caller, while oriented boxes
 * have their centre, axes and extents converted separately and their radius rebuilt last. The box
 * transforms gather their result in a local before writing out, so out may be the input box
 * itself. The multi-part bounds instead build one relative transform per part and apply it to that
 * part's run of vertices.
 */
#include "math3d/FrameBoxes.h"

#include <algorithm>

#include "math3d/FrameTransform.h"

namespace {

template <class Map>
CBoundingBox& BoundCorners(CBoundingBox& out, const CBoundingBox& box, Map map) {
  CBoundingBox bounds;
  for (int corner = 0; corner < 8; ++corner) {
    // Bits 0, 1 and 2 of corner pick max over min for x, y and z: corner 5 (binary 101) is (max.x,
    // min.y, max.z).
    const C3DVector p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                      (corner & 4) ? box.max.z : box.min.z);
    bounds.Add(map(p));
  }
  out = bounds;
  return out;
}

// Extent times a factor under the scale rule.
float ScaledExtent(float extent, float factor) {
  // The inner call replaces a flat side before scaling, so extent 0 with factor 2 gives 2, not 0;
  // the outer one catches a product that underflows to 0.
  return NonZeroScale(NonZeroScale(extent) * factor);
}

COrientedBox& FinishBox(COrientedBox& out) {
  out.radius = COrientedBox::CornerRadius(out.extent[0], out.extent[1], out.extent[2]);
  return out;
}

}  // namespace

CBoundingBox& TransformBoxToWorld(CBoundingBox& out, const CFrame3D& node, const CBoundingBox& box) {
  return BoundCorners(out, box, [&](const C3DVector& p) { return node.LocalToWorld(p); });
}

CBoundingBox& TransformBoxToLocal(CBoundingBox& out, const CFrame3D& node, const CBoundingBox& box) {
  return BoundCorners(out, box, [&](const C3DVector& p) { return node.WorldToLocal(p); });
}

CBoundingBox& TransformBoxBetweenFrames(CBoundingBox& out, const CFrame3D& to, const CFrame3D& from,
                                        const CBoundingBox& box) {
  return BoundCorners(out, box,
                      [&](const C3DVector& p) { return to.WorldToLocal(from.LocalToWorld(p)); });
}

COrientedBox& TransformOrientedBoxToWorld(COrientedBox& out, const CFrame3D& node,
                                          const COrientedBox& box) {
  const CQuaternion& q = node.WorldRotation();
  const float s = node.WorldScale();
  COrientedBox result;
  result.centre = node.LocalToWorld(box.centre);
  for (int i = 0; i < 3; ++i) {
    result.axis[i] = RotateVector(q, box.axis[i]);
    result.extent[i] = ScaledExtent(box.extent[i], s);
  }
  out = result;
  return FinishBox(out);
}

COrientedBox& TransformOrientedBoxToLocal(COrientedBox& out, const CFrame3D& node,
                                          const COrientedBox& box) {
  const CQuaternion& q = node.WorldRotation();
  // World lengths shrink by the node's scale on the way in: world scale 4 turns an extent of 2
  // into 0.5.
  const float inverseScale = 1.0f / node.WorldScale();
  COrientedBox result;
  result.centre = node.WorldToLocal(box.centre);
  for (int i = 0; i < 3; ++i) {
    result.axis[i] = InverseRotateVector(q, box.axis[i]);
    result.extent[i] = ScaledExtent(box.extent[i], inverseScale);
  }
  out = result;
  return FinishBox(out);
}

COrientedBox& TransformOrientedBoxBetweenFrames(COrientedBox& out, const CFrame3D& to,
                                                const CFrame3D& from, const COrientedBox& box) {
  const float inverseToScale = NonZeroScale(1.0f / to.WorldScale());
  const float fromScale = from.WorldScale();
  COrientedBox result;
  result.centre = to.WorldToLocal(from.LocalToWorld(box.centre));
  for (int i = 0; i < 3; ++i) {
    result.axis[i] =
        InverseRotateVector(to.WorldRotation(), RotateVector(from.WorldRotation(), box.axis[i]));
    // The extent goes up to world size first, then down into the target: extent 6, from scale 2
    // and to scale 4 give 12, then 3. The scale rule is applied at both steps, so a stored extent
    // is never exactly 0.
    result.extent[i] = NonZeroScale(inverseToScale * ScaledExtent(box.extent[i], NonZeroScale(fromScale)));
  }
  out = result;
  return FinishBox(out);
}

COrientedBox& ComputePartsBox(COrientedBox& out, const CFrame3D& reference,
                              const std::vector<const CFrame3D*>& parts,
                              const std::vector<C3DVector>& vertices,
                              const std::vector<uint16_t>& counts) {
  CBoundingBox bounds;
  size_t next = 0;
  const size_t partCount = std::min(parts.size(), counts.size());
  for (size_t part = 0; part < partCount; ++part) {
    const size_t count = counts[part];
    // An empty part uses no vertices, so next stays put, and its node pointer is not dereferenced.
    if (count == 0) continue;
    const CFrameTransform placement(&reference, parts[part], CFrameTransform::kFull);
    // Counts come with the mesh data: never read past the vertex array.
    const size_t end = std::min(next + count, vertices.size());
    for (size_t i = next; i < end; ++i) bounds.Add(placement.Apply(vertices[i]));
    // The next part's run starts here. Once the vertex array is used up, end equals next and the
    // remaining parts add nothing.
    next = end;
  }
  // The bounds are already in reference's space, so the unit axes serve as box axes and the
  // extents are half sizes: bounds from -1 to 3 give centre 1 and extent 2.
  const C3DVector half = (bounds.max - bounds.min) * 0.5f;
  out = COrientedBox((bounds.min + bounds.max) * 0.5f, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x,
                     half.y, half.z);
  return out;
}
