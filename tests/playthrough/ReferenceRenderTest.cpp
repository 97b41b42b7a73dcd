// The sample dining room drawn by the software mesh pipeline, compared with
// the picture the tests' own double-precision renderer (ReferenceRenderer.h)
// made of the same room from the same camera, stored under
// tests/data/reference3d/. ENGINE_UPDATE_REFERENCE_RENDER=1 draws and stores
// that picture again instead of comparing
// (scripts/update-reference-render.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/Core.h"
#include "render3d/Renderer3D.h"
#include "render3d/Scene3D.h"
#include "tests/playthrough/PlayThrough.h"
#include "tests/playthrough/ReferenceRenderer.h"

namespace playthrough {
namespace {

std::filesystem::path StoredReference() { return std::filesystem::path(ENGINE_TEST_DATA) / "reference3d" / "dining.png"; }

bool Updating() {
  const char* update = std::getenv("ENGINE_UPDATE_REFERENCE_RENDER");
  return update != nullptr && std::string(update) == "1";
}

int WorstChannel(uint32_t a, uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return worst;
}

class ReferenceRender : public PlayThrough {};

TEST_F(ReferenceRender, TheSoftwareDiningRoomMatchesTheReferenceRenderer) {
  Picture shot;
  Picture reference;
  Play(LoadTour("dining"), Setting{false, 0}, [&](const std::string& name, const Picture& frame) {
    if (name != "dining-01-dining") return;
    shot = frame;
    const CScene3D* room = GetCore()->GetRenderer()->FindScene("House");
    ASSERT_NE(room, nullptr);
    if (Updating()) reference = RenderReference(*room, frame.width, frame.height);
  });
  std::string error;
  if (Updating()) {
    ASSERT_TRUE(WritePng(StoredReference(), reference, error)) << error;
    return;
  }
  ASSERT_TRUE(ReadPng(StoredReference(), reference, error)) << error;
  ASSERT_EQ(shot.width, reference.width);
  ASSERT_EQ(shot.height, reference.height);
  // The pipeline shades a 5- or 6-bit channel by thirty-seconds, truncating
  // (up to one step of 5 bits, 8 levels of 255, lost), and the frame holds
  // red and blue in 5 bits (up to 8 more): 16 levels per channel.
  constexpr int kTolerance = 16;
  int covered = 0;
  int off = 0;
  // The room's door back into the hall is a sprite drawn over the room, at
  // (40, 100) on 640x480, 200 x 300 pixels: no part of the 3D room.
  const int scale = int(640 / reference.width);
  const auto onDoor = [&](size_t i) {
    const int x = int(i % reference.width) * scale, y = int(i / reference.width) * scale;
    return x >= 40 && x < 240 && y >= 100 && y < 400;
  };
  for (size_t i = 0; i < reference.pixels.size(); ++i) {
    if (reference.pixels[i] == kUncovered) continue;
    ++covered;
    if (!onDoor(i) && WorstChannel(shot.pixels[i], reference.pixels[i]) > kTolerance) ++off;
  }
  EXPECT_GT(covered, reference.width * reference.height / 2) << "the room fills most of the screen";
  // Beyond the tolerance only pixels whose centre lies within rounding of a
  // face's border, where the two fills may choose different faces: at most
  // one covered pixel in a thousand.
  EXPECT_LE(off, covered / 1000) << off << " of " << covered << " pixels differ by more than " << kTolerance;
}

}  // namespace
}  // namespace playthrough
