#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "math3d/ConvexHull.h"
#include "math3d/EigenSystem.h"
#include "math3d/PointSetBoxes.h"
#include "tests/math3d/MathExpect.h"

namespace {

std::vector<C3DVector> CubeCorners() {
  std::vector<C3DVector> corners;
  for (int k = 0; k < 8; ++k)
    corners.emplace_back(k & 1 ? 1.0f : -1.0f, k & 2 ? 1.0f : -1.0f, k & 4 ? 1.0f : -1.0f);
  return corners;
}

// Points on a sphere, spread by the golden angle.
std::vector<C3DVector> SpherePoints(int count, float radius) {
  std::vector<C3DVector> points;
  for (int i = 0; i < count; ++i) {
    const float z = 1.0f - 2.0f * (i + 0.5f) / count;
    const float r = std::sqrt(1.0f - z * z);
    const float angle = 2.3999632f * i;
    points.emplace_back(radius * r * std::cos(angle), radius * r * std::sin(angle), radius * z);
  }
  return points;
}

TEST(ComputeHullTriangles, CubeGivesTwoTrianglesPerFace) {
  std::vector<C3DVector> points = CubeCorners();
  points.emplace_back(0.1f, -0.2f, 0.3f);  // inside: no facet
  const auto facets = ComputeHullTriangles(points);
  ASSERT_EQ(facets.size(), 12u);
  std::multiset<std::pair<int, float>> faces;  // (axis, side) of each facet
  for (const auto& f : facets) {
    ASSERT_EQ(f.size(), 3u);
    EXPECT_TRUE(std::is_sorted(f.begin(), f.end()));
    EXPECT_EQ(std::count(f.begin(), f.end(), 8), 0);
    bool onFace = false;
    for (int axis = 0; axis < 3; ++axis) {
      const float c = points[f[0]][axis];
      if (points[f[1]][axis] == c && points[f[2]][axis] == c) {
        faces.insert({axis, c});
        onFace = true;
      }
    }
    EXPECT_TRUE(onFace);
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_EQ(faces.count({axis, 1.0f}), 2u);
    EXPECT_EQ(faces.count({axis, -1.0f}), 2u);
  }
  EXPECT_EQ(ComputeHullTriangles(points), facets);  // reseeded on every call
}

TEST(ComputeHullTriangles, SphereHullIsClosed) {
  const std::vector<C3DVector> points = SpherePoints(60, 2.0f);
  const auto facets = ComputeHullTriangles(points);
  // A closed triangulated surface over v vertices has 2v - 4 triangles.
  EXPECT_EQ(facets.size(), 2u * 60u - 4u);
}

TEST(ComputeHullTriangles, GivesUpCleanly) {
  EXPECT_TRUE(ComputeHullTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}).empty());
  // Flat along z: the enclosing tetrahedron would be flat.
  EXPECT_TRUE(
      ComputeHullTriangles({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 3, 0}}).empty());
  // A tetrahedron store too small for the insertions: the empty list, no
  // write past the store.
  const std::vector<C3DVector> points = SpherePoints(40, 1.0f);
  EXPECT_TRUE(ComputeHullTrianglesWithCapacity(points, 20).empty());
  EXPECT_EQ(ComputeHullTrianglesWithCapacity(points, 6 * 40 + 36).size(), 2u * 40u - 4u);
}

// A facet list is the hull of the points: every facet has all points on one
// side of its plane, and every edge is shared by exactly two facets.
::testing::AssertionResult IsClosedHull(const std::vector<std::vector<int>>& facets,
                                        const std::vector<C3DVector>& points) {
  if (facets.empty()) return ::testing::AssertionFailure() << "no facets";
  std::map<std::pair<int, int>, int> edges;
  for (const auto& f : facets) {
    const C3DVector& a = points[f[0]];
    const C3DVector normal = Cross(points[f[1]] - a, points[f[2]] - a);
    int above = 0, below = 0;
    for (const C3DVector& p : points) {
      const float d = DotProduct(normal, p - a);
      above += d > 1e-4f * normal.Length();
      below += d < -1e-4f * normal.Length();
    }
    if (above > 0 && below > 0) {
      return ::testing::AssertionFailure()
             << "points on both sides of " << f[0] << " " << f[1] << " " << f[2];
    }
    for (int k = 0; k < 3; ++k) ++edges[std::minmax(f[k], f[(k + 1) % 3])];
  }
  for (const auto& [edge, count] : edges) {
    if (count != 2) {
      return ::testing::AssertionFailure()
             << "edge " << edge.first << "-" << edge.second << " in " << count << " facets";
    }
  }
  return ::testing::AssertionSuccess();
}

// Clouds whose points all lie on the hull keep many tetrahedra alive. The
// store of 6n + 36 holds them with room to spare: the hull comes out whole.
// A smaller store gives either that same hull or the empty list, never a
// partial one.
TEST(ComputeHullTriangles, StoreOfSixPerPointHoldsCloudsOnASphere) {
  CTestRandom random(3);
  std::vector<C3DVector> onSphere;
  for (int i = 0; i < 300; ++i) onSphere.push_back(random.Vector(1.0f).Normalized() * 2.0f);
  std::vector<C3DVector> ball = SpherePoints(200, 1.0f);
  for (int i = 0; i < 100; ++i) ball.push_back(random.Vector(0.5f));
  struct Case {
    const char* why;
    std::vector<C3DVector> points;
  };
  const Case cases[] = {
      {"spiral on a sphere", SpherePoints(300, 1.0f)},
      {"random on a sphere", onSphere},
      {"sphere, then points inside", ball},
  };
  for (const Case& c : cases) {
    const size_t capacity = 6 * c.points.size() + 36;
    const auto hull = ComputeHullTriangles(c.points);
    EXPECT_TRUE(IsClosedHull(hull, c.points)) << c.why;
    // The smallest store that works, by halving: below it the empty list.
    size_t lo = 1, hi = capacity;
    while (lo < hi) {
      const size_t mid = (lo + hi) / 2;
      const auto facets = ComputeHullTrianglesWithCapacity(c.points, mid);
      if (facets.empty()) {
        lo = mid + 1;
      } else {
        EXPECT_EQ(facets, hull) << c.why << " " << mid;
        hi = mid;
      }
    }
    EXPECT_TRUE(ComputeHullTrianglesWithCapacity(c.points, lo - 1).empty()) << c.why;
    // About 2.2 n here: room to spare.
    EXPECT_LT(lo, capacity / 2) << c.why;
  }
}

