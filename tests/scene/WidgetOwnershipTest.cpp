/*
 * Checks who destroys widgets and their items. The test classes count their own destructions in a
 * Deaths record, and the cases compare those counts after containers, widgets and the caller have
 * handed objects to one another. A container or widget destroys what it was given, while
 * RemoveChild and TakeItem pass that duty back to the caller. Each case declares its record first,
 * so that it outlives the objects that count themselves in it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "scene/Item.h"
#include "scene/Widget.h"

namespace {

// Counts how often widgets and items of the test are destroyed, so that a
// child deleted twice, or never, shows.
struct Deaths {
  int widgets = 0;
  int items = 0;
};

class CountedWidget : public CWidget {
 public:
  CountedWidget(const std::string& name, Deaths& deaths)
      : CWidget(name, 0, 0, 0.1f, 0.1f, 0, CWidget::kNoText, true, false), m_deaths(deaths) {}
  ~CountedWidget() override { ++m_deaths.widgets; }

 private:
  Deaths& m_deaths;
};

// An item whose Create passes or fails as it is told.
class CountedItem : public CItem {
 public:
  explicit CountedItem(Deaths& deaths) : CItem(kItemText), m_deaths(deaths) {}
  ~CountedItem() override { ++m_deaths.items; }
  bool Create(const std::string& name, bool succeeds) {
    Init(name, 0, 0, 0.1f, 0.1f);
    return succeeds;
  }

 private:
  Deaths& m_deaths;
};

TEST(WidgetOwnership, AContainerDestroysEachChildAndItsItemExactlyOnce) {
  Deaths deaths;
  {
    CWidgetContainer root("Root", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
    auto box = std::make_unique<CWidgetContainer>("Box", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
    auto leaf = std::make_unique<CountedWidget>("Leaf", deaths);
    leaf->SetItem(std::make_unique<CountedItem>(deaths));
    box->AddChild(std::move(leaf));
    box->AddChild(std::make_unique<CountedWidget>("Other", deaths), true);
    root.AddChild(std::move(box));
    root.AddChild(std::make_unique<CountedWidget>("Top", deaths));
    EXPECT_EQ(deaths.widgets, 0);
  }
  // Leaf, Other and Top make three. Root and Box are plain containers and are not counted, but Box
  // has to be destroyed for Leaf and Other to go.
  EXPECT_EQ(deaths.widgets, 3) << "the children of a child container go with it";
  EXPECT_EQ(deaths.items, 1);
}

TEST(WidgetOwnership, ARemovedChildBelongsToTheCallerAndAStrangerIsNotTaken) {
  Deaths deaths;
  CWidgetContainer root("Root", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  CWidgetContainer other("Other", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  CWidget* moved = root.AddChild(std::make_unique<CountedWidget>("Moved", deaths));
  CWidget* stranger = other.AddChild(std::make_unique<CountedWidget>("Stranger", deaths));
  EXPECT_EQ(root.RemoveChild(stranger), nullptr) << "a widget of another container is not ours to hand over";
  EXPECT_EQ(other.GetChildren().size(), 1u);

  other.AddChild(root.RemoveChild(moved));
  EXPECT_EQ(deaths.widgets, 0) << "a child moved between containers is not destroyed";
  EXPECT_TRUE(root.GetChildren().empty());
  ASSERT_EQ(other.GetChildren().size(), 2u);
  // AddChild without the front flag appends, so the moved widget follows Stranger at index 1, and
  // it is the same object as before.
  EXPECT_EQ(other.GetChildren()[1], moved);

  other.RemoveChild(moved).reset();
  EXPECT_EQ(deaths.widgets, 1) << "the caller's handle destroys it";
  EXPECT_EQ(other.GetChildren().size(), 1u);
}

TEST(WidgetOwnership, AWidgetKeepsTheItemItHoldsAndDeletesOnlyOneItReplaces) {
  Deaths deaths;
  CWidget widget("W", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  auto* first = new CountedItem(deaths);
  widget.SetItem(first);
  // Both calls pass the same object, so deleting the held item before storing the new one would
  // leave the widget with a dangling pointer.
  widget.SetItem(first);
  EXPECT_EQ(deaths.items, 0) << "the item given again is the one held";
  EXPECT_EQ(widget.GetItem(), first);
  widget.SetItem(std::make_unique<CountedItem>(deaths));
  EXPECT_EQ(deaths.items, 1) << "the replaced item is deleted";
  std::unique_ptr<CItem> taken(widget.TakeItem());
  EXPECT_EQ(widget.GetItem(), nullptr);
  EXPECT_EQ(deaths.items, 1) << "a taken item is the caller's";
  taken.reset();
  // The widget is already empty here. The count of 2 comes from the first item and the taken one,
  // and giving null adds nothing to it.
  widget.SetItem(nullptr);
  EXPECT_EQ(deaths.items, 2);
}

TEST(WidgetOwnership, AnItemWhoseCreateFailsIsDeletedAndNullTakesItsPlace) {
  Deaths deaths;
  // The arguments after the item go to its Create. With false, Create still runs Init but reports
  // failure, and the caller gets null instead of the item.
  std::unique_ptr<CountedItem> failed = CreatedItem(std::make_unique<CountedItem>(deaths), "Missing", false);
  EXPECT_EQ(failed, nullptr);
  EXPECT_EQ(deaths.items, 1) << "the failed item is deleted at once";
  std::unique_ptr<CountedItem> made = CreatedItem(std::make_unique<CountedItem>(deaths), "Made", true);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetName(), "Made");

  CWidgetContainer root("Root", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  auto widget = std::make_unique<CountedWidget>("Empty", deaths);
  widget->SetItem(CreatedItem(std::make_unique<CountedItem>(deaths), "Missing", false));
  EXPECT_EQ(root.AddChild(std::move(widget))->GetItem(), nullptr) << "the widget stands without its item";
  EXPECT_EQ(root.AddChild(std::unique_ptr<CWidget>()), nullptr) << "no widget, nothing added";
  EXPECT_EQ(root.GetChildren().size(), 1u);
}

}  // namespace
