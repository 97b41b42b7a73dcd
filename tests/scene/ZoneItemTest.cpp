/*
 * Checks the zones of a scene: which points they cover, what they tell the script and how a click
 * moves the player. The first cases call the hit tests directly with corner points, four corners
 * of three floats each. The rest build a scene whose fixed view comes before its zones and run it
 * through Frame, which sets mouse and button, updates the items in order and rolls the hover key
 * over to the next frame. The script writes down each notification it gets, and Heard reads that
 * record and empties it. The core's cursor slot, hover keys and pending switch show the other
 * effects.
 */
#include "scene/ZoneItem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "math3d/Camera.h"
#include "scene/FixedViewItem.h"
#include "tests/scene/SceneItemFixture.h"

namespace scenetest {
namespace {

// The square of the fixed-view cases: (100, 100) to (200, 200) in pixels.
constexpr float kSquare[12] = {100, 100, 0, 200, 100, 0, 200, 200, 0, 100, 200, 0};

// With the left and top edges closed and the right and bottom ones open, the square covers the
// pixels 100 to 199. Two zones that share an edge therefore do not both claim the pixels on it.
TEST(ZoneHitTest, FixedViewSquareHasClosedTopLeftAndOpenBottomRightEdges) {
  struct Case {
    float x, y;
    bool inside;
    const char* why;
  } cases[] = {
      {100, 150, true, "left edge"},        {200, 150, false, "right edge is open"},
      {150, 100, true, "top edge"},         {150, 200, false, "bottom edge is open"},
      {150, 150, true, "middle"},           {99, 150, false, "left of the square"},
      {199.9f, 199.9f, true, "truncated to 199"}, {100, 100, true, "top-left corner"},
      {200, 100, false, "top-right corner"}, {-150, -150, false, "far away"},
  };
  for (const Case& c : cases) EXPECT_EQ(CZoneItem::HitTestFixed(kSquare, c.x, c.y), c.inside) << c.why;
}

TEST(ZoneHitTest, FixedViewPointsAreWholePixelsAndWildCoordinatesStayDefined) {
  const float fractional[12] = {100.9f, 100.9f, 7, 200.9f, 100.9f, 7, 200.9f, 200.9f, 7, 100.9f, 200.9f, 7};
  EXPECT_TRUE(CZoneItem::HitTestFixed(fractional, 100, 100)) << "points truncate to 100";
  EXPECT_FALSE(CZoneItem::HitTestFixed(fractional, 200, 150)) << "and to 200";

  // Converting a float that does not fit into an integer is undefined in C++, so such coordinates
  // have to be bounded before they are cut to pixels. With the last corner's x taken as 0, the
  // left side slants from there to the far top left, which leaves (5, 5) inside and a point far to
  // the left near the bottom outside.
  const float huge = 3e38f;
  const float wild[12] = {-huge, -huge, 0, huge, -huge, 0, huge, huge, 0, NAN, huge, 0};
  EXPECT_TRUE(CZoneItem::HitTestFixed(wild, 5, 5));
  EXPECT_FALSE(CZoneItem::HitTestFixed(wild, -9e8f, 9e8f)) << "the not-a-number corner counts as 0";
}

TEST(ZoneHitTest, PanoramaSegmentCrossesTheZoneFromEitherSideThroughTheCameraRotation) {
  // The mouse at the projection centre looks straight along z, so it meets the square at z = 100
  // and not the one at z = -100. The segment runs forward only, and the camera's half turn swaps
  // the two answers.
  CCamera camera;
  const float centre[2] = {320, 240};
  camera.SetProjectionCenter(centre);
  const float ahead[12] = {-10, -10, 100, 10, -10, 100, 10, 10, 100, -10, 10, 100};
  const float aheadReversed[12] = {-10, -10, 100, -10, 10, 100, 10, 10, 100, 10, -10, 100};
  const float behind[12] = {-10, -10, -100, 10, -10, -100, 10, 10, -100, -10, 10, -100};
  EXPECT_TRUE(CZoneItem::HitTestPanorama(camera, ahead, 320, 240));
  EXPECT_TRUE(CZoneItem::HitTestPanorama(camera, aheadReversed, 320, 240)) << "either face";
  EXPECT_FALSE(CZoneItem::HitTestPanorama(camera, ahead, 0, 0)) << "the corner looks past the zone";
  EXPECT_FALSE(CZoneItem::HitTestPanorama(camera, behind, 320, 240));

  camera.Frame().SetRotation(CFrame3D::Root(), CQuaternion(0, 1, 0, 0));  // half a turn about y
  EXPECT_FALSE(CZoneItem::HitTestPanorama(camera, ahead, 320, 240));
  EXPECT_TRUE(CZoneItem::HitTestPanorama(camera, behind, 320, 240));
}

// Zones of a fixed-view scene as the scene runs them, frame by frame.
class ZoneTest : public SceneItemFixture {
 protected:
  // The record holds the name, the over flag and the click flag of each call: "Door10;" is a
  // hover, "Door00;" a leave and "Door11;" a click. A sprite's entry starts with "spw ". A test
  // sets answer to choose what ZoneClicNotify returns.
  static constexpr const char* kScript = R"(
Z = {}
function Z.UnInitialize() end
heard = ""
answer = 1
function Z.ZoneClicNotify(zone, over, click)
  heard = heard .. zone .. over .. click .. ";"
  return answer
end
function Z.SpriteNotify(name, over, click)
  heard = heard .. "spw " .. name .. over .. click .. ";"
end
)";

