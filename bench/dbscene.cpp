// Reading a mesh-heavy .db scene of about 20 MB, beside copying its bytes:
// the reader should stay within twice the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "render3d/DbScene.h"

namespace {

const std::string& MeshHeavyFile() {
  static const std::string bytes = [] {
    CDbScene scene;
    for (int m = 0; m < 14; ++m) {
      CDbMesh& mesh = scene.meshes["mesh" + std::to_string(m)];
      const size_t vertices = 10000, faces = 20000;
      mesh.positions.assign(vertices, C3DVector(1, 2, 3));
      mesh.cornerIndices.assign(3 * faces, 7);
      mesh.cornerColours.assign(3 * faces, CColor(0xFF808080));
      mesh.texCoords1.assign(3 * faces, CTexCoord(0.5f, 0.5f));
      mesh.cornerRenderVertices.assign(3 * faces, 3);
      mesh.normals.assign(vertices, C3DVector(0, 0, 1));
      mesh.facePlanes.assign(faces, CPlane{C3DVector(0, 0, 1), 1});
      mesh.materialNames.assign(8, "material");
    }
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
