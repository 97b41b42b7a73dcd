#include "math3d/ConvexHull.h"

#include <algorithm>
#include <array>

#include "platform/system/Random.h"

// Incremental Delaunay-style insertion into a large enclosing tetrahedron that
// keeps only the tetrahedra touching the enclosing corners: their faces
// opposite their single corner are the hull facets. Every tetrahedron lists
// its corners (indices >= n) first, then its real points in increasing order,
// so shared faces compare equal as ordered triples.

namespace {

using CPoint3 = std::array<double, 3>;
using CTetra = std::array<int, 4>;
using CFace = std::array<int, 3>;

// Largest number of cavity faces at one insertion.
constexpr size_t kMaxBoundaryFaces = 451;
constexpr unsigned kJitterSeed = 367;
constexpr double kInv32767 = 3.051850947599719e-05;

struct CSphere4 {
  double x, y, z, squaredRadius;
};

double Dot(const CPoint3& a, const CPoint3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double Det3(const CPoint3& r0, const CPoint3& r1, const CPoint3& r2) {
  return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
         r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
}

// The centre c solves (vj - p) . c = (|vj|^2 - |p|^2) / 2 for the three face
// corners (Cramer's rule); the radius reaches p.
CSphere4 Circumsphere(const CPoint3& v0, const CPoint3& v1, const CPoint3& v2, const CPoint3& p) {
  const CPoint3* corners[3] = {&v0, &v1, &v2};
  CPoint3 rows[3];
  double rhs[3];
  const double pp = Dot(p, p);
  for (int j = 0; j < 3; ++j) {
    const CPoint3& v = *corners[j];
    rows[j] = {v[0] - p[0], v[1] - p[1], v[2] - p[2]};
    rhs[j] = (Dot(v, v) - pp) / 2.0;
  }
  const double det = Det3(rows[0], rows[1], rows[2]);
  double centre[3];
  for (int k = 0; k < 3; ++k) {
    CPoint3 replaced[3] = {rows[0], rows[1], rows[2]};
    for (int j = 0; j < 3; ++j) replaced[j][k] = rhs[j];
    centre[k] = Det3(replaced[0], replaced[1], replaced[2]) / det;
  }
  const double dx = p[0] - centre[0], dy = p[1] - centre[1], dz = p[2] - centre[2];
  return {centre[0], centre[1], centre[2], dx * dx + dy * dy + dz * dz};
}

bool InsideSphere(const CSphere4& s, const CPoint3& p) {
  double d = s.squaredRadius - (p[0] - s.x) * (p[0] - s.x);
  if (d < 0.0) return false;
  d -= (p[1] - s.y) * (p[1] - s.y);
  if (d < 0.0) return false;
  d -= (p[2] - s.z) * (p[2] - s.z);
  return d >= 0.0;
}

class CHullBuilder {
 public:
  CHullBuilder(const std::vector<C3DVector>& points, size_t capacity)
      : m_n(static_cast<int>(points.size())),
        m_capacity(std::max<size_t>(capacity, 1)),
        m_points(points.size() + 4),
        m_tetra(m_capacity, CTetra{-1, -1, -1, -1}),
        m_spheres(m_capacity),
        m_free(m_capacity) {
    for (size_t i = 0; i < points.size(); ++i) {
      m_points[i] = {points[i].x, points[i].y, points[i].z};
    }
    for (size_t slot = 0; slot < m_capacity; ++slot) m_free[slot] = static_cast<int>(slot);
  }

  std::vector<std::vector<int>> Run() {
    if (m_n < 4 || !JitterAndEnclose()) return {};
    m_tetra[0] = {m_n, m_n + 1, m_n + 2, m_n + 3};
    m_spheres[0] = {0.0, 0.0, 0.0, 3.4028234663852886e38};
    m_live = 1;
    m_top = 1;
    for (int i = 0; i < m_n; ++i) {
      if (!Insert(i)) return {};
    }
    std::vector<std::vector<int>> facets;
    for (const CTetra& t : m_tetra) {
      if (t[0] >= 0 && t[1] < m_n) facets.push_back({t[1], t[2], t[3]});
    }
    return facets;
  }

 private:
  // Jitters the points (the bounds stay those before the jitter) and adds
  // the four enclosing corners; false for a cloud flat along an axis, which
  // would flatten the enclosing tetrahedron.
  bool JitterAndEnclose() {
    CPoint3 lo = m_points[0], hi = m_points[0];
    for (int i = 0; i < m_n; ++i) {
      for (int k = 0; k < 3; ++k) {
        lo[k] = std::min(lo[k], m_points[i][k]);
        hi[k] = std::max(hi[k], m_points[i][k]);
      }
    }
    const CPoint3 extent = {hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]};
    if (!(std::min({extent[0], extent[1], extent[2]}) > 0.0)) return false;
    const double largest = std::max({extent[0], extent[1], extent[2]});
    const double jitter = 1e-5 * largest;
    // A generator of its own, reseeded on every call: the jitter decides the
    // facet order, and the shared generator's users keep their sequence.
    plat::CRandom15 random(kJitterSeed);
    for (int i = 0; i < m_n; ++i) {
      for (int k = 0; k < 3; ++k) m_points[i][k] += (0.5 - random.Next() * kInv32767) * jitter;
    }
    static constexpr double kCorner[3][4] = {
        {80, -10, -10, -10}, {-10, 80, -10, -10}, {-10, -10, 80, -10}};
    for (int c = 0; c < 4; ++c) {
      for (int k = 0; k < 3; ++k) m_points[m_n + c][k] = lo[k] + extent[k] * kCorner[k][c];
    }
    return true;
  }

  bool Insert(int i) {
    const CPoint3& p = m_points[i];
    m_faces.clear();
    const int liveAtStart = m_live;
    int visited = 0;
    for (size_t slot = 0; visited < liveAtStart && slot < m_capacity; ++slot) {
      CTetra& t = m_tetra[slot];
      if (t[0] < 0) continue;
      ++visited;
      if (!InsideSphere(m_spheres[slot], p)) continue;
      m_free[--m_top] = static_cast<int>(slot);
      --m_live;
      for (int k = 0; k < 4; ++k) {
        CFace face;
        for (int j = 0, f = 0; j < 4; ++j) {
          if (j != k) face[f++] = t[j];
        }
        if (!AddBoundaryFace(face)) return false;
      }
      t[0] = -1;
    }
    for (const CFace& face : m_faces) {
      // Faces of real points only would make tetrahedra touching no corner.
      if (face[0] < m_n) continue;
      // More tetrahedra than the store holds: give up as for too many faces.
      if (m_top >= m_capacity) return false;
      const int slot = m_free[m_top++];
      m_tetra[slot] = {face[0], face[1], face[2], i};
      m_spheres[slot] = Circumsphere(m_points[face[0]], m_points[face[1]], m_points[face[2]], p);
      ++m_live;
    }
    return true;
  }

  // A face shared by two cavity tetrahedra is inside the cavity: both go.
  bool AddBoundaryFace(const CFace& face) {
    if (m_faces.size() > 3) {
      const auto match = std::find(m_faces.begin(), m_faces.end(), face);
      if (match != m_faces.end()) {
        *match = m_faces.back();
        m_faces.pop_back();
        return true;
      }
    }
    if (m_faces.size() >= kMaxBoundaryFaces) return false;
    m_faces.push_back(face);
    return true;
  }

  const int m_n;
  const size_t m_capacity;
  std::vector<CPoint3> m_points;
  std::vector<CTetra> m_tetra;
  std::vector<CSphere4> m_spheres;
  std::vector<int> m_free;
  std::vector<CFace> m_faces;
  int m_live = 0;
  size_t m_top = 0;
};

}  // namespace

std::vector<std::vector<int>> ComputeHullTriangles(const std::vector<C3DVector>& points) {
  return CHullBuilder(points, 6 * points.size() + 36).Run();
}

std::vector<std::vector<int>> ComputeHullTrianglesWithCapacity(const std::vector<C3DVector>& points,
                                                               size_t tetraCapacity) {
  return CHullBuilder(points, tetraCapacity).Run();
}
