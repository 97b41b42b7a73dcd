// The sprite item: frames that advance with game time (looping or not,
// forwards or backwards), box and pixel hit tests that agree with the
// drawn frame, hover and click notifications, clones and display resets.
#include "scene/SprItem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "display/InputDispatch.h"
#include "display/Surface.h"
#include "script/ScriptManager.h"
#include "tests/scene/SpriteFixture.h"

namespace spritetest {
namespace {

constexpr int kDesignWidth = 640;
constexpr int kDesignHeight = 480;

// The hole in the middle separates the two hit tests: a point there lies inside the frame's box
// but on a transparent pixel.
const std::vector<std::string> kRing = {"RRRRR", "R...R", "R...R", "RRRRR"};

class SprItemTest : public SpriteFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(screen.Create(640, 480, CPixelFormat(PIXEL_X8R8G8B8)));
    std::vector<plat::SpriteFrame> frames;
    // The frames are 4, 5, 6 and 7 pixels wide, so an item's width tells which frame is current
    // and the widest is the last.
    for (int i = 0; i < 4; ++i) frames.push_back({Block(4 + i, 3), 0, 0});
    PutSprite("Spr\\Four.spr", frames);
    PutSprite("Spr\\One.spr", {{Block(6, 6), 0, 0}});
    PutSprite("Spr\\Ring.spr", {{Picture(kRing), 1, 2}, {Block(3, 3), 0, 0}});
  }

  // A sprite item drawing on the test's screen.
  CSprItem& Make(const char* file, int period, float x = 0.0f, float y = 0.0f, bool exportCoordinates = false) {
    // Each item is held by pointer, so the reference returned here stays valid when a later Make
    // grows the vector.
    items.push_back(std::make_unique<CSprItem>());
    CSprItem& item = *items.back();
    EXPECT_TRUE(item.Create("item", file, period, x, y, kDesignWidth, kDesignHeight, false, exportCoordinates));
    item.SetDrawSurface(&screen);
    item.SetPosition(x, y);  // boxes that follow the frame's zone need the surface
    return item;
  }

  // Declared before the items because members are destroyed in reverse order: the items hold a
  // pointer to this surface and must go first.
  CMemorySurface screen;
  std::vector<std::unique_ptr<CSprItem>> items;
};

TEST_F(SprItemTest, FramesAdvanceWithGameTime) {
  struct Case {
    const char* file;
    int period;
    bool looping, reversed;
    std::vector<int> times;   // game times of the updates, the first one starting the timer
    std::vector<int> frames;  // the frame after each update
    const char* why;
  };
  // Whole periods since the previous update become frame steps and the remainder is carried over.
  // In the first case 350 ms at 100 ms is three steps with 50 ms left. In the long pause,
  // 2000000000 / 66 is 30303030 whole steps, and 30303030 modulo 4 frames is 2.
  const Case cases[] = {
      {"Spr\\Four.spr", 100, true, false, {1000, 1350}, {0, 3}, "350 ms after the first update: three frames"},
      {"Spr\\Four.spr", 100, true, false, {0, 99, 100, 200, 300, 400}, {0, 0, 1, 2, 3, 0}, "wraps to frame 0"},
      {"Spr\\Four.spr", 100, false, false, {0, 250, 900, 5000}, {0, 2, 3, 3}, "stops on the last frame"},
      {"Spr\\Four.spr", 100, true, true, {0, 100, 200}, {0, 3, 2}, "backwards wraps to the last frame"},
      {"Spr\\Four.spr", 100, false, true, {0, 100, 200}, {0, 0, 0}, "backwards stops on frame 0"},
      {"Spr\\Four.spr", 66, true, false, {0, 2000000000}, {0, 2}, "a long pause is counted, not stepped through"},
      {"Spr\\One.spr", 100, true, false, {0, 500}, {0, 0}, "one frame never animates"},
      {"Spr\\Four.spr", 0, true, false, {0, 500}, {0, 0}, "period 0 never animates"},
  };
  for (const Case& c : cases) {
    CSprItem& item = Make(c.file, c.period);
    item.looping = c.looping;
    item.reversed = c.reversed;
    item.Animate(true);
    for (size_t i = 0; i < c.times.size(); ++i) {
      item.Update(c.times[i]);
      EXPECT_EQ(item.GetFrame(), c.frames[i]) << c.why << ", update " << i;
    }
  }
  // Animate is not called here: an item created with a period runs from the start.
  CSprItem& timed = Make("Spr\\Four.spr", 100);
  timed.Update(1000);
  timed.Update(1350);
  EXPECT_EQ(timed.GetFrameTimer(), 50);
  timed.Animate(false);
  // The update while stopped still moves the item's clock, but keeps the 50 ms already on the
  // frame timer. After the restart, 50 more ms complete one period and frame 3 wraps to 0.
  // Counting the stopped time as well would give 750 ms, seven steps, and end on frame 2.
  timed.Update(2000);
  EXPECT_EQ(timed.GetFrame(), 3) << "stopped";
  timed.Animate(true);
  timed.Update(2050);
  EXPECT_EQ(timed.GetFrame(), 0);
  CSprItem& still = Make("Spr\\Four.spr", 0);
  still.Animate(true);
  EXPECT_FALSE(still.IsAnimating()) << "no period, no animation";
}

