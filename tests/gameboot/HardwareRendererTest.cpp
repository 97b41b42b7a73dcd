// The core's renderer object: made in both renderer modes, on the Direct3D
// device only with the hardware renderer, which also gets the five scratch
// textures and hands the sprites their hardware path; a display reset makes
// the textures again, and the end of the core takes it all away.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/Core.h"
#include "display/DirectDraw.h"
#include "display/DirectDrawSurface.h"
#include "display/TranslucentRect.h"
#include "math3d/Camera.h"
#include "panorama/Direct3DFigureDrawer.h"
#include "panorama/Direct3DPanoramaDrawer.h"
#include "panorama/SoftFigureDrawer.h"
#include "panorama/SoftPanoramaDrawer.h"
#include "panorama/SpwSprite.h"
#include "render3d/Renderer3D.h"
#include "scene/Direct3DSpriteDrawer.h"
#include "scene/SoftSpriteDrawer.h"
#include "scene/Sprite.h"
#include "tests/gameboot/HeadlessGame.h"

namespace gameboot {
namespace {

constexpr int kSides[] = {16, 32, 64, 128, 256};

// What the sprites' Direct3D drawer draws through; null with the software
// drawer.
const SpriteHardware* SpriteHardwareInUse() {
  const auto* drawer = dynamic_cast<const CDirect3DSpriteDrawer*>(&CSprite::Drawer());
  return drawer != nullptr ? &drawer->Hardware() : nullptr;
}

class CoreRenderer : public SampleGame {
 protected:
  void Start(bool hardware) {
    WriteConfig(std::string("bIntro=0\nbUseHardware=") + (hardware ? "1" : "0") + "\n");
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    RunFrames(2);
  }

