/*
 * Checks who holds the main interface's bar when a module screen comes and goes, and how a module
 * screen copes with parts that are missing. The bar is a widget that moves from the main
 * interface's root to the screen's and must be back before the screen's widgets are deleted. The
 * tests follow the same widget pointer through both roots and count the Attach and Detach calls,
 * which have to pair up.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/ModuleInterface.h"
#include "game/Zoomer.h"
#include "scene/Widget.h"
#include "tests/gameboot/ModuleHarness.h"

namespace gameboot {
namespace {

using ModuleBase = ModuleHarness;

// One of the scripts SetUp writes, so a false from Create below comes from the screen itself and
// not from a missing file.
constexpr const char* kScript = "scp\\TW9ZoomerInterface.scp";

// A screen that borrows the bar and then gives up its Create, leaving the
// bar to the base.
class CGivingUpScreen : public CModuleInterface {
 public:
  using CModuleInterface::CModuleInterface;
  bool Create(const std::string& scriptFile) override {
    if (!CInterface::Create(scriptFile)) return false;
    // Borrowed before the false, so the caller gets a failed screen that still holds the bar.
    BorrowBar();
    return false;
  }
  using CInterface::Create;
  // Opens AddWidget to the test, with a place and size in design pixels and 7 as the text id.
  CWidget* Add(std::unique_ptr<CItem> item) { return AddWidget("Made", 512, 384, 256, 192, 7, std::move(item)); }
};

TEST_F(ModuleBase, TheBorrowedBarGoesBackWhenItsHolderGoesEvenOnAnEarlyReturn) {
  BootGame();
  CWidget* bar = Main().FindWidget("BaseInterf");
  ASSERT_NE(bar, nullptr);
  CWidgetContainer screen("Screen", 0, 0, 1, 1, 0, CWidget::kNoText, true, false);
  // A scope of its own for the borrower: the early return skips GiveBack, which leaves the return
  // of the bar to the destructor.
  const auto borrowAndLeave = [&] {
    CBorrowedBar borrowed;
    borrowed.Borrow(&Main(), &screen);
    borrowed.Borrow(&Main(), &screen);
    if (screen.Contains(bar)) return true;
    borrowed.GiveBack();
    return false;
  };
  ASSERT_TRUE(borrowAndLeave()) << "the bar joined the screen";
  EXPECT_FALSE(screen.Contains(bar));
  EXPECT_TRUE(Main().GetRoot()->Contains(bar)) << "and went back as the borrower went";
  EXPECT_EQ(MainCalls("Attach").size(), 1u) << "a second borrow of a borrowed bar does nothing";
  EXPECT_EQ(MainCalls("Detach").size(), 1u);

  CBorrowedBar withoutMain;
  withoutMain.Borrow(nullptr, &screen);
  EXPECT_FALSE(withoutMain.IsBorrowed()) << "without a main interface there is nothing to borrow";
}

TEST_F(ModuleBase, AScreenThatGivesUpAfterBorrowingTheBarGivesItBackAsItGoes) {
  BootGame();
  CWidget* bar = Main().FindWidget("BaseInterf");
  ASSERT_NE(bar, nullptr);
  auto screen = std::make_unique<CGivingUpScreen>(640, 480, &Main());
  EXPECT_FALSE(screen->Create(kScript));
  EXPECT_TRUE(screen->IsBarBorrowed());
  EXPECT_TRUE(screen->GetRoot()->Contains(bar));
  // Destroying the screen is the step under test: were the bar still among its children, it would
  // be deleted and the pointer compared below would dangle.
  screen.reset();
  EXPECT_TRUE(Main().GetRoot()->Contains(bar)) << "the bar is not deleted with the screen's widgets";
  EXPECT_EQ(Main().FindWidget("BaseInterf"), bar);
  EXPECT_EQ(MainCalls("Detach").size(), 1u);
}

TEST_F(ModuleBase, AWidgetWhoseItemCouldNotBeMadeStandsEmptyAtItsDesignPlace) {
  BootGame();
  CGivingUpScreen screen(640, 480, &Main());
  // The false is expected and passed over; the screen still has its root and can take widgets.
  screen.Create(kScript);
  CWidget* widget = screen.Add(nullptr);
  ASSERT_NE(widget, nullptr);
  EXPECT_EQ(widget->GetItem(), nullptr);
  EXPECT_EQ(widget->GetTextId(), 7);
  EXPECT_FLOAT_EQ(widget->GetX(), 0.5f) << "512 of the 1024 x 768 design";
  EXPECT_FLOAT_EQ(widget->GetY(), 0.5f);
  EXPECT_FLOAT_EQ(widget->GetWidth(), 0.25f);
  EXPECT_FLOAT_EQ(widget->GetHeight(), 0.25f);
  // New widgets go to the end of the children, after the borrowed bar.
  EXPECT_EQ(screen.GetRoot()->GetChildren().back(), widget);
}

TEST_F(ModuleBase, TheCloseUpViewerIsHandedTheMainInterfaceAndGoesOnWithoutItsPicture) {
  BootGame();
  Start("ZoomCoffre");
  auto* viewer = Current<CZoomerInterface>();
  ASSERT_NE(viewer, nullptr);
  EXPECT_EQ(viewer->GetMainInterface(), &Main());
  // The picture is not in the data folder, so the call fails and the root stays without an item.
  EXPECT_FALSE(viewer->SetBackground("Jpg\\NoSuchPicture.jpg"));
  EXPECT_EQ(viewer->GetRoot()->GetItem(), nullptr);
  RunFrames(2);
  EXPECT_EQ(Game().GetRunningModule() != nullptr, true) << "the viewer runs on without a picture";
  Game().StopPuzzle();
  // StopPuzzle is a request; the frame carries it out and brings the bar back.
  RunFrames(1);
  EXPECT_TRUE(Main().GetRoot()->Contains(Main().FindWidget("BaseInterf")));
}

}  // namespace
}  // namespace gameboot
