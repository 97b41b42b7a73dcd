/*
 * Tests the panorama item from loading a six-face file to painting it, steering it by the pointer
 * and animating its view. The faces, cameras, drawer, shake and roll are reached through static
 * members of the item class, so the fixture resets them around each test. Time enters only through
 * the number passed to Update, in milliseconds, and the tests call Update(0) first to give later
 * steps a starting point. Steering turns one frame while the view camera follows it, and the tests
 * read the two separately.
 */
#include "panorama/WarpItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/Core.h"
#include "display/InputDispatch.h"
#include "panorama/CubeCamera.h"
#include "panorama/Direct3DPanoramaDrawer.h"
#include "panorama/Jp6Format.h"
#include "platform/d3d/RecordingDevice.h"
#include "scene/Scene.h"
#include "tests/DevModeCore.h"
#include "tests/LogCapture.h"
#include "tests/display/HeadlessDisplayFixture.h"
#include "tools/Jpeg.h"

namespace {

// Six solid faces; face k is red k x 40.
std::vector<uint8_t> SolidPanorama(int size) {
  std::array<std::vector<uint8_t>, 6> faces;
  for (int face = 0; face < 6; ++face) {
    std::vector<uint8_t> rgb(size_t(size) * size * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
      // Red is 20 to 220 in steps of 40, the middle of each band of 40, so JPEG rounding of a few
      // levels cannot move a pixel into another face's band.
      rgb[i] = uint8_t(40 * face + 20);
      rgb[i + 1] = 100;
      rgb[i + 2] = 50;
    }
    std::string error;
    EXPECT_TRUE(jpeg::Compress(rgb.data(), size, size, 95, faces[size_t(face)], error)) << error;
  }
  return Jp6::Build(faces, uint16_t(size), uint16_t(size));
}

// The face whose colour a 32-bit pixel shows.
int FaceOf(uint32_t pixel) { return int(((pixel >> 16) & 0xFF) - 20 + 20) / 40; }

class WarpItemTest : public HeadlessDisplayFixture {
 protected:
  void SetUp() override {
    HeadlessDisplayFixture::SetUp();
    files = std::make_unique<DevModeCore>();
    core = &files->Core();
    core->ReadDisplayOptions();
    m_display->SetDesktopMode({1280, 1024, 32});
    OpenWindow(160, 120, CPixelFormat(PIXEL_X8R8G8B8), 0);
    Put("ROOM.JP6", SolidPanorama(64));
    Put("OTHER.JP6", SolidPanorama(64));
    Put("SMALL.JP6", SolidPanorama(32));
    // Shared state from an earlier test is dropped before the screen areas are set, so that the
    // reset cannot undo them.
    CWarpItem::ResetShared();
    // Both areas are fractions of the screen: the pointer steers nothing between 0.1 and 0.9 and
    // turns faster from there towards the edge.
    const float whole[4] = {0, 1, 0, 1}, dead[4] = {0.1f, 0.9f, 0.1f, 0.9f};
    CWarpItem::SetCameraScreen(whole);
    CWarpItem::SetCameraDeadScreen(dead);
    MousePosition = {320, 240};
  }
  void TearDown() override {
    // The surfaces are held by statics and would outlive the test, so they go while the display is
    // still up.
    CWarpItem::ReleaseSharedSurfaces();
    CWarpItem::ResetShared();
    files.reset();
    HeadlessDisplayFixture::TearDown();
  }
  void Put(const std::string& name, const std::vector<uint8_t>& bytes) { files->Put(name, bytes); }
  std::unique_ptr<CWarpItem> Make(const std::string& file) {
    auto item = std::make_unique<CWarpItem>();
    EXPECT_TRUE(item->Create("Pano", file, 0, 0, 160, 120)) << file;
    return item;
  }
  uint32_t Centre() const {
    const auto* pixels = static_cast<const uint32_t*>(CDirectDrawWindow::BackSurface.pixels);
    // The pointer steps in 32-bit pixels and is multiplied by the pitch directly, so the pitch
    // counts pixels, not bytes. Pixel (80, 60) is the middle of the 160 x 120 window.
    return pixels[60 * CDirectDrawWindow::BackSurface.pitch + 80];
  }
  // Where the view camera looks, in the root frame.
  static C3DVector Forward() {
    return RotateVector(CWarpItem::ViewCamera().Frame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  }

  std::unique_ptr<DevModeCore> files;
  CCore* core = nullptr;
  CLogCapture log;
};

// The faces are told apart by their generation, not by their address: a
// set made again may well land where the last one was.
TEST_F(WarpItemTest, FacesAreMadeOnceForASizeAndAgainForAnotherOrAfterARefresh) {
  auto item = Make("Room.jp6");
  ASSERT_NE(CWarpItem::FaceSet().GetFace(0)->pixels, nullptr);
  EXPECT_EQ(CWarpItem::GetLoadedFaceSize(), 64);
  EXPECT_EQ(CWarpItem::FaceSet().GetFace(0)->format, CDirectDrawWindow::BackSurface.format);
  // Later counts are compared with this one, so the test does not depend on how many sets were
  // made before it.
  const int made = CWarpItem::GetFaceGeneration();
  ASSERT_TRUE(item->Loadpanorama("Other.jp6"));
  EXPECT_EQ(CWarpItem::GetFaceGeneration(), made) << "same size: the faces are kept";
  ASSERT_TRUE(item->Loadpanorama("Small.jp6"));
  EXPECT_EQ(CWarpItem::GetFaceGeneration(), made + 1) << "another size: made again";
  EXPECT_EQ(CWarpItem::GetLoadedFaceSize(), 32);
  EXPECT_EQ(CWarpItem::FaceSet().GetFace(0)->width, 32u);
  item->Refresh();
  EXPECT_EQ(CWarpItem::GetLoadedFaceSize(), -1) << "a refresh makes the next load remake them";
  ASSERT_TRUE(item->Loadpanorama("Small.jp6"));
  EXPECT_EQ(CWarpItem::GetFaceGeneration(), made + 2);
  // The old item is destroyed before the next is made. The size is still 32, so only the change of
  // item can account for the new generation.
  item.reset();
  auto next = Make("Small.jp6");
  EXPECT_EQ(CWarpItem::GetFaceGeneration(), made + 3) << "a new item starts without faces";
}

// The device's faces are textures: a face of 768 pixels lies in the corner
// of a 1024 texture and is drawn from that corner only, whatever size the
// panorama loaded before it had.
TEST_F(WarpItemTest, TheDeviceDrawerDrawsEachFaceFromItsTexturesPicture) {
  struct Case {
    const char* file;
    int faceSize;
    unsigned textureSide;
  };
  Put("BIG.JP6", SolidPanorama(768));
  const Case cases[] = {{"Small.jp6", 32, 32}, {"Big.jp6", 768, 1024}};
  plat::RecordingDevice device;
  CDirect3DPanoramaDrawer drawer(&device);
  // The drawer is set before any item loads, because the load is what places the faces in the
  // drawer's textures.
  CWarpItem::SetDrawer(&drawer);
  for (const Case& c : cases) {
    auto item = Make(c.file);
    EXPECT_EQ(&CWarpItem::FaceSet(), &drawer.Faces()) << c.file;
    EXPECT_EQ(CWarpItem::FaceSet().GetFace(0)->width, c.textureSide) << c.file;
    device.ClearLog();
    item->OnPaint();
    float highestU = 0;
    for (const auto* draw : device.Draws()) {
      for (const plat::TLVertex& v : draw->vertices) highestU = std::max(highestU, v.u0);
    }
    // 768 of 1024 texels is 0.75 of the texture, and the drawer stays a further 1/768 inside that
    // edge. A larger u would reach texels outside the picture.
    if (c.faceSize == 768) EXPECT_FLOAT_EQ(highestU, 0.75f - 1.0f / 768) << c.file;
  }
  // The device and drawer are locals that die before TearDown runs, so the shared surfaces are
  // released and the drawer unset here.
  CWarpItem::ReleaseSharedSurfaces();
  CWarpItem::SetDrawer(nullptr);
}

TEST_F(WarpItemTest, APaintShowsTheFaceTheViewLooksAt) {
  auto item = Make("Room.jp6");
  item->OnPaint();
  EXPECT_EQ(FaceOf(Centre()), 0);
  CWarpView right;
  // The first vector is the viewing direction and the second the up direction, which is -1 in y
  // because y grows downwards.
  right.rotation = CQuaternion(C3DVector(1, 0, 0), C3DVector(0, -1, 0));
  right.fieldOfView = 1.3f;
  ASSERT_TRUE(item->SetView(right, false));
  item->OnPaint();
  EXPECT_EQ(FaceOf(Centre()), 5);
  item->SetVisible(false);
  const unsigned black = 0xFF000000;
  // The last picture is wiped first. Every face has a red of about 20 or more, so a black centre
  // afterwards means nothing was painted.
  Clear(CDirectDrawWindow::BackSurface, &black);
  item->OnPaint();
  EXPECT_EQ(Centre() & 0xFFFFFF, 0u) << "a hidden panorama paints nothing";
  EXPECT_FALSE(CDirectDrawWindow::BackSurface.IsLocked());
}

TEST_F(WarpItemTest, LoadFailuresAreLoggedAndReported) {
  CWarpItem item;
  EXPECT_FALSE(item.Create("Pano", "", 0, 0, 160, 120));
  EXPECT_TRUE(log.Contains("Erreur( CWarpItem \\ Loadpanorama ) : Erreur ouverture fichier  !"));
  EXPECT_TRUE(log.Contains("Lecture panarama impossible"));
  Put("HUGE.JP6", [] {
    auto bytes = SolidPanorama(16);
    // Bytes 8 and 9 hold the width with the low byte first: 0x4000 is 16384. The load has to
    // refuse the header's size although the file itself is small.
    bytes[8] = 0x00;
    bytes[9] = 0x40;  // 16384 pixels wide
    return bytes;
  }());
  EXPECT_FALSE(item.Create("Pano", "huge.jp6", 0, 0, 160, 120));
  EXPECT_TRUE(log.Contains("Taille de face 16384"));
}

// A damaged file still makes its room (the faces that read are shown), but
// every face that cannot be read is logged with the file's name.
TEST_F(WarpItemTest, AFaceThatCannotBeReadIsLoggedWithItsFile) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  std::vector<uint8_t> cut = SolidPanorama(64);
  cut.resize(cut.size() * 2 / 3);
  std::vector<uint8_t> garbled = SolidPanorama(64);
  // The garbled file keeps its full length, so unlike the cut one it shows its damage only in its
  // contents.
  std::fill(garbled.begin() + std::ptrdiff_t(garbled.size() / 2), garbled.end(), uint8_t{0});
  const Case cases[] = {{"CUT.JP6", cut}, {"GARBLED.JP6", garbled}};
  for (const Case& c : cases) {
    Put(c.name, c.bytes);
    // The log is emptied for each case, or the second could pass on the first one's message.
    CLogCapture::Clear();
    CWarpItem item;
    EXPECT_TRUE(item.Create("Pano", c.name, 0, 0, 160, 120)) << c.name;
    EXPECT_TRUE(log.Contains("cannot be read")) << c.name << ": " << CLogCapture::Text();
    EXPECT_TRUE(log.Contains(c.name)) << c.name << ": " << CLogCapture::Text();
  }
}

TEST_F(WarpItemTest, LevelStreamsMakeThePanoramaTheScenesView) {
  // The loader table is shared by all items, so it is emptied before registering and again at the
  // end.
  CItem::ClearLoaders();
  ASSERT_TRUE(CWarpItem::RegisterLoader());
  std::string bytes;
  // Strings are stored as a 4-byte length followed by their characters, with no terminating zero.
  auto str = [&](const std::string& text) {
    const uint32_t n = uint32_t(text.size());
    bytes.append(reinterpret_cast<const char*>(&n), 4);
    bytes += text;
  };
  str("Pano");
  str("CWarpItem");
  // The size covers the two strings that follow: 4 + 4 for "Pano" and 4 + 8 for "Room.jp6", 20
  // bytes.
  const uint32_t size = 4 + 4 + 4 + 8;
  bytes.append(reinterpret_cast<const char*>(&size), 4);
  str("Pano");
  str("Room.jp6");
  const int handle = files->PutAndOpen("PANO.LVL", bytes);
  ASSERT_NE(handle, -1);
  ItemLoadRecord record;
  ASSERT_TRUE(CItem::Create(handle, record));
  // The file is closed before the item is made, so the record must already hold all that its
  // creator needs.
  core->GetFileManager().Close(handle);
  CScene scene;
  std::unique_ptr<CItem> item(record.creater(record.data, &scene));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(scene.GetViewItem(), item.get());
  EXPECT_EQ(static_cast<CWarpItem*>(item.get())->GetCursor(3), 3) << "every zone shows the cursor of its number";
  // The item goes first, then the record's data it was made from, while the scene still exists.
  item.reset();
  CItem::Destroyer(record.kindName, record.data, &scene);
  CItem::ClearLoaders();
}

TEST_F(WarpItemTest, ThePointerBeyondTheDeadZoneTurnsAQuarterASecondAtTheEdge) {
  auto item = Make("Room.jp6");
  item->Update(0);
  MousePosition = {639, 240};  // the right edge of the 640-pixel screen
  for (int t = 100; t <= 1000; t += 100) item->Update(t);
  const C3DVector steering = RotateVector(CWarpItem::SteeringFrame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  // The speed rises linearly from the dead zone to the edge: 639 / 640 is 0.998, which is 0.984 of
  // the way from 0.9 to 1. Ten steps of 100 ms make one second, so the heading is 0.984 of a
  // quarter turn, about 1.546 radians.
  EXPECT_NEAR(std::atan2(steering.x, steering.z), 3.1415927 / 2 * (639.0 / 640 - 0.9) / 0.1, 0.01);
  // Each step turns the steering by about 0.155 radians and the camera closes half the gap, so it
  // settles about one step behind: near 1.39 radians, whose sine is 0.98.
  EXPECT_GT(Forward().x, 0.9f) << "the camera follows halfway each update";

  CWarpItem::LockCamera(true);
  const C3DVector before = Forward();
  for (int t = 1100; t <= 1500; t += 100) item->Update(t);
  EXPECT_NEAR(Forward().x, before.x, 1e-3) << "a locked camera neither turns nor follows";
  CWarpItem::LockCamera(false);

  MousePosition = {320, 240};
  const C3DVector held = RotateVector(CWarpItem::SteeringFrame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  for (int t = 1600; t <= 2000; t += 100) item->Update(t);
  const C3DVector after = RotateVector(CWarpItem::SteeringFrame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  // The steering frame is compared, not the camera, which may still be catching up after the
  // unlock.
  EXPECT_NEAR(after.x, held.x, 1e-5) << "inside the dead zone nothing turns";
}

TEST_F(WarpItemTest, LookingUpStopsAtTheVertical) {
  auto item = Make("Room.jp6");
  item->Update(0);
  MousePosition = {320, 0};
  // At a quarter turn a second, five seconds would carry the view well over the top if nothing
  // stopped it.
  for (int t = 100; t <= 5000; t += 100) item->Update(t);
  const C3DVector up = RotateVector(CWarpItem::SteeringFrame().GetRotation(CFrame3D::Root()), C3DVector(0, 1, 0));
  // The frame's own y axis lies level when the view is vertical, and its y would turn negative
  // once the view tipped over backwards.
  EXPECT_GE(up.y, -1e-3f) << "never past straight up";
  const C3DVector forward =
      RotateVector(CWarpItem::SteeringFrame().GetRotation(CFrame3D::Root()), C3DVector(0, 0, 1));
  EXPECT_LT(forward.y, -0.99f) << "looking straight up (y grows downwards)";
}

TEST_F(WarpItemTest, ASmoothTurnTakesItsStepAndAShortTimeIsRefused) {
  auto item = Make("Room.jp6");
  CWarpView back;
  back.rotation = CQuaternion(C3DVector(-1, 0, 0), C3DVector(0, -1, 0));
  item->Update(0);
  item->SetView(back, true);
  // The view counts as unstable from the moment of the request, before any update has moved it.
  EXPECT_FALSE(item->IsViewStable());
  item->Update(500);
  EXPECT_FALSE(item->IsViewStable());
  EXPECT_GT(Forward().x, -0.99f) << "halfway";
  item->Update(1000);
  EXPECT_TRUE(item->IsViewStable());
  EXPECT_LT(Forward().x, -0.99f);

  EXPECT_TRUE(CWarpItem::SetSmoothViewTime(600));
  EXPECT_EQ(CWarpItem::GetSmoothViewStep(), 100);
  // A refused time leaves the step from the last accepted one in place, as the check for 100 below
  // shows.
  EXPECT_FALSE(CWarpItem::SetSmoothViewTime(0));
  EXPECT_FALSE(CWarpItem::SetSmoothViewTime(-5));
  EXPECT_EQ(CWarpItem::GetSmoothViewStep(), 100);
  EXPECT_TRUE(log.Contains("Time invalide( > 0 )"));
}

TEST_F(WarpItemTest, ShakeAndRollSwingAndStop) {
  auto item = Make("Room.jp6");
  item->Update(0);
  CWarpItem::StartShake(0.1f, 100);
  item->Update(50);
  // The shake shifts the vertical centre from 0.5 by up to its amplitude: 50 of 100 ms gives half
  // of 0.1, so 0.55 of the 120-pixel height.
  EXPECT_NEAR(CWarpItem::ViewCamera().Cy(), 120 * 0.55f, 0.01f);
  item->Update(200);  // past the top: held there, then coming down
  EXPECT_NEAR(CWarpItem::ViewCamera().Cy(), 120 * 0.6f, 0.01f);
  CWarpItem::StopShake();
  EXPECT_NEAR(CWarpItem::ViewCamera().Cy(), 120 * 0.6f, 0.01f) << "the camera keeps its last centre";
  // Stopping a shake does not put the centre back, so it is set by hand.
  CWarpItem::SetProjectionCenter(0.5f, 0.5f);

  CWarpItem::StartRoll(0.2f, 100);
  // The roll starts from the last update at 200 ms, so 50 of its 100 ms have passed and it stands
  // at half of 0.2.
  item->Update(250);
  EXPECT_NEAR(CWarpItem::GetRollValue(), 0.1f, 1e-5);
  item->Update(450);
  EXPECT_NEAR(CWarpItem::GetRollValue(), 0.2f, 1e-5) << "held at the amplitude";
  CWarpItem::StopRoll();
  EXPECT_FALSE(CWarpItem::IsRolling());
  // Unlike the shake, a stopped roll falls back to zero at once.
  EXPECT_EQ(CWarpItem::GetRollValue(), 0.0f);
}

}  // namespace
