/*
 * Fits boxes around a cloud of points. The axis box comes from the coordinate minima and maxima.
 * The hull box takes its directions from the second moments of the convex hull's surface and its
 * extents from projecting the points on those directions. ComputeOrientedBox builds both and keeps
 * one by volume.
 */
#include "math3d/PointSetBoxes.h"

#include "math3d/ConvexHull.h"
#include "math3d/EigenSystem.h"

namespace {

// A product of half-lengths is an eighth of the true volume, which is enough for comparing two
// boxes.
float Volume(const COrientedBox& box) { return box.extent[0] * box.extent[1] * box.extent[2]; }

}  // namespace

CBoundingBox& ComputeBoundingBox(CBoundingBox& out, const std::vector<C3DVector>& points) {
  out = CBoundingBox();
  for (const C3DVector& p : points) out.Add(p);
  return out;
}

COrientedBox ComputeAxisBox(const std::vector<C3DVector>& points) {
  CBoundingBox bounds;
  ComputeBoundingBox(bounds, points);
  const C3DVector centre = (bounds.min + bounds.max) * 0.5f;
  const C3DVector half = (bounds.max - bounds.min) * 0.5f;
  return COrientedBox(centre, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, half.x, half.y, half.z);
}

COrientedBox ComputeHullBox(const std::vector<C3DVector>& points) {
  // Each triangle holds three indices into points. Weighting by surface area keeps dense clusters
  // and interior points from pulling the axes their way.
  const std::vector<std::vector<int>> triangles = ComputeHullTriangles(points);
  // Area-weighted surface moments of the hull's triangles.
  std::vector<float> areas;
  std::vector<C3DVector> centroids;
  areas.reserve(triangles.size());
  centroids.reserve(triangles.size());
  float totalArea = 0.0f;
  C3DVector weighted;
  for (const std::vector<int>& tri : triangles) {
    const C3DVector& p = points[tri[0]];
    const C3DVector& q = points[tri[1]];
    const C3DVector& r = points[tri[2]];
    const float area = Cross(p - r, p - q).Length() / 2.0f;
    const C3DVector centroid = (p + q + r) * 0.33333334f;
    areas.push_back(area);
    centroids.push_back(centroid);
    totalArea += area;
    weighted += centroid * area;
  }
  // Guards the division below; the negated test also sends a NaN area to the axis box.
  if (!(totalArea > 0.0f)) return ComputeAxisBox(points);
  const C3DVector mean = weighted * (1.0f / totalArea);
  float k[9];
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      float sum = 0.0f;
      for (size_t i = 0; i < triangles.size(); ++i) {
        const C3DVector& p = points[triangles[i][0]];
        const C3DVector& q = points[triangles[i][1]];
        const C3DVector& r = points[triangles[i][2]];
        const C3DVector& m = centroids[i];
        // Exact integral of the coordinate product over a triangle. With coordinates 0, 0 and 3
        // the centroid is 1, giving area * (9 + 9) / 12 = 1.5 * area.
        sum += (areas[i] / 12.0f) *
               (p[col] * p[row] + q[col] * q[row] + r[col] * r[row] + 9.0f * m[col] * m[row]);
      }
      // Moves the moments from the origin to the surface's mean, so the cloud's position does not
      // affect the axes. Dividing by the area is needless, since scaling leaves eigenvectors
      // unchanged.
      k[3 * row + col] = sum - totalArea * mean[col] * mean[row];
    }
  }
  const CEigenSystem eigen =
      JacobiEigen(CMatrix3x3(k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8]));
  C3DVector axes[3];
  float extents[3];
  C3DVector centre;
  for (int i = 0; i < 3; ++i) {
    axes[i] = eigen.Eigenvector(i).Normalized();
    float lo = kFloatMax;
    float hi = -kFloatMax;
    for (const C3DVector& p : points) {
      const float along = DotProduct(p, axes[i]);
      if (along < lo) lo = along;
      if (along > hi) hi = along;
    }
    // Projections from 2 to 6 add 4 along this axis to the centre and give a half-length of 2.
    centre += axes[i] * ((lo + hi) / 2.0f);
    extents[i] = (hi - lo) / 2.0f;
  }
  return COrientedBox(centre, axes[0], axes[1], axes[2], extents[0], extents[1], extents[2]);
}

COrientedBox ComputeOrientedBox(const std::vector<C3DVector>& points) {
  const COrientedBox hullBox = ComputeHullBox(points);
  const COrientedBox axisBox = ComputeAxisBox(points);
  return Volume(axisBox) < Volume(hullBox) ? axisBox : hullBox;
}