TEST(ComputeHullTriangles, TooManyCavityFacesGivesEmpty) {
  // A nearly flat 30 x 30 grid, then a point high above it: the cavity of the
  // last point is bounded by every upper facet, more than 451 faces.
  std::vector<C3DVector> points;
  for (int i = 0; i < 30; ++i) {
    for (int j = 0; j < 30; ++j) points.emplace_back(i, j, 0.001f * ((i * 7 + j * 3) % 5));
  }
  EXPECT_FALSE(ComputeHullTriangles(points).empty());
  points.emplace_back(15.0f, 15.0f, 50.0f);
  EXPECT_TRUE(ComputeHullTriangles(points).empty());
  EXPECT_TRUE(ComputeHullTrianglesWithCapacity(points, 100000).empty());
}

TEST(JacobiEigen, DiagonalAndSymmetricMatrices) {
  const CEigenSystem diagonal = JacobiEigen(CMatrix3x3(4, 0, 0, 0, -2, 0, 0, 0, 7));
  EXPECT_EQ(diagonal.values, (std::vector<float>{4, -2, 7}));
  EXPECT_EQ(diagonal.Eigenvector(0), C3DVector(1, 0, 0));
  EXPECT_EQ(diagonal.Eigenvector(2), C3DVector(0, 0, 1));

  const CMatrix3x3 m(2, 1, 0, 1, 2, 0, 0, 0, 3);
  const CEigenSystem eigen = JacobiEigen(m);
  std::vector<float> values = eigen.values;
  std::sort(values.begin(), values.end());
  EXPECT_NEAR(values[0], 1.0f, 1e-5f);
  EXPECT_NEAR(values[1], 3.0f, 1e-5f);
  EXPECT_NEAR(values[2], 3.0f, 1e-5f);
  for (int k = 0; k < 3; ++k) {
    const C3DVector v = eigen.Eigenvector(k);
    EXPECT_TRUE(VectorNear(m.Transform(v), v * eigen.values[k], 1e-5f)) << k;
    EXPECT_NEAR(v.SquaredLength(), 1.0f, 1e-5f);
  }
}

TEST(PointSetBoxes, AxisAlignedBounds) {
  CBoundingBox box;
  ComputeBoundingBox(box, {{1, 2, 3}});
  EXPECT_EQ(box.min, C3DVector(1, 2, 3));
  EXPECT_EQ(box.max, C3DVector(1, 2, 3));
  ComputeBoundingBox(box, {});
  EXPECT_EQ(box.min.x, kFloatMax);
  const COrientedBox axisBox = ComputeAxisBox({{-1, 0, 2}, {3, 4, 2}});
  EXPECT_EQ(axisBox.centre, C3DVector(1, 2, 2));
  EXPECT_EQ(axisBox.extent[0], 2.0f);
  EXPECT_EQ(axisBox.extent[2], 0.0f);
  EXPECT_FLOAT_EQ(axisBox.radius, std::sqrt(8.0f));
}

TEST(PointSetBoxes, ThinDiagonalCloudTakesTheHullBox) {
  std::vector<C3DVector> points;
  CTestRandom random(17);
  for (int i = 0; i < 40; ++i) {
    const float along = random.Uniform(-5, 5);
    points.push_back(C3DVector(along, along, along) + random.Vector(0.1f));
  }
  const COrientedBox hull = ComputeHullBox(points);
  const COrientedBox axis = ComputeAxisBox(points);
  const float hullVolume = hull.extent[0] * hull.extent[1] * hull.extent[2];
  EXPECT_LT(hullVolume * 20.0f, axis.extent[0] * axis.extent[1] * axis.extent[2]);
  const C3DVector diagonal = C3DVector(1, 1, 1).Normalized();
  float best = 0.0f;
  for (const C3DVector& a : hull.axis) best = std::max(best, std::fabs(DotProduct(a, diagonal)));
  EXPECT_GT(best, 0.99f);
  // Every point inside the box.
  for (const C3DVector& p : points) {
    for (int i = 0; i < 3; ++i)
      EXPECT_LE(std::fabs(DotProduct(p - hull.centre, hull.axis[i])), hull.extent[i] + 1e-4f);
  }
  const COrientedBox chosen = ComputeOrientedBox(points);
  EXPECT_EQ(chosen.centre, hull.centre);
  // An axis-aligned cloud: the axis box is no larger, ties keep the hull box.
  const COrientedBox cube = ComputeOrientedBox(CubeCorners());
  EXPECT_NEAR(cube.extent[0] * cube.extent[1] * cube.extent[2], 1.0f, 1e-4f);
  // Too few points for a hull: the axis box.
  const COrientedBox small = ComputeHullBox({{0, 0, 0}, {1, 2, 3}});
  EXPECT_EQ(small.centre, C3DVector(0.5f, 1, 1.5f));
}

}  // namespace
