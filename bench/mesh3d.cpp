// Building a collision mesh of 50,000 faces and its face partition tree,
// beside a plain median split of the same faces (sort along the widest axis
// of the centroids, halve, recurse): the tree's nine-direction balance test
// should stay within a small factor of it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "render3d/DbMesh.h"
#include "render3d/Mesh3D.h"
#include "render3d/PartitionTree.h"

namespace {

// Times three builds over one shared grid of 25,351 vertices and 50,000 faces: the full mesh
// build, the face partition tree and a median split that serves as its yardstick. GridMesh makes
// the grid on its first call and returns the same object from then on. Every pass builds its
// result from nothing and destroys it inside the timing loop, so the rates, in faces per second,
// include the cleanup.
constexpr int kColumns = 250;
constexpr int kRows = 100;

// A rippled grid of 250 x 100 quads, two faces each, in two materials.
const CDbMesh& GridMesh() {
  static const CDbMesh mesh = [] {
    CDbMesh grid;
    grid.name = "Grid";
    grid.materialNames = {"A", "B"};
    for (int y = 0; y <= kRows; ++y) {
      for (int x = 0; x <= kColumns; ++x) grid.positions.emplace_back(float(x), float(y), float((x * 7 + y * 3) % 5));
    }
    for (int y = 0; y < kRows; ++y) {
      for (int x = 0; x < kColumns; ++x) {
        // Vertices are stored row by row, kColumns + 1 = 251 to a row. For x = 2, y = 1 the
        // corners are a = 253, b = 254, c = 504 and d = 505. The largest index is 25,350, so 16
        // bits are enough; a larger grid has to stay below 65,536.
        const uint16_t a = uint16_t(y * (kColumns + 1) + x);
        const uint16_t b = uint16_t(a + 1), c = uint16_t(a + kColumns + 1), d = uint16_t(c + 1);
        // Both triangles share the diagonal from a to d and turn the same way.
        for (uint16_t i : {a, b, d, a, d, c}) grid.cornerIndices.push_back(i);
        grid.faceMaterials.push_back(uint8_t(x % 2));
        grid.faceMaterials.push_back(uint8_t(x % 2));
      }
    }
    // Normals are stored per corner, not per vertex, hence 150,000 entries.
    grid.cornerNormals.assign(grid.cornerIndices.size(), C3DVector(0, 0, 1));
    grid.vertexCount = uint32_t(grid.positions.size());
    grid.faceCount = uint32_t(grid.faceMaterials.size());
    grid.cornerCount = uint32_t(grid.cornerIndices.size());
    return grid;
  }();
  return mesh;
}

void BuildCollisionMesh(benchmark::State& state) {
  for (auto _ : state) {
    CMesh3D mesh;
    benchmark::DoNotOptimize(mesh.Build(GridMesh(), kBuildCollision | kBuildRender));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * GridMesh().faceCount);
}
BENCHMARK(BuildCollisionMesh)->Unit(benchmark::kMillisecond);

void BuildFaceTree(benchmark::State& state) {
  for (auto _ : state) {
    CPartitionNode* root = nullptr;
    BuildFacePartitionTree(GridMesh(), root, 1);
    benchmark::DoNotOptimize(root);
    delete root;
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * GridMesh().faceCount);
}
BENCHMARK(BuildFaceTree)->Unit(benchmark::kMillisecond);

// The reference: a median split by sorting, with the same node classes.
CPartitionNode* MedianSplit(const std::vector<C3DVector>& centroids, std::vector<uint16_t>& items, size_t first,
                            size_t last) {
  // Works on the half-open range from first to last and reorders items in place. The box encloses
  // centroids, not the corners of the faces.
  CBoundingBox box;
  for (size_t i = first; i < last; ++i) box.Add(centroids[items[i]]);
  // Splitting needs at least two items, so neither half is ever empty and the recursion ends.
  if (last - first <= 1) return new CPartitionLeaf(box, {items.begin() + long(first), items.begin() + long(last)});
  const C3DVector size = box.max - box.min;
  // Ties go to the earlier axis: a size of (2, 3, 3) picks 1.
  const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
  std::sort(items.begin() + long(first), items.begin() + long(last),
            [&](uint16_t a, uint16_t b) { return centroids[a][axis] < centroids[b][axis]; });
  // The halves differ by at most one item, which keeps the depth logarithmic: 5 items split into 2
  // and 3.
  const size_t middle = (first + last) / 2;
  CPartitionNode* left = MedianSplit(centroids, items, first, middle);
  CPartitionNode* right = MedianSplit(centroids, items, middle, last);
  return new CPartitionNode(box, left, right);
}

void BuildMedianSplitTree(benchmark::State& state) {
  const CDbMesh& grid = GridMesh();
  for (auto _ : state) {
    // Centroids are computed inside the loop, so their cost counts towards the split.
    std::vector<C3DVector> centroids(grid.faceCount);
    for (size_t f = 0; f < grid.faceCount; ++f) {
      centroids[f] = (grid.positions[grid.cornerIndices[3 * f]] + grid.positions[grid.cornerIndices[3 * f + 1]] +
                      grid.positions[grid.cornerIndices[3 * f + 2]]) *
                     0.33333334f;
    }
    std::vector<uint16_t> items(grid.faceCount);
    std::iota(items.begin(), items.end(), uint16_t(0));
    std::unique_ptr<CPartitionNode> root(MedianSplit(centroids, items, 0, items.size()));
    benchmark::DoNotOptimize(root.get());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * grid.faceCount);
}
BENCHMARK(BuildMedianSplitTree)->Unit(benchmark::kMillisecond);

}  // namespace