TEST_F(SprItemTest, SizesComeFromTheFramesAndTheDesignSize) {
  CSprItem& item = Make("Spr\\Four.spr", 0);
  // Sizes are fractions of the design size, not pixels: frame 0 is 4 of 640 wide. The maximum is
  // taken over all frames, here the 7 pixels of frame 3, whichever frame is current.
  EXPECT_FLOAT_EQ(item.GetWidth(), 4.0f / kDesignWidth);
  EXPECT_FLOAT_EQ(item.GetHeight(), 3.0f / kDesignHeight);
  EXPECT_FLOAT_EQ(item.GetMaxWidth(), 7.0f / kDesignWidth);
  item.SetFrame(2);
  EXPECT_FLOAT_EQ(item.GetWidth(), 6.0f / kDesignWidth);
  item.SetFrame(4);
  EXPECT_EQ(item.GetFrame(), 2) << "a frame out of range is ignored";
}

TEST_F(SprItemTest, HitTestsAgreeWithTheDrawnFrame) {
  // At pixel (100, 50) with its offset (1, 2): the ring covers (101..105, 52..55).
  CSprItem& item = Make("Spr\\Ring.spr", 0, 100.0f / 640, 50.0f / 480);
  item.Update(0);
  // With the surface zeroed first, any non-zero pixel after OnPaint was written by the item, which
  // makes the screen itself the reference for the pixel test.
  std::memset(screen.pixels, 0, size_t(screen.RowBytes()) * screen.height);
  item.OnPaint();
  for (bool pixels : {false, true}) {
    item.pixelHitTest = pixels;
    // The scan reaches a few pixels past the box on every side, so hits that spill over an edge
    // are caught as well as misses inside. The hole, (102..104, 53..54), must hit in box mode and
    // miss in pixel mode.
    for (int y = 48; y < 60; ++y) {
      for (int x = 98; x < 110; ++x) {
        uint32_t drawn = 0;
        std::memcpy(&drawn, screen.Row(y) + x * 4, 4);
        const bool inBox = x >= 101 && x <= 105 && y >= 52 && y <= 55;
        const bool expected = pixels ? drawn != 0 : inBox;
        // Pixel centres, so that rounding picks the pixel itself.
        EXPECT_EQ(item.HitTest((x + 0.25f) / 640, (y + 0.25f) / 480), expected)
            << (pixels ? "pixel" : "box") << " test at " << x << "," << y;
      }
    }
  }
  // Pixel (102, 52) is on the ring's opaque top row and was hit in both modes above, so only the
  // hidden state can make this test fail to hit.
  item.SetVisible(false);
  EXPECT_FALSE(item.HitTest(102.0f / 640, 52.0f / 480));
}

TEST_F(SprItemTest, HoverAndClicksReachTheScriptAtOnce) {
  const char* script = R"(
S = {}
function S.UnInitialize() end
heard = ""
function S.SpriteNotify(name, over, click) heard = heard .. name .. over .. click .. ";" end
)";
  PutFile("S.SCP", std::vector<uint8_t>(script, script + std::strlen(script)));
  CScriptManager& scripts = *core->GetScriptManager();
  ASSERT_TRUE(scripts.Create(nullptr));
  const int handle = NewScriptHandle();
  ASSERT_TRUE(scripts.CreateScript(nullptr, handle, "S.SCP"));
  // Half of 640 x 480 puts the 6 x 6 frame at (320..325, 240..245), so the pointer at (322, 242)
  // is over it and (400, 400) is not.
  CSprItem& item = Make("Spr\\One.spr", 0, 0.5f, 0.5f);
  item.SetScriptHandle(handle);
  item.SetNotify(true, nullptr);

  struct Step {
    int x, y;
    bool left, previousLeft;
  };
  const Step steps[] = {
      {322, 242, false, false},  // over
      {322, 242, true, false},   // pressed: a click
      {322, 242, true, true},    // held: no click
      {400, 400, true, true},    // left
      {400, 400, false, false},  // still away: nothing
  };
  std::vector<bool> leftAfter;
  for (int i = 0; i < 5; ++i) {
    MousePosition.x = steps[i].x;
    MousePosition.y = steps[i].y;
    // Both button states are set anew for each step, because an update can clear the left button
    // in the core and that must not leak into the next step.
    core->m_leftButton = steps[i].left;
    core->m_previousLeftButton = steps[i].previousLeft;
    item.Update(i * 10);
    leftAfter.push_back(core->m_leftButton);
  }
  ScriptValue heard;
  // The global is read with no script update after the loop, so the notifications must have run
  // inside the item's own Update. Each entry is the name, then over, then click: "item11" is the
  // press over the item, "item00" the pointer leaving. The fifth step adds nothing.
  scripts.GetValueWithName("heard", heard);
  EXPECT_EQ(heard.text, "item10;item11;item10;item00;");
  EXPECT_EQ(leftAfter, (std::vector<bool>{false, false, false, true, false})) << "the button is taken while over";
  scripts.Close();
}

