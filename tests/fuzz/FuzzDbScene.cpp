// .db scene files from outside: read, written back, upgraded, dumped,
// sampled as the sprite-world items sample their first animation, and built
// into a 3D scene with its runtime meshes, partition trees and bound
// vertices.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "math3d/Frame3D.h"
#include "render3d/AnimTrack.h"
#include "render3d/DbDump.h"
#include "render3d/DbScene.h"
#include "render3d/Mesh3D.h"
#include "render3d/PartitionTree.h"
#include "render3d/Renderer3D.h"
#include "render3d/Scene3D.h"

namespace {

void BuildScene(const uint8_t* data, size_t size) {
  CRendererSetup setup;
  setup.openFile = [data, size](const std::string&) -> std::unique_ptr<std::istream> {
    return std::make_unique<std::istringstream>(std::string(reinterpret_cast<const char*>(data), size));
  };
  CRenderer3D renderer;
  renderer.InitDevice(setup);
  CScene3D* scene = renderer.LoadScene("Fuzz", "fuzz.db");
  if (scene == nullptr) return;
  for (auto& [name, mesh] : renderer.MeshCache()) {
    CMesh3D bound(mesh);
    bound.BindVerticesToNodes(scene->meshNodes, scene->meshRoot);
    if (!scene->meshNodes.empty()) bound.AttachMarkedVerticesToParent(scene->meshNodes.back().frame);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CDbScene scene;
  if (!scene.Read({data, size})) return 0;
  // What the writer writes, the reader reads back to the same bytes.
  const std::string written = scene.Write();
  CDbScene again;
  if (!again.Read({reinterpret_cast<const uint8_t*>(written.data()), written.size()}) || again.Write() != written) {
    std::abort();
  }
  if (!scene.animations.empty()) {
    CAnimTrack track;
    BuildAnimTrack(scene.animations.begin()->second, track);
    CFrame3D node;
    for (float time : {-1.0f, 0.0f, 0.5f, 3.0f, 1e9f}) ApplyAnimTrack(track, time, node, 0);
  }
  for (const auto& [name, mesh] : scene.meshes) {
    CMesh3D built;
    if (built.Build(mesh, kBuildCollision | kBuildRender | kBuildVertexMarks)) BuildFacePartitionTree(mesh, built.tree, 1);
  }
  BuildScene(data, size);
  std::ostringstream text;
  DumpDbScene(text, scene);
  scene.Upgrade(kDbUpgradePlainKeys);
  (void)scene.Write();
  return 0;
}
