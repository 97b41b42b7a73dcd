#pragma once

// A double-precision reference for the cuts of a face at the camera's near
// and far planes: a plain polygon clip, one plane after the other, and a
// comparison of polygons up to the vertex the walk starts from.
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "math3d/Camera.h"

namespace cliporacle {

// A camera-space point with one interpolated attribute, and colour
// channels interpolated alike.
struct Point {
  double x = 0, y = 0, z = 0;
  double attribute = 0;
  std::vector<double> channels;
};

// The channels of packed colours, 0 to 255 each: alpha, red, green, blue
// of each colour in turn.
inline std::vector<double> ChannelsOf(std::initializer_list<uint32_t> colours) {
  std::vector<double> channels;
  for (uint32_t argb : colours) {
    for (int shift : {24, 16, 8, 0}) channels.push_back(double((argb >> shift) & 0xFF));
  }
  return channels;
}

// p + (q - p) t, measured from p, as every attribute and channel goes.
inline Point Between(const Point& p, const Point& q, double t) {
  Point out{p.x + (q.x - p.x) * t, p.y + (q.y - p.y) * t, p.z + (q.z - p.z) * t,
            p.attribute + (q.attribute - p.attribute) * t, p.channels};
  for (size_t i = 0; i < out.channels.size() && i < q.channels.size(); ++i) {
    out.channels[i] += (q.channels[i] - p.channels[i]) * t;
  }
  return out;
}

// Keeps the part of the polygon where sign * (z - plane) <= 0.
inline std::vector<Point> ClipAt(const std::vector<Point>& polygon, double plane, double sign) {
  std::vector<Point> out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Point& p = polygon[(i + polygon.size() - 1) % polygon.size()];
    const Point& q = polygon[i];
    const bool pIn = sign * (p.z - plane) <= 0;
    const bool qIn = sign * (q.z - plane) <= 0;
    if (pIn != qIn) {
      Point crossing = Between(p, q, (plane - p.z) / (q.z - p.z));
      crossing.z = plane;
      out.push_back(crossing);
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

// The triangle cut at one plane: the near plane keeps what lies beyond
// it, the far plane what lies before it.
inline std::vector<Point> ClipOnePlane(const Point corners[3], double plane, bool nearPlane) {
  return ClipAt({corners[0], corners[1], corners[2]}, plane, nearPlane ? -1.0 : 1.0);
}

// The projected form of a reference point: x, y, depth value, rhw, with its
// attribute and channels.
struct Projected {
  double x, y, z, rhw, attribute;
  std::vector<double> channels;
};
inline Projected Project(const CCamera& camera, const Point& p) {
  const double far = camera.Far();
  const double near = camera.Near();
  const double a = far / (far - near);
  return {camera.Cx() + camera.Fx() * p.x / p.z, camera.Cy() + camera.Fy() * p.y / p.z, a - a * near / p.z,
          1.0 / p.z, p.attribute, p.channels};
}

// Whether packed channels lie within one level of exact ones: a packing
// truncates what float arithmetic computed.
inline bool ChannelsClose(const std::vector<double>& got, const std::vector<double>& want) {
  if (got.size() != want.size()) return false;
  for (size_t i = 0; i < got.size(); ++i) {
    if (std::fabs(got[i] - want[i]) > 1.01) return false;
  }
  return true;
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