  void ExpectRenderer(bool hardware) {
    CCore* core = GetCore();
    ASSERT_EQ(core->UseHardware(), hardware);
    ASSERT_NE(core->GetRenderer(), nullptr);
    EXPECT_EQ(core->GetRenderer()->Device(), hardware ? CDirect3D::Device() : nullptr);
    for (int side : kSides) {
      CDirectDrawSurface& surface = core->GetScratchTexture(side).Surface();
      EXPECT_EQ(surface.IsCreated(), hardware) << side;
      if (!hardware) continue;
      EXPECT_EQ(surface.width, unsigned(side));
      EXPECT_EQ(surface.height, unsigned(side));
      EXPECT_EQ(surface.format, CPixelFormat(PIXEL_A8R8G8B8));
      EXPECT_NE(surface.GetTexture(), nullptr) << "a texture the device samples";
    }
    EXPECT_EQ(GetTranslucentRectDrawer() != nullptr, hardware) << "translucent rectangles through the device";
    const SpriteHardware* sprites = SpriteHardwareInUse();
    ASSERT_EQ(sprites != nullptr, hardware);
    if (!hardware) return;
    EXPECT_EQ(sprites->renderer, core->GetRenderer());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sprites->scratch[i], &core->GetScratchTexture(kSides[i]).Surface());
    // Sprites are placed in the interface's size and drawn to the screen's;
    // the game's start sizes its interface to the screen.
    EXPECT_EQ(sprites->interfaceCamera->ViewportWidth(), 640);
    EXPECT_EQ(sprites->interfaceCamera->ViewportHeight(), 480);
    EXPECT_EQ(sprites->screenCamera->ViewportWidth(), 640);
    EXPECT_EQ(sprites->screenCamera->ViewportHeight(), 480);
  }
};

TEST_F(CoreRenderer, TheHardwareRendererHasItsDeviceScratchTexturesAndTheSpritesPath) {
  Start(true);
  ExpectRenderer(true);
  ASSERT_TRUE(GetCore()->QueueResetDisplay());
  RunFrames(2);
  ExpectRenderer(true);
  Restart();
  EXPECT_EQ(SpriteHardwareInUse(), nullptr) << "no sprite draws through a renderer that is gone";
}

TEST_F(CoreRenderer, TheSoftwareRendererHasARendererWithoutDeviceAndNothingElse) {
  Start(false);
  ExpectRenderer(false);
}

// A profile chosen in the game brings the render mode it was made with; it
// applies it through a display reset at the next frame, which must rebuild
// the renderer for that mode: sprites drawn through the hardware path
// without its scratch textures ended the game before its first frame.
TEST_F(CoreRenderer, AProfilesRenderModeOtherThanTheStartsRebuildsTheRenderer) {
  for (const bool profileHardware : {false, true}) {
    SCOPED_TRACE(profileHardware ? "a hardware profile, started in software" : "a software profile, started in hardware");
    const std::filesystem::path profile = ProfileFolder("Other");
    std::filesystem::create_directories(profile);
    std::ofstream(profile / "config.ini") << "[OPTIONS]\nbUseHardware=" << (profileHardware ? 1 : 0) << "\n";
    WriteConfig(std::string("bIntro=0\nnProfiles=2\nbUseHardware=") + (profileHardware ? "0" : "1") + "\n");
    ASSERT_TRUE(Boot()) << Game().GetCreateError();
    Game().Command("SetProfile", "Other");
    EXPECT_NO_THROW(RunFrames(3));
    EXPECT_FALSE(Exited());
    ExpectRenderer(profileHardware);
    Restart();
  }
}

// The sprites, the panorama and its figures all draw in the render mode the
// display reset set up: a drawer of the other mode left installed would
// paint figures into faces no panorama shows, or draw through a renderer
// without a device.
template <class Software, class Direct3D, class Drawer>
void ExpectDrawerOfMode(Drawer& drawer, bool hardware, const char* what) {
  EXPECT_NE(dynamic_cast<Software*>(&drawer) != nullptr, hardware) << what;
  EXPECT_EQ(dynamic_cast<Direct3D*>(&drawer) != nullptr, hardware) << what;
}

void ExpectDrawersOfMode(bool hardware) {
  ExpectDrawerOfMode<CSoftSpriteDrawer, CDirect3DSpriteDrawer>(CSprite::Drawer(), hardware, "sprites");
  ExpectDrawerOfMode<CSoftPanoramaDrawer, CDirect3DPanoramaDrawer>(CWarpItem::Drawer(), hardware, "panorama");
  ExpectDrawerOfMode<CSoftFigureDrawer, CDirect3DFigureDrawer>(CSpwSprite::Drawer(), hardware, "figures");
}

TEST_F(CoreRenderer, AChangeOfRenderModeInstallsTheNewModesDrawersAndASecondResetKeepsThem) {
  const std::filesystem::path profile = ProfileFolder("Other");
  std::filesystem::create_directories(profile);
  std::ofstream(profile / "config.ini") << "[OPTIONS]\nbUseHardware=1\n";
  WriteConfig("bIntro=0\nnProfiles=2\nbUseHardware=0\n");
  ASSERT_TRUE(Boot()) << Game().GetCreateError();
  RunFrames(1);
  ExpectDrawersOfMode(false);
  const IPanoramaDrawer* software = &CWarpItem::Drawer();
  Game().Command("SetProfile", "Other");
  RunFrames(3);
  ASSERT_TRUE(GetCore()->UseHardware());
  ExpectDrawersOfMode(true);
  const IPanoramaDrawer* hardware = &CWarpItem::Drawer();
  EXPECT_NE(hardware, software);
  for (int face = 0; face < 6; ++face) {
    EXPECT_EQ(CWarpItem::FaceSet().GetFace(face), CWarpItem::Drawer().Faces().GetFace(face))
        << "the faces in use are the device drawer's own";
  }
  ASSERT_TRUE(GetCore()->QueueResetDisplay());
  RunFrames(2);
  EXPECT_EQ(&CWarpItem::Drawer(), hardware) << "a reset in the same mode keeps the drawers and their faces";
  ExpectRenderer(true);
  Restart();
  ExpectDrawersOfMode(false);
}

}  // namespace
}  // namespace gameboot
