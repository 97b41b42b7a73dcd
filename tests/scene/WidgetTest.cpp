/*
 * Checks the geometry and lookup rules of the widget tree: hit tests, placing, arranging,
 * aligning, scaling, name search, hint texts and the Draw and Update passes. Positions are
 * fractions of the container, so a place on the screen is worked out down the tree from a root
 * that covers all of it. The cases build small trees and compare the results with numbers that can
 * be worked out by hand. Containers take over the raw pointers given to AddChild, and widgets the
 * items given to SetItem, so a test may look at them afterwards but must not delete them.
 */
#include "scene/Widget.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WidgetTestKit.h"
#include "core/Core.h"
#include "scene/ItemRegistry.h"

namespace {

using widgettest::TestItem;

// Makes a widget for AddChild to take over. With resizable false the size is a fraction of the
// screen, even inside a smaller container; with true it is a fraction of the container.
CWidget* Leaf(const std::string& name, float x, float y, float w, float h, int mode = 0, bool resizable = false) {
  return new CWidget(name, x, y, w, h, mode, CWidget::kNoText, resizable, false);
}

class WidgetTest : public ::testing::Test {
 protected:
  void TearDown() override { CItemRegistry::Clear(); }
  CWidgetContainer root{"Root", 0, 0, 1, 1, 0, CWidget::kNoText, true, false};
};

// Turns a miss into a text, so that a null result can be compared and printed like a hit.
const char* NameOf(const CWidget* widget) { return widget != nullptr ? widget->GetName().c_str() : "(none)"; }

TEST_F(WidgetTest, HitTestAnswersTheLastChildFirstAndTheDeepestWidget) {
  root.AddChild(Leaf("under", 0.1f, 0.1f, 0.5f, 0.5f));
  root.AddChild(Leaf("over", 0.3f, 0.3f, 0.5f, 0.5f));
  // The flag puts this child at the head of the list, and the hit test starts from the tail. At
  // (0.15, 0.15), which both cover, "under" therefore answers before "front".
  root.AddChild(Leaf("front", 0.0f, 0.0f, 0.4f, 0.4f), true);
  auto* box = new CWidgetContainer("Box", 0.6f, 0.6f, 0.4f, 0.4f, 0, CWidget::kNoText, true, false);
  // On the screen this child starts at 0.6 + 0.4 * 0.5 = 0.8 on both axes, so (0.82, 0.82) reaches
  // it while (0.65, 0.65) meets the box alone.
  box->AddChild(Leaf("inner", 0.5f, 0.5f, 0.1f, 0.1f, 0, true));
  root.AddChild(box);
  auto* disabled = Leaf("disabled", 0.0f, 0.8f, 0.2f, 0.2f);
  disabled->SetEnabled(false);
  root.AddChild(disabled);
  auto* hidden = Leaf("hidden", 0.2f, 0.8f, 0.2f, 0.2f);
  hidden->SetVisible(false);
  root.AddChild(hidden);
  // These fractions are exact in binary, so the right edge is exactly 0.5 + 0.25 = 0.75 and the
  // edge cases do not hang on rounding.
  root.AddChild(Leaf("edge", 0.5f, 0.0f, 0.25f, 0.0625f));

  struct Case {
    float x, y;
    const char* expected;
    const char* why;
  } cases[] = {
      {0.35f, 0.35f, "over", "the child added last covers the earlier one"},
      {0.15f, 0.15f, "under", "a child added at the front is tested last"},
      {0.05f, 0.05f, "front", "alone under the mouse it answers"},
      {0.82f, 0.82f, "inner", "a widget inside a child container, placed relative to it"},
      {0.65f, 0.65f, "Box", "the container answers where no child does"},
      {0.1f, 0.9f, "Root", "a disabled child is skipped"},
      {0.3f, 0.9f, "hidden", "visibility is not tested"},
      {0.5f, 0.03125f, "edge", "the left edge is inside"},
      {0.75f, 0.03125f, "Root", "the right edge is outside"},
  };
  for (const Case& c : cases) EXPECT_STREQ(NameOf(root.HitTest(c.x, c.y)), c.expected) << c.why;

  root.SetEnabled(false);
  EXPECT_STREQ(NameOf(root.HitTest(0.35f, 0.35f)), "(none)") << "a container passes its flag to its children";
  // The qualified call sets the flag of this one widget and bypasses the container's version, so
  // the root's children stay disabled. That matters at (0.65, 0.65) below: "over" covers the point
  // too, but it is still off, so the root answers.
  root.CWidget::SetEnabled(true);
  box->SetEnabled(true);
  box->CWidget::SetEnabled(false);
  EXPECT_STREQ(NameOf(root.HitTest(0.82f, 0.82f)), "inner") << "a disabled container still returns its children";
  EXPECT_STREQ(NameOf(root.HitTest(0.65f, 0.65f)), "Root");
}

TEST_F(WidgetTest, ChildrenArePlacedByTheirLayoutMode) {
  // Container at (0.1, 0.2) of size 0.5 x 0.4; child stored at (0.2, 0.3) of size 0.25 x 0.5.
  CWidgetContainer parent("P", 0.1f, 0.2f, 0.5f, 0.4f, 0, CWidget::kNoText, true, false);
  // The child takes 0.25 of the width and leaves 0.75 free. Centred it starts after half of that,
  // at 0.1 + 0.5 * 0.375 = 0.2875, and at the right after all of it, at 0.475. The rows work the
  // same way with 0.5 free.
  const float atX = 0.1f + 0.5f * 0.2f, centreX = 0.1f + 0.5f * 0.75f * 0.5f, right = 0.1f + 0.5f * 0.75f;
  const float atY = 0.2f + 0.4f * 0.3f, centreY = 0.2f + 0.4f * 0.5f * 0.5f, bottom = 0.2f + 0.4f * 0.5f;
  const float left = 0.1f, top = 0.2f;
  // Indexed by layout mode, so the order of the rows matters. Modes 1 and 16 both centre the
  // child.
  const float expected[17][2] = {
      {atX, atY},     {centreX, centreY}, {centreX, atY},   {centreX, bottom}, {centreX, top}, {atX, centreY},
      {left, centreY}, {right, centreY},  {left, atY},      {atX, top},        {right, atY},   {atX, bottom},
      {left, bottom}, {right, bottom},    {left, top},      {right, top},      {centreX, centreY},
  };
  for (int mode = 0; mode < 17; ++mode) {
    CWidget child("c", 0.2f, 0.3f, 0.25f, 0.5f, mode, CWidget::kNoText, true, false);
    ASSERT_TRUE(parent.PlaceChild(&child));
    EXPECT_NEAR(child.GetPlacedX(), expected[mode][0], 1e-6f) << "mode " << mode;
    EXPECT_NEAR(child.GetPlacedY(), expected[mode][1], 1e-6f) << "mode " << mode;
  }
  EXPECT_FALSE(parent.PlaceChild(nullptr));
}

TEST_F(WidgetTest, AChildOfItemSizeIsStoredRelativeToItsContainerAndDrawnInScreenFractions) {
  auto* box = new CWidgetContainer("Box", 0.2f, 0.2f, 0.5f, 0.5f, 0, CWidget::kNoText, true, false);
  root.AddChild(box);
  auto* item = new TestItem("picture", 0.2f, 0.1f);
  // A size of -1 takes the item's size. The item is 0.2 by 0.1 of the screen and the box is 0.5
  // each way, so the child is stored as 0.4 by 0.2.
  auto* child = new CWidget("child", 0, 0, -1, -1, 0, CWidget::kNoText, true, false);
  child->SetItem(item);
  box->AddChild(child);
  EXPECT_FLOAT_EQ(child->GetWidth(), 0.4f);
  EXPECT_FLOAT_EQ(child->GetHeight(), 0.2f);

  root.Draw();
  ASSERT_EQ(item->painted.size(), 1u);
  // Drawing turns the stored 0.4 back into 0.4 * 0.5 = 0.2 of the screen. The item fills its
  // widget, so centring adds nothing to the box's x of 0.2.
  EXPECT_FLOAT_EQ(item->painted[0].width, 0.2f);
  EXPECT_FLOAT_EQ(item->painted[0].height, 0.1f);
  EXPECT_FLOAT_EQ(item->painted[0].x, 0.2f) << "alignment 16 centres the item in its widget";
  EXPECT_FLOAT_EQ(child->GetX(), 0.0f) << "the stored geometry is put back after the pass";
  EXPECT_FLOAT_EQ(child->GetWidth(), 0.4f);
}

TEST_F(WidgetTest, AContainerOfNoSizeLeavesItsChildrensSizeAlone) {
  // Making a size relative to this container would divide by 0, and the infinity would spread to
  // the placed position, so the size has to stay as it is.
  CWidgetContainer empty("MessageBox", 0.5f, 0.5f, 0, 0, 1, CWidget::kNoText, true, false);
  auto* child = new CWidget("button", 0, 0, -1, -1, 12, CWidget::kNoText, true, false);
  child->SetItem(new TestItem("button", 0.1f, 0.05f));
  empty.AddChild(child);
  EXPECT_TRUE(std::isfinite(child->GetWidth()) && std::isfinite(child->GetHeight()));
  EXPECT_TRUE(std::isfinite(child->GetPlacedX()) && std::isfinite(child->GetPlacedY()));
  empty.Draw();
  empty.Update(10);
}

TEST_F(WidgetTest, ArrangeSpreadsOrEqualisesTheChildren) {
  // In mode 3 three heights of 0.2 leave 0.4 for four gaps of 0.1, which gives 0.1, 0.4 and 0.7.
  // In mode 8 each child starts after the one before plus the spacing: 0.2 + 0.05 = 0.25, then
  // 0.25 + 0.1 + 0.05 = 0.4. Without room Arrange still returns true, so the children start at 0.9
  // to show that they stayed.
  struct Case {
    int mode;
    std::vector<float> heights;
    float spacing;
    std::vector<float> expectedY;
    const char* why;
  } cases[] = {
      {3, {0.2f, 0.2f, 0.2f}, 0, {0.1f, 0.4f, 0.7f}, "equal gaps above, between and below"},
      {3, {0.5f, 0.5f}, 0, {0.9f, 0.9f}, "no room: nothing moves"},
      {8, {0.2f, 0.1f, 0.2f}, 0.05f, {0.0f, 0.25f, 0.4f}, "stacked from the top with the spacing"},
      {8, {0.5f, 0.45f}, 0.05f, {0.9f, 0.9f}, "spacing included, no room left"},
  };
  for (const Case& c : cases) {
    CWidgetContainer list("List", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
    list.SetSpacing(c.spacing);
    for (float h : c.heights) list.AddChild(Leaf("c", 0.3f, 0.9f, 0.1f, h, 0, true));
    EXPECT_TRUE(list.Arrange(c.mode)) << c.why;
    for (size_t i = 0; i < c.expectedY.size(); ++i) {
      EXPECT_NEAR(list.GetChildren()[i]->GetY(), c.expectedY[i], 1e-6f) << c.why << ", child " << i;
      EXPECT_FLOAT_EQ(list.GetChildren()[i]->GetX(), 0.3f) << c.why;
    }
  }

  CWidgetContainer row("Row", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  row.AddChild(Leaf("a", 0, 0.5f, 0.2f, 0.1f, 0, true));
  row.AddChild(Leaf("b", 0, 0.5f, 0.4f, 0.3f, 0, true));
  row.AddChild(Leaf("fixed", 0, 0.5f, 0.1f, 0.05f, 0, false));
  EXPECT_TRUE(row.Arrange(4));
  // The widths add up to 0.7, and the remaining 0.3 makes four gaps of 0.075.
  EXPECT_NEAR(row.GetChildren()[1]->GetX(), 0.075f + 0.2f + 0.075f, 1e-6f);
  // Mode 2 gives the resizable children the largest width and height found, here 0.4 and 0.3 from
  // "b".
  EXPECT_TRUE(row.Arrange(2));
  EXPECT_FLOAT_EQ(row.GetChildren()[0]->GetWidth(), 0.4f);
  EXPECT_FLOAT_EQ(row.GetChildren()[0]->GetHeight(), 0.3f);
  EXPECT_FLOAT_EQ(row.GetChildren()[2]->GetWidth(), 0.1f) << "a fixed-size child keeps its size";
  EXPECT_FALSE(row.Arrange(5));
  CWidget leaf("leaf", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  EXPECT_TRUE(leaf.Arrange(3)) << "a leaf has nothing to arrange";

  // Now widths 0.4, 0.4, 0.1 and heights 0.3, 0.3, 0.05.
  row.SetSpacing(0.2f);
  struct Room {
    int mode;
    bool expected;
  } rooms[] = {{0, true}, {5, true}, {7, true}, {3, true}, {4, true}, {8, false}, {9, false}};
  // Mode 8 counts the spacing: heights of 0.65 and two gaps of 0.2 need 1.05, which is too much.
  // Modes 3 and 4 fit because the spacing is left out. A true answer does not promise that Arrange
  // will act, since it refused mode 5 above.
  for (const Room& r : rooms) EXPECT_EQ(row.CanArrange(r.mode), r.expected) << "mode " << r.mode;
}

TEST_F(WidgetTest, ItemsAreAlignedInsideTheirWidget) {
  // A text item of 0.1 by 0.1 leaves 0.3 by 0.2 free in the widget; centring takes half of that
  // and alignment 10 all of the width. Other kinds are shifted by half the item, 0.05: to the left
  // for the button in 9 and the sprite in 10, but right and down for the sprite in 16. Alignments
  // 0 and 11 keep the set offset of 0.01 as x for a text.
  struct Case {
    int alignment;
    int kind;
    float dx, dy;
  } cases[] = {
      {0, kItemText, 0.01f, 0.02f},     {1, kItemText, 0.15f, 0.1f},    {9, kItemText, 0.15f, 0.0f},
      {9, kItemButton, 0.1f, 0.0f},     {10, kItemText, 0.3f, 0.0f},    {10, kItemSprite, 0.25f, 0.0f},
      {11, kItemText, 0.01f, 0.2f},     {11, kItemButton, 0.2f, 0.25f}, {16, kItemText, 0.15f, 0.1f},
      {16, kItemSprite, 0.2f, 0.15f},   {5, kItemText, 0.15f, 0.1f},
  };
  for (const Case& c : cases) {
    CWidget widget("w", 0, 0, 0.4f, 0.3f, 0, CWidget::kNoText, false, false);
    widget.SetItem(new TestItem("i", 0.1f, 0.1f, c.kind));
    widget.SetAlignment(c.alignment);
    widget.SetItemOffset(0.01f, 0.02f);
    float dx = -1, dy = -1;
    ASSERT_TRUE(widget.GetItemOffset(dx, dy));
    EXPECT_NEAR(dx, c.dx, 1e-6f) << "alignment " << c.alignment << " kind " << c.kind;
    EXPECT_NEAR(dy, c.dy, 1e-6f) << "alignment " << c.alignment << " kind " << c.kind;
  }
  // The item is wider than its widget, so centring would give (0.05 - 0.1) / 2 = -0.025.
  CWidget narrow("n", 0, 0, 0.05f, 0.05f, 0, CWidget::kNoText, false, false);
  narrow.SetItem(new TestItem("i", 0.1f, 0.1f));
  float dx = -1, dy = -1;
  narrow.GetItemOffset(dx, dy);
  EXPECT_EQ(dx, 0.0f) << "a negative offset becomes 0";
  EXPECT_TRUE(narrow.DeleteItem());
  EXPECT_FALSE(narrow.DeleteItem());
  EXPECT_FALSE(narrow.GetItemOffset(dx, dy));
}

TEST_F(WidgetTest, NamesSizesAndHintTexts) {
  root.AddChild(Leaf("Inventory", 0, 0, 0.1f, 0.1f));
  EXPECT_STREQ(NameOf(root.FindByName("INVENTORY")), "Inventory");
  EXPECT_EQ(root.FindByName("root"), nullptr) << "the container's own name is not compared";
  auto* bar = new CWidgetContainer("Bar", 0, 0, 1, 0.2f, 0, CWidget::kNoText, true, false);
  bar->AddChild(Leaf("Gauge", 0, 0, 0.1f, 0.1f));
  root.AddChild(bar);
  EXPECT_EQ(root.FindByName("bar"), bar) << "a child container is found by its parent";
  EXPECT_EQ(bar->FindByName("Bar"), nullptr) << "but not by itself";
  EXPECT_STREQ(NameOf(root.FindByName("GAUGE")), "Gauge") << "and its children through it";

  CWidget sized("s", 0, 0, 0.2f, 0.2f, 0, CWidget::kNoText, true, false);
  auto* item = new TestItem("i", 0.05f, 0.05f);
  sized.SetItem(item);
  EXPECT_TRUE(sized.Scale(1, 1));
  EXPECT_FLOAT_EQ(item->GetWidth(), 0.05f) << "a scale by 1 changes nothing";
  // The widget grows from 0.2 to 0.4 by 0.1, and the item takes that size. Its own 0.05 is not
  // multiplied, which would give 0.1 by 0.025.
  EXPECT_TRUE(sized.Scale(2, 0.5f));
  EXPECT_FLOAT_EQ(item->GetWidth(), 0.4f);
  EXPECT_FLOAT_EQ(item->GetHeight(), 0.1f);
  CWidget fixed("f", 0, 0, 0.2f, 0.2f, 0, CWidget::kNoText, false, false);
  auto* fixedItem = new TestItem("i", 0.05f, 0.05f);
  fixed.SetItem(fixedItem);
  EXPECT_FALSE(fixed.SetSize(0.5f, 0.5f));
  EXPECT_FALSE(fixed.Scale(2, 2));
  EXPECT_FLOAT_EQ(fixedItem->GetWidth(), 0.05f);
  EXPECT_FLOAT_EQ(fixed.GetWidth(), 0.2f);

  // The hint texts are looked up by id through the core, so one is installed for this part and
  // taken out again at the end.
  CCore::SetInstance(new CCore);
  CWidget hinted("h", 0, 0, 0.1f, 0.1f, 0, 0, false, false);
  EXPECT_FALSE(hinted.HasText());
  hinted.SetTextId(0);
  EXPECT_EQ(hinted.GetTextId(), 0) << "the same id changes nothing";
  hinted.SetTextId(4242);
  EXPECT_FALSE(hinted.HasText()) << "an id the table does not hold gives no hint";
  hinted.SetText("Open the door");
  EXPECT_TRUE(hinted.HasText());
  EXPECT_EQ(hinted.GetTextId(), CWidget::kLiteralText);
  hinted.SetText("");
  EXPECT_FALSE(hinted.HasText());
  EXPECT_EQ(hinted.GetTextId(), CWidget::kNoText);
  CCore::SetInstance(nullptr);
}

TEST_F(WidgetTest, UpdateCentresButtonsAndSpritesAndReachesEveryItem) {
  auto* box = new CWidgetContainer("Box", 0.5f, 0.5f, 0.5f, 0.5f, 0, CWidget::kNoText, true, false);
  root.AddChild(box);
  auto* button = new TestItem("button", 0.1f, 0.1f, kItemButton);
  // The child is not resizable, so it keeps 0.25 of the screen inside the half-size box. The
  // button of 0.1 is centred in it, at 0.5 + 0.075 = 0.575.
  auto* child = Leaf("child", 0, 0, 0.25f, 0.25f);
  child->SetItem(button);
  box->AddChild(child);
  root.Update(40);
  EXPECT_EQ(button->updates, 1);
  EXPECT_FLOAT_EQ(button->GetX(), 0.5f + (0.25f - 0.1f) / 2);
  EXPECT_EQ(child->GetLastUpdate(), 40u);
}

}  // namespace
