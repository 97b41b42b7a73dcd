// .db scene files from outside: read, written back, upgraded, dumped and
// sampled as the sprite-world items sample their first animation.
#include <cstdint>
#include <cstdlib>
#include <sstream>

#include "math3d/Frame3D.h"
#include "render3d/AnimTrack.h"
#include "render3d/DbDump.h"
#include "render3d/DbScene.h"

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
  std::ostringstream text;
  DumpDbScene(text, scene);
  scene.Upgrade(kDbUpgradePlainKeys);
  (void)scene.Write();
  return 0;
}
