// Reading a mesh-heavy .db scene of about 20 MB, beside copying its bytes:
// the reader should stay within twice the copy. Scenes of 50,000 and
// 500,000 faces read beside a copy of their own bytes show how the time per
// face grows with the scene. Each read fills a fresh scene, as a load does;
// the allocator hands it the memory of the scene before, so the copies
// reuse one buffer alike.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "render3d/DbScene.h"

namespace {

// Meshes of 20,000 faces and half as many vertices, adding up to `faces`.
void AddMeshes(CDbScene& scene, size_t faces) {
  constexpr size_t kMeshFaces = 20000;
  for (size_t m = 0; m * kMeshFaces < faces; ++m) {
    CDbMesh& mesh = scene.meshes["mesh" + std::to_string(m)];
    const size_t meshFaces = std::min(kMeshFaces, faces - m * kMeshFaces), vertices = meshFaces / 2;
    mesh.positions.assign(vertices, C3DVector(1, 2, 3));
    mesh.cornerIndices.assign(3 * meshFaces, 7);
    mesh.cornerColours.assign(3 * meshFaces, CColor(0xFF808080));
    mesh.texCoords1.assign(3 * meshFaces, CTexCoord(0.5f, 0.5f));
    mesh.cornerRenderVertices.assign(3 * meshFaces, 3);
    mesh.normals.assign(vertices, C3DVector(0, 0, 1));
    mesh.facePlanes.assign(meshFaces, CPlane{C3DVector(0, 0, 1), 1});
    mesh.materialNames.assign(8, "material");
  }
}

const std::string& MeshHeavyFile() {
  static const std::string bytes = [] {
    CDbScene scene;
    AddMeshes(scene, 14 * 20000);
    CDbAnimation& animation = scene.animations["walk"];
    animation.tcbRotationKeys.resize(2000);
    animation.tcbPositionKeys.resize(2000);
    return scene.Write();
  }();
  return bytes;
}

void ReadScene(benchmark::State& state) {
  const std::string& bytes = MeshHeavyFile();
  for (auto _ : state) {
    CDbScene scene;
    benchmark::DoNotOptimize(scene.Read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(ReadScene)->Unit(benchmark::kMillisecond);

std::string FacesFile(size_t faces) {
  CDbScene scene;
  AddMeshes(scene, faces);
  return scene.Write();
}

// The time per face should not grow with the count.
void ReadSceneFaces(benchmark::State& state) {
  const std::string bytes = FacesFile(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    CDbScene scene;
    benchmark::DoNotOptimize(scene.Read({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}));
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(ReadSceneFaces)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

void CopySceneFaces(benchmark::State& state) {
  const std::string bytes = FacesFile(static_cast<size_t>(state.range(0)));
  std::vector<char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(CopySceneFaces)->Arg(50000)->Arg(500000)->Unit(benchmark::kMillisecond);

void CopyBytes(benchmark::State& state) {
  const std::string& bytes = MeshHeavyFile();
  std::vector<char> copy(bytes.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), bytes.data(), bytes.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(CopyBytes)->Unit(benchmark::kMillisecond);

}  // namespace
