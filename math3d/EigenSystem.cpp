/*
 * Diagonalises a symmetric 3x3 matrix by sweeps of plane rotations, each aimed at one off-diagonal
 * element. The diagonal becomes the eigenvalues, and the same rotations gathered in v give the
 * eigenvectors as columns. Values are not sorted; each belongs to the column of the same index.
 */
#include "math3d/EigenSystem.h"

#include <cmath>

namespace {

constexpr int kMaxSweeps = 50;
constexpr int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// The working copy keeps only its upper triangle current.
float& Upper(float a[3][3], int r, int c) { return r < c ? a[r][c] : a[c][r]; }

// Equal to x' = c x - s y and y' = s x + c y, since 1 - s tau is c when tau = s / (1 + c).
void Rotate(float& x, float& y, float s, float tau) {
  const float g = x;
  const float h = y;
  x = g - s * (h + g * tau);
  y = h + s * (g - h * tau);
}

}  // namespace

CEigenSystem JacobiEigen(const CMatrix3x3& m) {
  float a[3][3];
  float v[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  float d[3], b[3], z[3] = {0, 0, 0};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) a[r][c] = m(r, c);
    d[r] = b[r] = a[r][r];
  }
  for (int sweep = 1; sweep <= kMaxSweeps; ++sweep) {
    const float sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
    if (sm == 0.0f) break;
    const float thresh = sweep < 4 ? 0.022222223f * sm : 0.0f;
    for (const auto& pair : kPairs) {
      const int p = pair[0];
      const int q = pair[1];
      float& apq = a[p][q];
      const float g = 100.0f * std::fabs(apq);
      if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
          std::fabs(d[q]) + g == std::fabs(d[q])) {
        apq = 0.0f;
        continue;
      }
      if (!(std::fabs(apq) > thresh)) continue;
      float h = d[q] - d[p];
      float t;
      if (std::fabs(h) + g == std::fabs(h)) {
        t = apq / h;
      } else {
        const float theta = 0.5f * h / apq;
        // The smaller root of t^2 + 2 theta t - 1 = 0, which keeps the angle within 45 degrees.
        // For p, q elements 2, 1, 2, theta is 0, t is 1 and the diagonal becomes 1 and 3.
        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
        if (theta < 0.0f) t = -t;
      }
      const float c = 1.0f / std::sqrt(1.0f + t * t);
      const float s = t * c;
      const float tau = s / (1.0f + c);
      h = t * apq;
      z[p] -= h;
      z[q] += h;
      d[p] -= h;
      d[q] += h;
      apq = 0.0f;
      const int r = 3 - p - q;  // the remaining index
      Rotate(Upper(a, r, p), Upper(a, r, q), s, tau);
      for (auto& row : v) Rotate(row[p], row[q], s, tau);
    }
    for (int k = 0; k < 3; ++k) {
      // Rebuilding d from the sweep's starting diagonal plus the summed changes limits the
      // build-up of rounding errors.
      b[k] += z[k];
      d[k] = b[k];
      z[k] = 0.0f;
    }
  }
  return CEigenSystem({d[0], d[1], d[2]}, {C3DVector(v[0][0], v[0][1], v[0][2]),
                                           C3DVector(v[1][0], v[1][1], v[1][2]),
                                           C3DVector(v[2][0], v[2][1], v[2][2])});
}