TEST_F(SprItemTest, ClonesShareTheSpriteUntilADisplayResetGivesThemTheirOwn) {
  // The owner is moved away from the defaults below, so that each check can tell a copied setting
  // from a default one. The updates at 0 and 250 leave it on frame 2 with 50 ms on its timer.
  CSprItem& owner = Make("Spr\\Four.spr", 100, 0.1f, 0.1f);
  owner.Update(0);
  owner.Update(250);
  owner.pixelHitTest = true;
  owner.looping = false;
  owner.SetEnabled(false);
  owner.SetScriptHandle(7);
  // Clone hands over ownership, so the caller deletes the result.
  std::unique_ptr<CSprItem> clone(owner.Clone("copy", 0.5f, 0.25f));
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->GetName(), "copy");
  EXPECT_EQ(clone->GetSprite(), owner.GetSprite());
  EXPECT_TRUE(clone->IsShared());
  EXPECT_EQ(clone->GetFrame(), 2);
  EXPECT_EQ(clone->GetFrameTimer(), owner.GetFrameTimer());
  EXPECT_EQ(clone->GetScriptHandle(), 7);
  EXPECT_FLOAT_EQ(clone->GetX(), 0.5f);
  EXPECT_FLOAT_EQ(clone->GetY(), 0.25f);
  EXPECT_TRUE(clone->IsEnabled()) << "enabled, looping and pixel hit take their defaults";
  EXPECT_TRUE(clone->looping);
  EXPECT_FALSE(clone->pixelHitTest);

  // Both items go through PreRefresh before either is refreshed, as the two share one sprite. The
  // log is cleared first because the comparison is with the whole text: exactly one recreation may
  // be reported for the pair.
  CLogCapture::Clear();
  owner.PreRefresh();
  clone->PreRefresh();
  owner.Refresh();
  clone->Refresh();
  EXPECT_EQ(CLogCapture::Text(), "Une instance n'a pas pu être refreshed correctement : recreation...\n");
  ASSERT_NE(clone->GetSprite(), nullptr);
  EXPECT_NE(clone->GetSprite(), owner.GetSprite());
  EXPECT_FALSE(clone->IsShared());
  EXPECT_EQ(clone->GetSprite()->GetFrameCount(), 4);
  EXPECT_EQ(clone->GetFrame(), 2) << "the frame stays";
  clone.reset();
  EXPECT_EQ(owner.GetSprite()->GetFrameCount(), 4) << "a clone that owns its copy leaves the owner's alone";
}

TEST_F(SprItemTest, ExportCoordinatesAndFailuresFollowTheSprite) {
  CSprItem& exported = Make("Spr\\Ring.spr", 0, 100.0f / 640, 50.0f / 480, true);
  SprZone zone{};
  // The zone starts at the item's position plus the frame's offset: (100, 50) + (1, 2) = (101,
  // 52). The ring is 5 x 4, so (105, 55) is its last pixel. Without export coordinates the offset
  // drops out.
  ASSERT_TRUE(exported.GetFrameRect(zone));
  EXPECT_EQ(zone.x, 101);
  EXPECT_EQ(zone.y, 52);
  EXPECT_TRUE(exported.HitTest(105.5f / 640, 55.5f / 480)) << "the box is the frame's zone";
  exported.UseExportCoordinate(false);
  ASSERT_TRUE(exported.GetFrameRect(zone));
  EXPECT_EQ(zone.x, 100);
  EXPECT_EQ(zone.y, 50);

  CSprItem failed;
  EXPECT_FALSE(failed.Create("bad", "Spr\\Missing.spr", 0, 0, 0, kDesignWidth, kDesignHeight, false, false));
  EXPECT_TRUE(CLogCapture::Contains("Erreur( CSprItem \\ Create ) : Erreur creation sprite !"));
  // After a failed Create and a Release there is no sprite left. Later calls must cope with that:
  // UseExportCoordinate logs an error and HitTest reports no hit.
  failed.Release();
  failed.UseExportCoordinate(false);
  EXPECT_TRUE(CLogCapture::Contains("Erreur( CSprItem \\ UseExportCoordinate ) : Erreur pointeur sprite invalide !"));
  EXPECT_FALSE(failed.HitTest(0.0f, 0.0f));
}

}  // namespace
}  // namespace spritetest
