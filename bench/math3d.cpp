// Hot paths of the 3D math: table roots against the library's, per-vertex
// rotations, node-chain updates, frustum tests and the quadratic hull.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math3d/Camera.h"
#include "math3d/ConvexHull.h"
#include "math3d/Frame3D.h"
#include "math3d/Quaternion.h"

namespace {

// Times vector roots, rotations, a node chain, sphere classification and hull building on clouds
// of points whose coordinates run from -10 to just under 10. The generator starts from a fixed
// seed, so two benchmarks that ask for the same count work on identical points. Data is built
// before each timing loop, and results go to DoNotOptimize so that the measured calls are not
// dropped as dead code.
std::vector<C3DVector> Cloud(size_t count) {
  std::vector<C3DVector> points;
  uint32_t state = 1;
  auto next = [&] {
    state = state * 1664525u + 1013904223u;
    // The low 8 bits are dropped because the remaining 24 fit a float exactly. The first state is
    // 1015568748, which gives 3967065 / 16777216 = 0.236 and a coordinate of about -5.27.
    return static_cast<float>(state >> 8) / 16777216.0f * 20.0f - 10.0f;
  };
  for (size_t i = 0; i < count; ++i) {
    // Drawn into locals because the order in which function arguments are evaluated is
    // unspecified; three calls inside emplace_back could swap the coordinates between compilers.
    const float x = next();
    const float y = next();
    points.emplace_back(x, y, next());
  }
  return points;
}

void BM_FastInverseSqrt(benchmark::State& state) {
  const std::vector<C3DVector> points = Cloud(1 << 16);
  for (auto _ : state) {
    float sum = 0.0f;
    for (const C3DVector& p : points) sum += FastInverseSqrt(p.SquaredLength());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_FastInverseSqrt);

void BM_LibraryInverseSqrt(benchmark::State& state) {
  const std::vector<C3DVector> points = Cloud(1 << 16);
  for (auto _ : state) {
    float sum = 0.0f;
    for (const C3DVector& p : points) sum += 1.0f / std::sqrt(p.SquaredLength());
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_LibraryInverseSqrt);

void BM_NormalizedFast(benchmark::State& state) {
  std::vector<C3DVector> points = Cloud(1 << 16);
  for (auto _ : state) {
    // The result is written back, so from the second pass on the inputs are the vectors of the
    // pass before, shifted by (1, 1, 1).
    for (C3DVector& p : points) p = (p + C3DVector(1, 1, 1)).NormalizedFast();
    benchmark::DoNotOptimize(points.data());
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_NormalizedFast);

void BM_RotateVector(benchmark::State& state) {
  const std::vector<C3DVector> points = Cloud(1 << 16);
  const CQuaternion q(C3DVector(1, 2, 3), 0.7f);
  for (auto _ : state) {
    C3DVector sum;
    for (const C3DVector& p : points) sum += RotateVector(q, p);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * points.size());
}
BENCHMARK(BM_RotateVector);

// A chain of nodes whose root-most one moves every iteration: every cache
// below it is rebuilt on the next read of the leaf.
void BM_UpdateWorldTransformChain(benchmark::State& state) {
  std::vector<std::unique_ptr<CFrame3D>> chain;
  CFrame3D* parent = CFrame3D::Root();
  for (int i = 0; i < state.range(0); ++i) {
    // Children keep raw pointers to their parents. Each node has its own allocation, so its
    // address holds when the vector grows.
    chain.push_back(std::make_unique<CFrame3D>(parent, C3DVector(1, 0, 0),
                                               CQuaternion(C3DVector(0, 0, 1), 0.01f), 1.0f));
    parent = chain.back().get();
  }
  for (auto _ : state) {
    chain.front()->Translate(CFrame3D::Root(), C3DVector(0.001f, 0, 0));
    benchmark::DoNotOptimize(chain.back()->WorldPosition());
  }
  // Leaf first, so nodes go from the bottom up.
  while (!chain.empty()) chain.pop_back();
}
BENCHMARK(BM_UpdateWorldTransformChain)->Arg(16)->Arg(256);

void BM_ClassifySphere(benchmark::State& state) {
  CCamera camera;
  const float centre[2] = {320.0f, 240.0f};
  camera.SetProjectionCenter(centre);
  camera.SetViewportRect(CRect(0, 0, 639, 479));
  std::vector<C3DVector> centres = Cloud(1 << 14);
  // Folds z into 0 to 100, so no centre has a negative depth.
  for (C3DVector& c : centres) c.z = std::fabs(c.z) * 10.0f;
  for (auto _ : state) {
    uint32_t codes = 0;
    // The codes are added only to keep each call's result in use; the unsigned sum may wrap
    // without harm.
    for (const C3DVector& c : centres) codes += camera.ClassifySphere(c, 1.5f);
    benchmark::DoNotOptimize(codes);
  }
  state.SetItemsProcessed(state.iterations() * centres.size());
}
BENCHMARK(BM_ClassifySphere);

void BM_ComputeHullTriangles(benchmark::State& state) {
  const std::vector<C3DVector> points = Cloud(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeHullTriangles(points));
}
BENCHMARK(BM_ComputeHullTriangles)->Arg(1000);

}  // namespace