  // Both switches are static and shared by all zones, so a test that leaves one changed would
  // alter the next; they are set here and again in TearDown.
  void SetUp() override {
    SceneItemFixture::SetUp();
    CZoneItem::EnableAll(true);
    CZoneItem::SetHandleIsolatedZone(false);
  }
  // The items go before the scene, because they keep a pointer to it.
  void TearDown() override {
    items.clear();
    scene.reset();
    CZoneItem::EnableAll(true);
    CZoneItem::SetHandleIsolatedZone(false);
    SceneItemFixture::TearDown();
  }

  // A scene (with the script when asked) holding a fixed view.
  void MakeScene(bool withScript) {
    const int handle = withScript ? LoadScript("Z.SCP", kScript) : -1;
    scene = std::make_unique<TestScene>(handle);
    FixedViewLoadData view{"View", "jpg\\hall.jpg"};
    // The view has to exist before any zone, as a zone's Creater fails in a scene without one. It
    // also comes first in the update order, so its neutral cursor is in place when a zone sets its
    // own.
    items.emplace_back(CFixedViewItem::Creater(&view, scene.get()));
    ASSERT_NE(items.back(), nullptr);
  }
  // The reference stays valid when more zones are added, since the vector moves its pointers and
  // not the data. Changes through it belong before Activate, which creates the items from this
  // data.
  ZoneLoadData& AddZone(const std::string& name, const float points[12] = kSquare) {
    auto data = std::make_unique<ZoneLoadData>();
    data->zoneName = name;
    std::copy(points, points + 12, data->points);
    data->targetLevel = "";
    data->targetDecor = "Garden";
    data->targetScene = "Gate";
    zones.push_back(std::move(data));
    return *zones.back();
  }
  // Creates the zones (after the fixed view), as the scene's activation does.
  void Activate() {
    for (auto& zone : zones) {
      items.emplace_back(CZoneItem::Creater(zone.get(), scene.get()));
      ASSERT_NE(items.back(), nullptr);
    }
  }
  // One frame: the core clears the chosen cursor; the scene clears this
  // frame's hover key, updates its items in order and rolls the key over;
  // then the queued events go out.
  void Frame(int x, int y, bool click = false) {
    MousePosition = {x, y};
    core->m_previousLeftButton = core->m_leftButton;
    core->m_leftButton = click;
    // A click is made to look like a fresh press even when the frame before had the button down,
    // so two clicking frames in a row count as two clicks.
    if (click) core->m_previousLeftButton = false;
    core->GetCursorState().ClearChanged();
    core->GetHoverKey().clear();
    time += 40;
    for (auto& item : items) item->Update(time);
    core->GetLastHoverKey() = core->GetHoverKey();
    core->GetScriptManager()->DispatchEvents();
  }
  // Emptying the record means that each call returns what came since the last one. A bare call
  // throws away what a test does not want to compare.
  std::string Heard() {
    const std::string heard = Global("heard");
    core->GetScriptManager()->DoString("heard = \"\"");
    return heard;
  }

