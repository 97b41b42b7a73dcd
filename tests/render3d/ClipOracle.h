#pragma once

// A double-precision reference for the cuts of a face at the camera's near
// and far planes: a plain polygon clip, one plane after the other, and a
// comparison of polygons up to the vertex the walk starts from.
#include <cmath>
#include <vector>

#include "math3d/Camera.h"

namespace cliporacle {

// A camera-space point with one interpolated attribute.
struct Point {
  double x = 0, y = 0, z = 0;
  double attribute = 0;
};

// Keeps the part of the polygon where sign * (z - plane) <= 0.
inline std::vector<Point> ClipAt(const std::vector<Point>& polygon, double plane, double sign) {
  std::vector<Point> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& p = polygon[(i + polygon.size() - 1) % polygon.size()];
    const Point& q = polygon[i];
    const bool pIn = sign * (p.z - plane) <= 0;
    const bool qIn = sign * (q.z - plane) <= 0;
    if (pIn != qIn) {
      const double t = (plane - p.z) / (q.z - p.z);
      out.push_back({p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, plane, p.attribute + (q.attribute - p.attribute) * t});
    }
    if (qIn) out.push_back(q);
  }
  return out;
}

// The triangle cut at the near plane, then at the far plane.
inline std::vector<Point> ClipBothPlanes(const Point corners[3], double nearPlane, double farPlane) {
  const std::vector<Point> triangle = {corners[0], corners[1], corners[2]};
  return ClipAt(ClipAt(triangle, nearPlane, -1.0), farPlane, 1.0);
}

// The projected form of a reference point: x, y, depth value, rhw.
struct Projected {
  double x, y, z, rhw, attribute;
};
inline Projected Project(const CCamera& camera, const Point& p) {
  const double far = camera.Far();
  const double near = camera.Near();
  const double a = far / (far - near);
  return {camera.Cx() + camera.Fx() * p.x / p.z, camera.Cy() + camera.Fy() * p.y / p.z, a - a * near / p.z,
          1.0 / p.z, p.attribute};
}

// Whether two polygons are the same up to the vertex they start from.
template <class Near>
bool SameCycle(const std::vector<Projected>& a, const std::vector<Projected>& b, Near close) {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool all = true;
    for (size_t i = 0; i < a.size() && all; ++i) all = close(a[i], b[(i + shift) % b.size()]);
    if (all) return true;
  }
  return false;
}

}  // namespace cliporacle
