#pragma once

#include <utility>
#include <vector>

#include "math3d/3DVector.h"
#include "math3d/Matrix3x3.h"

// Eigen-decomposition of a symmetric 3x3 matrix: values[k] is the k-th
// eigenvalue; vectors holds the eigenvector matrix V row by row, so
// eigenvector k is column k of V.
struct CEigenSystem {
  std::vector<float> values;
  std::vector<C3DVector> vectors;

  CEigenSystem() = default;
  CEigenSystem(std::vector<float> eigenvalues, std::vector<C3DVector> rows)
      : values(std::move(eigenvalues)), vectors(std::move(rows)) {}

  C3DVector Eigenvector(int k) const { return {vectors[0][k], vectors[1][k], vectors[2][k]}; }
};

// Cyclic Jacobi rotations in single precision (at most 50 sweeps; after that
// the current state is returned as it is). m is taken as symmetric.
CEigenSystem JacobiEigen(const CMatrix3x3& m);