  std::unique_ptr<TestScene> scene;
  std::vector<std::unique_ptr<ZoneLoadData>> zones;
  std::vector<std::unique_ptr<CItem>> items;
  int time = 1000;
};

// A hovered zone first sends a leave to the holder of the last frame's key, even when that is
// itself, and then its own hover. Off the zone the leave goes out once more, and after that the
// last key is empty and nothing is sent.
TEST_F(ZoneTest, HoverLeavesItselfEveryFrameThenLeavesOnceWhenTheMouseGoes) {
  MakeScene(true);
  AddZone("Door");
  Activate();
  Frame(150, 150);
  EXPECT_EQ(Heard(), "Door10;") << "nothing held the mouse before";
  Frame(150, 150);
  EXPECT_EQ(Heard(), "Door00;Door10;") << "the previous frame's key is its own";
  Frame(10, 10);
  EXPECT_EQ(Heard(), "Door00;");
  Frame(10, 10);
  EXPECT_EQ(Heard(), "");
  EXPECT_EQ(core->GetLastHoverKey(), "");
}

TEST_F(ZoneTest, AClickMovesThePlayerUnlessTheScriptAnswersZeroAndIsSpentEitherWay) {
  // The zone moves the player on a number other than 0. A nil or a text blocks the move just as 0
  // does.
  struct Case {
    const char* answer;
    bool moves;
  } cases[] = {{"1", true}, {"0", false}, {"nil", false}, {"\"yes\"", false}, {"2", true}};
  MakeScene(true);
  AddZone("Door");
  Activate();
  for (const Case& c : cases) {
    core->GetScriptManager()->DoString((std::string("answer = ") + c.answer).c_str());
    // A frame off the zone drops the hover key of the case before, and Heard discards the leave
    // that this may send.
    Frame(10, 10);
    Heard();
    Frame(150, 150, true);
    EXPECT_EQ(Heard(), "Door11;") << c.answer << ": no hover report in the click's frame";
    EXPECT_FALSE(core->m_leftButton) << c.answer;
    EXPECT_EQ(core->IsSwitchPending(), c.moves) << c.answer;
    if (c.moves) {
      EXPECT_EQ(core->GetPendingDecor(), "Garden");
      EXPECT_EQ(core->GetPendingScene(), "Gate");
    }
    // Clears the switch the click left pending, so that IsSwitchPending answers for the next
    // case's own click.
    core->RequestStateLevel("", "", "");
    core->MainLoop();
  }
}

// A missing function or an error is not the same as an answer of nil: here the zone acts as if
// there were no script, while a returned nil blocks it.
TEST_F(ZoneTest, AScriptWithoutTheFunctionOrFailingInItLetsTheZoneAct) {
  struct Case {
    const char* source;
    const char* why;
  } cases[] = {
      {"Z = {}\nfunction Z.UnInitialize() end\n", "no ZoneClicNotify"},
      {"Z = {}\nfunction Z.UnInitialize() end\nfunction Z.ZoneClicNotify(z, a, b) error(\"broken\") end\n",
       "an error inside it"},
  };
  for (const Case& c : cases) {
    // Each case needs a script of its own, so the base fixture is restarted inside the loop. The
    // items are cleared before the scene they point to is replaced.
    SceneItemFixture::TearDown();
    zones.clear();
    items.clear();
    SceneItemFixture::SetUp();
    const int handle = LoadScript("Z.SCP", c.source);
    scene = std::make_unique<TestScene>(handle);
    FixedViewLoadData view{"View", "jpg\\hall.jpg"};
    items.emplace_back(CFixedViewItem::Creater(&view, scene.get()));
    AddZone("Door");
    Activate();
    Frame(150, 150, true);
    EXPECT_TRUE(core->IsSwitchPending()) << c.why;
  }
}

TEST_F(ZoneTest, TheTargetPicksTheCoresWayToMove) {
  MakeScene(false);
  ZoneLoadData& sequence = AddZone("Lift");
  // With sequence set, the click starts the transition instead of a plain switch. The single
  // queued command further down also shows that this click queued none.
  sequence.sequence = 1;
  sequence.transitionVideo = "vid\\lift.yvm";
  sequence.targetView = "Up";
  const float right[12] = {300, 100, 0, 400, 100, 0, 400, 200, 0, 300, 200, 0};
  AddZone("Road", right).targetLevel = "Town";
  Activate();

  Frame(150, 150, true);
  EXPECT_TRUE(core->IsZoneGotoRunning()) << "the transition sequence";
  EXPECT_FALSE(core->IsSwitchPending());

  Frame(350, 150, true);
  EXPECT_EQ(core->GetQueuedCommandCount(), 1u) << "another level: the level, decor and scene command";
  EXPECT_FALSE(core->IsSwitchPending());
}

TEST_F(ZoneTest, TheFirstOfTwoOverlappingZonesTakesCursorHoverAndClick) {
  MakeScene(true);
  AddZone("Front");
  AddZone("Back");
  Activate();
  Frame(150, 150);
  EXPECT_EQ(Heard(), "Front10;");
  // The key is a prefix for the kind of item and then its name. The next frame uses the prefix to
  // choose the script function that hears the leave: ZCN for a zone, SPW for a sprite.
  EXPECT_EQ(core->GetLastHoverKey(), "ZCNFront");
  EXPECT_EQ(core->GetCurCursorSlot(), 9);
  Frame(150, 150, true);
  EXPECT_EQ(Heard(), "Front11;") << "the second zone finds the click spent and the key taken";
}

TEST_F(ZoneTest, LeavingASpriteWorldItemIsReportedAsASprite) {
  MakeScene(true);
  AddZone("Door");
  Activate();
  // Planted by hand, as if a sprite world item had held the mouse in the frame before. The zone
  // cuts off the prefix and sends Lamp its leave before its own hover.
  core->GetLastHoverKey() = "SPWLamp";
  MousePosition = {150, 150};
  core->GetHoverKey().clear();
  items.back()->Update(5000);
  EXPECT_EQ(Heard(), "spw Lamp00;Door10;");
}

TEST_F(ZoneTest, DisabledZonesSendOneLeaveAndNothingMore) {
  MakeScene(true);
  AddZone("Door");
  Activate();
  Frame(150, 150);
  Heard();
  // The zone still finds its own key from the last frame and reports the leave. It takes no new
  // key, so the following frame is silent even with a click.
  CZoneItem::EnableAll(false);
  Frame(150, 150);
  EXPECT_EQ(Heard(), "Door00;");
  Frame(150, 150, true);
  EXPECT_EQ(Heard(), "");
  EXPECT_FALSE(core->IsSwitchPending());
  EXPECT_EQ(core->GetCurCursorSlot(), 8) << "the fixed view's cursor stays";
}

TEST_F(ZoneTest, ShowingTheCursorWithNoInterfaceEnablesZonesAfterTheFrame) {
  CZoneItem::EnableAll(false);
  core->ShowCursor(true);
  core->PostFrame();
  EXPECT_TRUE(CZoneItem::IsEnabledAll());
  // With the zones switched off again and no new ShowCursor, the second PostFrame must leave them
  // off; otherwise EnableAll(false) would not outlast a frame.
  CZoneItem::EnableAll(false);
  core->PostFrame();
  EXPECT_FALSE(CZoneItem::IsEnabledAll()) << "only in the frame the cursor was shown again";
}

TEST_F(ZoneTest, AHiddenCursorOrADisabledZoneReactsToNothing) {
  MakeScene(true);
  AddZone("Door");
  Activate();
  core->ShowCursor(false);
  Frame(150, 150, true);
  EXPECT_EQ(Heard(), "");
  EXPECT_FALSE(core->IsSwitchPending());
  core->ShowCursor(true);
  // This flag belongs to the one item, unlike EnableAll, and the zone is the last item because it
  // was created after the view.
  items.back()->SetEnabled(false);
  Frame(150, 150, true);
  EXPECT_EQ(Heard(), "");
  EXPECT_FALSE(core->IsSwitchPending());
}

TEST_F(ZoneTest, CursorIsNeutralOffZonesAndTheZoneCursorOverThem) {
  // A zone counts as isolated when its target decor is "UNKNOW" in any letter case. It then shows
  // the neutral cursor 8 instead of 9, but only while the handling is switched on, and with or
  // without a script.
  struct Case {
    bool withScript;
    bool isolatedHandling;
    const char* decor;
    int cursor;
  } cases[] = {
      {true, false, "Garden", 9}, {false, false, "Garden", 9}, {true, false, "UNKNOW", 9},
      {true, true, "UNKNOW", 8},  {false, true, "unknow", 8},  {true, true, "Garden", 9},
  };
  for (const Case& c : cases) {
    SceneItemFixture::TearDown();
    zones.clear();
    items.clear();
    SceneItemFixture::SetUp();
    MakeScene(c.withScript);
    AddZone("Door").targetDecor = c.decor;
    Activate();
    // Set after the zone was created, so the zone has to read the switch when it is updated.
    CZoneItem::SetHandleIsolatedZone(c.isolatedHandling);
    Frame(150, 150);
    EXPECT_EQ(core->GetCurCursorSlot(), c.cursor) << c.decor << " " << c.isolatedHandling;
    Frame(10, 10);
    EXPECT_EQ(core->GetCurCursorSlot(), 8) << "the fixed view's neutral cursor off the zone";
  }
}

TEST_F(ZoneTest, AnItemThatChoseTheCursorFirstKeepsIt) {
  MakeScene(false);
  AddZone("Door");
  Activate();
  MousePosition = {150, 150};
  core->GetCursorState().ClearChanged();
  core->SetCursor(3);
  core->GetCursorState().SetChanged();
  // The zone is updated directly because Frame would first clear the changed flag that protects
  // slot 3.
  items.back()->Update(5000);
  EXPECT_EQ(core->GetCurCursorSlot(), 3);
}

TEST_F(ZoneTest, ACreaterBeforeTheViewItemFailsAndTheZoneTakesTheScenesScript) {
  MakeScene(true);
  // This scene has no view item, so Creater returns null and logs the error instead of making a
  // zone.
  TestScene bare(-1);
  ZoneLoadData& zone = AddZone("Door");
  EXPECT_EQ(CZoneItem::Creater(&zone, &bare), nullptr);
  EXPECT_TRUE(log.Contains("Erreur ( CSpwItem \\ Creater ) : Erreur pointeur de warp invalide  !"));

  std::unique_ptr<CItem> made(CZoneItem::Creater(&zone, scene.get()));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetKind(), kItemZone);
  EXPECT_EQ(made->GetName(), "Door");
  EXPECT_EQ(made->GetScriptHandle(), scene->GetScriptHandle());
  EXPECT_EQ(made->GetNotifyData(), scene.get());
  auto* item = static_cast<CZoneItem*>(made.get());
  EXPECT_TRUE(item->HitTestZone(150, 150));
  // Release empties the zone but does not delete the object, which stays with the unique pointer
  // until the test ends.
  item->Release();
  EXPECT_FALSE(item->HitTestZone(150, 150)) << "a released zone has no points";
}

}  // namespace
}  // namespace scenetest
