/*
 * Drives a CShooter against a scene made of plain maps and checks which bullets hit which targets
 * and how explosions are shown. A test places entities in the maps, adds targets, bullets or
 * explosions by call or by text command, then runs updates through Frame(), which returns the
 * events of that one update as text. The shooter owns the scene, while the fixture keeps a plain
 * pointer to it for moving things between frames. A new bullet needs one update to give its path a
 * start before a later one can report a hit.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/Shooter.h"

namespace {

// The position of -1, -1 marks an item that was never moved; the reset test relies on it.
struct FakeItem {
  bool visible = false;
  bool playing = false;
  float x = -1, y = -1;
};

// A scene seen through `view`: the shooter's path point of a bullet is the
// view's place moved by minus the bullet's entity position, in the view's
// axes.
class FakeScene : public CShooterScene {
 public:
  // A null frame stands for the time when no scene is current, during which an update must leave
  // the shooter's lists alone.
  const CFrame3D* ViewFrame() override { return current ? &view : nullptr; }
  C3DVector EntityPosition(const std::string& name) override {
    const auto found = positions.find(name);
    return found != positions.end() ? found->second : C3DVector();
  }
  // Unlike EntityPosition, which gives a default vector for an unknown name, this one reports the
  // failure.
  bool EntityFrame(const std::string& name, CFrame3D& frame) override {
    if (positions.count(name) == 0) return false;
    frame.SetPosition(CFrame3D::Root(), positions[name]);
    return true;
  }
  // Records the name and moves nothing, so a test has to place a new bullet itself with
  // MoveBullet.
  void SetEntityFrame(const std::string& name, const CFrame3D&) override { framesSet.push_back(name); }
  bool PlayExplosion(const std::string& name) override {
    if (items.count(name) == 0) return false;
    items[name].visible = items[name].playing = true;
    return true;
  }
  // Nothing means the item does not exist, false that its animation has ended. The shooter drops
  // the explosion in both cases but hides the item only in the second.
  std::optional<bool> IsExplosionPlaying(const std::string& name) override {
    if (items.count(name) == 0) return std::nullopt;
    return items[name].playing;
  }
  // The map access creates a missing item, here and in HideExplosion. The scene change test
  // depends on that: a call for an item that is gone would leave the map no longer empty.
  void MoveExplosion(const std::string& name, float x, float y) override {
    items[name].x = x;
    items[name].y = y;
  }
  void HideExplosion(const std::string& name) override { items[name].visible = false; }
  // The point passes through unchanged, so the explosion tests can compare an item's x and y
  // directly with a place in the view's axes.
  C3DVector Project(const C3DVector& p) override { return p; }
  void Notify(const std::string& item, const char* event) override { heard += item + ":" + event + ";"; }

  bool current = true;
  CFrame3D view;
  std::map<std::string, C3DVector> positions;
  std::map<std::string, FakeItem> items;
  std::vector<std::string> framesSet;
  std::string heard;
};

class ShooterTest : public ::testing::Test {
 protected:
  // Members are initialised in the order of their declaration, so m_scene must stay declared
  // before m_shooter, which takes ownership of the pointer stored in it.
  ShooterTest() : m_scene(new FakeScene), m_shooter(std::unique_ptr<CShooterScene>(m_scene)) {}

  // The bullet's path point goes to (x, y, z) of the view's axes, z ahead.
  void MoveBullet(const std::string& name, float x, float y, float z) {
    // The signs are turned because the shooter subtracts the entity position: asking for z = 9
    // stores -9, which comes out as 9 ahead.
    m_scene->positions[name] = C3DVector(-x, -y, -z);
  }
  // The view stands away from the origin and looks along the root's x axis.
  void MoveAndTurnView() {
    m_scene->view.SetPosition(CFrame3D::Root(), C3DVector(2, -1, 4));
    m_scene->view.SetRotation(CFrame3D::Root(), CQuaternion(C3DVector(0, 1, 0), 1.5707964f));
  }
  // A point of the root's space, given in the view's axes.
  C3DVector Seen(float x, float y, float z) const { return m_scene->view.LocalToWorld(C3DVector(x, y, z)); }
  // A new bullet through (x, y) of the view's axes, from 9 to 11 ahead:
  // whether it hit.
  bool ShotHits(float x, float y) {
    // Adding the name again restarts the bullet, so no path is left from the previous shot. The
    // first frame records the point at 9, and the second tests the stretch from 9 to 11, which
    // crosses a target standing at 10.
    m_shooter.AddBullet("b");
    MoveBullet("b", x, y, 9);
    Frame();
    MoveBullet("b", x, y, 11);
    return !Frame().empty();
  }
  std::string Frame() {
    m_scene->heard.clear();
    m_shooter.Update();
    return m_scene->heard;
  }

  FakeScene* m_scene;  // owned by the shooter
  CShooter m_shooter;
};

TEST_F(ShooterTest, ABulletIsTestedFromItsSecondUpdateOnAgainstAFacingRectangle) {
  m_scene->positions["target"] = C3DVector(0, 0, 10);
  EXPECT_TRUE(m_shooter.Command("ShooterAddTarget", "target 50 30"));
  // The command is written in lower case here and in mixed case above; both are accepted.
  EXPECT_TRUE(m_shooter.Command("shooteraddbullet", "Bullet"));
  EXPECT_EQ(m_scene->framesSet, std::vector<std::string>{"Bullet"}) << "the bullet starts at the camera";
  MoveBullet("Bullet", 0, 0, 9);
  EXPECT_EQ(Frame(), "") << "a fresh bullet is not tested";
  MoveBullet("Bullet", 0, 0, 11);
  EXPECT_EQ(Frame(), "Bullet:ShooterBulletHit;target:ShooterTargetHit;");
  EXPECT_EQ(Frame(), "") << "a still bullet has no path";
}

// The sizes are half extents in hundredths: 50 reaches 0.5 to either side and 30 reaches 0.3 up
// and down. So x = 0.49 hits and 0.51 misses. The same target serves all rows, which shows that a
// hit does not remove it.
TEST_F(ShooterTest, TheRectangleOf50By30HundredthsIsOneWideAndPointSixHigh) {
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{0.49f, 0, true},  {0.51f, 0, false}, {-0.49f, 0, true}, {-0.51f, 0, false},
               {0, 0.29f, true},  {0, 0.31f, false}, {0, -0.29f, true}, {0.45f, 0.25f, true}};
  m_scene->positions["t"] = C3DVector(0, 0, 10);
  m_shooter.Command("ShooterAddTarget", "t 50 30");
  for (const Case& c : cases) EXPECT_EQ(ShotHits(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ShooterTest, TheOffsetsMoveTheRectangleAwayFromItsEntity) {
  m_scene->positions["robot"] = C3DVector(0, 0, 10);
  // The words are the target's name, its entity, two half sizes and two offsets, again in
  // hundredths; words after them are ignored. The rectangle reaches 0.1 around a centre at y = 1,
  // so a bullet at y = 0 passes below it.
  m_shooter.Command("ShooterAddTargetEx", "head robot 10 10 0 100 extra words");
  ASSERT_EQ(m_shooter.GetTargets().count("head"), 1u);
  EXPECT_EQ(m_shooter.GetTargets().at("head").entity, "robot");
  m_shooter.AddBullet("b");
  MoveBullet("b", 0, 0, 9);
  Frame();
  MoveBullet("b", 0, 0, 11);
  EXPECT_EQ(Frame(), "") << "the rectangle stands one unit up";
  m_shooter.AddBullet("b");
  MoveBullet("b", 0, 1, 9);
  Frame();
  MoveBullet("b", 0, 1, 11);
  EXPECT_EQ(Frame(), "b:ShooterBulletHit;head:ShooterTargetHit;");
}

// The bullet's move from 9 to 11 would hit, yet nothing is heard, because the update carries out
// the removals before it tests paths. Removing a name twice, or one that was never added, does no
// harm.
TEST_F(ShooterTest, RemovalsTakeEffectAtTheNextUpdate) {
  m_scene->positions["t"] = C3DVector(0, 0, 10);
  m_shooter.AddTarget("t", "t", 50, 50, 0, 0);
  m_shooter.AddBullet("b");
  MoveBullet("b", 0, 0, 9);
  Frame();
  MoveBullet("b", 0, 0, 11);
  m_shooter.RemoveBullet("b");
  m_shooter.RemoveBullet("b");
  m_shooter.RemoveBullet("none");
  m_shooter.RemoveTarget("t");
  EXPECT_EQ(m_shooter.GetBullets().size(), 1u);
  EXPECT_EQ(m_shooter.GetTargets().size(), 1u) << "removed only at the next update";
  EXPECT_EQ(Frame(), "");
  EXPECT_TRUE(m_shooter.GetBullets().empty());
  EXPECT_TRUE(m_shooter.GetTargets().empty());
}

// While there is no target, an update sets the bullet's previous point to the origin and not to
// its last place. The third update therefore tests 0 to 20 and crosses the target at 10, although
// the bullet stood at 20 throughout.
TEST_F(ShooterTest, WithoutATargetThePathRestartsAtTheOrigin) {
  m_shooter.AddBullet("b");
  MoveBullet("b", 0, 0, 20);
  Frame();
  Frame();
  EXPECT_FLOAT_EQ(m_shooter.GetBullets().at("b").previous.z, 0) << "no target: the origin";
  m_scene->positions["t"] = C3DVector(0, 0, 10);
  m_shooter.AddTarget("t", "t", 50, 50, 0, 0);
  EXPECT_EQ(Frame(), "b:ShooterBulletHit;t:ShooterTargetHit;") << "from the origin to z = 20";
}

// A shot added again under its name starts from the camera with no path:
// only its next move is tested.
TEST_F(ShooterTest, ABulletAddedAgainUnderItsNameStartsAfresh) {
  const struct {
    bool added;
    float ahead;
    const char* heard;
  } steps[] = {{true, 9, ""}, {true, 11, ""}, {false, 12, ""}, {false, 9, "b:ShooterBulletHit;t:ShooterTargetHit;"}};
  m_scene->positions["t"] = C3DVector(0, 0, 10);
  m_shooter.AddTarget("t", "t", 50, 50, 0, 0);
  // In the second step a kept path from 9 to 11 would hit, so silence proves the restart. The
  // third moves from 11 to 12 and stays behind the target at 10; the fourth goes back from 12 to 9
  // and crosses it.
  for (const auto& step : steps) {
    if (step.added) m_shooter.AddBullet("b");
    MoveBullet("b", 0, 0, step.ahead);
    EXPECT_EQ(Frame(), step.heard) << step.ahead;
  }
}

// Seen from a view that stands elsewhere and looks another way, the target
// still spans the view's own right and up axes.
TEST_F(ShooterTest, ATargetFacesAMovedAndTurnedView) {
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{0, 0, true}, {0.45f, 0, true}, {-0.45f, 0, true}, {0, 0.45f, false}, {0.55f, 0, false}};
  MoveAndTurnView();
  m_scene->positions["t"] = Seen(0, 0, 10);
  // Half extents of 0.5 and 0.1 make the rectangle wide and flat. A shot 0.45 to the side hits and
  // one 0.45 up misses, so exchanged axes would fail the test.
  m_shooter.AddTarget("t", "t", 50, 10, 0, 0);
  for (const Case& c : cases) EXPECT_EQ(ShotHits(c.x, c.y), c.hit) << c.x << "," << c.y;
}

TEST_F(ShooterTest, AnExplosionIsShownWhereAMovedAndTurnedViewSeesIt) {
  MoveAndTurnView();
  m_scene->positions["wreck"] = Seen(0.25f, 0.5f, 3);
  m_scene->items["boom"];
  m_shooter.AddExplosion("wreck", "boom");
  Frame();
  EXPECT_NEAR(m_scene->items["boom"].x, 0.25f, 1e-5f);
  EXPECT_NEAR(m_scene->items["boom"].y, 0.5f, 1e-5f);
}

// A removal asked for earlier is kept through updates without a scene and carried out at the first
// one that has a scene again.
TEST_F(ShooterTest, NothingHappensWhileNoSceneIsCurrent) {
  m_shooter.AddBullet("b");
  m_shooter.RemoveBullet("b");
  m_scene->current = false;
  Frame();
  EXPECT_EQ(m_shooter.GetBullets().size(), 1u);
  m_scene->current = true;
  Frame();
  EXPECT_TRUE(m_shooter.GetBullets().empty());
}

TEST_F(ShooterTest, ExplosionsFollowTheirPlaceUntilTheirAnimationEnds) {
  m_scene->positions["wreck"] = C3DVector(0.25f, 0.5f, 3);
  m_scene->items["boom"];
  m_shooter.Command("ShooterAddExplosion", "wreck boom");
  m_shooter.AddExplosion("wreck", "missing");
  ASSERT_EQ(m_shooter.GetExplosions().size(), 1u) << "an item not found is not kept";
  EXPECT_TRUE(m_scene->items["boom"].visible);
  Frame();
  EXPECT_FLOAT_EQ(m_scene->items["boom"].x, 0.25f);
  EXPECT_FLOAT_EQ(m_scene->items["boom"].y, 0.5f);
  m_scene->items["boom"].playing = false;
  Frame();
  EXPECT_FALSE(m_scene->items["boom"].visible);
  EXPECT_TRUE(m_shooter.GetExplosions().empty());
}

TEST_F(ShooterTest, AnExplosionWhoseItemIsGoneAfterASceneChangeIsDropped) {
  m_scene->positions["wreck"] = C3DVector(0, 0, 3);
  m_scene->items["boom"];
  m_shooter.AddExplosion("wreck", "boom");
  m_scene->items.clear();  // another scene, without the item
  Frame();
  EXPECT_TRUE(m_shooter.GetExplosions().empty());
  EXPECT_TRUE(m_scene->items.empty()) << "nothing was moved or hidden";
}

// Reset forgets the explosion without hiding its item, and the later update no longer moves it,
// hence the untouched -1. The unknown command at the end is answered with false.
TEST_F(ShooterTest, ResetLeavesARunningExplosionVisibleAndUnmoved) {
  m_scene->positions["wreck"] = C3DVector(0.25f, 0.5f, 3);
  m_scene->items["boom"];
  m_shooter.AddExplosion("wreck", "boom");
  m_shooter.Command("ShooterReset", "");
  Frame();
  EXPECT_TRUE(m_scene->items["boom"].visible);
  EXPECT_FLOAT_EQ(m_scene->items["boom"].x, -1);
  EXPECT_FALSE(m_shooter.Command("ShooterFire", "b"));
}

}  // namespace
